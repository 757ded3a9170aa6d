// This computer's permission switches: filled from the current user when
// loaded, padded when the stored list is short, and the working copy's
// edit, save and reset.
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/permissions.h"
#include "support/test_main.h"

using namespace kalvo;
using test::AccountsFixture;

namespace {

// Tests six on/off switches that have a saved list and a working copy called draft. A test stores
// a list or restores a session first and then creates Permissions, which reads both while it
// becomes ready. A session's rights replace the stored list; without a session the stored list is
// used. Patterns such as "011101" stand for the expected switches, one character per position,
// with anything but '1' read as off.
QList<bool> flags(const QString& pattern) {
    QList<bool> out;
    for (QChar c : pattern) out.push_back(c == '1');
    return out;
}

}  // namespace

class TestPermissions : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AccountsFixture> _clinic;
    std::shared_ptr<LocalAuthService> _auth;

    // Writes the entry as raw JSON text. It has to run before Permissions is created, because the
    // entry is read during creation.
    void storeList(const QString& text) {
        auto box = openBoxInFilesDir("permissions");
        QVERIFY(test::waitSettled(box));
        AccountsFixture::await(box.value()->put("permissions", text));
    }
    // Returns the switches only after their stored entry has been read.
    std::unique_ptr<Permissions> load() {
        auto switches = std::make_unique<Permissions>(*_auth);
        AccountsFixture::await(switches->ready());
        return switches;
    }

private slots:
    void init() {
        _clinic = std::make_unique<AccountsFixture>();
        _auth = _clinic->startAuth();
    }
    void cleanup() {
        _auth.reset();
        _clinic.reset();
    }

    void loadedSwitches_data() {
        QTest::addColumn<QString>("session");  // a user row, "" for nobody
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // Four stored values become six: the missing two are filled with off.
        QTest::newRow("nobody, short list padded") << "" << R"({"list":[true,false,true,true]})" << "101100";
        QTest::newRow("nobody, nothing stored") << "" << "" << "000000";
        // The role decides alone: neither the empty permissions map nor a stored list that is all
        // off takes anything away from an administrator.
        QTest::newRow("administrator: all on") << R"({"id":"a","username":"a","role":"admin","permissions":"{}"})"
                                               << R"({"list":[false,false,false,false,false,false]})" << "111111";
        // Without a permissions map the doctor's defaults apply, and they replace a stored list
        // that is all on.
        QTest::newRow("doctor defaults") << R"({"id":"d","username":"d","role":"doctor"})"
                                         << R"({"list":[true,true,true,true,true,true]})" << "011101";
        // A map of one's own replaces the role's defaults: only "expenses", the fifth switch, is
        // on, and names missing from the map are off.
        QTest::newRow("secretary's own map")
            << "{\"id\":\"s\",\"username\":\"s\",\"role\":\"secretary\",\"permissions\":\"{\\\"expenses\\\":true}\"}" << ""
            << "000010";
    }
    void loadedSwitches() {
        QFETCH(QString, session);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // The session and the stored entry are in place before Permissions is created below, since
        // its start depends on both.
        if (!session.isEmpty()) _auth->restoreSession(db::Row::parse(session.toStdString()));
        if (!stored.isEmpty()) storeList(stored);
        int updates = 0;
        auto switches = std::make_unique<Permissions>(*_auth);
        const Subscription following =
            switches->updated.stream().listen([&](const PermissionsUpdated&) { ++updates; });
        AccountsFixture::await(switches->ready());
        // Events reach the listener through the queue, so it is run before the counter is read.
        QVERIFY(test::runQueued());
        QCOMPARE(switches->list, flags(expected));
        QCOMPARE(switches->draft, flags(expected));
        QVERIFY(!switches->edited());
        // The refresh at creation comes before anyone could listen; the one
        // after reading a stored entry is heard.
        QCOMPARE(updates > 0, !session.isEmpty() && !stored.isEmpty());
        AccountsFixture::await(switches->writesDone());
        // Loading alone writes nothing; a refresh for a session writes the list.
        if (!session.isEmpty()) {
            QStringList texts;
            for (bool b : flags(expected)) texts << (b ? "true" : "false");
            QCOMPARE(AccountsFixture::boxEntry("permissions"), "{\"list\":[" + texts.join(',') + "]}");
        }
    }

    // Follows the working copy through edit, undo, reset, save and restart.
    void draftEditSaveAndReset() {
        storeList(R"({"list":[false,true,true,true,false,false]})");
        auto switches = load();
        int updates = 0;
        const Subscription following =
            switches->updated.stream().listen([&](const PermissionsUpdated&) { ++updates; });
        switches->setDraft(4, true);
        QVERIFY(switches->edited());
        switches->setDraft(4, false);
        // edited() compares the draft with the list: switching position 4 on and off again leaves
        // no difference, so nothing counts as edited.
        QVERIFY(!switches->edited());
        switches->setDraft(4, true);
        switches->reset();
        QVERIFY(!switches->edited());
        QCOMPARE(switches->draft, flags("011100"));
        QVERIFY(test::runQueued());
        // Editing and resetting touch the draft alone and send no event; only save() does.
        QCOMPARE(updates, 0);
        // Position 0 turns "011100" into "111100", which save() then takes over into the list.
        switches->setDraft(0, true);
        switches->save();
        QVERIFY(test::runQueued());
        QCOMPARE(updates, 1);
        QCOMPARE(switches->list, flags("111100"));
        QVERIFY(!switches->edited());
        switches->setDraft(5, true);  // not saved: lost at the next start
        // The saved list must be on disk before the restart, or the new instance could read the
        // old one.
        AccountsFixture::await(switches->writesDone());
        switches.reset();
        AccountsFixture::restart();
        auto again = load();
        QCOMPARE(again->list, flags("111100"));
        QCOMPARE(again->draft, flags("111100"));
    }
};

KALVO_CORE_TEST_MAIN(TestPermissions)
#include "test_permissions.moc"
