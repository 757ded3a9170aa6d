/*
 * Supplies the fixed list of procedures and turns a status or tooth id into a colour or words. The
 * colours are written both in the list and in statusColor, so a change to one must be repeated in
 * the other.
 */
#include "features/appointments/procedure_templates.h"

#include "teeth_selector/iso_to_textual_notation.h"
#include "utils/colors.h"

namespace kalvo {

// Built at the first call and shared by reference afterwards.
const QList<ProcedureTemplate>& procedureTemplates() {
    // "filling" and "cleaning" share their icon.
    static const QList<ProcedureTemplate> templates{
        {QStringLiteral("filling"), QStringLiteral("toothFilling"), accentBlue().normal},
        {QStringLiteral("extraction"), QStringLiteral("toothExtraction"), accentRed().normal},
        {QStringLiteral("cleaning"), QStringLiteral("toothFilling"), accentGreen().normal},
        {QStringLiteral("rootCanal"), QStringLiteral("toothRootCanal"), accentOrange().normal},
        {QStringLiteral("checkup"), QStringLiteral("search"), accentTeal().normal},
        {QStringLiteral("crown"), QStringLiteral("toothCrown"), accentPurple().normal},
    };
    return templates;
}

QColor statusColor(const QString& status) {
    // The status is lowered first, so the literals below must be lower case: "rootCanal" matches
    // as "rootcanal". "filling" has no line and reaches the final blue, its template's colour.
    const QString s = status.toLower();
    if (s == QLatin1String("extraction")) return accentRed().normal;
    if (s == QLatin1String("cleaning")) return accentGreen().normal;
    if (s == QLatin1String("rootcanal")) return accentOrange().normal;
    if (s == QLatin1String("checkup")) return accentTeal().normal;
    if (s == QLatin1String("crown")) return accentPurple().normal;
    return accentBlue().normal;
}

QString toothName(const QString& id) { return id.size() < 2 ? id : isoToTextualNotation(id); }

}  // namespace kalvo
