// AppointmentToothEntry: one treated tooth of an appointment: the tooth
// number, the procedure recorded for it, notes, photo names and whether a
// follow-up is needed.
#pragma once

#include <QString>
#include <QStringList>

#include "core/json_readers.h"

namespace kalvo {

class AppointmentToothEntry {
public:
    AppointmentToothEntry() = default;
    explicit AppointmentToothEntry(QString toothId, QString status = QString(), QString notes = QString(),
                                   QStringList mediaPaths = {}, bool followUpNeeded = false)
        : toothId(std::move(toothId)), status(std::move(status)), notes(std::move(notes)),
          mediaPaths(std::move(mediaPaths)), followUpNeeded(followUpNeeded) {}

    // Camel-case keys first, then snake case. Texts must be texts, the
    // media a list (its texts kept); the flag reads leniently.
    static AppointmentToothEntry fromJson(const Json& map);
    // "tooth_id", "status", "notes", "media_paths", "follow_up_needed",
    // every key always.
    Json toJson() const;

    QString toothId;
    QString status;
    QString notes;
    QStringList mediaPaths;
    bool followUpNeeded = false;

    bool operator==(const AppointmentToothEntry&) const = default;
};

}  // namespace kalvo
