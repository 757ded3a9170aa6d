// ServiceItem: the expandable card that frames a service's controls under
// an icon and a title, as the settings screen lays out its own cards and
// those of other areas. It is open when first shown and remembers being
// closed for as long as it lives.
#pragma once

#include <QIcon>
#include <QWidget>

class QVBoxLayout;

namespace kalvo {

class Expander;

class ServiceItem : public QWidget {
    Q_OBJECT
public:
    ServiceItem(const QIcon& icon, const QString& title, QWidget* parent = nullptr);

    // The column the card's children go into.
    QVBoxLayout* column() const { return _column; }
    void addChild(QWidget* child);

    bool isExpanded() const { return _isExpanded; }
    Expander* expander() const { return _expander; }
    void setTitle(const QString& title);

private:
    Expander* _expander;
    QVBoxLayout* _column;
    bool _isExpanded = true;
};

}  // namespace kalvo
