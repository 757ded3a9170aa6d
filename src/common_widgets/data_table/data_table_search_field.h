// The table's search box. Its text is the user's own: the table never
// writes it, so a label pill that sets the search shows as the placeholder
// ("Filter: term") while the box stays as typed.
#pragma once

#include <QLineEdit>
#include <functional>

namespace kalvo {

class DataTableSearchField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kWidth = 165;

    // onChanged receives the box's whole text after each edit, the clear
    // button's included.
    DataTableSearchField(std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

    // Shows the table's current search term.
    void showSearchTerm(const QString& searchTerm);

private:
    std::function<void(const QString&)> _onChanged;
};

}  // namespace kalvo
