// Not a test: starts the whole program over a folder of its own with a fake
// administrator logged in, a patient, two doctors and a stored appointment
// with photos, and saves pictures of the appointment panel for a person to
// look at: a new appointment's details with the duty-day warning, the
// operative details, the gallery, and the dental chart with procedures and
// photos on two teeth, in the window (narrow: the pane under the chart)
// and in a wide panel (side by side). With "camera" the camera inputs list
// a camera, so the gallery offers it too, and the camera shot dialog is
// pictured fed with a painted frame, before and after its picture is taken;
// those pictures' names end in "_camera". Arguments: folder [ar] [dark]
// [camera].
#include <QApplication>
#include <QCamera>
#include <QImage>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <cstring>

#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "common_widgets/inputs/camera_inputs.h"
#include "common_widgets/inputs/camera_shot_dialog.h"
#include "common_widgets/inputs/camera_viewfinder.h"
#include "features/appointments/appointment_dental_chart.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"
#include "features/wiring/record_openers.h"
#include "services/photos/photo_files.h"
#include "support/fake_camera_inputs.h"
#include "support/screenshot_program.h"
#include "utils/clock.h"

using namespace kalvo;
using test::pause;
using test::settled;

namespace {

QDateTime ahead(int weekday, QTime time) {
    QDate day = clock::now().date().addDays(7);
    while (day.dayOfWeek() != weekday) day = day.addDays(1);
    return QDateTime(day, time);
}

// A small painted picture standing for a clinical photo.
QString paintedPhoto(const QString& folder, int index) {
    QImage image(480, 360, QImage::Format_RGB32);
    const QColor colours[] = {QColor(0xC8, 0x6B, 0x5A), QColor(0xE8, 0xD8, 0xC8), QColor(0x8A, 0xA8, 0xC8),
                              QColor(0xD8, 0xB0, 0x90)};
    image.fill(colours[index % 4]);
    for (int y = 0; y < image.height(); y += 40)
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, Qt::white);
    const QString path = folder + QStringLiteral("/photo%1.jpg").arg(index);
    image.save(path, "JPG");
    return path;
}

std::optional<QStringList> storePhotos(const QString& id, const QString& folder, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        Pending<QString> stored = handleNewImage(id, paintedPhoto(folder, i));
        if (!QTest::qWaitFor([&] { return stored.isSettled(); }, 10000) || stored.hasError()) return std::nullopt;
        if (stored.value().isEmpty()) return std::nullopt;
        names << stored.value();
    }
    return names;
}

bool seed(bool arabic, const QString& scratch) {
    Doctor weekdays;
    weekdays.id = QStringLiteral("d1");
    weekdays.setTitle(arabic ? QStringLiteral("د. سليم") : QStringLiteral("Dr Salim Benali"));
    weekdays.dutyDays = {"monday", "tuesday", "wednesday", "thursday", "friday"};
    if (!settled(doctors().set(weekdays))) return false;
    Doctor other;
    other.id = QStringLiteral("d2");
    other.setTitle(arabic ? QStringLiteral("د. نورة") : QStringLiteral("Dr Noura Khelifi"));
    if (!settled(doctors().set(other))) return false;
    Patient p;
    p.id = QStringLiteral("p1");
    p.setTitle(arabic ? QStringLiteral("أمينة حداد") : QStringLiteral("Amina Haddad"));
    p.birth = 1987;
    if (!settled(patients().set(p))) return false;

    Appointment a;
    a.id = QStringLiteral("a1");
    a.patientID = p.id;
    a.operatorsIDs = {QStringLiteral("d1")};
    a.date = ahead(2, QTime(10, 30));
    a.preOpNotes = arabic ? QStringLiteral("ألم في الضرس 36") : QStringLiteral("Pain on 36 when chewing");
    a.postOpNotes = arabic ? QStringLiteral("حشوة مركبة، لا مضغ لمدة ساعتين")
                           : QStringLiteral("Composite filling placed; no chewing for two hours");
    a.prescriptions = {QStringLiteral("Amoxicillin 500mg x3/day"), QStringLiteral("Ibuprofen 400mg")};
    a.price = 150;
    a.paid = 100;
    const auto photos = storePhotos(a.id, scratch, 4);
    if (!photos) return false;
    a.imgs = *photos;
    AppointmentToothEntry molar(QStringLiteral("36"), QStringLiteral("filling"),
                                arabic ? QStringLiteral("تسوس عميق") : QStringLiteral("Deep caries, composite"));
    molar.mediaPaths = {photos->at(0), photos->at(1)};
    AppointmentToothEntry incisor(QStringLiteral("11"), QStringLiteral("extraction"));
    incisor.mediaPaths = {photos->at(2)};
    incisor.followUpNeeded = true;
    AppointmentToothEntry lower(QStringLiteral("46"), QStringLiteral("rootCanal"));
    a.toothEntries = {molar, incisor, lower};
    return settled(appointments().set(a));
}

// A painted frame as a camera would deliver it.
QVideoFrame paintedFrame(const QString& folder) {
    const QImage image = QImage(paintedPhoto(folder, 0)).convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::pixelFormatFromImageFormat(image.format())));
    if (image.isNull() || !frame.map(QVideoFrame::WriteOnly)) return QVideoFrame();
    for (int y = 0; y < image.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(image.bytesPerLine()));
    frame.unmap();
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    const bool camera = app.arguments().contains(QStringLiteral("camera"));
    // Before the program binds itself, which keeps what is installed.
    if (camera) cameraInputsSeam().install(std::make_shared<test::FakeCameraInputs>(true));
    test::ScreenshotProgram program(app.arguments());
    if (camera) program.suffix += QStringLiteral("_camera");
    if (!program.start()) return 2;
    const bool arabic = program.arabic;
    if (!seed(arabic, program.home.path())) return 1;
    QWidget* window = program.window();
    window->resize(1400, 900);
    pause(400);
    routes().updateRoutes();
    routes().navigate(*routes().getByIdentifier(QStringLiteral("patients")));
    routes().panelWidth.set(620);
    pause(600);

    // A new appointment on a Saturday with the weekday doctor: the warning.
    Model::Json map = Model::Json::object();
    map["patientID"] = "p1";
    map["operatorsIDs"] = Model::Json::array({"d1"});
    map["date"] = ahead(6, QTime(9, 0)).toMSecsSinceEpoch() / 60000;
    openAppointment(Appointment::fromJson(map));
    pause(800);
    bool ok = program.save("appointment_details_warning");
    routes().panels.set({});
    pause(300);

    openAppointment(appointments().get(QStringLiteral("a1")));
    pause(600);
    auto* panel = window->findChild<PanelScreen*>();
    if (!panel) return 1;
    ok = program.save("appointment_details") && ok;
    panel->tabStrip()->tabChosen(1);
    pause(800);
    ok = program.save("appointment_operative") && ok;
    panel->tabStrip()->tabChosen(panel->panel()->tabs.size() - 1);
    pause(1200);
    ok = program.save("appointment_gallery") && ok;
    if (camera) {
        auto* shot = new CameraShotDialog(nullptr, window);
        shot->setAttribute(Qt::WA_DeleteOnClose);
        shot->open();
        shot->viewfinder()->sink()->setVideoFrame(paintedFrame(program.home.path()));
        pause(600);
        ok = program.screenShot("camera_shot") && ok;
        shot->take();
        pause(400);
        ok = program.screenShot("camera_shot_taken") && ok;
        shot->reject();
        pause(300);
    }

    panel->tabStrip()->tabChosen(2);
    pause(1200);
    ok = program.save("appointment_chart_narrow_window") && ok;
    if (auto* chart = window->findChild<AppointmentDentalChart*>()) {
        // The whole tab, the pane under the chart included.
        ok = program.save("appointment_chart_narrow", chart) && ok;
    }
    // A wide panel: the pane beside the chart.
    PanelScreen wide(routes().frontPanel(), 1100);
    wide.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    wide.resize(1100, 1000);
    wide.show();
    pause(1200);
    ok = program.save("appointment_chart_wide", &wide) && ok;
    return ok ? 0 : 1;
}
