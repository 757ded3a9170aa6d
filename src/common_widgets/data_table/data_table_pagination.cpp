/*
 * Shows a zero-based page number as text and turns clicks into signals; it does not change the
 * page itself. The owner hands in page, page count and page size through showState, which fills
 * the controls, and hears back through previousPage, nextPage and pageSizeChosen. After acting on
 * a signal the owner has to call showState again, since the text and the buttons do not move on by
 * themselves.
 */
#include "common_widgets/data_table/data_table_pagination.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "common_widgets/data_table/data_table_state.h"
#include "common_widgets/icons.h"
#include "common_widgets/placed_combo_box.h"
#include "services/localization/localization.h"

namespace kalvo {

DataTablePagination::DataTablePagination(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);
    layout->addStretch(1);

    _previous = new QToolButton(this);
    _previous->setObjectName(QStringLiteral("dataTablePreviousPage"));
    _previous->setAutoRaise(true);
    connect(_previous, &QToolButton::clicked, this, &DataTablePagination::previousPage);
    layout->addWidget(_previous);

    _pageText = new QLabel(this);
    _pageText->setObjectName(QStringLiteral("dataTablePageText"));
    QFont bold = _pageText->font();
    bold.setBold(true);
    _pageText->setFont(bold);
    layout->addWidget(_pageText);

    _next = new QToolButton(this);
    _next->setObjectName(QStringLiteral("dataTableNextPage"));
    _next->setAutoRaise(true);
    connect(_next, &QToolButton::clicked, this, &DataTablePagination::nextPage);
    layout->addWidget(_next);

    // Under the rows, near the window's bottom edge: its list opens inside the window.
    _pageSize = new PlacedComboBox(this);
    _pageSize->setObjectName(QStringLiteral("dataTablePageSize"));
    // activated fires for a choice by the user, not for setCurrentIndex, so showState can set the
    // box without sending pageSizeChosen. The size comes from the entry's data, not from its
    // translated text.
    connect(_pageSize, &QComboBox::activated, this,
            [this](int index) { emit pageSizeChosen(_pageSize->itemData(index).toLongLong()); });
    layout->addWidget(_pageSize);
    layout->addStretch(1);
    // Needs both buttons, so it runs after they are made.
    showArrows();
}

void DataTablePagination::showArrows() {
    _previous->setIcon(Icons::icon(Icons::previousChevron(layoutDirection())));
    _next->setIcon(Icons::icon(Icons::nextChevron(layoutDirection())));
}

void DataTablePagination::changeEvent(QEvent* event) {
    // The buttons trade places with the layout; their arrows turn with them.
    if (event->type() == QEvent::LayoutDirectionChange) showArrows();
    QWidget::changeEvent(event);
}

// page counts from 0: page 0 of 3 reads 1 of 3 with previous off, page 2 reads 3 of 3 with next
// off, as 2 + 1 < 3 fails. When the line hides it keeps its old texts; the next call with more
// pages writes them anew.
void DataTablePagination::showState(qint64 page, qint64 pageCount, qint64 perPage) {
    if (pageCount <= 1) {
        setVisible(false);
        return;
    }
    // Built again in a new language.
    if (_sizesLanguage != kalvo::locale().currentIndex()) {
        // Clearing and filling move the current index. The blocker keeps that from listeners, and
        // the right entry is chosen again further down.
        const QSignalBlocker block(_pageSize);
        _pageSize->clear();
        for (qint64 size : DataTableState::pageSizes())
            _pageSize->addItem(txt(QStringLiteral("show")) + QLatin1Char(' ') + QString::number(size),
                               QVariant::fromValue<qint64>(size));
        _sizesLanguage = kalvo::locale().currentIndex();
    }
    _previous->setEnabled(page >= 1);
    _next->setEnabled(page + 1 < pageCount);
    _pageText->setText(txt(QStringLiteral("page")) + QLatin1Char(' ') + QString::number(page + 1) + QLatin1Char(' ') +
                       txt(QStringLiteral("of")) + QLatin1Char(' ') + QString::number(pageCount));
    {
        const QSignalBlocker block(_pageSize);
        // Looked up as qint64, the type the entries were stored with. A size that is not in the
        // list gives -1 and leaves no entry selected.
        _pageSize->setCurrentIndex(_pageSize->findData(QVariant::fromValue<qint64>(perPage)));
    }
    setVisible(true);
}

void DataTablePagination::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor border(128, 128, 128);
    border.setAlphaF(0.25);
    p.setPen(border);
    p.drawLine(0, 0, width(), 0);
}

}  // namespace kalvo
