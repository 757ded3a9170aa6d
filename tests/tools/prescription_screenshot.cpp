// Not a test: saves pictures of the prescription layout editor card with a
// background image and a block selected, of the preview dialog of an
// appointment whose patient has an Arabic name, and of that appointment's
// page as the program prints it, to a PDF rendered by pdftoppm, in the
// language and theme the arguments ask for.
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>

#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointment.h"
#include "features/appointments/prescription_printer.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"
#include "features/prescriptions/prescription_canvas.h"
#include "features/prescriptions/prescription_preview_dialog.h"
#include "features/prescriptions/visual_prescription_editor.h"
#include "features/settings/settings_screen.h"
#include "support/screenshot_program.h"

using namespace kalvo;
using test::pause;

namespace {

// A letterhead: a coloured band with the clinic's name and a footer line.
QString drawLetterhead(const QString& folder) {
    QImage sheet(1480, 2100, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.fillRect(QRect(0, 0, 1480, 220), QColor(0xFF0B6E99));
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(90);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 1480, 220), Qt::AlignCenter, QStringLiteral("Bright Smile Dental Clinic"));
    p.fillRect(QRect(80, 1980, 1320, 6), QColor(0xFF0B6E99));
    p.end();
    const QString path = folder + QStringLiteral("/letterhead.png");
    return sheet.save(path) ? path : QString();
}

bool seed() {
    Patient patient;
    patient.id = QStringLiteral("p1");
    patient.setTitle(QString::fromUtf8("\u0645\u062D\u0645\u062F \u0639\u0644\u064A"));
    patient.birth = 1990;
    Doctor doctor;
    doctor.id = QStringLiteral("d1");
    doctor.setTitle(QStringLiteral("Dr Salim Haddad"));
    return test::settled(patients().set(patient)) && test::settled(doctors().set(doctor));
}

Appointment visit() {
    Appointment a;
    a.patientID = QStringLiteral("p1");
    a.operatorsIDs = {QStringLiteral("d1")};
    a.date = QDateTime(QDate(2025, 2, 7), QTime(10, 30));
    a.prescriptions = {QStringLiteral("Amoxicillin-500mg three times a day for seven days"),
                       QString::fromUtf8("\u0645\u0636\u0645\u0636\u0629 \u0643\u0644\u0648\u0631\u0647\u0643\u0633\u064A\u062F\u064A\u0646 "
                                         "\u0645\u0631\u062A\u064A\u0646 \u064A\u0648\u0645\u064A\u0627")};
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    test::ScreenshotProgram program(app.arguments());
    if (!program.start()) return program.folder.isEmpty() ? 2 : 1;
    if (!seed()) {
        test::sayWhy(QStringLiteral("The patient and the doctor could not be stored."));
        return 1;
    }
    localSettings().setPrescriptionBackgroundImage(drawLetterhead(program.home.path()));
    program.show();
    bool ok = true;

    routes().navigate(*routes().getByIdentifier(QStringLiteral("settings")));
    pause(800);
    auto* screen = program.window()->findChild<SettingsScreen*>();
    auto* editor = screen ? screen->findChild<VisualPrescriptionEditor*>() : nullptr;
    if (!editor) {
        test::sayWhy(QStringLiteral("The settings screen shows no prescription layout editor."));
        return 1;
    }
    if (auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("settingsScroll")))
        scroll->ensureWidgetVisible(editor, 0, 0);
    // A custom text block moved down, then the patient block tapped.
    editor->addTextButton()->click();
    PrescriptionCanvas* canvas = editor->canvas();
    const QPoint from = canvas->tagRect(5).center();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(60, 40));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(60, 40));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->tagRect(0).center());
    pause(400);
    ok = program.save(QStringLiteral("prescription_editor"), editor) && ok;
    ok = program.save(QStringLiteral("prescription_settings")) && ok;

    // The page as the program prints it: its printer opens the preview, and
    // the preview's page goes to a PDF file as the print dialog's "print
    // to file" sends it.
    prescriptionPrinter().print(program.window(), visit());
    pause(1200);
    ok = program.screenShot(QStringLiteral("prescription_preview")) && ok;
    auto* preview = program.window()->findChild<PrescriptionPreviewDialog*>();
    if (!preview) {
        test::sayWhy(QStringLiteral("The program's printer opened no preview."));
        return 1;
    }
    const QString pdf = program.path(QStringLiteral("prescription")).replace(QStringLiteral(".png"), QStringLiteral(".pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    preview->printOn(printer);
    const QString page = program.path(QStringLiteral("prescription_pdf")).chopped(4);
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                           QStringLiteral("-singlefile"), pdf, page}) != 0) {
        test::sayWhy(QStringLiteral("pdftoppm could not render ") + pdf);
        ok = false;
    }
    return ok ? 0 : 1;
}
