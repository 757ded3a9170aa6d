// SettingsScreen: the settings rows, then the settings cards, in one
// scrolling column. What it shows depends on the current user when it is
// built: an administrator gets every row and card; anyone else the
// language, date format and cache reset rows and, while logged in, the
// profile card.
#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace kalvo {

class ContentDialog;

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    // The cache reset's confirmation while it is open.
    ContentDialog* cacheResetDialog() const { return _cacheResetDialog; }

private:
    // Builds the rows and cards anew: at first and in each new language.
    void rebuild();
    void addRows(QVBoxLayout* column, bool administrator);
    void addCards(QVBoxLayout* column, bool administrator, bool loggedIn);
    QWidget* buildDoctorsFilterSwitch();
    QWidget* buildCacheResetButton();
    void confirmCacheReset();

    ContentDialog* _cacheResetDialog = nullptr;
    QScrollArea* _scroll;
};

}  // namespace kalvo
