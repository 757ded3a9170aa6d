/*
 * A button that finds what to close by climbing its parents. The search runs at the click, not at
 * construction, so the button may be created without a parent and placed later.
 */
#include "common_widgets/dialogs/close_button_in_dialog.h"

#include <QDialog>

#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/icons.h"
#include "services/localization/localization.h"

namespace kalvo {

CloseButtonInDialog::CloseButtonInDialog(const QString& textKey, QWidget* parent) : QPushButton(parent) {
    setObjectName("closeButtonInDialog_" + textKey);
    setIcon(Icons::icon(QStringLiteral("dismiss"), Qt::white));
    // The gap of 10 between icon and text.
    setText(QStringLiteral("  ") + txt(textKey));
    applyButtonStyle(this, greyButtonStyle());
    connect(this, &QPushButton::clicked, this, [this] { closeEnclosing(this); });
}

void CloseButtonInDialog::closeEnclosing(QWidget* widget) {
    // Starts above `widget`, so a dialog passed in does not close itself; with null or no match
    // nothing happens.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        // Asked before QDialog so that a content dialog ends through its own closeWith.
        if (auto* content = qobject_cast<ContentDialog*>(w)) {
            content->closeWith(QDialog::Rejected);
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->done(QDialog::Rejected);
            return;
        }
        if (w->windowType() == Qt::Popup) {
            w->close();
            return;
        }
    }
}

}  // namespace kalvo
