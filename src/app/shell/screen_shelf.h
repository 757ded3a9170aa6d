// The main screens the navigation pane keeps, hidden, between visits: only
// those that can show themselves as new (KeptScreen); any other screen
// left is deleted, and made anew at its next visit. A screen is kept for
// what it was made with: its route, the route's verdict and title, the
// language and the theme; when any of them differs at the next visit it is
// made anew, and a change of language or theme drops every kept screen.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace kalvo {

struct ScreenKey {
    QString identifier;
    bool enabled = false;
    QString title;
    int language = -1;
    bool dark = false;

    bool operator==(const ScreenKey&) const = default;
};

class ScreenShelf {
public:
    ScreenShelf() = default;
    ScreenShelf(const ScreenShelf&) = delete;
    ScreenShelf& operator=(const ScreenShelf&) = delete;
    ~ScreenShelf();

    // The screen kept for exactly this key, taken off the shelf and shown
    // as new (still hidden: the caller places and shows it); none when
    // there is none. Drops every kept screen of another language or theme
    // and one kept for the same route with another verdict or title.
    QWidget* take(const ScreenKey& key);
    // Hides and keeps a screen that can show itself as new; deletes any
    // other.
    void put(QWidget* screen, const ScreenKey& key);
    // How many screens are kept.
    int size() const;

private:
    struct Kept {
        ScreenKey key;
        QPointer<QWidget> screen;
    };
    std::vector<Kept> _kept;
};

}  // namespace kalvo
