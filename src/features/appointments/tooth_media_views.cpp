/*
 * Draws the tile of one tooth photo and runs the dialog that picks gallery photos to link. The
 * tile begins with a placeholder, requests its image and repaints when the answer comes. In the
 * dialog a changed tick updates _chosen and then refresh(), which works out which rows stay
 * enabled and whether adding is possible; closing the dialog settles the promise behind result().
 * Neither view changes the tooth's entry itself: removal goes to the callback, and the chosen
 * names go to the holder of the result.
 */
#include "features/appointments/tooth_media_views.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "features/appointments/tooth_media.h"
#include "services/localization/localization.h"
#include "services/photos/photo_files.h"

namespace kalvo {

ToothMediaThumbnail::ToothMediaThumbnail(const QString& appointmentId, const QString& name,
                                         std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), _name(name) {
    setObjectName(QStringLiteral("toothMediaThumbnail"));
    setFixedSize(kSide, kSide);
    setAccessibleName(txt(QStringLiteral("removeMedia")));
    _remove = new QToolButton(this);
    _remove->setObjectName(QStringLiteral("removeMediaButton"));
    _remove->setIcon(Icons::icon(QStringLiteral("dismiss"), Qt::white));
    _remove->setToolTip(txt(QStringLiteral("removeMedia")));
    _remove->setAutoRaise(true);
    _remove->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,140); border-radius: 4px; }"));
    // The button starts at x = 86 - 26 = 60 and ends at 84, so it keeps the same 2 pixels from the
    // right edge as from the top.
    _remove->setGeometry(kSide - 26, 2, 24, 24);
    connect(_remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    getImage(appointmentId, name)
        .then(this,
              [this](const std::optional<ImageSource>& image) {
                  // With no image the source falls back to a default one, the state the tile had
                  // before the answer, so the placeholder stays.
                  _thumbnail = image.value_or(ImageSource());
                  update();
              })
        .catchError([](std::exception_ptr) {});
}

ToothMediaThumbnail::~ToothMediaThumbnail() {
    if (!_thumbnail.isNull()) _thumbnail.evict();
}

// A source can be set and still have no image to give; both cases count as no photo, and
// paintEvent() then draws the icon.
bool ToothMediaThumbnail::showsPhoto() const { return !_thumbnail.isNull() && !_thumbnail.image().isNull(); }

void ToothMediaThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tile = Theme::colors().neutral;
    tile.setAlphaF(0.15f);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(rect(), 4, 4);
    if (showsPhoto()) {
        // Scaled to cover the tile.
        const QImage image = _thumbnail.image();
        // A 200 x 100 image in the 86-pixel tile scales to 172 x 86 and starts at x = (86 - 172) /
        // 2 = -43, so 43 pixels are cut off on either side.
        const QSizeF scaled = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                            scaled.height());
        p.setClipRect(rect());
        p.drawImage(target, image);
        return;
    }
    const int icon = 32;
    p.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                 Icons::pixmap(QStringLiteral("image"), icon, Theme::colors().icon, devicePixelRatioF()));
}

ToothMediaLinkDialog::ToothMediaLinkDialog(const QStringList& candidates, int held, QWidget* parent)
    : ContentDialog(parent), _held(held) {
    setObjectName(QStringLiteral("toothMediaLinkDialog"));
    setTitle(txt(QStringLiteral("attachFromAppointment")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(txt(QStringLiteral("mediaDialogHint"))
                                .replace(QStringLiteral("{limit}"), QString::number(tooth_media::kMediaLimitPerTooth)));
    hint->setObjectName(QStringLiteral("mediaDialogHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    _list = new QListWidget;
    _list->setObjectName(QStringLiteral("mediaDialogList"));
    for (const QString& name : candidates) {
        auto* item = new QListWidgetItem(name, _list);
        item->setData(Qt::UserRole, name);
        item->setCheckState(Qt::Unchecked);
    }
    _list->setMinimumWidth(320);
    column->addWidget(_list);
    setContent(content);
    addAction(txt(QStringLiteral("cancel")), QDialog::Rejected, &greyButtonStyle());
    _add = addAction(txt(QStringLiteral("add")), QDialog::Accepted);
    applyButtonStyle(_add, filledButtonStyle());
    // Connected after the rows are filled and _add is set: giving a row its check state emits
    // itemChanged too, and refresh() uses _add.
    connect(_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const QString name = item->data(Qt::UserRole).toString();
        // The order of ticking is kept, and a name ticked again goes to the end: a, b, then a off
        // and on gives b, a.
        if (item->checkState() == Qt::Checked && !_chosen.contains(name)) _chosen << name;
        if (item->checkState() != Qt::Checked) _chosen.removeAll(name);
        refresh();
    });
    // Closing without accepting settles with an empty list even when rows are ticked.
    connect(this, &QDialog::finished, this, [this](int answer) {
        _promise.resolve(answer == QDialog::Accepted ? _chosen : QStringList());
    });
    refresh();
}

void ToothMediaLinkDialog::refresh() {
    // Setting an icon or flags emits itemChanged, whose handler calls refresh() again; without the
    // blocker this would recurse.
    const QSignalBlocker quiet(_list);
    // With 6 photos held and 2 chosen, 8 < 8 fails and the unticked rows are disabled; unticking
    // one gives 7 and enables them again.
    const bool room = _chosen.size() + _held < tooth_media::kMediaLimitPerTooth;
    for (int i = 0; i < _list->count(); ++i) {
        QListWidgetItem* item = _list->item(i);
        const bool checked = item->checkState() == Qt::Checked;
        item->setIcon(Icons::icon(checked ? QStringLiteral("check") : QStringLiteral("image")));
        // A chosen photo can always be unchosen.
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
        if (checked || room) flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
    }
    _add->setEnabled(!_chosen.isEmpty());
}

}  // namespace kalvo
