// Pending results: continuations run later, errors travel down the chain,
// unhandled errors are logged.
#include "core/pending.h"
#include "support/log_capture.h"
#include "support/test_main.h"

using namespace kalvo;

class TestPending : public QObject {
    Q_OBJECT
private slots:
    void continuationRunsAfterTheCurrentCode() {
        Promise<int> p;
        int got = 0;
        p.pending().then([&](const int& v) { got = v; });
        p.resolve(4);
        QCOMPARE(got, 0);
        QTRY_COMPARE(got, 4);
    }
    void chainsValuesAndPendings() {
        Promise<int> p;
        QString result;
        p.pending()
            .then([](const int& v) { return Pending<QString>::resolved(QString::number(v * 2)); })
            .then([&](const QString& s) { result = s; });
        p.resolve(21);
        QTRY_COMPARE(result, QString("42"));
    }
    void errorSkipsThenAndReachesCatch() {
        bool thenRan = false;
        QString error;
        Pending<int>::failedWith(KalvoError("no connection"))
            .then([&](const int&) { thenRan = true; })
            .catchError([&](std::exception_ptr e) { error = errorText(e); });
        QTRY_COMPARE(error, QString("no connection"));
        QVERIFY(!thenRan);
    }
    void aRetryFromTheErrorHandlerIsWaitedFor() {
        // The handler starts another attempt; the result settles with it.
        Promise<void> retry;
        auto recovered = Pending<void>::failedWith(KalvoError("no such table"))
                             .catchError([&](std::exception_ptr) { return retry.pending(); });
        QTest::qWait(20);
        QVERIFY(!recovered.isSettled());
        retry.rejectWith(KalvoError("still no table"));
        QTRY_VERIFY(recovered.isSettled());
        QCOMPARE(errorText(recovered.error()), QString("still no table"));

        Promise<int> value;
        auto replaced = Pending<int>::failedWith(KalvoError("lost"))
                            .catchError([&](std::exception_ptr) { return value.pending(); });
        QTest::qWait(20);
        QVERIFY(!replaced.isSettled());
        value.resolve(7);
        QTRY_VERIFY(replaced.isSettled());
        QCOMPARE(replaced.value(), 7);
    }
    void throwingContinuationFailsTheResult() {
        QString error;
        Pending<void>::resolved()
            .then([] { throw KalvoError("Patient name cannot be empty"); })
            .subscribe([] {}, [&](std::exception_ptr e) { error = errorText(e); });
        QTRY_COMPARE(error, QString("Patient name cannot be empty"));
    }
    void unhandledErrorIsLogged() {
        test::LogCapture log;
        { Pending<void>::failedWith(KalvoError("lost")); }
        QVERIFY(log.containsPlain("lost"));
    }
    void settlesOnlyOnce() {
        Promise<int> p;
        p.resolve(1);
        p.resolve(2);
        p.rejectWith(KalvoError("late"));
        QCOMPARE(p.pending().value(), 1);
        QVERIFY(!p.pending().hasError());
    }
    void whenAllWaitsForEvery() {
        Promise<void> a, b;
        bool done = false;
        whenAll({a.pending(), b.pending()}).then([&] { done = true; });
        a.resolve();
        QTest::qWait(5);
        QVERIFY(!done);
        b.resolve();
        QTRY_VERIFY(done);
    }
};

KALVO_CORE_TEST_MAIN(TestPending)
#include "test_pending.moc"
