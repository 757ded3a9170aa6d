// What the tests of the receipt and lab-order screens, tabs and panels
// share over the process-wide stores: the people the records point at,
// emptying the two stores between tests, and typing into a box.
#pragma once

#include <QLineEdit>
#include <QTest>

#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "support/store_fixture.h"

namespace kalvo::test {

inline bool stored(const Pending<void>& write) { return waitSettled(write) && !write.hasError(); }

// The doctors "d1" ("Dr Amel") and "d2" ("Dr Bilal") and the patient "p1"
// ("Amina Haddad").
inline bool storePeople() {
    for (const auto& [id, name] : {std::pair{"d1", "Dr Amel"}, std::pair{"d2", "Dr Bilal"}}) {
        Doctor d;
        d.id = id;
        d.setTitle(name);
        if (!stored(doctors().set(d))) return false;
    }
    Patient p;
    p.id = "p1";
    p.setTitle("Amina Haddad");
    return stored(patients().set(p));
}

// Empties every store's memory between tests.
inline void clearDatedRecords() {
    expenses().observableDict.clear();
    labworks().observableDict.clear();
    StoreSet::clearProgramStores();
}

// Replaces the box's text key by key, as the user types it.
inline void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

}  // namespace kalvo::test
