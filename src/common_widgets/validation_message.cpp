/*
 * Builds the label without a parent, so the caller must place or own it; font and palette are
 * changed on copies and set back, since the getters do not expose the label's own.
 */
#include "common_widgets/validation_message.h"

#include <QLabel>

#include "services/localization/localization.h"
#include "common_widgets/theme.h"

namespace kalvo {

QLabel* validationMessage(const QString& key) {
    auto* label = new QLabel(txt(key));
    label->setObjectName(key);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(12);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::messageRed());
    label->setPalette(palette);
    label->hide();
    return label;
}

}  // namespace kalvo
