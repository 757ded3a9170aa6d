// The procedures a treated tooth can be marked with on the appointment's
// dental chart, each with its icon and colour, the colour a tooth's status
// gives it, and a tooth number read out as words.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace kalvo {

struct ProcedureTemplate {
    // Both the translation key of the label and the status it writes.
    QString key;
    QString icon;
    QColor color;
};

// "filling", "extraction", "cleaning", "rootCanal", "checkup", "crown".
const QList<ProcedureTemplate>& procedureTemplates();

// The colour of a status, compared without regard to case; blue for any
// other status, "filling" and "" included.
QColor statusColor(const QString& status);

// The words of a tooth number in the interface language; an id of fewer
// than two characters as it is.
QString toothName(const QString& id);

}  // namespace kalvo
