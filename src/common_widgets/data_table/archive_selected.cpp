/*
 * Supplies a command-bar action that archives the selected ids, and the confirmation flyout behind
 * it. Building the action's label registers it as the flyout's anchor; a press hands the ids to
 * open(), and confirming there starts one write per id and reports their joined outcome through
 * showArchivingFailure(). The flyout controller is shared by the whole program, so the label built
 * last is the anchor.
 */
#include "common_widgets/data_table/archive_selected.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/dialogs/save_error_dialog.h"
#include "common_widgets/flyout.h"
#include "common_widgets/icons.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

constexpr int kMinimumWidth = 118;

}  // namespace

DataTableAction archiveSelected(DataTableArchiving store) {
    DataTableAction action;
    action.icon = Icons::icon(QStringLiteral("archive"));
    action.child = [](QWidget* parent) {
        auto* label = new QLabel(txt(QStringLiteral("archiveSelected")), parent);
        label->setObjectName(QStringLiteral("archiveSelected"));
        // The label lets the mouse through, so a press on its text lands on the button beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        ArchiveSelectedFlyout::instance().setAnchor(label);
        return label;
    };
    // The hooks are moved into the closure, so the action keeps them after this function has
    // returned.
    action.onPressed = [store = std::move(store)](const QStringList& ids) {
        ArchiveSelectedFlyout::instance().open(ids, store);
    };
    return action;
}

void showArchivingFailure(QWidget* parent, const Pending<void>& outcome) {
    // Once the widget has gone nobody is told; the store has logged it.
    outcome.catchError(parent, [parent](std::exception_ptr error) { showSaveErrorDialog(parent->window(), error); })
        .catchError([](std::exception_ptr) {});
}

ArchiveSelectedFlyout& ArchiveSelectedFlyout::instance() {
    static ArchiveSelectedFlyout controller;
    return controller;
}

void ArchiveSelectedFlyout::open(const QStringList& ids, const DataTableArchiving& store) {
    if (ids.isEmpty()) return;
    // A second press replaces the open flyout instead of stacking another over it.
    if (_flyout) _flyout->close();

    auto* flyout = new Flyout(_anchor ? _anchor->window() : nullptr);
    flyout->setObjectName(QStringLiteral("archiveSelectedFlyout"));
    flyout->setAttribute(Qt::WA_DeleteOnClose);
    flyout->setMinimumWidth(kMinimumWidth);
    auto* content = new QWidget(flyout);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Three selected ids give the translated question followed by " (3)".
    auto* question = new QLabel(
        txt(QStringLiteral("sureArchiveSelected")) + QStringLiteral(" (") + QString::number(ids.size()) + ')',
        content);
    question->setObjectName(QStringLiteral("archiveSelectedQuestion"));
    question->setWordWrap(true);
    layout->addWidget(question);

    auto* buttons = new QHBoxLayout;
    auto* confirm = new QPushButton(Icons::icon(QStringLiteral("archive"), Qt::white),
                                    txt(QStringLiteral("archive")), content);
    confirm->setObjectName(QStringLiteral("archiveSelectedConfirm"));
    applyButtonStyle(confirm, filledButtonStyle());
    // The dialogs' close button: grey, a dismiss icon and the text of "cancel".
    auto* cancel = new QPushButton(Icons::icon(QStringLiteral("dismiss"), Qt::white),
                                   txt(QStringLiteral("cancel")), content);
    cancel->setObjectName(QStringLiteral("cancel"));
    applyButtonStyle(cancel, greyButtonStyle());
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    flyout->setContent(content);
    QObject::connect(cancel, &QPushButton::clicked, flyout, &QFrame::close);
    // The ids and the store are copied, because a click comes after open() has returned and its
    // references may be gone. With the flyout as context, the connection ends when the flyout
    // does.
    QObject::connect(confirm, &QPushButton::clicked, flyout, [this, flyout, ids, store] {
        // Closing deletes the flyout through deleteLater(), so this handler and its captures stay
        // valid for the lines below.
        flyout->close();
        if (!store.archive) return;
        std::vector<Pending<void>> writes;
        writes.reserve(size_t(ids.size()));
        // No write waits for the one before it; whenAll() joins them into a single outcome.
        for (const auto& id : ids) writes.push_back(store.archive(id));
        showArchivingFailure(_anchor, whenAll(writes));
    });

    _flyout = flyout;
    flyout->showAt(_anchor);
}

}  // namespace kalvo
