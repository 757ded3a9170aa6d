// An expander: a header row (icon, title, chevron) that shows or hides the
// content below it when clicked.
#pragma once

#include <QFrame>
#include <QIcon>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kalvo {

class Expander : public QFrame {
    Q_OBJECT
public:
    explicit Expander(const QIcon& icon, const QString& title, QWidget* parent = nullptr);

    // Takes ownership; replaces any earlier content.
    void setContent(QWidget* content);
    QWidget* content() const { return _content; }

    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);
    void setTitle(const QString& title);
    QString title() const;
    // A control at the header's end, before the chevron (a badge); takes
    // ownership and replaces an earlier one.
    void setTrailing(QWidget* widget);

signals:
    void expandedChanged(bool expanded);

private:
    void refreshChevron();

    QToolButton* _header;
    QLabel* _title;
    QLabel* _chevron;
    QWidget* _trailing = nullptr;
    QWidget* _content = nullptr;
    QVBoxLayout* _layout;
    bool _expanded = false;
};

}  // namespace kalvo
