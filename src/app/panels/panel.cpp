/*
 * Takes a panel's identity and its baseline JSON text from the subject at the moment of opening.
 */
#include "app/panels/panel.h"

#include "utils/clock.h"

namespace kalvo {

Panel::Panel(QString icon, std::shared_ptr<PanelSubject> subject, QList<PanelTab> tabs, std::optional<QString> title)
    : icon(std::move(icon)), tabs(std::move(tabs)), title(std::move(title)), _subject(std::move(subject)) {
    const QString id = _subject->recordId();
    // All unstored records of one store get the same identifier, whatever their ids: a store named
    // "x" gives "new+x".
    identifier = _subject->storeHolds(id) ? id : QStringLiteral("new+") + _subject->storeName();
    savedJson = _subject->jsonText();
    createdAt = clock::nowMs();
}

}  // namespace kalvo
