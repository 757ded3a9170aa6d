// AppointmentCard: one appointment as a coloured card: a done check box,
// the date line, then each section that has content (patient, doctors,
// photos, notes, prescription, procedures, payments) unless hidden, and
// below the card the time to the next appointment. The colour tells
// archived, missed, or the appointment's own stable colour. Ticking the box
// saves the appointment; a refused save puts the box back and shows why.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

#include "core/stream.h"
#include "features/appointments/appointment.h"
#include "features/appointments/appointment_sections.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLayout;
class QVBoxLayout;

namespace kalvo {

class AppointmentCardSurface;
class PaymentPill;

class AppointmentCard : public QWidget {
    Q_OBJECT
public:
    AppointmentCard(const Appointment& appointment, QList<AppointmentSections> hiddenSections,
                    std::optional<QString> timeDifference, int ordinal, QWidget* parent = nullptr);

    // Archived: the theme's icon colour; missed: red; otherwise the light
    // shade of the appointment's own palette colour.
    static QColor cardColor(const Appointment& appointment);
    // "E d/MM yyyy - hh:mm a" on a day-first computer, "E MM/d yyyy - hh:mm a" otherwise.
    static QString datePattern(const QString& dateFormat);
    // Whether a section has something to show for the appointment.
    static bool hasContent(const Appointment& appointment, AppointmentSections section);

    const Appointment& appointment() const { return _appointment; }
    QColor color() const { return _color; }
    QCheckBox* checkBox() const { return _checkBox; }
    QString dateLine() const;
    // "archive", "missed", "payment" or "" for none.
    QString stateIcon() const { return _stateIcon; }
    QList<AppointmentSections> shownSections() const { return _shown; }
    QList<PaymentPill*> paymentPills() const;

private:
    QWidget* buildSide();
    // The number, the date line and the open button, in the card's surface.
    QLayout* buildHeader(AppointmentCardSurface* card, int ordinal);
    QWidget* buildSection(AppointmentCardSurface* card, AppointmentSections section);
    // What a section shows, beside its label in its row.
    void addContent(QWidget* row, QBoxLayout* layout, AppointmentSections section);
    void addPayments(QWidget* row, QVBoxLayout* column);
    void refreshDateLine();
    void onDoneToggled(bool done);

    Appointment _appointment;
    QColor _color;
    QCheckBox* _checkBox = nullptr;
    QLabel* _date = nullptr;
    QString _stateIcon;
    QList<AppointmentSections> _shown;
    Subscription _settingsChanges;
};

}  // namespace kalvo
