// What the data table needs from the rest of the application, passed in so
// the table works before (and without) the shell around it: the store that
// archives and restores, the open editing panels, the window width and the
// title cell of a row. Every member has a sensible default.
#pragma once

#include <QString>
#include <functional>
#include <type_traits>

#include "core/pending.h"

class QWidget;

namespace kalvo {

class DataTableTitleCell;

// Archiving and restoring from the row menu and archiveSelected; an id the
// store does not hold is skipped by the store itself. Each call's result
// fails when the record's row could not be written.
struct DataTableArchiving {
    std::function<Pending<void>(const QString& id)> archive;
    std::function<Pending<void>(const QString& id)> unarchive;

    // Any store with archive(id) and unarchive(id), which may give their
    // write's result; the store must outlive the table.
    template <class Store>
    static DataTableArchiving of(Store& store) {
        return {[&store](const QString& id) { return outcome([&] { return store.archive(id); }); },
                [&store](const QString& id) { return outcome([&] { return store.unarchive(id); }); }};
    }

private:
    template <class F>
    static Pending<void> outcome(F call) {
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return Pending<void>::resolved();
        } else {
            return call();
        }
    }
};

struct DataTableHooks {
    // Whether any editing panel is open (hides the sort chips). Default: the
    // installed open panels (openPanels()), which the table then follows.
    std::function<bool()> anyPanelOpen;
    // Whether an open panel holds the record with this id (no archive or
    // restore in its row menu). Default: the installed open panels.
    std::function<bool(const QString& id)> panelOpenFor;
    // The window width the chips' visibility follows. Default: the width of
    // the table's top-level window.
    std::function<int(const QWidget* table)> windowWidth;
    // Builds the title cell of a row. Default: DataTableTitleCell's own drawing.
    std::function<DataTableTitleCell*(QWidget* parent)> titleCell;
};

}  // namespace kalvo
