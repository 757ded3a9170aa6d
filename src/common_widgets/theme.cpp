/*
 * Keeps the program's current set of theme colours and hands it to Qt as a style and palette.
 * colorsFor() builds a set without touching shared state, and apply() stores it in the static
 * behind current(), which the other getters read. Until apply() runs, the light set is in force.
 */
#include "common_widgets/theme.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

#include "common_widgets/application_style.h"
#include "utils/colors.h"

namespace kalvo {

// Colours set before the branch are shared by both themes. A colour that differs must be set in
// both branches, or it stays an invalid QColor in one of them.
ThemeColors Theme::colorsFor(ThemeMode mode) {
    ThemeColors c;
    c.mode = mode;
    c.accent = QColor::fromRgba(kAccentColor);
    c.accentText = Qt::white;
    c.neutral = QColor(0x8A, 0x88, 0x86);
    if (mode == ThemeMode::dark) {
        c.background = QColor(0x1E, 0x1E, 0x1E);
        c.surface = QColor(0x2B, 0x2B, 0x2B);
        c.surfaceAlt = QColor(0x20, 0x20, 0x20);
        c.text = QColor(0xF3, 0xF2, 0xF1);
        c.mutedText = QColor(0xA1, 0x9F, 0x9D);
        c.border = QColor(0x48, 0x46, 0x44);
        c.icon = QColor(0xE1, 0xDF, 0xDD);
        c.acrylicTint = QColor(0x2C, 0x2C, 0x2C);
        c.neutralButton = QColor(0x60, 0x5E, 0x5C);
        c.barrier = QColor(0, 0, 0);
        c.shadow = QColor(0, 0, 0, 120);
    } else {
        c.background = QColor(0xFF, 0xFF, 0xFF);
        c.surface = QColor(0xFF, 0xFF, 0xFF);
        c.surfaceAlt = QColor(0xF3, 0xF2, 0xF1);
        c.text = QColor(0x20, 0x1F, 0x1E);
        c.mutedText = QColor(0x60, 0x5E, 0x5C);
        c.border = QColor(0xC8, 0xC6, 0xC4);
        c.icon = QColor(0x32, 0x31, 0x30);
        c.acrylicTint = QColor(0xF9, 0xF9, 0xF9);
        c.neutralButton = QColor(0x32, 0x31, 0x30);
        c.barrier = QColor(0x20, 0x1F, 0x1E);
        c.shadow = QColor(0, 0, 0, 50);
    }
    return c;
}

// apply() assigns into this same object, so a reference taken from colors() stays valid and shows
// the new values after a theme change.
ThemeColors& Theme::current() {
    static ThemeColors colors = colorsFor(ThemeMode::light);
    return colors;
}

const ThemeColors& Theme::colors() { return current(); }

ThemeMode Theme::mode() { return current().mode; }

QColor Theme::readableText(const QColor& colour) {
    if (!isDark()) return colour;
    // Cards are the lightest of the dark surfaces: what reads there reads on the frame too.
    QColor opaque = colour;
    // In the dark theme a translucent colour comes back based on its solid form, while the light
    // theme returns it with its alpha kept.
    opaque.setAlpha(255);
    return readableOn(opaque, current().surface);
}

QColor Theme::messageRed() { return isDark() ? readableText(accentRed().normal) : accentRed().darkest; }

void Theme::apply(ThemeMode mode) {
    // Stored before the application check, so the colours change even when no QApplication exists
    // and the Qt part is skipped.
    current() = colorsFor(mode);
    const ThemeColors& c = current();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;

    // Qt takes ownership of the style.
    QApplication::setStyle(new ApplicationStyle);

    QPalette p;
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.surfaceAlt);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::PlaceholderText, c.mutedText);
    p.setColor(QPalette::Button, c.surfaceAlt);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, c.accent);
    p.setColor(QPalette::HighlightedText, c.accentText);
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::ToolTipBase, c.surfaceAlt);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::Mid, c.border);
    // Derived shades: the light border's brightest channel, 200, becomes about 154 here (divided
    // by 1.3).
    p.setColor(QPalette::Dark, c.border.darker(130));
    p.setColor(QPalette::Light, c.surface.lighter(110));
    p.setColor(QPalette::Shadow, c.shadow);
    // Must follow the calls above: setColor() without a group writes all groups, and would
    // overwrite these disabled colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        QColor disabled = c.text;
        disabled.setAlphaF(0.4f);
        p.setColor(QPalette::Disabled, role, disabled);
    }
    QApplication::setPalette(p);
    // Tool tips take their colours from the palette and their frame from
    // the style: a style sheet on the application, even one for tool tips
    // only, would put every widget of the program through style sheet
    // resolution when it is made.
    QToolTip::setPalette(p);
}

}  // namespace kalvo
