/*
 * Builds the bar's labels once in the constructor and refills them at each call of show. The
 * selected weekday's colour ties the bar together: it colours the weekday name, fills the today
 * badge and, at 12 percent opacity, becomes the tint that paintEvent draws behind the labels. The
 * texts and the tint come from show alone, so it has to run before the bar has anything to
 * display.
 */
#include "features/calendar/selected_day_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "common_widgets/filled_label.h"
#include "common_widgets/plain_label.h"
#include "core/settings/local_settings.h"
#include "features/calendar/agenda_grid_delegate.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "utils/colors.h"

namespace kalvo {

namespace {

// Drawn, not styled: the bar is shown anew at every pick of a day.
FilledLabel* badge(const QString& key, QWidget* parent) {
    auto* label = new FilledLabel(QString(), parent);
    label->setObjectName(key);
    label->setContentsMargins(8, 2, 8, 2);
    label->setTextColor(Qt::white);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

void paintBadge(FilledLabel* label, const QColor& background) { label->setFill(background, 10); }

}  // namespace

SelectedDayTitleBar::SelectedDayTitleBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("selectedDayTitleBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    _weekday = new PlainLabel(this);
    _weekday->setObjectName(QStringLiteral("selectedDayWeekday"));
    QFont bold = _weekday->font();
    bold.setBold(true);
    // Scaled from the label's own font size: 10 points give 11.5.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    _weekday->setFont(bold);
    _date = new PlainLabel(this);
    _date->setObjectName(QStringLiteral("selectedDayDate"));
    names->addWidget(_weekday);
    names->addWidget(_date);
    row->addLayout(names);
    row->addStretch(1);
    _today = badge(QStringLiteral("selectedDayToday"), this);
    auto* count = badge(QStringLiteral("selectedDayCount"), this);
    // Filled once here, since its blue does not depend on the day; the today badge gets its colour
    // in show.
    paintBadge(count, accentBlue().normal);
    _count = count;
    row->addWidget(_today);
    row->addWidget(_count);
}

QString SelectedDayTitleBar::dateText(const QDateTime& selected, const QString& dateFormat) {
    return formatDatePattern(selected, dayOrMonthFirst(dateFormat, QStringLiteral("dd MMMM"), QStringLiteral("MMMM dd")) +
                                           QStringLiteral(" / yyyy"));
}

QString SelectedDayTitleBar::countText(int count) {
    // Only exactly 1 takes the singular. A count of 0 would read as a plural, but show hides the
    // badge then.
    return QString::number(count) + QLatin1Char(' ') +
           txt(count == 1 ? QStringLiteral("appointment") : QStringLiteral("appointments"));
}

// Hides QWidget::show() for this class, so a plain show() on a title bar does not compile;
// setVisible(true) does the same job.
void SelectedDayTitleBar::show(const QDateTime& selected, int shownAppointments, QDate today) {
    const QColor colour = weekdayColor(selected.date());
    _tint = colour;
    _tint.setAlphaF(0.12f);
    _weekday->setText(formatDatePattern(selected, QStringLiteral("EEEE")));
    QPalette colours = _weekday->palette();
    colours.setColor(QPalette::WindowText, colour);
    _weekday->setPalette(colours);
    // The date format is read anew at each call, so a changed setting takes effect the next time a
    // day is shown.
    _date->setText(dateText(selected, localSettings().dateFormat));
    _today->setText(txt(QStringLiteral("today")));
    paintBadge(_today, colour);
    _today->setVisible(selected.date() == today);
    _count->setText(countText(shownAppointments));
    _count->setVisible(shownAppointments >= 1);
    // The tint is a plain member that no child label knows of, so the bar itself has to be asked
    // to repaint.
    update();
}

void SelectedDayTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_tint);
    p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 6, 6);
}

}  // namespace kalvo
