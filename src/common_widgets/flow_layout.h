// A layout that puts its items side by side and wraps onto further lines
// when they do not fit, each line aligned left, centred or right. Balanced,
// it fills the lines it needs evenly instead of leaving the last one short
// (two and two rather than three and one).
#pragma once

#include <QLayout>
#include <QList>

namespace kalvo {

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 6, int verticalSpacing = 6);
    ~FlowLayout() override;

    void setLineAlignment(Qt::Alignment alignment) { _lineAlignment = alignment; invalidate(); }
    void setBalancedLines(bool balanced) { _balanced = balanced; invalidate(); }
    int horizontalSpacing() const { return _hSpacing; }
    int verticalSpacing() const { return _vSpacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    struct Lines {
        QList<QList<Placed>> items{{}};
        QList<int> widths{0};
    };
    // The shown items in lines at most `wrapWidth` wide; an item wider
    // than `limit` gets `limit`, down to its minimum.
    Lines breakLines(int wrapWidth, int limit) const;
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    int _hSpacing;
    int _vSpacing;
    Qt::Alignment _lineAlignment = Qt::AlignLeft;
    bool _balanced = false;
};

}  // namespace kalvo
