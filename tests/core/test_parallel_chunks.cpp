// Chunks worked on a pool: results in the chunks' order whatever order they
// finish in, failures passed on, a bounded number waiting, and a run of one
// chunk kept on the adding thread.
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <stdexcept>

#include "core/parallel_chunks.h"
#include "support/test_main.h"
#include "utils/clock.h"

using namespace kalvo;

class TestParallelChunks : public QObject {
    Q_OBJECT
private slots:
    void resultsComeInTheChunksOrder();
    void shortRunsStayOnTheAddingThread_data();
    void shortRunsStayOnTheAddingThread();
    void aFailedChunkFailsTheRun();
    void fewChunksWaitAtATime();
    void mapInChunksKeepsTheOrder_data();
    void mapInChunksKeepsTheOrder();
    void aRunInsideAChunkIsWorkedThere();
    void localZoneIsPinnedOnlyWhenUnset();
};

void TestParallelChunks::resultsComeInTheChunksOrder() {
    QThread* adder = QThread::currentThread();
    std::atomic<int> offThread{0};
    ParallelChunks<int, int> chunks([&](int&& n) {
        // Uneven work, so later chunks often finish first.
        QThread::usleep(QRandomGenerator::global()->bounded(300));
        if (QThread::currentThread() != adder) ++offThread;
        return n * 10;
    });
    for (int i = 0; i < 200; ++i) chunks.add(int(i));
    const std::vector<int> results = chunks.finish();
    QCOMPARE(results.size(), size_t(200));
    for (int i = 0; i < 200; ++i) QCOMPARE(results[size_t(i)], i * 10);
    QCOMPARE(offThread.load(), 200);
}

void TestParallelChunks::shortRunsStayOnTheAddingThread_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("onAdder");
    QTest::newRow("none") << 0 << true;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("two") << 2 << false;
}

void TestParallelChunks::shortRunsStayOnTheAddingThread() {
    QFETCH(int, count);
    QFETCH(bool, onAdder);
    QThread* adder = QThread::currentThread();
    std::atomic<bool> allOnAdder{true};
    ParallelChunks<QString, QString> chunks([&](QString&& text) {
        if (QThread::currentThread() != adder) allOnAdder = false;
        return text.toUpper();
    });
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        chunks.add(QStringLiteral("c%1").arg(i));
        expected << QStringLiteral("C%1").arg(i);
    }
    const std::vector<QString> results = chunks.finish();
    QCOMPARE(QStringList(results.begin(), results.end()), expected);
    QCOMPARE(allOnAdder.load(), onAdder);
}

void TestParallelChunks::aFailedChunkFailsTheRun() {
    ParallelChunks<int, int> chunks([](int&& n) {
        if (n == 7) throw std::runtime_error("chunk 7 failed");
        return n;
    });
    for (int i = 0; i < 20; ++i) chunks.add(int(i));
    try {
        chunks.finish();
        QFAIL("finish did not fail");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QString("chunk 7 failed"));
    }
}

void TestParallelChunks::fewChunksWaitAtATime() {
    std::atomic<int> alive{0};
    std::atomic<int> most{0};
    // A chunk counts from when it is added until it has been worked.
    ParallelChunks<int, int> chunks([&](int&& n) {
        QThread::usleep(200);
        --alive;
        return n;
    });
    for (int i = 0; i < 300; ++i) {
        const int now = ++alive;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        chunks.add(int(i));
    }
    QCOMPARE(chunks.finish().size(), size_t(300));
    // The held chunk, the ones waiting for a thread and those being worked.
    QVERIFY2(most.load() <= 2 * QThread::idealThreadCount() + 2, qPrintable(QString::number(most.load())));
}

void TestParallelChunks::mapInChunksKeepsTheOrder_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("offThread");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one chunk, on the caller") << int(kMapChunk) << false;
    QTest::newRow("one more than a chunk") << int(kMapChunk) + 1 << true;
    QTest::newRow("many chunks") << int(kMapChunk) * 9 + 7 << true;
}

void TestParallelChunks::mapInChunksKeepsTheOrder() {
    QFETCH(int, count);
    QFETCH(bool, offThread);
    std::vector<int> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) values[size_t(i)] = count - i;
    QThread* caller = QThread::currentThread();
    std::atomic<int> elsewhere{0};
    const std::vector<QString> mapped = mapInChunks(values, [&](int v) {
        if (QThread::currentThread() != caller) ++elsewhere;
        return QString::number(v);
    });
    QCOMPARE(mapped.size(), size_t(count));
    for (int i = 0; i < count; ++i) QCOMPARE(mapped[size_t(i)], QString::number(count - i));
    QCOMPARE(elsewhere.load() > 0, offThread);
    // Flags are not written in place into one list: each chunk makes its own.
    const std::vector<bool> odd = mapInChunks(values, [](int v) { return v % 2 == 1; });
    QCOMPARE(odd.size(), size_t(count));
    for (int i = 0; i < count; ++i) QCOMPARE(bool(odd[size_t(i)]), (count - i) % 2 == 1);
}

// Every run shares one pool: a chunk whose work starts a run of its own
// must not wait for pool threads that are all busy with such chunks.
void TestParallelChunks::aRunInsideAChunkIsWorkedThere() {
    const int outer = 4 * QThread::idealThreadCount();
    ParallelChunks<int, int> chunks([](int&& n) {
        std::vector<int> inner(kMapChunk * 3, n);
        int sum = 0;
        for (int v : mapInChunks(inner, [](int v) { return v + 1; })) sum += v;
        return sum;
    });
    for (int i = 0; i < outer; ++i) chunks.add(int(i));
    const std::vector<int> sums = chunks.finish();
    QCOMPARE(sums.size(), size_t(outer));
    for (int i = 0; i < outer; ++i) QCOMPARE(sums[size_t(i)], int(kMapChunk) * 3 * (i + 1));
}

void TestParallelChunks::localZoneIsPinnedOnlyWhenUnset() {
    const QByteArray was = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const qint64 instant = 1704096000000;  // 2024-01-01 08:00 UTC
    qunsetenv("TZ");
    const QString unpinned = QDateTime::fromMSecsSinceEpoch(instant).toString(Qt::ISODate);
    clock::pinLocalTimeZone();
    if (QFile::exists(QStringLiteral("/etc/localtime"))) QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    // The same zone as before, only named.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(instant).toString(Qt::ISODate), unpinned);

    // A zone given as a rule, so no zone file is needed: one hour east.
    qputenv("TZ", "KLV-1");
    clock::pinLocalTimeZone();
    QCOMPARE(qgetenv("TZ"), QByteArray("KLV-1"));
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(instant).toString(Qt::ISODate), QString("2024-01-01T09:00:00"));

    if (wasSet)
        qputenv("TZ", was);
    else
        qunsetenv("TZ");
}

KALVO_CORE_TEST_MAIN(TestParallelChunks)
#include "test_parallel_chunks.moc"
