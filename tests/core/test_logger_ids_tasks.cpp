// Logger record forms, identifiers and the task queue's spacing.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include "core/task_queue.h"
#include "support/log_capture.h"
#include "support/test_main.h"
#include "utils/uuid.h"

using namespace kalvo;

// Checks the text and channel of log records, the console line built from a record, the shape of
// identifiers and the timing of the task queue. The logger tests create a LogCapture before
// calling the logger and then read back what it recorded. The queue test adds three tasks in a row
// and watches when each starts and how it ends, with a failing one in the middle.
class TestLoggerIdsTasks : public QObject {
    Q_OBJECT
private slots:
    // Levels 0 and 7 give the same SEVERE name and red text as level 1, so a level outside 1 to 3
    // falls back to SEVERE.
    void loggerRecordForms_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("levelName");
        QTest::addColumn<QString>("message");
        QTest::newRow("default") << 0 << "SEVERE" << "\x1b[31mx\x1b[0m";
        QTest::newRow("one") << 1 << "SEVERE" << "\x1b[31mx\x1b[0m";
        QTest::newRow("warning") << 2 << "WARNING" << "\x1b[33mx\x1b[0m";
        QTest::newRow("info") << 3 << "INFO" << "\x1b[34mx\x1b[0m";
        QTest::newRow("other") << 7 << "SEVERE" << "\x1b[31mx\x1b[0m";
    }
    void loggerRecordForms() {
        QFETCH(int, level);
        QFETCH(QString, levelName);
        QFETCH(QString, message);
        test::LogCapture log;
        logger("x", QString(), level);
        QCOMPARE(log.records().size(), size_t(1));
        QCOMPARE(log.records()[0].level, levelName);
        QCOMPARE(log.records()[0].message, message);
        QCOMPARE(log.records()[0].channel, QString("KalvoLogger"));
    }
    // A non-empty trace adds a record of its own after the message, in a different colour; the
    // empty trace used in loggerRecordForms adds none.
    void traceIsASecondInfoRecord() {
        test::LogCapture log;
        logger("x", "at f()", 3);
        QCOMPARE(log.records().size(), size_t(2));
        QCOMPARE(log.records()[1].level, QString("INFO"));
        QCOMPARE(log.records()[1].message, QString("\n\x1b[35mSTACKTRACE:\nat f()\x1b[0m"));
    }
    void consoleLineForm() {
        // The 89 milliseconds must come out padded to three digits, as 089.
        LogRecord r{"SEVERE", "m", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)), "KalvoLogger"};
        QCOMPARE(formatConsoleLine(r), QString(">>> SEVERE: 2026-03-04 05:06:07.089: m"));
    }
    void uuidForm() {
        static const QRegularExpression form("^[a-z0-9]{15}$");
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = uuid();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);
    }
    void taskQueueSpacesTasksAndIsolatesFailures() {
        TaskQueue queue(std::chrono::milliseconds(60));
        QElapsedTimer clock;
        clock.start();
        std::vector<qint64> starts;
        // The fail flag is copied because the returned function runs after makeTask has returned;
        // the clock and the list outlive it and are held by reference.
        auto makeTask = [&](bool fail) {
            return std::function<Pending<int>()>([&, fail] {
                starts.push_back(clock.elapsed());
                Promise<int> p;
                QTimer::singleShot(10, [p, fail] {
                    if (fail)
                        p.rejectWith(KalvoError("second failed"));
                    else
                        p.resolve(1);
                });
                return p.pending();
            });
        };
        int ok = 0;
        QString error;
        queue.add(makeTask(false)).then([&](const int&) { ++ok; });
        // The handler returns 0 because the task's result type is int. The third task must still
        // run after this failure, which is what brings ok to 2.
        queue.add(makeTask(true)).catchError([&](std::exception_ptr e) {
            error = errorText(e);
            return 0;
        });
        queue.add(makeTask(false)).then([&](const int&) { ++ok; });
        QVERIFY(queue.isProcessing());
        QTRY_COMPARE(ok, 2);
        QCOMPARE(error, QString("second failed"));
        QCOMPARE(starts.size(), size_t(3));
        QVERIFY(starts[0] < 20);
        // Each start waits for the previous task (10 ms) and then the pause.
        QVERIFY(starts[1] - starts[0] >= 65);
        // The bound is 5 ms below the full 10 + 60 = 70 ms.
        QVERIFY(starts[2] - starts[1] >= 65);
        QTRY_VERIFY(!queue.isProcessing());
    }
};

KALVO_CORE_TEST_MAIN(TestLoggerIdsTasks)
#include "test_logger_ids_tasks.moc"
