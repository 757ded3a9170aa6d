// The icons that ship with the application, by name and by the icon-font
// code point that screens are described with. One table maps both to files.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kalvo {

class Icons {
public:
    // Code points of the icon font used for the navigation and commands.
    static constexpr char16_t kDoctors = 0xEAD4;
    static constexpr char16_t kLabworks = 0xE99C;
    static constexpr char16_t kExpenses = 0xE496;
    static constexpr char16_t kLock = 0xE72E;
    static constexpr char16_t kContact = 0xE77B;
    // The navigation pane's menu button.
    static constexpr char16_t kMenu = 0xE700;

    // The icon of a name in the table, tinted with `color` (the theme's icon
    // colour when invalid); a null icon for an unknown name.
    static QIcon icon(const QString& name, const QColor& color = QColor());
    static QIcon icon(char16_t codePoint, const QColor& color = QColor());
    static QPixmap pixmap(const QString& name, int size, const QColor& color = QColor(), qreal devicePixelRatio = 1);

    // The chevrons of a "previous" and a "next" button, which point
    // outwards in either writing direction: in a right-to-left layout the
    // previous one stands at the right and points right.
    static QString previousChevron(Qt::LayoutDirection direction);
    static QString nextChevron(Qt::LayoutDirection direction);

    // The table's name for a code point, "" when it has none.
    static QString nameFor(char16_t codePoint);
    static bool has(const QString& name);
    // The resource path of a name's file, "" when unknown.
    static QString file(const QString& name);
};

}  // namespace kalvo
