// The "archive selected" command every list screen puts in its table's
// command bar: after a confirmation in a flyout it archives each selected
// record, also records hidden by the search or on another page. A failed
// write of an archived or restored record shows the error dialog.
#pragma once

#include <QPointer>
#include <QStringList>

#include "core/pending.h"

#include "common_widgets/data_table/data_table_action.h"
#include "common_widgets/data_table/data_table_hooks.h"

class QFrame;

namespace kalvo {

DataTableAction archiveSelected(DataTableArchiving store);

// Shows the error dialog over `parent`'s window when `outcome` (archiving or
// restoring one or more records) fails; once, however many failed.
void showArchivingFailure(QWidget* parent, const Pending<void>& outcome);

// The one confirmation flyout that every table's action opens.
class ArchiveSelectedFlyout {
public:
    static ArchiveSelectedFlyout& instance();

    // The control inside the command-bar button that the flyout opens at.
    void setAnchor(QWidget* anchor) { _anchor = anchor; }
    QWidget* anchor() const { return _anchor; }

    // An empty list does nothing.
    void open(const QStringList& ids, const DataTableArchiving& store);
    // The open flyout, or null.
    QFrame* flyout() const { return _flyout; }

private:
    ArchiveSelectedFlyout() = default;

    QPointer<QWidget> _anchor;
    QPointer<QFrame> _flyout;
};

}  // namespace kalvo
