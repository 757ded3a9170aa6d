// The camera shot: the dialog's live picture, taking it, taking another,
// "Add" and Cancel; the private files a picture waits in until it is
// stored; and the desktop picker, which offers a camera only where the
// camera inputs list one and otherwise takes nothing and opens nothing.
#include <QApplication>
#include <QCamera>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QPushButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstring>

#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/camera_inputs.h"
#include "common_widgets/inputs/camera_shot_dialog.h"
#include "common_widgets/inputs/camera_shot_files.h"
#include "common_widgets/inputs/camera_viewfinder.h"
#include "common_widgets/inputs/image_picker.h"
#include "support/fake_camera_inputs.h"
#include "support/installed_seam.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

QImage filled(const QColor& colour, QSize size = {64, 48}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A frame as a camera delivers one.
QVideoFrame frameOf(const QImage& image) {
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::pixelFormatFromImageFormat(image.format())));
    if (!frame.map(QVideoFrame::WriteOnly)) return QVideoFrame();
    for (int y = 0; y < image.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(image.bytesPerLine()));
    frame.unmap();
    return frame;
}

QList<CameraShotDialog*> openShotDialogs() {
    QList<CameraShotDialog*> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<CameraShotDialog*>(widget)) open << dialog;
    return open;
}

}  // namespace

class TestCameraShot : public QObject {
    Q_OBJECT

private slots:
    // Each step on a dialog fed by hand: what "Add" gives (a null image
    // for none) and what the buttons show on the way.
    void theShot_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QColor>("added");
        QTest::newRow("take, add") << QStringList{"red", "take", "green", "add"} << QColor(Qt::red);
        QTest::newRow("take, retake, add")
            << QStringList{"red", "take", "retake", "green", "take", "blue", "add"} << QColor("green");
        QTest::newRow("taken, then cancelled") << QStringList{"red", "take", "cancel"} << QColor();
        QTest::newRow("no picture yet, cancelled") << QStringList{"take", "cancel"} << QColor();
        QTest::newRow("no picture yet, closed") << QStringList{"take", "close"} << QColor();
    }
    void theShot() {
        QFETCH(QStringList, steps);
        QFETCH(QColor, added);
        QWidget window;
        window.resize(1000, 800);
        window.show();
        auto* dialog = new CameraShotDialog(nullptr, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<CameraShotDialog> alive = dialog;
        const Pending<QImage> result = dialog->result();
        dialog->open();
        QVERIFY(dialog->takeButton()->isVisible());
        QVERIFY(!dialog->takeButton()->isEnabled());
        QVERIFY(!dialog->useButton()->isVisible());
        QVERIFY(!dialog->retakeButton()->isVisible());
        for (const QString& step : steps) {
            if (step == "take") {
                const bool hadFrame = dialog->viewfinder()->hasFrame();
                QCOMPARE(dialog->takeButton()->isEnabled(), hadFrame);
                dialog->takeButton()->click();
                QCOMPARE(dialog->useButton()->isVisible(), hadFrame);
                QCOMPARE(dialog->retakeButton()->isVisible(), hadFrame);
                QCOMPARE(dialog->takeButton()->isVisible(), !hadFrame);
            } else if (step == "retake") {
                dialog->retakeButton()->click();
                QVERIFY(dialog->viewfinder()->still().isNull());
                QVERIFY(dialog->takeButton()->isVisible() && dialog->takeButton()->isEnabled());
                QVERIFY(!dialog->useButton()->isVisible());
            } else if (step == "add") {
                QVERIFY(dialog->useButton()->isEnabled());
                dialog->useButton()->click();
            } else if (step == "cancel") {
                dialog->reject();
            } else if (step == "close") {
                delete dialog;
            } else {
                dialog->viewfinder()->sink()->setVideoFrame(frameOf(filled(QColor(step))));
                QVERIFY(dialog->viewfinder()->hasFrame());
            }
        }
        QVERIFY(test::waitSettled(result));
        const QImage picture = result.value();
        if (!added.isValid()) {
            QVERIFY(picture.isNull());
        } else {
            QCOMPARE(picture.size(), QSize(64, 48));
            QCOMPARE(picture.pixelColor(10, 10), added);
        }
        QTRY_VERIFY(!alive);
    }

    // A camera that reports an error: the dialog says so and takes
    // nothing, whatever stand-in picture reaches the viewfinder.
    void aCameraThatCannotStart() {
        QWidget window;
        window.resize(1000, 800);
        window.show();
        auto* dialog = new CameraShotDialog(std::make_unique<QCamera>(QCameraDevice()), &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const Pending<QImage> result = dialog->result();
        dialog->open();
        QTRY_VERIFY(dialog->errorBar()->isVisible());
        QVERIFY(!dialog->errorBar()->message().isEmpty());
        dialog->viewfinder()->sink()->setVideoFrame(frameOf(filled(Qt::red)));
        QVERIFY(!dialog->takeButton()->isEnabled());
        dialog->takeButton()->click();
        QVERIFY(dialog->viewfinder()->still().isNull());
        dialog->reject();
        QVERIFY(test::waitSettled(result));
        QVERIFY(result.value().isNull());
    }

    // A picture waits in a folder of this user's alone, as a JPEG; the next
    // one replaces it, and the folder goes with its owner.
    void theShotFiles() {
        QString folder;
        QString first;
        {
            CameraShotFiles files;
            QCOMPARE(files.write(QImage()), QString());
            first = files.write(filled(Qt::red, {80, 60}));
            QVERIFY(!first.isEmpty());
            folder = files.folder();
            QVERIFY(folder.startsWith(paths::tempDir()));
            QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                     QFile::Permissions());
            const QImage read(first);
            QCOMPARE(read.size(), QSize(80, 60));
            QVERIFY(read.pixelColor(40, 30).red() > 200 && read.pixelColor(40, 30).green() < 60);
            QCOMPARE(QFileInfo(first).suffix(), QString("jpg"));
            const QString second = files.write(filled(Qt::green, {80, 60}));
            QVERIFY(!second.isEmpty() && second != first);
            QVERIFY(!QFile::exists(first));
            QVERIFY(QFile::exists(second));
        }
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The desktop picker offers a camera only where an input is listed;
    // without a camera to open it settles with nothing and opens nothing.
    void theDesktopPickerWithoutACamera_data() {
        QTest::addColumn<bool>("listed");
        QTest::newRow("no camera input") << false;
        QTest::newRow("an input listed, no camera to open") << true;
    }
    void theDesktopPickerWithoutACamera() {
        QFETCH(bool, listed);
        if (listed && !QMediaDevices::defaultVideoInput().isNull()) QSKIP("This computer has a camera.");
        test::InstalledSeam<CameraInputs> inputs(cameraInputsSeam(), std::make_shared<test::FakeCameraInputs>(listed));
        DesktopImagePicker picker;
        QCOMPARE(picker.hasCamera(), listed);
        QWidget window;
        window.show();
        const Pending<QStringList> photo = picker.takeCameraPhoto(&window);
        QVERIFY(test::waitSettled(photo));
        QVERIFY(photo.value().isEmpty());
        QVERIFY(openShotDialogs().isEmpty());
    }
};

KALVO_UI_TEST_MAIN(TestCameraShot)
#include "test_camera_shot.moc"
