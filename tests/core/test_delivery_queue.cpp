// The delivery queue under the program's application class: objects deleted
// outside any event handler (from a test body, or as the program deletes its
// window once the event loop has ended) send events while they are taken
// down. Those never run queued deliveries in the middle of the destructor:
// what was queued runs afterwards, and what was tied to the deleted object
// never runs.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QThread>
#include <QVBoxLayout>

#include "core/delivery_queue.h"
#include "core/pending.h"
#include "support/ui_test_main.h"

using namespace kalvo;

namespace {

// Notes when its destructor begins and when the object is gone.
class Doomed : public QWidget {
public:
    Doomed(QStringList& log, QWidget* parent) : QWidget(parent), _log(log) {
        connect(this, &QObject::destroyed, [&log] { log << "destroyed"; });
    }
    ~Doomed() override { _log << "destructor"; }

private:
    QStringList& _log;
};

// An object without widgets that takes a child down itself, as a widget
// takes down its layout.
class DoomedObject : public QObject {
public:
    explicit DoomedObject(QStringList& log) : _log(log), _part(new QObject(this)) {
        connect(this, &QObject::destroyed, [&log] { log << "destroyed"; });
    }
    ~DoomedObject() override {
        _log << "destructor";
        delete _part;
    }

private:
    QStringList& _log;
    QObject* _part;
};

}  // namespace

class TestDeliveryQueue : public QObject {
    Q_OBJECT
private slots:
    void deletingOutsideAnEventRunsNothingInTheDestructor_data() {
        QTest::addColumn<QString>("shape");
        QTest::newRow("object deleting its part") << "object";
        QTest::newRow("hidden widget with a layout") << "hidden";
        QTest::newRow("shown window") << "shown";
        QTest::newRow("shown window with a focused field") << "focused";
        QTest::newRow("widget inside a shown window") << "inside";
    }
    void deletingOutsideAnEventRunsNothingInTheDestructor() {
        QFETCH(QString, shape);
        QStringList log;
        QWidget outer;
        QObject* doomed = nullptr;
        if (shape == "object") {
            doomed = new DoomedObject(log);
        } else {
            auto* widget = new Doomed(log, shape == "inside" ? &outer : nullptr);
            auto* layout = new QVBoxLayout(widget);
            layout->addWidget(new QLabel(QStringLiteral("label"), widget));
            auto* field = new QLineEdit(widget);
            layout->addWidget(field);
            if (shape == "inside") {
                auto* outerLayout = new QVBoxLayout(&outer);
                outerLayout->addWidget(widget);
                outer.show();
                QVERIFY(QTest::qWaitForWindowExposed(&outer));
            } else if (shape != "hidden") {
                widget->show();
                QVERIFY(QTest::qWaitForWindowExposed(widget));
            }
            if (shape == "focused") {
                widget->activateWindow();
                field->setFocus();
                QTRY_VERIFY(field->hasFocus());
            }
            doomed = widget;
        }
        QVERIFY(QTest::qWaitFor([] { return DeliveryQueue::instance().isEmpty(); }));

        DeliveryQueue::instance().post([&log] { log << "delivery"; });
        DeliveryQueue::instance().post(doomed, [&log] { log << "tied delivery"; });
        Pending<void> continuation = Pending<void>::resolved().then(doomed, [&log] { log << "tied continuation"; });
        delete doomed;
        log << "deleted";

        QTRY_VERIFY(log.contains("delivery"));
        QVERIFY(QTest::qWaitFor([] { return DeliveryQueue::instance().isEmpty(); }));
        QCOMPARE(log, (QStringList{"destructor", "destroyed", "deleted", "delivery"}));
        QVERIFY(continuation.isDropped());
    }

    // Which events never drain: those Qt sends from the code that takes
    // objects down or puts them together; every other event does.
    void whichEventsDrain_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("sentByObjectCode");
        QTest::newRow("child removed") << int(QEvent::ChildRemoved) << true;
        QTest::newRow("child added") << int(QEvent::ChildAdded) << true;
        QTest::newRow("hide") << int(QEvent::Hide) << true;
        QTest::newRow("focus out") << int(QEvent::FocusOut) << true;
        QTest::newRow("close") << int(QEvent::Close) << true;
        QTest::newRow("window deactivated") << int(QEvent::WindowDeactivate) << true;
        QTest::newRow("destroy") << int(QEvent::Destroy) << true;
        QTest::newRow("timer") << int(QEvent::Timer) << false;
        QTest::newRow("queued call") << int(QEvent::MetaCall) << false;
        QTest::newRow("deferred delete") << int(QEvent::DeferredDelete) << false;
        QTest::newRow("socket") << int(QEvent::SockAct) << false;
        QTest::newRow("mouse press") << int(QEvent::MouseButtonPress) << false;
        QTest::newRow("key press") << int(QEvent::KeyPress) << false;
        QTest::newRow("show") << int(QEvent::Show) << false;
    }
    void whichEventsDrain() {
        QFETCH(int, type);
        QFETCH(bool, sentByObjectCode);
        const QEvent event{QEvent::Type(type)};
        QCOMPARE(DeliveryQueue::isSentByObjectCode(event), sentByObjectCode);
    }

    // The backstop still drains what such an event queued.
    void whatObjectCodeQueuedRunsAtTheBackstop() {
        QStringList log;
        QObject parent;
        QObject* child = new QObject(&parent);
        DeliveryQueue::instance().post([&log] { log << "delivery"; });
        delete child;
        QVERIFY(log.isEmpty());
        QTRY_COMPARE(log, QStringList{"delivery"});
    }

    // Events of Qt's own threads (the network access thread, for one) pass
    // through the application class too; they never drain the queue, so a
    // continuation runs on the user-interface thread only.
    void eventsOnAnotherThreadRunNothingQueued() {
        QThread* ranOn = nullptr;
        DeliveryQueue::instance().post([&ranOn] { ranOn = QThread::currentThread(); });
        QSemaphore handled;
        std::unique_ptr<QThread> worker(QThread::create([&handled] {
            QObject target;
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&target, &event);
            handled.release();
        }));
        worker->start();
        // The user-interface thread is held until the worker's event is done.
        handled.acquire();
        worker->wait();
        QCOMPARE(ranOn, nullptr);
        QTRY_COMPARE(ranOn, QThread::currentThread());
    }
};

KALVO_UI_TEST_MAIN(TestDeliveryQueue)
#include "test_delivery_queue.moc"
