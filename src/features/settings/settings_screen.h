// SettingsScreen: the settings rows, then the settings cards, in one
// scrolling column. What it shows depends on the current user when it is
// built: an administrator gets every row and card; anyone else the
// language, date format and cache reset rows and, while logged in, the
// profile card. Kept between visits, it is shown again as it stands
// (scrolled to the top) while nobody worked in it and nothing it read when
// built changed (the user, the settings); otherwise it is built anew.
#pragma once

#include <QStringList>
#include <QWidget>

#include "common_widgets/kept_screen.h"

class QScrollArea;
class QVBoxLayout;

namespace kalvo {

class ContentDialog;

class SettingsScreen : public QWidget, public KeptScreen {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    void showAsNew() override;

    // The cache reset's confirmation while it is open.
    ContentDialog* cacheResetDialog() const { return _cacheResetDialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the rows and cards read when they are built: the user and every
    // setting of the clinic and of this computer.
    static QStringList readAtBuild();
    // Builds the rows and cards anew: at first and in each new language.
    void rebuild();
    void addRows(QVBoxLayout* column, bool administrator);
    void addCards(QVBoxLayout* column, bool administrator, bool loggedIn);
    QWidget* buildDoctorsFilterSwitch();
    QWidget* buildCacheResetButton();
    void confirmCacheReset();

    ContentDialog* _cacheResetDialog = nullptr;
    QScrollArea* _scroll;
    QStringList _builtWith;
    // Something was pressed or typed in it since it was built: an open
    // row, a typed value or a draft a new screen would not show.
    bool _worked = false;
};

}  // namespace kalvo
