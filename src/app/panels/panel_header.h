// The panel's header: the record title and store name, then the switcher,
// the minimize button and the close button (a progress ring while busy).
#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QToolButton;

namespace kalvo {

class ItemTitle;
class Panel;
class ProgressRing;

class PanelHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTitleBoxWidth = 155.5;

    PanelHeader(std::shared_ptr<Panel> panel, QWidget* parent = nullptr);

    // Reads the panel again: title, icons, busy state, panel count.
    void refresh(bool isNew, bool narrow);

    QToolButton* closeButton() const { return _close; }
    QToolButton* switcherButton() const { return _switcher; }
    QToolButton* minimizeButton() const { return _minimize; }
    ItemTitle* itemTitle() const { return _title; }
    // The icon name shown in the record title.
    const QString& titleIcon() const { return _titleIcon; }

signals:
    void closeRequested();
    void switcherRequested();
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<Panel> _panel;
    ItemTitle* _title = nullptr;
    QString _titleIcon;
    bool _titleArchived = false;
    QLabel* _storeName;
    QToolButton* _switcher;
    QToolButton* _minimize;
    QToolButton* _close;
    ProgressRing* _ring;
};

}  // namespace kalvo
