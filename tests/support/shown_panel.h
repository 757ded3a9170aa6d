// A record's panel shown in the real panel view, as the window shows the
// front panel, for panel tests: its working copy, the tab bodies, choosing
// a tab, Save, and the texts of the dialog Save opened.
#pragma once

#include <QLabel>
#include <QTest>
#include <memory>

#include "app/panels/panel.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/shell/routes.h"
#include "common_widgets/content_dialog.h"
#include "support/wait_pending.h"

namespace kalvo::test {

template <class R>
struct ShownPanel {
    explicit ShownPanel(std::shared_ptr<Panel> panel, int width = 480)
        : screen(std::make_unique<PanelScreen>(std::move(panel), width)) {
        screen->resize(width, 900);
        screen->show();
    }
    Panel& panel() const { return *screen->panel(); }
    R& copy() const { return *panel().template model<R>(); }
    // The shown tab's widget of type W; views on their way out go first.
    template <class W>
    W* tab() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return screen->findChild<W*>();
    }
    void showTab(int index) {
        screen->tabStrip()->tabChosen(index);
        QVERIFY(runQueued());
    }
    // One run of the periodic check, then Save.
    void pressSave() {
        screen->checkForChanges();
        screen->save();
    }
    // True once the row is written and the panel closed.
    bool save() {
        pressSave();
        return QTest::qWaitFor([this] { return !routes().panels().contains(screen->panel()); }, 5000);
    }
    QStringList dialogTexts() const {
        QStringList texts;
        if (ContentDialog* dialog = screen->openDialog())
            for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
        return texts;
    }
    std::unique_ptr<PanelScreen> screen;
};

}  // namespace kalvo::test
