#include "features/appointments/appointment_tooth_entry.h"

#include "core/record_error.h"

namespace kalvo {

AppointmentToothEntry AppointmentToothEntry::fromJson(const Json& map) {
    AppointmentToothEntry e;
    if (const Json* v = firstValue(map, {"toothId", "tooth_id"})) e.toothId = readRepeatedText(*v, "tooth_id");
    if (const Json* v = firstValue(map, {"status"})) e.status = readRepeatedText(*v, "status");
    if (const Json* v = firstValue(map, {"notes"})) e.notes = readRepeatedText(*v, "notes");
    if (const Json* v = firstValue(map, {"mediaPaths", "media_paths"})) {
        if (!v->is_array()) throw RecordTypeError(QStringLiteral("\"media_paths\" must be a list"));
        for (const auto& element : *v) {
            if (element.is_string()) e.mediaPaths << qtext(element);
        }
    }
    e.followUpNeeded = readFlag(firstValue(map, {"followUpNeeded", "follow_up_needed"}), false);
    return e;
}

Json AppointmentToothEntry::toJson() const {
    Json out = Json::object();
    out["tooth_id"] = toothId.toStdString();
    out["status"] = status.toStdString();
    out["notes"] = notes.toStdString();
    out["media_paths"] = jlist(mediaPaths);
    out["follow_up_needed"] = followUpNeeded;
    return out;
}

}  // namespace kalvo
