// The whole program over a clinic of a few hundred patients, driven through
// its window: every screen of the navigation pane is chosen twice, and the
// second round reads no table again, since nothing wrote one. A patient row
// changed through another connection to the file, a patient a receptionist
// PC stored through this computer's LAN host (a real loopback request), and
// rows a receptionist PC's synchronisation wrote into its database (the
// same batch and notice, on this program's connection) all show on the
// patients screen after its click. A list screen left with a search typed,
// a row chosen and its list scrolled is kept, and shows again as a new one.
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include "app/shell/kalvo_app.h"
#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_row.h"
#include "common_widgets/data_table/data_table_search_field.h"
#include "common_widgets/data_table/data_table_title_cell.h"
#include "core/database/db_batch.h"
#include "core/lan_client_hooks.h"
#include "core/settings/local_settings.h"
#include "database/raw_sqlite.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "features/patients/patients_screen.h"
#include "features/statistics/chart_card.h"
#include "program_window.h"
#include "recording_tray_host.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/offline_setup_service.h"
#include "services/lan/lan_host_service.h"
#include "services/lan/lan_wire.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

constexpr int kPatients = 300;
constexpr int kDoctors = 5;
constexpr int kAppointments = 1200;

// Every screen of the pane, none of them the one shown after log-in first.
const QStringList kScreens{"patients", "calendar",   "doctors",  "labworks",
                           "expenses", "statistics", "settings", "dashboard"};

// Doctors, patients, appointments, lab work and receipts, written before
// the program starts.
void writeClinic() {
    db::DbBatch batch;
    QStringList doctorIds;
    for (int d = 0; d < kDoctors; ++d) {
        Doctor doctor;
        doctor.setTitle(QStringLiteral("Dr Number %1").arg(d));
        doctorIds << doctor.id;
        batch.insert("doctors", doctor.toDatabaseJson());
    }
    QStringList patientIds;
    for (int p = 0; p < kPatients; ++p) {
        Patient patient;
        patient.setTitle(QStringLiteral("Patient %1").arg(p));
        patient.birth = 1950 + p % 60;
        patientIds << patient.id;
        batch.insert("patients", patient.toDatabaseJson());
    }
    const QDateTime start = QDateTime::currentDateTime().addDays(-kAppointments / 20);
    for (int a = 0; a < kAppointments; ++a) {
        Appointment appointment;
        appointment.patientID = patientIds.at(a % kPatients);
        appointment.operatorsIDs = {doctorIds.at(a % kDoctors)};
        appointment.date = start.addSecs(qint64(a) * 1800);
        batch.insert("appointments", appointment.toDatabaseJson());
    }
    for (int l = 0; l < 40; ++l) {
        Labwork labwork;
        labwork.patientID = patientIds.at(l);
        labwork.date = start.addDays(l);
        batch.insert("labwork", labwork.toDatabaseJson());
    }
    for (int e = 0; e < 40; ++e) {
        Expense expense;
        expense.amount = 10 + e;
        expense.date = start.addDays(e);
        batch.insert("expenses", expense.toDatabaseJson());
    }
    const auto done = test::AccountsFixture::database().commit(batch);
    QVERIFY(test::waitSettled(done));
    QCOMPARE(test::settledError(done), QString());
}

// How many times each record store has read its table whole.
QMap<QString, int> tableReads() {
    return {{"doctors", doctors().tableReads()},
            {"patients", patients().tableReads()},
            {"appointments", appointments().tableReads()},
            {"labwork", labworks().tableReads()},
            {"expenses", expenses().tableReads()}};
}

// Until every load a click started has ended: a selection's loads run one
// after another, each queued on the database worker once the one before
// has been taken in, so a few rounds of "the worker's queue has run, the
// deliveries after it have run" see them all through.
void settle() {
    for (int round = 0; round < 6; ++round) {
        const auto marker = test::AccountsFixture::database().query("SELECT 1");
        QVERIFY(test::waitSettled(marker));
        QVERIFY(test::runQueued());
    }
}

using test::clickInWindow;

void chooseScreen(KalvoApp* root, const QString& screen) {
    QVERIFY(root->navigationPane());
    // A pane button may be hidden while the pane is laid out again.
    QWidget* item = nullptr;
    QTRY_VERIFY((item = root->navigationPane()->findChild<QWidget*>(screen + "_screen_button")) &&
                item->isVisible());
    clickInWindow(item);
    QTRY_COMPARE(routes().currentRoute().identifier, screen);
}

// The visible rows' titles.
QStringList rowTitles(QWidget* root) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList titles;
    for (DataTableRow* row : root->findChildren<DataTableRow*>())
        if (row->isVisible()) titles << row->titleCell()->title();
    return titles;
}

// Types the text into the patients screen's search field, key by key.
void search(KalvoApp* root, const QString& text) {
    // Screens kept between visits hide theirs: the one shown.
    auto shown = [root]() -> QLineEdit* {
        for (QLineEdit* edit : root->findChildren<QLineEdit*>("dataTableSearch"))
            if (edit->isVisible()) return edit;
        return nullptr;
    };
    QLineEdit* field = nullptr;
    QTRY_VERIFY((field = shown()) != nullptr);
    clickInWindow(field);
    QTRY_VERIFY(field->hasFocus());
    QWindow* window = root->window()->windowHandle();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
    QTRY_COMPARE(field->text(), text);
}

struct Answer {
    int status = 0;
    QByteArray body;
};

Answer post(QNetworkAccessManager& http, const QString& url, const QByteArray& body, const QString& token = {}) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json; charset=utf-8");
    if (!token.isEmpty()) request.setRawHeader("authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = http.post(request, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) finished.wait(10000);
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

// Where each chart card stood in its window when it was first drawn.
class FirstFrames : public QObject {
public:
    QHash<const QObject*, QRect> at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !at.contains(watched)) {
            if (auto* card = qobject_cast<ChartCard*>(watched))
                at.insert(watched, QRect(card->mapTo(card->window(), QPoint(0, 0)), card->size()));
        }
        return false;
    }
};

}  // namespace

class TestScreenRevisits : public QObject {
    Q_OBJECT

    test::AccountsFixture _clinic;
    std::unique_ptr<KalvoStartup> _startup;
    KalvoApp* _root = nullptr;

private slots:
    void initTestCase() {
        writeClinic();
        test::AccountsFixture::insertUser("u-owner", "owner", "secret1", "admin");
        test::AccountsFixture::insertUser("u-desk", "desk", "desk123", "secretary");
        test::startProgramWindow(_startup, _root);
        if (QTest::currentTestFailed()) return;
        _startup->window()->resize(1400, 900);

        test::logInThroughWindow(_root, "owner", "secret1");
        if (QTest::currentTestFailed()) return;
        QTRY_COMPARE_WITH_TIMEOUT(patients().docs().size(), kPatients, 10000);
    }
    void cleanupTestCase() { _startup.reset(); }

    // Chosen for the first time, the statistics screen is drawn with its
    // cards where they stay: its scroll bar is there from the first frame,
    // not added a frame later with the centred cards moving aside for it.
    void aScreensFirstFrameIsItsFinalLayout() {
        FirstFrames frames;
        qApp->installEventFilter(&frames);
        chooseScreen(_root, "statistics");
        if (QTest::currentTestFailed()) return;
        settle();
        QTRY_VERIFY(!frames.at.isEmpty());
        qApp->removeEventFilter(&frames);
        for (ChartCard* card : _root->findChildren<ChartCard*>()) {
            if (!frames.at.contains(card)) continue;
            QCOMPARE(frames.at.value(card), QRect(card->mapTo(card->window(), QPoint(0, 0)), card->size()));
        }
    }

    void theSecondVisitOfEveryScreenReadsNoTable() {
        for (const QString& screen : kScreens) {
            chooseScreen(_root, screen);
            if (QTest::currentTestFailed()) return;
            settle();
        }
        QCOMPARE(appointments().docs().size(), kAppointments);
        const QMap<QString, int> afterFirstRound = tableReads();
        for (const QString& screen : kScreens) {
            chooseScreen(_root, screen);
            if (QTest::currentTestFailed()) return;
            settle();
            QVERIFY2(tableReads() == afterFirstRound, qPrintable("choosing " + screen + " again read a table"));
        }
    }

    // Each row: a patient written past this program's stores; the patients
    // screen, chosen in the pane, finds it by its name.
    void aPatientWrittenElsewhereShowsAfterTheClick_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("name");
        QTest::newRow("another connection to the file") << "file" << "Yusra Another";
        QTest::newRow("a receptionist PC through the LAN host") << "host" << "Karim Forwarded";
        QTest::newRow("a receptionist PC's synchronisation") << "sync" << "Lina Synced";
    }
    void aPatientWrittenElsewhereShowsAfterTheClick() {
        QFETCH(QString, writer);
        QFETCH(QString, name);
        chooseScreen(_root, "doctors");
        settle();
        const QMap<QString, int> before = tableReads();
        const QString id = QStringLiteral("p-") + writer;
        if (writer == "file") {
            // Another program renames a patient in the file.
            const QString renamed = patients().records().keys().value(kPatients / 2);
            QCOMPARE(test::RawSqlite(db::DatabaseHelper::getDbFilePath())
                         .exec("UPDATE patients SET title = '" + name + "' WHERE id = '" + renamed + "'"),
                     QString());
        } else if (writer == "host") {
            localSettings().lanServerEnabled = true;
            localSettings().notifyAndPersist();
            QTRY_VERIFY_WITH_TIMEOUT(test::program().lanHost() && test::program().lanHost()->isRunning(), 10000);
            const QString base = QStringLiteral("http://127.0.0.1:%1").arg(test::program().lanHost()->serverPort());
            QNetworkAccessManager http;
            const Answer login = post(http, base + "/auth/login",
                                      QByteArray::fromStdString(lan::encodeLoginRequest("desk", "desk123").dump()));
            QCOMPARE(login.status, 200);
            const QString token =
                QString::fromStdString(lan::Json::parse(login.body.toStdString())["token"].get<std::string>());
            lan::Json body = {{"id", id.toStdString()}, {"name", name.toStdString()}, {"birth", 1991}, {"gender", 1}};
            QCOMPARE(post(http, base + "/patients/basic", QByteArray::fromStdString(body.dump()), token).status, 200);
            // Taken into memory at once, by its row alone.
            QTRY_VERIFY(patients().has(id));
            QCOMPARE(patients().tableReads(), before.value("patients"));
        } else {
            // What a synchronisation writes, then its notice.
            lan::Json wire = {{"id", id.toStdString()}, {"name", name.toStdString()}, {"birth", 1980},
                              {"gender", 0}};
            db::DbBatch batch;
            batch.insert("patients", lan::patientRowFromWire(wire, QDateTime::currentMSecsSinceEpoch()),
                         db::Conflict::replace);
            const auto synced = test::AccountsFixture::database().commit(batch);
            QVERIFY(test::waitSettled(synced));
            QCOMPARE(test::settledError(synced), QString());
            lanDataSynced().notifyObservers(DataSynced{});
        }
        chooseScreen(_root, "patients");
        if (QTest::currentTestFailed()) return;
        search(_root, name.section(' ', 1).toLower());
        QTRY_COMPARE_WITH_TIMEOUT(rowTitles(_root), QStringList{name}, 10000);
        settle();
        // The patients table was read again (or, from the LAN host, its row);
        // the tables nobody wrote were not. Another program's commit tells
        // only that the file changed, so after it every table is read.
        if (writer == "file") return;
        const QMap<QString, int> after = tableReads();
        for (const char* table : {"doctors", "appointments", "labwork", "expenses"})
            QVERIFY2(after.value(table) == before.value(table), qPrintable(QString(table) + " was read again"));
    }

    void aListScreenChosenAgainLooksNew() {
        chooseScreen(_root, "doctors");
        settle();
        chooseScreen(_root, "patients");
        if (QTest::currentTestFailed()) return;
        settle();
        auto* screen = qobject_cast<PatientsScreen*>(_root->navigationPane()->currentBody());
        QVERIFY(screen);
        DataTable* table = screen->table();
        // Another test may have left a search behind: the screen shows none.
        QCOMPARE(table->searchField()->text(), QString());
        const QStringList firstRows = rowTitles(_root);
        QVERIFY(!firstRows.isEmpty());

        search(_root, "patient 1");
        const QString chosen = table->visibleRows().value(0)->titleCell()->title();
        QVERIFY(!chosen.isEmpty());
        table->state().itemSelectToggle(table->state().sortedItems().value(0)->id, true);
        QScrollBar* scroll = table->listView()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum());

        chooseScreen(_root, "doctors");
        settle();
        chooseScreen(_root, "patients");
        settle();
        QVERIFY(_root->navigationPane()->currentBody() == screen);
        QCOMPARE(table->searchField()->text(), QString());
        QCOMPARE(table->state().searchTerm(), QString());
        QCOMPARE(table->state().selectedIds(), QStringList());
        QCOMPARE(table->state().page(), qint64(0));
        QTRY_COMPARE(rowTitles(_root), firstRows);
        QCOMPARE(scroll->value(), 0);
    }
};

KALVO_UI_TEST_MAIN(TestScreenRevisits)
#include "test_screen_revisits.moc"
