/*
 * Draws one patient's appointments as a column and throws the column away to build it again after
 * each change. The constructor lays out an empty column and follows the store, its load error and
 * the show-archived switch; redraw() then ends in one of three states: a load failure, a bar
 * saying there is nothing, or cards with a divider and perhaps the payment summary. The cards
 * cover the appointments on show, but the summary adds up the done ones. The part pointers match
 * what the last redraw() made.
 */
#include "features/patients/patient_appointments.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "common_widgets/feed_follower.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/kept_shadow.h"
#include "common_widgets/payment_pill.h"
#include "common_widgets/store_load_failure.h"
#include "common_widgets/theme.h"
#include "core/current_user.h"
#include "core/printed_form.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointment_card_list.h"
#include "features/appointments/appointments.h"
#include "services/app_state/global_settings_instance.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

namespace {

constexpr int kEdge = 10;
const QColor kPillText = QColor::fromRgba(0xFF323130);

}  // namespace

// The patient is held by reference, so the panel's copy must outlive this widget. The column has
// to exist before follow() is called, because the first draw already fills it.
PatientAppointments::PatientAppointments(const Patient& patient, QWidget* parent)
    : QWidget(parent), _patient(patient) {
    setObjectName(QStringLiteral("patientAppointments"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
    _column->setSpacing(kEdge);
    // Builds at once, then after each burst of changes.
    follow(this, {appointments(), appointments().loadError, showArchived()}, [this] { redraw(); });
}

QString PatientAppointments::gapText(qint64 days) {
    // Zero and one take the singular, two and more the plural: 1 gives "after 1 day" and 3 gives
    // "after 3 days" in English.
    return txt(QStringLiteral("after")) + QLatin1Char(' ') + QString::number(days) + QLatin1Char(' ') +
           txt(days >= 2 ? QStringLiteral("days") : QStringLiteral("day"));
}

// Clears the column first and resets the pointers, then stops at the first state that applies. New
// parts must be added after the clearing, and their pointers reset with the others.
void PatientAppointments::redraw() {
    // takeAt() hands over the layout item, which must be deleted here, but not the widget inside
    // it. Taking index 0 until nothing is left avoids skipping items as the rest move up.
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() acts only once control is back in the event loop. Hidden now, the old
            // widget does not show through beside the new ones in the meantime.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old widgets are about to go, so the accessors must not hand them out; a part that is not
    // drawn this time stays null.
    _cards = nullptr;
    _empty = nullptr;
    _divider = nullptr;
    _summary = nullptr;

    // Appointments that could not be read are not "no appointments".
    const std::vector<StoreLoad> loads{StoreLoad::of(appointments())};
    if (!firstLoadFailure(loads).isEmpty()) {
        _column->addWidget(new StoreLoadFailure(loads, this));
        return;
    }
    // Archived appointments are in this list only while they are shown, so a patient whose visits
    // are all archived can get the empty bar below.
    const QList<Appointment> shown = _patient.allAppointments();
    if (shown.isEmpty()) {
        _empty = new InfoBar(this);
        _empty->setObjectName(QStringLiteral("noAppointmentsFound"));
        _empty->setSeverity(InfoBar::Severity::info);
        _empty->setTitle(txt(QStringLiteral("noAppointmentsFound")));
        _column->addWidget(_empty);
        return;
    }
    // gapText() goes along as the function that words the days between two visits.
    _cards = new AppointmentCardList(shown, {AppointmentSections::patient}, &PatientAppointments::gapText, this);
    _column->addWidget(_cards);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("patientAppointmentsDivider"));
    divider->setFrameShape(QFrame::HLine);
    // HexArgb keeps the alpha of the border colour, which the plain name() would drop.
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::colors().border.name(QColor::HexArgb)));
    _divider = divider;
    _column->addWidget(_divider);
    // Asked again at each draw. For a secretary the summary is not built at all, so _summary stays
    // null and the divider ends the column.
    if (currentUserInfo().currentUserRole() != QLatin1String("secretary")) {
        _summary = buildSummary();
        _column->addWidget(_summary);
    }
}

QWidget* PatientAppointments::buildSummary() {
    // Both sums come from done appointments alone. A patient with nothing but planned visits has
    // cards above and zeros here.
    const double prices = _patient.pricesGiven();
    const double payments = _patient.paymentsMade();

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("paymentSummary"));
    card->setStyleSheet(QStringLiteral("QFrame#paymentSummary { background: white; border-radius: 4px; }"));
    // Its outline is its rounded background alone: the shadow is blurred once per size.
    new KeptShadowEffect(card, 10, QPointF(0, 1), Theme::colors().shadow);
    auto* column = new QVBoxLayout(card);
    // No margin at the top and sides, so the coloured band lies flush with the card's upper edge.
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(10);

    // The top edge tells the state at a glance.
    QColor band = colorBasedOnPayments(payments, prices).value_or(Theme::colors().neutral);
    // Thins the state colour to a tint of 30 percent. The style sheet below therefore has to name
    // the colour with its alpha, or the band would come out in full strength.
    band.setAlphaF(0.3f);
    auto* edge = new QWidget(card);
    edge->setObjectName(QStringLiteral("paymentSummaryBand"));
    edge->setFixedHeight(5);
    edge->setAttribute(Qt::WA_StyledBackground);
    edge->setStyleSheet(QStringLiteral("background: %1; border-top-left-radius: 4px; border-top-right-radius: 4px;")
                            .arg(band.name(QColor::HexArgb)));
    // Keeps the colour readable as a value on the widget, since the style sheet holds it only as
    // text.
    edge->setProperty("bandColor", band);
    column->addWidget(edge);

    auto* title = new QLabel(txt(QStringLiteral("paymentSummary")) + QStringLiteral(" (") +
                                 globalSettings().get(QStringLiteral("currency_______")).value + QLatin1Char(')'),
                             card);
    title->setObjectName(QStringLiteral("paymentSummaryTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(12);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(kPillText.name()));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    // Starts from fully paid, which stays when the two sums are equal, and so also at 0 and 0.
    QString state = txt(QStringLiteral("fullyPaid"));
    if (_patient.overPaid())
        state = txt(QStringLiteral("overpaid"));
    else if (_patient.underPaid())
        state = txt(QStringLiteral("underpaid"));
    auto* pills = new QHBoxLayout;
    pills->setSpacing(10);
    // The stretches before and after the pills share the spare width and so keep them in the
    // middle.
    pills->addStretch(1);
    pills->addWidget(new PaymentPill(kPillText, txt(QStringLiteral("cost")), printNumber(prices), QColor(Qt::white), card));
    pills->addWidget(new PaymentPill(kPillText, txt(QStringLiteral("paid")), printNumber(payments), QColor(Qt::white), card));
    // The words give the direction and the number only the size: a cost of 300 with 200 paid reads
    // underpaid 100, and 300 with 350 paid reads overpaid 50.
    pills->addWidget(new PaymentPill(kPillText, state, printNumber(std::abs(payments - prices)), std::nullopt, card));
    pills->addStretch(1);
    column->addLayout(pills);
    return card;
}

}  // namespace kalvo
