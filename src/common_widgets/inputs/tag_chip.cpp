#include "common_widgets/inputs/tag_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"

namespace kalvo {

namespace {

// The chip's label: the whole text while it fits, else its start and an
// ellipsis, so a long name never makes the chip, and the form around it,
// wider than the room it has.
class ChipLabel : public QLabel {
public:
    ChipLabel(const QString& text, QWidget* parent) : QLabel(text, parent), _full(text) {}

    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(_full) + 2, QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")), QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, width());
        if (shown != text()) setText(shown);
        setToolTip(shown == _full ? QString() : _full);
    }

private:
    QString _full;
};

}  // namespace

TagChip::TagChip(TagInputItem item, std::function<void()> onRemove, std::function<void()> onTap, QWidget* parent)
    : AcrylicSurface(parent), _item(std::move(item)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("tagChip"));
    setRadius(5);
    // The outer margin of 2 on the right and bottom lives in the layout spacing.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 5, 5, 5);
    layout->setSpacing(5);
    _label = new ChipLabel(_item.label, this);
    _label->setObjectName(QStringLiteral("tagChipLabel"));
    layout->addWidget(_label);
    _remove = new QToolButton(this);
    _remove->setObjectName(_item.label + QStringLiteral("_clear"));
    _remove->setIcon(Icons::icon(QStringLiteral("dismiss"), Theme::colors().text));
    _remove->setIconSize(QSize(10, 10));
    _remove->setAutoRaise(true);
    _remove->setCursor(Qt::PointingHandCursor);
    _remove->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(0,0,0,13); border: none; border-radius: 3px; padding: 2px; }"));
    layout->addWidget(_remove);
    connect(_remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    if (_onTap) setCursor(Qt::PointingHandCursor);
}

void TagChip::mousePressEvent(QMouseEvent* event) {
    if (_onTap && event->button() == Qt::LeftButton) event->accept();
    else AcrylicSurface::mousePressEvent(event);
}

void TagChip::mouseReleaseEvent(QMouseEvent* event) {
    AcrylicSurface::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

}  // namespace kalvo
