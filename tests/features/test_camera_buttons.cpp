// The camera buttons of an appointment's photos with the desktop's own
// picker: the gallery's footer offers the camera only where a camera input
// is listed, a tooth's photos always, and without a camera that button
// attaches nothing. A photo from the camera is stored and listed exactly
// as a file picked on the computer is, in the gallery and on a tooth.
#include <QApplication>
#include <QDir>
#include <QPushButton>

#include "common_widgets/inputs/camera_inputs.h"
#include "common_widgets/inputs/camera_shot_dialog.h"
#include "common_widgets/inputs/image_picker.h"
#include "core/current_user.h"
#include "features/appointments/appointment_dental_chart.h"
#include "features/appointments/appointment_gallery.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"
#include "support/fake_camera_inputs.h"
#include "support/fake_current_user.h"
#include "support/fake_image_picker.h"
#include "support/installed_seam.h"
#include "support/photo_fixtures.h"
#include "support/store_fixture.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// False when the write does not settle as well as when it settles with an error; hasError() is
// asked only once waitSettled() has returned true.
bool stored(const Pending<void>& write) { return test::waitSettled(write) && !write.hasError(); }

// What the appointment panel hands its gallery tab and footer.
struct PanelState {
    Appointment copy;
    ObservableState<bool> busy{false};
    ObservableState<int> tabIndex{3};
    QString savedJson;

    // Hands out the addresses of this object's own members, so a PanelState has to outlive
    // whatever is built from its state. The tests declare it before the footer, which is therefore
    // destroyed first.
    AppointmentPanelState state() { return {nullptr, &copy, &busy, &tabIndex, &savedJson}; }
};

// One folder per appointment id, while thumbnails share a single folder and are told apart by the
// photo's name behind "thumb_".
QString photoFolder(const QString& id) { return paths::documentsDir() + "/kalvo_files/appointments/" + id; }
QString thumbnailOf(const QString& name) { return paths::documentsDir() + "/kalvo_files/thumbnails/thumb_" + name; }

// topLevelWidgets() lists hidden windows too, so a dialog that was created but never shown also
// counts.
bool anyShotDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<CameraShotDialog*>(widget)) return true;
    return false;
}

}  // namespace

class TestCameraButtons : public QObject {
    Q_OBJECT
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};
    test::TemporaryHome _home;

    // Refers to the patient and the doctor that init() stores under "p1" and "d1". The day is
    // counted from the program's clock, so the appointment stays nine days ahead whenever the test
    // runs.
    Appointment upcoming(const QString& id) const {
        Appointment a;
        a.id = id;
        a.patientID = "p1";
        a.operatorsIDs = {"d1"};
        a.date = QDateTime(clock::now().date().addDays(9), QTime(10, 0));
        return a;
    }
    // Written on the first call and reused by later ones, which relies on attaching a photo
    // leaving its source file in place.
    QString picture(const QString& name) const {
        const QString path = paths::documentsDir() + "/" + name;
        if (!QFile::exists(path)) test::writeJpeg(path, test::twoColourImage(64, 48, Qt::darkCyan, Qt::white));
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(test::StoreSet::startProgramStores()); }
    // Qt Test runs this before every data row, not just once per test function, so each row starts
    // with the same user, patient and doctor.
    void init() {
        _user.install(std::make_shared<test::FakeCurrentUser>("admin"));
        Patient p;
        p.id = "p1";
        p.setTitle("Amina Haddad");
        Doctor d;
        d.id = "d1";
        d.setTitle("Dr Karim Saidi");
        // Nine days ahead can fall on any weekday; with every day on duty the date always suits
        // the doctor.
        d.dutyDays = allDays();
        QVERIFY(stored(patients().set(p)));
        QVERIFY(stored(doctors().set(d)));
    }
    void cleanup() {
        test::StoreSet::clearProgramStores();
        _user.clear();
    }

    void theCameraButtons_data() {
        QTest::addColumn<bool>("camera");
        QTest::newRow("no camera input") << false;
        QTest::newRow("a camera input") << true;
    }
    void theCameraButtons() {
        QFETCH(bool, camera);
        test::InstalledSeam<ImagePicker> picker(imagePickerSeam(), std::make_shared<DesktopImagePicker>());
        test::InstalledSeam<CameraInputs> inputs(cameraInputsSeam(), std::make_shared<test::FakeCameraInputs>(camera));
        PanelState panel;
        panel.copy = upcoming("a1");
        AppointmentGalleryFooter footer(panel.state());
        // Without a camera input the footer has no such button at all, so the pointer is null
        // rather than the button hidden.
        QCOMPARE(footer.cameraButton() != nullptr, camera);
        QVERIFY(footer.uploadButton() && footer.linkButton());

        Appointment copy = upcoming("a1");
        copy.toothEntries = {AppointmentToothEntry("36")};
        AppointmentDentalChart tab(copy, nullptr);
        tab.resize(600, 1400);
        // isVisible() is true only once the parent widget is shown as well.
        tab.show();
        QVERIFY(tab.cameraButton());
        QVERIFY(tab.cameraButton()->isVisible());
        QCOMPARE(tab.cameraButton()->text(), QString("Attach from camera"));
        // The checks below hold only for the row without a camera.
        if (camera) return;
        // Nothing to take a photo with: no dialog, no photo, no file.
        tab.cameraButton()->click();
        // An absence cannot be polled for, so work queued by the click gets its turn before the
        // checks that nothing happened.
        QVERIFY(test::runQueued());
        QVERIFY(!anyShotDialog());
        QVERIFY(copy.toothEntries.at(0).mediaPaths.isEmpty());
        QVERIFY(!QDir(photoFolder("a1")).exists() || QDir(photoFolder("a1")).isEmpty());
    }

    // The same file from either source: a copy of its own in the
    // appointment's folder with its thumbnail, listed in the gallery (and
    // saved) or on the tooth (and not in the gallery).
    void aCameraPhotoIsStoredAsAPickedFileIs_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("source");
        QTest::newRow("gallery, upload") << "gallery" << "file";
        QTest::newRow("gallery, camera") << "gallery" << "camera";
        QTest::newRow("tooth, from device") << "tooth" << "file";
        QTest::newRow("tooth, from camera") << "tooth" << "camera";
    }
    void aCameraPhotoIsStoredAsAPickedFileIs() {
        QFETCH(QString, where);
        QFETCH(QString, source);
        auto fake = std::make_shared<test::FakeImagePicker>();
        fake->camera = true;
        const QString file = picture("shot.jpg");
        (source == "camera" ? fake->cameraAnswer : fake->answer) = {file};
        test::InstalledSeam<ImagePicker> picker(imagePickerSeam(), fake);
        // Gives each row its own photo folder, such as "gallerycamera", so the exact file listing
        // below cannot pick up another row's photo.
        const QString id = where + source;
        QStringList listed;
        if (where == "gallery") {
            PanelState panel;
            panel.copy = upcoming(id);
            // The appointment is in the store before the click, so the photo list read back from
            // there can be compared with the panel's copy.
            QVERIFY(stored(appointments().set(panel.copy)));
            AppointmentGalleryFooter footer(panel.state());
            (source == "camera" ? footer.cameraButton() : footer.uploadButton())->click();
            QTRY_COMPARE(panel.copy.imgs.size(), 1);
            // The photo may be listed before the save is over; the store is read only once the
            // panel is no longer busy.
            QTRY_VERIFY(!panel.busy());
            QCOMPARE(appointments().find(id)->imgs, panel.copy.imgs);
            QVERIFY(panel.copy.toothEntries.isEmpty());
            // Copied out because the panel ends with this branch, while the file checks below
            // serve both branches.
            listed = panel.copy.imgs;
        } else {
            Appointment copy = upcoming(id);
            copy.toothEntries = {AppointmentToothEntry("36")};
            AppointmentDentalChart tab(copy, nullptr);
            tab.show();
            (source == "camera" ? tab.cameraButton() : tab.deviceButton())->click();
            // The chart writes into the caller's appointment, so the new path is read from the
            // local copy; this branch never puts the appointment in the store.
            QTRY_COMPARE(copy.toothEntries.at(0).mediaPaths.size(), 1);
            QVERIFY(copy.imgs.isEmpty());
            QCOMPARE(tab.thumbnails().size(), 1);
            listed = copy.toothEntries.at(0).mediaPaths;
        }
        // Each button must reach its own picker call and not the other: a camera row counts 1 shot
        // and 0 file picks, a file row 0 and 1.
        QCOMPARE(fake->cameraShots, source == "camera" ? 1 : 0);
        QCOMPARE(fake->limits.size(), source == "camera" ? 0 : 1);
        const QString name = listed.first();
        QVERIFY(name.endsWith(".jpg"));
        // The stored copy gets a name of its own and keeps only the extension, so two photos both
        // called shot.jpg need not collide.
        QVERIFY(name != "shot.jpg");
        QCOMPARE(QDir(photoFolder(id)).entryList(QDir::Files), QStringList{name});
        QVERIFY(QFile::exists(thumbnailOf(name)));
        // The source is copied, not moved.
        QVERIFY(QFile::exists(file));
    }
};

KALVO_UI_TEST_MAIN(TestCameraButtons)
#include "test_camera_buttons.moc"
