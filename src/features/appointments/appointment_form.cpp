/*
 * Builds the panel's labelled fields and notes boxes, with every visible text looked up by its
 * localization key.
 */
#include "features/appointments/appointment_form.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include "services/localization/localization.h"

namespace kalvo::appointment_form {

namespace {
constexpr int kNotesHeight = 96;
}

// The key also names the label object: "notes" gives "notesLabel".
QWidget* addField(QVBoxLayout* column, const QString& labelKey, QWidget* control) {
    auto* field = new QWidget;
    auto* inner = new QVBoxLayout(field);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(4);
    auto* label = new QLabel(txt(labelKey) + QLatin1Char(':'), field);
    label->setObjectName(labelKey + QStringLiteral("Label"));
    inner->addWidget(label);
    control->setParent(field);
    inner->addWidget(control);
    column->addWidget(field);
    // The gap belongs to the column, not to the returned box, so hiding that box leaves these 10
    // pixels in place.
    column->addSpacing(kGap);
    return field;
}

QString placeholderOf(const QString& key) { return txt(key) + QStringLiteral("..."); }

// The box is made without a parent; handing it to addField gives it one.
QPlainTextEdit* notesBox(const QString& objectName, const QString& placeholderKey, const QString& text) {
    auto* edit = new QPlainTextEdit(text);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholderOf(placeholderKey));
    edit->document()->setDocumentMargin(7);
    edit->setFixedHeight(kNotesHeight);
    return edit;
}

}  // namespace kalvo::appointment_form
