// The bar over the selected day: its weekday name in the weekday's colour
// and its date (day first or month first, as this computer's date format
// has it), a "today" badge on the current date and the number of the day's
// appointments that the filter lets through.
#pragma once

#include <QDateTime>
#include <QWidget>

#include "common_widgets/filled_label.h"

class QLabel;

namespace kalvo {

class SelectedDayTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit SelectedDayTitleBar(QWidget* parent = nullptr);

    void show(const QDateTime& selected, int shownAppointments, QDate today);

    // "05 March / 2025" or "March 05 / 2025".
    static QString dateText(const QDateTime& selected, const QString& dateFormat);
    // "1 Appointment", "2 Appointments".
    static QString countText(int count);

    QLabel* weekdayLabel() const { return _weekday; }
    QLabel* dateLabel() const { return _date; }
    QLabel* todayBadge() const { return _today; }
    QLabel* countBadge() const { return _count; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _weekday;
    QLabel* _date;
    FilledLabel* _today;
    QLabel* _count;
    QColor _tint;
};

}  // namespace kalvo
