// The foot of a panel: Delete, Restore or Archive, Save and Cancel/Close in a
// centred, wrapping row; only a progress bar while the panel is busy.
#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace kalvo {

class FlowLayout;

class PanelBottomControls : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool busy = false;
        bool isNew = true;
        bool archived = false;
        bool modified = false;
        QString storeSingularName;
    };

    explicit PanelBottomControls(QWidget* parent = nullptr);

    void refresh(const State& state);

    QPushButton* deleteButton() const { return _delete; }
    QPushButton* restoreButton() const { return _restore; }
    QPushButton* archiveButton() const { return _archive; }
    QPushButton* saveButton() const { return _save; }
    QPushButton* cancelButton() const { return _cancel; }

signals:
    void deleteRequested();
    void restoreRequested();
    void archiveRequested();
    void saveRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* makeButton(const char* name, const QString& icon);

    QWidget* _buttons;
    QProgressBar* _progress;
    QPushButton* _delete;
    QPushButton* _restore;
    QPushButton* _archive;
    QPushButton* _save;
    QPushButton* _cancel;
};

}  // namespace kalvo
