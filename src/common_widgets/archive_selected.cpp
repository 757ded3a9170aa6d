/*
 * Offers a table action that asks for confirmation in a small popup before archiving the selected
 * rows. The action's label registers itself as the anchor when the table builds it, and pressing
 * the action opens the popup with the selected ids. One ArchiveSelectedFlyout serves the whole
 * process, so tables share the anchor and the open popup. The store's archive function runs only
 * after the confirm button is clicked.
 */
#include "common_widgets/archive_selected.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common_widgets/data_table_support.h"

namespace kalvo {

namespace {

constexpr int kMinimumWidth = 118;

void placeBelow(QFrame* flyout, QWidget* anchor) {
    // The size has to be final before the position is worked out from width and height.
    flyout->adjustSize();
    QPoint pos;
    if (anchor) {
        pos = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
        if (const QScreen* screen = anchor->screen()) {
            const QRect area = screen->availableGeometry();
            // Keeps the flyout between the screen's left and right edges: on an area from 0 to
            // 1919, a flyout 200 wide wanted at 1850 moves to 1719. The max() stops the upper
            // bound from falling below the lower one when the flyout is wider than the screen; it
            // then starts at the left edge.
            pos.setX(qBound(area.left(), pos.x(), std::max(area.left(), area.right() - flyout->width())));
            // Without room below, the flyout goes above the anchor with the same gap of 4. An
            // anchor at y 1000 and 30 high wants 1034; a flyout 120 high would pass a bottom of
            // 1039 and goes to 876 instead.
            if (pos.y() + flyout->height() > area.bottom())
                pos.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - flyout->height() - 4);
        }
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // With no anchor, the flyout is centred on the primary screen.
        pos = screen->availableGeometry().center() - QPoint(flyout->width() / 2, flyout->height() / 2);
    }
    flyout->move(pos);
}

}  // namespace

DataTableAction archiveSelected(DataTableArchiving store) {
    DataTableAction action;
    action.icon = dataTable::icon(QStringLiteral("archive"));
    action.child = [](QWidget* parent) {
        auto* label = new QLabel(dataTable::text(QStringLiteral("archiveSelected")), parent);
        label->setObjectName(QStringLiteral("archiveSelected"));
        // Lets clicks pass through the label to the widget that holds it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The label built last becomes the anchor for the next flyout, whichever table it belongs
        // to.
        ArchiveSelectedFlyout::instance().setAnchor(label);
        return label;
    };
    // The store moves into the action because the action is used after this function has returned.
    action.onPressed = [store = std::move(store)](const QStringList& ids) {
        ArchiveSelectedFlyout::instance().open(ids, store);
    };
    return action;
}

ArchiveSelectedFlyout& ArchiveSelectedFlyout::instance() {
    static ArchiveSelectedFlyout controller;
    return controller;
}

void ArchiveSelectedFlyout::open(const QStringList& ids, const DataTableArchiving& store) {
    if (ids.isEmpty()) return;
    // Closes a flyout that is still open, so that an earlier question with its older ids cannot be
    // answered any more.
    if (_flyout) _flyout->close();

    // As a Qt::Popup it also closes when the user clicks outside it, which archives nothing.
    auto* flyout = new QFrame(_anchor ? _anchor->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint);
    flyout->setObjectName(QStringLiteral("archiveSelectedFlyout"));
    flyout->setAttribute(Qt::WA_DeleteOnClose);
    flyout->setFrameShape(QFrame::StyledPanel);
    flyout->setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(flyout);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    // The number of rows follows the question, for example " (3)" for three ids.
    auto* question = new QLabel(
        dataTable::text(QStringLiteral("sureArchiveSelected")) + QStringLiteral(" (") + QString::number(ids.size()) + ')',
        flyout);
    question->setObjectName(QStringLiteral("archiveSelectedQuestion"));
    question->setWordWrap(true);
    layout->addWidget(question);

    auto* buttons = new QHBoxLayout;
    auto* confirm = new QPushButton(dataTable::icon(QStringLiteral("archive"), Qt::white),
                                    dataTable::text(QStringLiteral("archive")), flyout);
    confirm->setObjectName(QStringLiteral("archiveSelectedConfirm"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #D83B01; color: white; border: none;"
                                          " border-radius: 4px; padding: 5px 12px; }"
                                          "QPushButton:hover { background: #E0521F; }"));
    auto* cancel = new QPushButton(dataTable::icon(QStringLiteral("dismiss"), Qt::white),
                                   dataTable::text(QStringLiteral("cancel")), flyout);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: #323130; color: white; border: none;"
                                         " border-radius: 4px; padding: 5px 12px; }"
                                         "QPushButton:hover { background: #484644; }"));
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, flyout, &QFrame::close);
    // The ids and the store are copied, so the answer applies to the rows asked about even if the
    // selection changes meanwhile. Closing first is possible because WA_DeleteOnClose deletes the
    // flyout later, from the event loop, and the copies last through the loop.
    QObject::connect(confirm, &QPushButton::clicked, flyout, [flyout, ids, store] {
        flyout->close();
        for (const auto& id : ids) {
            if (store.archive) store.archive(id);
        }
    });

    // Comes after all content has been added, since placeBelow() measures the flyout, and before
    // show(), so that it does not appear elsewhere first.
    placeBelow(flyout, _anchor);
    _flyout = flyout;
    flyout->show();
}

}  // namespace kalvo
