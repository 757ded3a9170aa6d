/*
 * Supplies the building blocks of the dated records' forms: a label over a control, a red message,
 * a notes box and a date picker. The controls and messages are made without a parent and usually
 * handed to field, which takes them into the widget it returns; the caller then places that widget
 * in its own layout.
 */
#include "features/dated_forms/record_form.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common_widgets/inputs/date_time_picker.h"
#include "common_widgets/theme.h"
#include "services/localization/localization.h"

namespace kalvo::record_form {

namespace {

constexpr int kNotesHeight = 72;

}  // namespace

QString placeholder(const QString& key) { return txt(key) + QStringLiteral("..."); }

QWidget* field(const QString& label, QWidget* control, QLabel* message) {
    auto* field = new QWidget;
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new QLabel(label + QLatin1Char(':'), field));
    column->addSpacing(4);
    // From here the returned widget owns the control, and the message below likewise, so both are
    // deleted with it.
    control->setParent(field);
    column->addWidget(control);
    if (message) {
        // The space stays empty while the message is hidden.
        column->addSpacing(kMessageGap);
        message->setParent(field);
        column->addWidget(message);
    }
    return field;
}

QLabel* message(const QString& key) {
    auto* label = new QLabel(txt(key));
    // The text key doubles as the object name, so messages with the same key share a name.
    label->setObjectName(key);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(12);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::messageRed());
    label->setPalette(palette);
    // Hidden explicitly, so showing the form does not reveal it; the owner must show it itself.
    label->hide();
    return label;
}

QPlainTextEdit* notes(const QString& key, const QString& labelKey, const QString& text,
                      std::function<void(const QString&)> onChange) {
    auto* box = new QPlainTextEdit(text);
    box->setObjectName(key);
    box->setPlaceholderText(placeholder(labelKey));
    box->setFixedHeight(kNotesHeight);
    // Connected after the opening text is set, so only later edits are reported. The signal
    // carries no text, so the whole content is read each time, and onChange is called without a
    // check and must be set.
    QObject::connect(box, &QPlainTextEdit::textChanged, box,
                     [box, onChange = std::move(onChange)] { onChange(box->toPlainText()); });
    return box;
}

DateTimePicker* datePicker(const QString& key, const QDateTime& value, std::function<void(const QDateTime&)> onChange) {
    DateTimePicker::Parameters p;
    p.value = value;
    p.format = QStringLiteral("dd/MM/yyyy");
    p.buttonText = txt(QStringLiteral("changeDate"));
    p.buttonIcon = QStringLiteral("calendar");
    p.key = key;
    p.onChange = std::move(onChange);
    return new DateTimePicker(std::move(p));
}

}  // namespace kalvo::record_form
