// CalendarScreen: the clinic's appointments on the week-agenda calendar,
// narrowed by a doctor box and the show-archived switch. Adding opens a new
// appointment on the selected day, an appointment opens in its panel, and
// the timeline's changes are saved through the appointments store. It
// follows the appointments and the doctor filter; the calendar it makes
// keeps its state across those changes for as long as the screen lives.
#pragma once

#include <QWidget>

class QComboBox;

namespace kalvo {

class ArchiveToggle;
class WeekAgendaCalendar;

class CalendarScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameLimit = 20;
    static constexpr int kNameKept = 17;

    explicit CalendarScreen(QWidget* parent = nullptr);

    WeekAgendaCalendar* calendar() const { return _calendar; }
    QComboBox* doctorBox() const { return _doctors; }
    ArchiveToggle* archiveToggle() const { return _archive; }

    // A doctor's name as the box lists it: whole up to 20 characters, else
    // its first 17 and "...".
    static QString shortName(const QString& name);

private:
    void rebuild();
    void refreshDoctorBox();

    QComboBox* _doctors = nullptr;
    ArchiveToggle* _archive = nullptr;
    WeekAgendaCalendar* _calendar = nullptr;
    // The doctor box, a gap and the archive switch, handed in at each rebuild.
    QList<QWidget*> _extras;
};

}  // namespace kalvo
