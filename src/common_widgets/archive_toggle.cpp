/*
 * A checkable button tied to the shared showArchived() setting in both directions. A click writes
 * the new state to the setting and then calls the callback; a change made elsewhere arrives
 * through the setting's stream and only updates the button.
 */
#include "common_widgets/archive_toggle.h"

#include <QPainter>
#include <QPainterPath>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "core/settings/show_archived.h"
#include "services/localization/localization.h"

namespace kalvo {

ArchiveToggle::ArchiveToggle(std::function<void()> onChanged, QWidget* parent)
    : QAbstractButton(parent), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("archiveToggle"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(txt(QStringLiteral("showHideArchived")));
    // Done before toggled is connected, so that taking over the present value neither writes the
    // setting nor calls the callback.
    setChecked(showArchived()());
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::toggled, this, &ArchiveToggle::onToggled);
    _following = showArchived().stream().listen([this](const bool& shown) {
        // After a click the button already holds the new state when the setting reports it, so the
        // echo of its own change ends here.
        if (isChecked() == shown) return;
        // With signals blocked, onToggled() does not run, and the change is neither written back
        // nor reported to the callback.
        const QSignalBlocker quiet(this);
        setChecked(shown);
        update();
    });
}

void ArchiveToggle::onToggled(bool checked) {
    // The setting comes first, so that a callback that reads it finds the new state.
    showArchived().set(checked);
    if (_onChanged) _onChanged();
}

void ArchiveToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = Theme::colors();
    // The inset leaves room for the outline's width inside the widget.
    const QRectF box = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    if (isChecked()) {
        p.fillPath(shape, c.accent);
        // The mark takes 70 percent of the box: a button 25 wide has a box of 20 and a mark of 14.
        const int side = qRound(box.width() * 0.7);
        const QPixmap mark = Icons::pixmap(QStringLiteral("archive"), side, c.accentText, devicePixelRatioF());
        p.drawPixmap(QRectF(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side), mark,
                     QRectF(mark.rect()));
    } else {
        // Unchecked, only the outline is drawn, in the stronger text colour while the mouse is
        // over it.
        p.setPen(QPen(underMouse() ? c.text : c.mutedText, 1.2));
        p.drawPath(shape);
    }
}

}  // namespace kalvo
