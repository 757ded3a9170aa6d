// The light and dark theme: one palette of named colours that our own
// widgets paint with, and the Qt palette and style sheet built from it.
#pragma once

#include <QColor>

#include "core/settings/local_settings.h"  // ThemeMode, the per-computer theme choice

namespace kalvo {

struct ThemeColors {
    ThemeMode mode = ThemeMode::light;
    QColor background;      // the window frame behind everything
    QColor surface;         // cards, dialog bodies, tab bodies
    QColor surfaceAlt;      // dialog action bars, headers
    QColor text;
    QColor mutedText;       // secondary lines, store names
    QColor border;          // hairlines around surfaces
    QColor icon;            // default icon tint
    QColor accent;          // selection, focus, primary actions
    QColor accentText;      // text on the accent colour
    QColor acrylicTint;     // base of acrylic surfaces (drawn translucent)
    QColor neutral;         // archived records and disabled marks
    QColor neutralButton;   // grey buttons; lighter in the dark theme, where the dark grey vanishes
    QColor barrier;         // the modal barrier over the main screen
    QColor shadow;
};

class Theme {
public:
    // The Windows accent blue.
    static constexpr QRgb kAccentColor = 0xFF0078D4;

    static const ThemeColors& colors();
    static ThemeMode mode();
    static bool isDark() { return mode() == ThemeMode::dark; }
    static ThemeColors colorsFor(ThemeMode mode);

    // The colour for text or figures drawn in `colour`: unchanged in the
    // light theme; in the dark one brightened until it reads on the dark
    // surfaces. The palette's shades were chosen against white.
    static QColor readableText(const QColor& colour);
    // The red of the forms' inline validation messages: the darkest red in
    // the light theme; in the dark one the theme's red, brightened until it
    // reads (the darkest is barely seen on the dark grey).
    static QColor messageRed();

    // Sets the style, palette and style sheet of the running application.
    static void apply(ThemeMode mode);

private:
    static ThemeColors& current();
};

}  // namespace kalvo
