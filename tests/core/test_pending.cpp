// Pending results: continuations run later, errors travel down the chain,
// unhandled errors are logged, continuations tied to a deleted context are
// dropped.
#include <memory>
#include <optional>

#include "core/pending.h"
#include "support/log_capture.h"
#include "support/test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

}  // namespace

// Checks how pending results deliver values and errors, what a chain passes on, and what becomes
// of it when a context object dies. The usual path is to attach continuations to a pending, settle
// its source, let the delivery queue run, then look at local variables the lambdas wrote to.
// Deliveries run either through test::runQueued() or through the QTRY macros, which keep the event
// loop going until a condition holds. The lambdas capture those locals by reference, so queued
// work has to be done before a test returns.
class TestPending : public QObject {
    Q_OBJECT
private slots:
    void continuationRunsAfterTheCurrentCode() {
        Promise<int> p;
        int got = 0;
        p.pending().then([&](const int& v) { got = v; });
        p.resolve(4);
        // Resolving does not call the continuation directly, so got is still 0 here. It turns to 4
        // only once the event loop runs inside the QTRY check below.
        QCOMPARE(got, 0);
        QTRY_COMPARE(got, 4);
    }
    void chainsValuesAndPendings() {
        Promise<int> p;
        QString result;
        // The first step returns a Pending<QString>, yet the next one receives a plain QString:
        // the chain waits for the inner pending and unwraps it. With 21 the first step makes "42".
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
        // Waiting for the error comes first. Checked before delivery, thenRan would be false
        // whatever the chain did.
        QTRY_COMPARE(error, QString("no connection"));
        QVERIFY(!thenRan);
    }
    void aRetryFromTheErrorHandlerIsWaitedFor() {
        // The handler starts another attempt; the result settles with it.
        Promise<void> retry;
        auto recovered = Pending<void>::failedWith(KalvoError("no such table"))
                             .catchError([&](std::exception_ptr) { return retry.pending(); });
        // Running the queue lets the error handler return its pending. Only after that does an
        // unsettled result show that it waits for the retry and not merely for delivery.
        QVERIFY(test::runQueued());
        QVERIFY(!recovered.isSettled());
        retry.rejectWith(KalvoError("still no table"));
        QTRY_VERIFY(recovered.isSettled());
        QCOMPARE(errorText(recovered.error()), QString("still no table"));

        Promise<int> value;
        // The same wait, ending well: a chain that began with an error settles with the handler's
        // value, 7.
        auto replaced = Pending<int>::failedWith(KalvoError("lost"))
                            .catchError([&](std::exception_ptr) { return value.pending(); });
        QVERIFY(test::runQueued());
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
        // The capture has to exist before the failed pending is made. The braces then end that
        // pending's life with no handler attached, and the log is read without running the queue,
        // so the message must be there once the scope closes.
        test::LogCapture log;
        { Pending<void>::failedWith(KalvoError("lost")); }
        QVERIFY(log.containsPlain("lost"));
    }
    void settlesOnlyOnce() {
        Promise<int> p;
        p.resolve(1);
        p.resolve(2);
        p.rejectWith(KalvoError("late"));
        // The first settlement wins. The later value 2 and the late error are ignored without
        // throwing, so the result stays 1.
        QCOMPARE(p.pending().value(), 1);
        QVERIFY(!p.pending().hasError());
    }
    // Each form tied to a context that is deleted before the result settles,
    // or after, while the continuation waits in the delivery queue.
    void aDeletedContextsContinuationNeverRuns_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("whileQueued");
        // Four forms, each with a value or an error and two moments of deletion, give 16 rows,
        // such as "then, error, deleted while queued".
        for (const char* form : {"then", "catchError", "finally", "subscribe"}) {
            for (bool fails : {false, true}) {
                for (bool whileQueued : {false, true}) {
                    QTest::addRow("%s, %s, deleted %s", form, fails ? "error" : "value",
                                  whileQueued ? "while queued" : "before settling")
                        << QString(form) << fails << whileQueued;
                }
            }
        }
    }
    void aDeletedContextsContinuationNeverRuns() {
        QFETCH(QString, form);
        QFETCH(bool, fails);
        QFETCH(bool, whileQueued);
        test::LogCapture log;
        Promise<int> source;
        auto context = std::make_unique<QObject>();
        bool ran = false;
        // Stays unassigned for the subscribe form, which is why the code below does not chain
        // anything onto it in that case.
        Pending<int> next;
        if (form == "then")
            next = source.pending().then(context.get(), [&](const int& v) {
                ran = true;
                return v;
            });
        else if (form == "catchError")
            next = source.pending().catchError(context.get(), [&](std::exception_ptr) {
                ran = true;
                // Differs from the source's 7, so a handler that ran by mistake could not pass for
                // a value handed through.
                return 0;
            });
        else if (form == "finally")
            next = source.pending().finally(context.get(), [&] { ran = true; });
        else
            source.pending().subscribe(
                context.get(), [&](const int&) { ran = true; }, [&](std::exception_ptr) { ran = true; });
        // What is chained after the tied step, untied.
        std::optional<int> value;
        QString error;
        if (form != "subscribe")
            next.subscribe([&](const int& v) { value = v; }, [&](std::exception_ptr e) { error = errorText(e); });

        if (!whileQueued) context.reset();
        if (fails)
            source.rejectWith(KalvoError("lost"));
        else
            source.resolve(7);
        if (whileQueued) {
            // Confirms that settling has queued a delivery, so the context dies between queueing
            // and running. Otherwise this row could test the same thing as deletion before
            // settling.
            QVERIFY(!DeliveryQueue::instance().isEmpty());
            context.reset();
        }
        QVERIFY(test::runQueued());

        QVERIFY(!ran);
        if (form == "subscribe") {
            // Its error handler is gone: the error is reported as unhandled.
            QCOMPARE(log.containsPlain("lost"), fails);
            return;
        }
        if (fails) {
            // The error still travels down the chain.
            QCOMPARE(error, QString("lost"));
            QVERIFY(!value);
        } else if (form == "then") {
            // No value to go on with: the rest of the chain is dropped.
            QVERIFY(next.isDropped());
            QVERIFY(!next.isSettled());
            QVERIFY(!value);
            QVERIFY(error.isEmpty());
        } else {
            // Neither catchError nor finally is needed to produce the value, so losing the tied
            // handler still lets 7 through to the untied subscriber.
            QCOMPARE(value, std::optional<int>(7));
        }
        // In the failing rows the untied subscriber handled the error, so it must not also be
        // reported as unhandled.
        QVERIFY(!log.containsPlain("lost"));
    }
    void aLiveContextsContinuationRuns() {
        QObject context;
        QString result;
        bool finished = false;
        // The value becomes 42 in then and passes through finally unchanged.
        Pending<int>::resolved(21)
            .then(&context, [](const int& v) { return v * 2; })
            .finally(&context, [&] { finished = true; })
            .subscribe(&context, [&](const int& v) { result = QString::number(v); }, [](std::exception_ptr) {});
        QString error;
        Pending<void>::failedWith(KalvoError("no connection"))
            .then(&context, [] {})
            .catchError(&context, [&](std::exception_ptr e) { error = errorText(e); });
        QTRY_COMPARE(result, QString("42"));
        // No wait is needed: finally stands before subscribe in the chain, so it has run once
        // result is set.
        QVERIFY(finished);
        QTRY_COMPARE(error, QString("no connection"));
    }
    void anErrorPastADroppedHandlerIsLoggedWhenNothingHandlesIt() {
        test::LogCapture log;
        auto context = std::make_unique<QObject>();
        bool handled = false;
        // The pending returned by catchError is discarded, so once the context is gone nothing
        // further down can take the error.
        Pending<void>::failedWith(KalvoError("disk full")).catchError(context.get(), [&](std::exception_ptr) {
            handled = true;
        });
        context.reset();
        QVERIFY(test::runQueued());
        QVERIFY(!handled);
        QVERIFY(log.containsPlain("disk full"));
    }
    void aDroppedChainLetsGoOfWhatItHolds() {
        // Everything after the dropped step is dropped in turn and freed,
        // also what waits for all of several results.
        auto held = std::make_shared<int>(0);
        Promise<int> source;
        auto context = std::make_unique<QObject>();
        Pending<void> dropped = source.pending().then(context.get(), [](const int&) {});
        // The lambdas here and after whenAll hold three copies of the pointer, which makes four
        // owners with the local one.
        dropped.then([held] { ++*held; }).finally([held] { ++*held; });
        // The second input is already resolved, so the outcome hangs on the dropped one alone.
        Pending<void> all = whenAll({dropped, Pending<void>::resolved()});
        all.then([held] { ++*held; });
        context.reset();
        source.resolve(1);
        QVERIFY(test::runQueued());
        QVERIFY(all.isDropped());
        QCOMPARE(*held, 0);
        // Both dropped and all are still in scope, so a count of 1 means the continuations were
        // released without waiting for those pendings to be destroyed.
        QCOMPARE(held.use_count(), 1);
    }
    void whenAllWaitsForEvery() {
        Promise<void> a, b;
        bool done = false;
        whenAll({a.pending(), b.pending()}).then([&] { done = true; });
        a.resolve();
        // Gives a wrongly early continuation the chance to run, so that done being false after one
        // of two results means something.
        QVERIFY(test::runQueued());
        QVERIFY(!done);
        b.resolve();
        QTRY_VERIFY(done);
    }
};

KALVO_CORE_TEST_MAIN(TestPending)
#include "test_pending.moc"
