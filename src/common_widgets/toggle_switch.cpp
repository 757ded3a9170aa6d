/*
 * Draws a checkable button as a track with a knob, and slides the knob when the checked state
 * flips. The base class holds the state; its toggled signal sets the animation's direction, and
 * each animation step asks for a repaint. The colours follow the state at once, while the knob's
 * place follows the animation as long as it runs.
 */
#include "common_widgets/toggle_switch.h"

#include <QPainter>

#include "common_widgets/theme.h"

namespace kalvo {

ToggleSwitch::ToggleSwitch(QWidget* parent) : ToggleSwitch(QString(), parent) {}

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    _knob.setDuration(120);
    _knob.setStartValue(0.0);
    _knob.setEndValue(1.0);
    connect(&_knob, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // One 0 to 1 animation serves both ways, so a flip in mid-slide turns the knob back from
        // where it is.
        _knob.setDirection(on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        // A hidden switch skips the slide and shows its final place when next painted.
        if (isVisible())
            _knob.start();
        else
            update();
    });
}

QSize ToggleSwitch::sizeHint() const {
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 8;
    return {kTrackWidth + textWidth + 2, qMax(kTrackHeight + 4, fontMetrics().height())};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = Theme::colors();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int trackX = rtl ? width() - kTrackWidth - 1 : 1;
    QRectF track(trackX, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    qreal t = _knob.state() == QAbstractAnimation::Running ? _knob.currentValue().toReal() : (isChecked() ? 1 : 0);
    // Mirrored, so that "on" is at the left in a right-to-left layout.
    if (rtl) t = 1 - t;
    const bool on = isChecked();
    QColor fill = on ? c.accent : Qt::transparent;
    QColor knob = on ? c.accentText : c.mutedText;
    if (!isEnabled()) {
        // Scaled rather than set, so the transparent track of an "off" switch stays transparent
        // when disabled.
        fill.setAlphaF(fill.alphaF() * 0.4f);
        knob.setAlphaF(0.4f);
    }
    p.setPen(on ? Qt::NoPen : QPen(c.mutedText, 1));
    p.setBrush(fill);
    // The half-pixel inset keeps the 1 pixel outline inside the track.
    p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), kTrackHeight / 2.0, kTrackHeight / 2.0);
    const qreal knobSize = kTrackHeight - 8;
    // The knob is 12 wide with 4 around it, which leaves 40 - 8 - 12 = 20 of travel: offset 4 at
    // 0, 24 at 1.
    const qreal left = track.left() + 4 + t * (kTrackWidth - 8 - knobSize);
    p.setPen(Qt::NoPen);
    p.setBrush(knob);
    p.drawEllipse(QRectF(left, track.top() + 4, knobSize, knobSize));
    if (!text().isEmpty()) {
        p.setPen(isEnabled() ? c.text : c.mutedText);
        QRect textRect = rtl ? QRect(0, 0, trackX - 8, height()) : QRect(kTrackWidth + 9, 0, width(), height());
        p.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }
}

}  // namespace kalvo
