/*
 * Builds a card from an Expander whose content is a padded column; addChild fills that column, and
 * the expander's signal keeps the card's open flag current.
 */
#include "common_widgets/service_item.h"

#include <QVBoxLayout>

#include "common_widgets/expander.h"

namespace kalvo {

ServiceItem::ServiceItem(const QIcon& icon, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("serviceItem"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 5, 10, 5);
    _expander = new Expander(icon, title, this);
    outer->addWidget(_expander);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("serviceItemContent"));
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(16, 16, 16, 16);
    _column->setSpacing(10);
    _expander->setContent(content);
    // The flag sets the expander's first state here; from then on the connection below copies the
    // state the other way, so isExpanded follows the user's clicks.
    _expander->setExpanded(_isExpanded);
    connect(_expander, &Expander::expandedChanged, this, [this](bool open) { _isExpanded = open; });
}

void ServiceItem::addChild(QWidget* child) { _column->addWidget(child); }

void ServiceItem::setTitle(const QString& title) { _expander->setTitle(title); }

}  // namespace kalvo
