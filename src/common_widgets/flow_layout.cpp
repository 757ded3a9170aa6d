/*
 * Arranges items in wrapped lines and answers the size questions that go with it. breakLines sorts
 * the shown items into lines, and doLayout turns those lines into positions and a total height.
 * heightForWidth and setGeometry share doLayout, with and without applying it, so the height
 * promised for a width is the height then used. Items that report themselves empty, such as hidden
 * widgets, take neither room nor spacing.
 */
#include "common_widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace kalvo {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), _hSpacing(horizontalSpacing), _vSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _items.push_back(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    // The null for an index out of range is also what ends the destructor's loop.
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

QSize FlowLayout::sizeHint() const {
    // One line holding everything.
    int w = 0, h = 0, shown = 0;
    for (auto* item : _items) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        // Spacing counts from the second shown item on: two items 40 wide with spacing 6 give 86.
        w += s.width() + (shown++ ? _hSpacing : 0);
        h = qMax(h, s.height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (auto* item : _items) {
        // The largest minimum in each direction is enough for the width, as items can wrap to a
        // line each; the height that wrapping needs comes from heightForWidth.
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

FlowLayout::Lines FlowLayout::breakLines(int wrapWidth, int limit) const {
    Lines lines;
    int lineWidth = 0;
    for (auto* item : _items) {
        if (item->isEmpty()) continue;
        QSize s = item->sizeHint();
        // With limit 200, an item that hints 300 becomes 200 wide if its minimum is 120, but 250
        // if its minimum is 250; its line then runs over the limit.
        if (s.width() > limit) s.setWidth(std::max(limit, item->minimumSize().width()));
        const int needed = lineWidth == 0 ? s.width() : lineWidth + _hSpacing + s.width();
        // The first item of a line is placed however wide it is, so no empty line arises before
        // it. With spacing 6 and wrap width 100, items of 40 reach 40, then 86; the third would
        // need 132 and starts a new line.
        if (lineWidth > 0 && needed > wrapWidth) {
            lines.items.push_back({});
            lines.widths.push_back(0);
            lineWidth = s.width();
        } else {
            lineWidth = needed;
        }
        lines.items.back().push_back({item, s});
        lines.widths.back() = lineWidth;
    }
    return lines;
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    Lines broken = breakLines(area.width(), area.width());
    if (_balanced && broken.items.size() > 1) {
        // The narrowest wrap width that needs no more lines; no narrower
        // than the widest item.
        int narrow = 0;
        for (const auto& line : std::as_const(broken.items))
            for (const auto& p : line) narrow = std::max(narrow, p.size.width());
        int wide = area.width();
        // Bisection works because a narrower wrap never needs fewer lines. Four items of 80 with
        // spacing 10 in 300 first break three and one; the search ends at 170, which gives two and
        // two. If an item's minimum exceeds the area, the loop is skipped and the full width
        // stays.
        while (narrow < wide) {
            const int middle = (narrow + wide) / 2;
            if (breakLines(middle, area.width()).items.size() > broken.items.size())
                narrow = middle + 1;
            else
                wide = middle;
        }
        broken = breakLines(wide, area.width());
    }
    const QList<QList<Placed>>& lines = broken.items;
    const QList<int>& lineWidths = broken.widths;

    int y = area.y();
    bool anyLine = false;
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < lines.size(); ++i) {
        // With nothing shown, the one line made at the start stays empty and the height is just
        // the margins.
        if (lines[i].isEmpty()) continue;
        int lineHeight = 0;
        for (const auto& p : lines[i]) lineHeight = qMax(lineHeight, p.size.height());
        int x = area.x();
        const int free = qMax(0, area.width() - lineWidths[i]);
        if (_lineAlignment & Qt::AlignHCenter)
            x += free / 2;
        else if (bool(_lineAlignment & Qt::AlignRight) != rtl)
            x += free;
        if (apply) {
            // Right-to-left lines run from the right edge.
            QList<Placed> order = lines[i];
            if (rtl) std::reverse(order.begin(), order.end());
            for (const auto& p : order) {
                // Items lower than their line are centred in its height.
                p.item->setGeometry(QRect(QPoint(x, y + (lineHeight - p.size.height()) / 2), p.size));
                x += p.size.width() + _hSpacing;
            }
        }
        y += lineHeight + _vSpacing;
        anyLine = true;
    }
    // Takes back the spacing added after the last line: two lines of 20 with spacing 6 advance y
    // by 52 and use 46.
    const int used = anyLine ? y - _vSpacing - area.y() : 0;
    return used + m.top() + m.bottom();
}

}  // namespace kalvo
