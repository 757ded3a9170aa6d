// The views of a tooth's photos: the 86-pixel tile of one photo with its
// remove button, and the dialog that links photos of the appointment's
// gallery to the tooth, keeping the tooth within its eight photos.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

#include "common_widgets/content_dialog.h"
#include "core/pending.h"
#include "services/photos/image_source.h"

class QListWidget;
class QToolButton;

namespace kalvo {

class ToothMediaThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 86;

    ToothMediaThumbnail(const QString& appointmentId, const QString& name, std::function<void()> onRemove,
                        QWidget* parent = nullptr);
    ~ToothMediaThumbnail() override;

    const QString& name() const { return _name; }
    QToolButton* removeButton() const { return _remove; }
    // Whether the photo's thumbnail is drawn (else the placeholder).
    bool showsPhoto() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
    ImageSource _thumbnail;
    QToolButton* _remove;
};

class ToothMediaLinkDialog : public ContentDialog {
    Q_OBJECT
public:
    // `held`: how many photos the tooth has now.
    ToothMediaLinkDialog(const QStringList& candidates, int held, QWidget* parent);

    // Settles with the chosen names in the order chosen, or none when cancelled.
    Pending<QStringList> result() const { return _promise.pending(); }
    QStringList chosen() const { return _chosen; }
    QListWidget* list() const { return _list; }
    QPushButton* addButton() const { return _add; }

private:
    void refresh();

    int _held;
    QStringList _chosen;
    QListWidget* _list;
    QPushButton* _add;
    Promise<QStringList> _promise;
};

}  // namespace kalvo
