/*
 * Builds the centred icon, title and hint for a day without appointments; the box belongs to the
 * given parent, or to the caller when that is null.
 */
#include "features/calendar/empty_day_message.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "services/localization/localization.h"

namespace kalvo {

QWidget* makeEmptyDayMessage(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("emptyDayMessage"));
    auto* column = new QVBoxLayout(box);
    // This stretch and its equal at the end share the spare height, which keeps the labels in the
    // middle.
    column->addStretch(1);
    auto* icon = new QLabel(box);
    icon->setPixmap(Icons::pixmap(QStringLiteral("calendar"), 40, Theme::colors().mutedText, box->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(txt(QStringLiteral("noAppointmentsForThisDay")), box);
    title->setObjectName(QStringLiteral("emptyDayTitle"));
    title->setAlignment(Qt::AlignCenter);
    // A copy of the label's font, so the bold takes effect only through setFont.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* hint = new QLabel(txt(QStringLiteral("clickToAddAppointment")), box);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(hint);
    column->addStretch(1);
    return box;
}

}  // namespace kalvo
