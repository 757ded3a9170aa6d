/*
 * Fills a reusable row widget from a record and reports what the user does to it under that
 * record's id. showItem is the entry: it stores the id and state, then updates check box, spacing,
 * title and pills, and paintEvent draws tint, border and dividers from that state. The signals
 * read _id when they fire, so a row reused for another record reports the new one. Pills and
 * spacers outlive the record shown and are hidden or resized, not rebuilt.
 */
#include "common_widgets/data_table/data_table_row.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSpacerItem>
#include <QToolButton>

#include "common_widgets/data_table/data_table_pill.h"
#include "common_widgets/data_table/data_table_title_cell.h"
#include "common_widgets/data_table/side_scroll_line.h"
#include "common_widgets/icons.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

namespace {

constexpr int kDividerLength = 45;
constexpr int kCompactDividerLength = 1;
constexpr int kInnerMargin = 8;
// 16-pixel indicator drawn 1.25 times.
constexpr int kCheckIndicator = 20;

// Draws the rows' check boxes with the larger indicator. One style for all
// of them: a style sheet on each check box costs every row its own style
// resolution when it is made and shown.
class LargeIndicatorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return kCheckIndicator;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// setStyle on a widget does not take ownership, so the application object owns the style. The
// QPointer turns null when that object deletes it, and a later call makes a new one instead of
// returning a dangling pointer.
QStyle* largeIndicatorStyle() {
    static QPointer<LargeIndicatorStyle> style;
    if (!style) {
        style = new LargeIndicatorStyle;
        style->setParent(qApp);
    }
    return style;
}

// The thin upright line between the check box, the cells and the menu:
// room in the layout that the row paints, not a widget of its own.
QSpacerItem* divider(int length) { return new QSpacerItem(1, length, QSizePolicy::Fixed, QSizePolicy::Fixed); }

}  // namespace

DataTableRow::DataTableRow(const std::function<DataTableTitleCell*(QWidget*)>& titleCell, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(4);

    _checkBox = new QCheckBox(this);
    _checkBox->setStyle(largeIndicatorStyle());
    connect(_checkBox, &QCheckBox::toggled, this, [this](bool checked) { emit selectToggled(_id, checked); });
    layout->addWidget(_checkBox);

    _leadingDivider = divider(kDividerLength);
    // The layout owns the spacers; the row keeps the pointers to resize them in showItem and to
    // read their place in paintEvent.
    layout->addItem(_leadingDivider);

    auto* inner = new SideScrollLine(this);
    _inner = inner;
    _innerContent = new QWidget(inner);
    _innerLayout = new QHBoxLayout(_innerContent);
    _innerLayout->setSpacing(6);
    // Built with _innerContent as its parent, so the title sits in the same sideways line as the
    // pills.
    _title = titleCell ? titleCell(_innerContent) : new DataTableTitleCell(_innerContent);
    _innerLayout->addWidget(_title);
    _innerLayout->addStretch(1);
    inner->setLine(_innerContent);
    layout->addWidget(_inner, 1);

    _trailingDivider = divider(kDividerLength);
    layout->addItem(_trailingDivider);

    _menuButton = new QToolButton(this);
    _menuButton->setObjectName(QStringLiteral("dataTableRowMenu"));
    _menuButton->setAutoRaise(true);
    _menuButton->setIcon(Icons::icon(QStringLiteral("more")));
    _menuButton->setIconSize(QSize(18, 18));
    connect(_menuButton, &QToolButton::clicked, this, [this] { emit menuRequested(_id, _menuButton); });
    layout->addWidget(_menuButton);
}

// Makes pills up to the index on demand. They stay in _pills for the row's life, so a pill's
// position in the list is also its order in the line.
DataTablePill* DataTableRow::pillAt(int index) {
    while (_pills.size() <= index) {
        auto* pill = new DataTablePill(_innerContent);
        // Before the stretch at the end.
        _innerLayout->insertWidget(_innerLayout->count() - 1, pill);
        connect(pill, &DataTablePill::clicked, this, [this, pill] { emit pillTapped(_id, pill); });
        _pills.push_back(pill);
    }
    return _pills.at(index);
}

QList<DataTablePill*> DataTableRow::visiblePills() const {
    QList<DataTablePill*> out;
    for (auto* p : _pills) {
        // isHidden tells whether the pill itself was hidden. isVisible would also be false for
        // every pill while the row or its window is not on screen.
        if (!p->isHidden()) out.push_back(p);
    }
    return out;
}

void DataTableRow::showItem(const DataTableItem& item, bool selected, bool compact, const QStringList& labelKeys,
                            const QString& searchTerm) {
    // The language is part of the comparison because the pill texts are translated here; without
    // it, a language change would leave the old names standing.
    Shown now{item, selected, compact, labelKeys, searchTerm, kalvo::locale().currentIndex()};
    if (_shown == now) return;
    _shown = std::move(now);
    // Has to be read before _id is overwritten; it decides below whether the scroll position is
    // kept.
    const bool newRecord = item.id != _id;
    _id = item.id;
    _selected = selected;
    _compact = compact;

    _checkBox->setObjectName(QStringLiteral("dt_cb_") + item.id);
    {
        // Setting the box from code must not send selectToggled, which stands for a choice by the
        // user.
        const QSignalBlocker block(_checkBox);
        _checkBox->setChecked(selected);
    }

    const int dividerLength = compact ? kCompactDividerLength : kDividerLength;
    // A fixed spacer's length also holds the row's height up, so compact rows shrink it to 1. The
    // layout notices changeSize only once it is invalidated.
    if (_leadingDivider->sizeHint().height() != dividerLength) {
        _leadingDivider->changeSize(1, dividerLength, QSizePolicy::Fixed, QSizePolicy::Fixed);
        _trailingDivider->changeSize(1, dividerLength, QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout()->invalidate();
    }
    const int vertical = compact ? 0 : 1;
    layout()->setContentsMargins(4, vertical, 4, compact ? 0 : 2);
    const int margin = compact ? 0 : kInnerMargin;
    _innerLayout->setContentsMargins(margin, margin, margin, margin);

    _title->showItem(item, compact);

    const QString term = searchTerm.toLower();
    const auto& palette = colorsWithoutYellow();
    int shown = 0;
    for (const auto& key : labelKeys) {
        const std::optional<QString> value = item.label(key);
        // A key without a value takes neither a pill nor a colour, so colours follow the pills
        // shown and not the position of the key.
        if (!value) continue;
        // Shifted by one, and kept from going negative: pill 0 gives -1, which becomes 6, pill 1
        // gives 0, pill 7 gives 6 again and pill 8 starts over at 0.
        const QColor color = palette.at(((shown - 1) % 7 + 7) % 7).normal;
        // The whole value has to equal the search, apart from case; a part of it does not make the
        // pill active.
        const bool active = term == value->toLower();
        DataTablePill* pill = pillAt(shown);
        pill->setPill(active, color, key, txt(key), *value);
        pill->setVisible(true);
        ++shown;
    }
    // Pills left over from a record with more labels are hidden and kept: after five pills, a
    // record with three hides 3 and 4.
    for (qsizetype i = shown; i < _pills.size(); ++i) _pills.at(i)->setVisible(false);
    // Another record starts at the left end, while a refresh of the same one keeps its scrolling.
    if (newRecord) _inner->setOffset(0);
    _inner->lineChanged();
    update();
}

void DataTableRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Follows _selected, which is set in showItem, not the check box; a toggle shows its tint once
    // the owner calls showItem with the new state.
    if (_selected) {
        QColor tint = palette().color(QPalette::Highlight);
        tint.setAlphaF(0.05);
        p.fillRect(rect(), tint);
    }
    // Lines as filled pixel rows: a stroked line costs many times more, and
    // a page paints fifty of them. The bottom border is half a pixel of 20 %
    // grey, which covers the last pixel row at 10 %.
    QColor border(128, 128, 128);
    border.setAlphaF(0.1);
    p.fillRect(QRect(0, height() - 1, width(), 1), border);

    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.12);
    for (const QSpacerItem* divider : {_leadingDivider, _trailingDivider}) {
        const QRect room = divider->geometry();
        const int length = divider->sizeHint().height();
        // Centres the line in its room, which can be taller than the line: centre 30 and length 45
        // give top 8, so it covers 8 to 52.
        const int top = room.center().y() - length / 2;
        p.fillRect(QRect(room.left(), top, 1, length), line);
    }
}

void DataTableRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _pressed = true;
        // Accepting the press makes this widget the one that gets the matching release.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DataTableRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _pressed) {
        _pressed = false;
        event->accept();
        // A release outside the row is no tap.
        if (rect().contains(mapFromGlobal(event->globalPosition().toPoint()))) emit tapped(_id);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace kalvo
