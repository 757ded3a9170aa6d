/*
 * Sends what the user types to a callback, while a term set elsewhere comes in only as placeholder
 * text, so neither direction sets off the other.
 */
#include "common_widgets/data_table/data_table_search_field.h"

#include "services/localization/localization.h"

namespace kalvo {

DataTableSearchField::DataTableSearchField(std::function<void(const QString&)> onChanged, QWidget* parent)
    : QLineEdit(parent), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("dataTableSearch"));
    setFixedWidth(kWidth);
    // Shown while the box holds text; clearing counts as an edit.
    setClearButtonEnabled(true);
    // textEdited, unlike textChanged, stays silent when code sets the text.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (_onChanged) _onChanged(text);
    });
}

void DataTableSearchField::showSearchTerm(const QString& searchTerm) {
    const QString placeholder = searchTerm.isEmpty()
                                    ? QStringLiteral("🔍 ") + txt(QStringLiteral("searchPlaceholder"))
                                    : txt(QStringLiteral("filter")) + QStringLiteral(": ") + searchTerm;
    // Repeated calls with the same term, as on each redraw, change nothing.
    if (placeholderText() != placeholder) setPlaceholderText(placeholder);
}

}  // namespace kalvo
