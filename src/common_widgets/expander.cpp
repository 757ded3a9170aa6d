/*
 * Stacks a clickable header over one optional content widget and shows or hides that content. A
 * click on the header and outside callers both go through setExpanded, which keeps the flag, the
 * content's visibility and the chevron in step and then tells listeners. The content and the
 * trailing widget can be exchanged at any time without touching the open state.
 */
#include "common_widgets/expander.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"

namespace kalvo {

Expander::Expander(const QIcon& icon, const QString& title, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("expander"));
    setFrameShape(QFrame::StyledPanel);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);

    _header = new QToolButton(this);
    _header->setObjectName(QStringLiteral("expanderHeader"));
    _header->setAutoRaise(true);
    _header->setCursor(Qt::PointingHandCursor);
    _header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _header->setMinimumHeight(48);
    auto* row = new QHBoxLayout(_header);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(12);
    auto* iconLabel = new QLabel(_header);
    iconLabel->setPixmap(icon.pixmap(18, 18));
    _title = new QLabel(title, _header);
    _chevron = new QLabel(_header);
    row->addWidget(iconLabel);
    row->addWidget(_title, 1);
    row->addWidget(_chevron);
    _layout->addWidget(_header);
    connect(_header, &QToolButton::clicked, this, [this] { setExpanded(!_expanded); });
    refreshChevron();
}

void Expander::setContent(QWidget* content) {
    if (_content) {
        // The old content leaves the card at once but is freed only from the event loop, so one of
        // its own handlers may still be running during the exchange.
        _content->hide();
        _content->setParent(nullptr);
        _content->deleteLater();
    }
    _content = content;
    if (!_content) return;
    _content->setParent(this);
    _layout->addWidget(_content);
    // New content takes over the present state: set on a closed card, it stays hidden until the
    // card opens.
    _content->setVisible(_expanded);
}

void Expander::setExpanded(bool expanded) {
    // Setting the state it already has emits nothing, so a listener that calls back with the same
    // value cannot loop.
    if (_expanded == expanded) return;
    _expanded = expanded;
    if (_content) _content->setVisible(expanded);
    refreshChevron();
    emit expandedChanged(expanded);
}

void Expander::setTitle(const QString& title) { _title->setText(title); }
QString Expander::title() const { return _title->text(); }

void Expander::setTrailing(QWidget* widget) {
    // The cast holds because the constructor gives the header a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(_header->layout());
    delete _trailing;
    _trailing = widget;
    if (!widget) return;
    widget->setParent(_header);
    // Clicks on it still open and close the card.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Taking the chevron's own index pushes the chevron one place on: after icon 0 and title 1,
    // the widget gets 2 and the chevron 3.
    row->insertWidget(row->indexOf(_chevron), widget);
}

void Expander::refreshChevron() {
    _chevron->setPixmap(Icons::pixmap(_expanded ? QStringLiteral("chevronUp") : QStringLiteral("chevronDown"), 14));
}

}  // namespace kalvo
