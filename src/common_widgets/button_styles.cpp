/*
 * Builds the shared button looks and turns a look into a style sheet. The colours are written into
 * the sheet as fixed numbers, so a styled button keeps them until applyButtonStyle() is called on
 * it again, for example after a change of theme.
 */
#include "common_widgets/button_styles.h"

#include <QAbstractButton>

#include "common_widgets/theme.h"
#include "utils/colors.h"

namespace kalvo {

// The returned reference is to one shared object whose background is rewritten here, so a caller
// that keeps it sees the grey change at someone's later call. Copy it to keep a fixed colour.
const ButtonStyle& greyButtonStyle() {
    static ButtonStyle style{QColor::fromRgba(0xFF323130), Qt::white};
    // Read at every call: the theme can change while the program runs.
    style.background = Theme::colors().neutralButton;
    return style;
}

const ButtonStyle& dangerButtonStyle() {
    static const ButtonStyle style{accentRed().normal, Qt::white};
    return style;
}

ButtonStyle filledButtonStyle() { return ButtonStyle{QColor::fromRgba(kUnderpaidColor), Qt::white}; }

ButtonStyle accentButtonStyle() { return ButtonStyle{Theme::colors().accent, Theme::colors().accentText}; }

namespace {

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

}  // namespace

void applyButtonStyle(QAbstractButton* button, const ButtonStyle& style) {
    if (!button) return;
    // The fade multiplies the background's own alpha, so 255 becomes 102 and a translucent style
    // gets fainter still; the text's alpha is replaced outright.
    QColor disabled = style.background;
    disabled.setAlphaF(disabled.alphaF() * 0.4f);
    QColor disabledText = style.foreground;
    disabledText.setAlphaF(Theme::isDark() ? 0.35f : 0.6f);
    const QString font = style.fontSize > 0 ? QStringLiteral("font-size: %1px;").arg(style.fontSize) : QString();
    // The arg() calls must stay in this order, because each fills the lowest place markers left:
    // two colours take %1 and %2, the radius %3, and the last five strings %4 to %8. A font size
    // of 0 leaves %4 empty.
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { background: %1; color: %2; border: none; border-radius: %3px;"
                       " padding: 5px 11px; %4 }"
                       "QAbstractButton:hover { background: %5; }"
                       "QAbstractButton:pressed { background: %6; }"
                       "QAbstractButton:disabled { background: %7; color: %8; }")
            .arg(rgba(style.background), rgba(style.foreground))
            .arg(style.radius)
            .arg(font, rgba(style.background.lighter(115)), rgba(style.background.darker(115)), rgba(disabled),
                 rgba(disabledText)));
}

}  // namespace kalvo
