// The printed prescription read back from its PDF with poppler's tools (an
// A5 page, the shipped fonts embedded, each block where the layout puts it),
// the background, appointments with nothing to print, and the preview
// dialog with its print dialog.
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>

#include "core/settings/local_settings.h"
#include "features/prescriptions/prescription_document.h"
#include "features/prescriptions/prescription_preview_dialog.h"
#include "features/prescriptions/preview_prescription_printer.h"
#include "features/prescriptions/poppler.h"
#include "support/fake_clock.h"
#include "support/fake_record_context.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/temporary_home.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

constexpr double kMm = 72.0 / 25.4;
const QString kArabicName = QString::fromUtf8("\u0645\u062D\u0645\u062F \u0639\u0644\u064A");

// The first word whose text is `text`, after `skip` earlier ones.
std::optional<test::PdfWord> word(const QList<test::PdfWord>& words, const QString& text, int skip = 0) {
    for (const auto& w : words)
        if (w.text == text && skip-- == 0) return w;
    return std::nullopt;
}

}  // namespace

class TestPrescriptionPrinting : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TemporaryHome> _home;
    std::unique_ptr<test::FakeRecordContext> _records;
    std::unique_ptr<test::InstalledSeam<Clock>> _clock;

    static LocalSettings& settings() { return localSettings(); }
    static void storeLayout(const QString& text) {
        settings().prescriptionLayoutV2 = text;
        settings().notifyAndPersist();
    }

    // A patient born in 1990 seen in 2025 by two doctors, with two lines.
    static Appointment visit() {
        Appointment a;
        a.patientID = "p1";
        a.operatorsIDs = {"d1", "d2"};
        a.date = QDateTime(QDate(2025, 2, 7), QTime(10, 30));
        a.prescriptions = {"Amoxicillin-500mg three times a day", "Chlorhexidine rinse"};
        return a;
    }
    static QByteArray pdfOf(const Appointment& a) {
        const auto document = PrescriptionDocument::of(a);
        return document ? document->pdf() : QByteArray();
    }
    QString imageFile(const QString& name, QSize size) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 230, 255));
        const QString path = _home->documents() + "/" + name;
        return image.save(path) ? path : QString();
    }

private slots:
    void initTestCase() {
        _home = std::make_unique<test::TemporaryHome>();
        QVERIFY(test::waitSettled(settings().ready()));
        _clock = std::make_unique<test::InstalledSeam<Clock>>(
            clockSeam(), std::make_shared<test::FakeClock>(QDateTime(QDate(2025, 6, 1), QTime(9, 0))));
        _records = std::make_unique<test::FakeRecordContext>();
        Patient p;
        p.id = "p1";
        p.setTitle(kArabicName);
        p.birth = 1990;
        _records->add(p);
        Doctor one;
        one.id = "d1";
        one.setTitle("Dr Rami");
        _records->add(one);
        Doctor two;
        two.id = "d2";
        two.setTitle(QString::fromUtf8("\u062F. \u0633\u0644\u0645\u0649"));
        _records->add(two);
    }
    void cleanupTestCase() {
        QVERIFY(test::waitSettled(settings().writesDone()));
        _records.reset();
        _clock.reset();
    }
    void init() {
        storeLayout(LocalSettings::kDefaultPrescriptionLayoutV2);
        settings().setPrescriptionBackgroundImage(QString());
        settings().dateFormat = "dd/MM/yyyy";
        settings().notifyAndPersist();
    }

    void theFontsAreTheShippedOnes() {
        QCOMPARE(PrescriptionFonts::family(), std::optional<QString>("DejaVu Sans"));
    }

    // One A5 page with both faces embedded, and each block's first word at
    // its corner: 56.69 points from the left, the layout's top from the top.
    void theDefaultLayoutAsAPdf() {
        const test::PopplerReading pdf(pdfOf(visit()));
        QCOMPARE(pdf.pages(), 1);
        QVERIFY2(pdf.pageSize().endsWith("(A5)"), qPrintable(pdf.pageSize()));
        const QStringList fonts = pdf.fonts();
        QVERIFY2(fonts.contains("DejaVuSans embedded"), qPrintable(fonts.join(", ")));
        QVERIFY2(fonts.contains("DejaVuSans-Bold embedded"), qPrintable(fonts.join(", ")));
        for (const QString& f : fonts) QVERIFY2(f.endsWith(" embedded") && !f.endsWith("not embedded"), qPrintable(f));

        const auto words = pdf.words();
        struct Expected {
            const char* text;
            int skip;
            double yMm;
        };
        const Expected blocks[] = {{"Patient:", 0, 40}, {"Doctor:", 0, 60}, {"Date:", 0, 75},
                                   {"Prescription", 0, 100}, {"Doctor", 0, 180}};
        for (const Expected& e : blocks) {
            const auto w = word(words, e.text, e.skip);
            QVERIFY2(w, e.text);
            QVERIFY2(qAbs(w->box.left() - 20 * kMm) < 0.5, qPrintable(QString("%1 at x %2").arg(e.text).arg(w->box.left())));
            QVERIFY2(qAbs(w->box.top() - e.yMm * kMm) < 0.5, qPrintable(QString("%1 at y %2").arg(e.text).arg(w->box.top())));
        }
        QVERIFY(word(words, "35"));
        QVERIFY(word(words, "07/02/2025"));
        QVERIFY(word(words, QString(30, '_')));
        // The numbered rows, with the hyphen printed as a blank.
        QVERIFY(word(words, "1."));
        QVERIFY(word(words, "2."));
        QVERIFY(word(words, "Amoxicillin"));
        QVERIFY(word(words, "500mg"));
        // The heading is two points larger than the rows.
        QVERIFY(word(words, "Prescription")->box.height() > word(words, "Chlorhexidine")->box.height());
    }

    // What is not there is not printed, and nothing fails for it.
    void appointmentsWithLittleToPrint_data() {
        QTest::addColumn<bool>("patient");
        QTest::addColumn<bool>("lines");
        QTest::newRow("no patient") << false << true;
        QTest::newRow("no prescription lines") << true << false;
        QTest::newRow("neither") << false << false;
    }
    void appointmentsWithLittleToPrint() {
        QFETCH(bool, patient);
        QFETCH(bool, lines);
        Appointment a = visit();
        if (!patient) a.patientID.reset();
        if (!lines) a.prescriptions.clear();
        const test::PopplerReading pdf(pdfOf(a));
        QCOMPARE(pdf.pages(), 1);
        const auto words = pdf.words();
        QCOMPARE(bool(word(words, "Patient:")), patient);
        QCOMPARE(bool(word(words, "Prescription")), lines);
        QVERIFY(word(words, "Date:"));
        QVERIFY(word(words, "signature:"));
    }

    // A layout that is no list prints only the page; a disabled block alone
    // prints nothing; a bad block prints no page at all.
    void layoutsThatPrintLittleOrNothing() {
        storeLayout(R"({"type":"date","enabled":true})");
        QVERIFY(test::PopplerReading(pdfOf(visit())).words().isEmpty());
        storeLayout(R"([{"type":"date","enabled":false,"x":20.0,"y":75.0,"fontSize":10.0,"width":110.0}])");
        QVERIFY(test::PopplerReading(pdfOf(visit())).words().isEmpty());
        storeLayout("not json");
        QCOMPARE(int(PrescriptionDocument::of(visit())->blocks().size()), 5);
        storeLayout(R"([{"type":"date","enabled":true,"x":"twenty","y":75.0,"fontSize":10.0}])");
        test::LogCapture log;
        QVERIFY(!PrescriptionDocument::of(visit()));
        QVERIFY(log.containsPlain("Could not print the prescription: A \"date\" block has no number as \"x\""));
    }

    // A custom text block wraps within its box and is cut at the page's edge.
    void customTextWrapsAndIsCutAtThePageEdge() {
        storeLayout(R"([{"type":"customText","enabled":true,"x":20.0,"y":205.0,"fontSize":11.0,"width":30.0,)"
                    R"("text":"alpha beta gamma delta"}])");
        const auto words = test::PopplerReading(pdfOf(visit())).words();
        const auto first = word(words, "alpha");
        QVERIFY(first);
        QVERIFY(qAbs(first->box.top() - 205 * kMm) < 0.5);
        // The second line starts at the box's left edge again, below the page.
        QVERIFY(!word(words, "delta") || word(words, "delta")->box.top() > first->box.top());
    }

    // The background covers the page; a file that is gone or no image
    // prints the page without it.
    void theBackground_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("an image") << "image" << true;
        QTest::newRow("a deleted file") << "deleted" << false;
        QTest::newRow("not an image") << "text" << false;
        QTest::newRow("none") << "" << false;
    }
    void theBackground() {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        QString path;
        if (kind == "image") path = imageFile("letterhead.png", QSize(1200, 800));
        if (kind == "deleted") {
            path = imageFile("gone.png", QSize(10, 10));
            QVERIFY(QFile::remove(path));
        }
        if (kind == "text") {
            path = _home->documents() + "/notes.png";
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not an image");
        }
        settings().setPrescriptionBackgroundImage(path);
        const auto document = PrescriptionDocument::of(visit());
        QVERIFY(document);
        QCOMPARE(document->hasBackground(), shown);
        const test::PopplerReading pdf(document->pdf());
        QCOMPARE(pdf.pages(), 1);
        const QString images = pdf.run("pdfimages", {"-list"});
        // Two heading lines, then one line per image.
        QCOMPARE(images.split('\n', Qt::SkipEmptyParts).size() - 2, shown ? 1 : 0);
        if (shown) {
            // Only the part over the page, at no more than 300 dots per inch.
            const QStringList columns = images.split('\n', Qt::SkipEmptyParts).at(2).split(' ', Qt::SkipEmptyParts);
            QVERIFY2(columns.at(3).toInt() <= 1749 && columns.at(4).toInt() <= 2481, qPrintable(images));
        }
        if (!path.isEmpty()) QFile::remove(path);
    }

    // Not on screen: nothing opens. On screen: the preview, whose Close ends
    // the print; its print action opens the print dialog for "Document".
    void thePreviewDialog() {
        QWidget hidden;
        auto never = printingPrescription(&hidden, visit());
        QVERIFY(never.isSettled());
        QVERIFY(hidden.findChildren<PrescriptionPreviewDialog*>().isEmpty());

        QWidget window;
        window.resize(1000, 1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto printing = printingPrescription(&window, visit());
        QVERIFY(test::runQueued());
        QVERIFY(!printing.isSettled());
        auto* dialog = window.findChild<PrescriptionPreviewDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->titleLabel()->text(), QString("Prescription Preview"));
        QVERIFY(dialog->content()->width() <= 800 && dialog->content()->height() <= 900);
        QCOMPARE(dialog->preview()->height(), 700);
        QCOMPARE(dialog->preview()->pageCount(), 1);
        QCOMPARE(dialog->printer().pageLayout().pageSize().id(), QPageSize::A5);

        dialog->printButton()->click();
        QPrintDialog* print = dialog->printDialog();
        QVERIFY(print);
        QCOMPARE(print->printer()->docName(), QString("Document"));
        QVERIFY(!print->testOption(QAbstractPrintDialog::PrintShowPageSize));
        print->reject();

        QPushButton* close = nullptr;
        for (QWidget* w : dialog->actionWidgets())
            if (auto* b = qobject_cast<QPushButton*>(w); b && b->text() == "Close") close = b;
        QVERIFY(close);
        close->click();
        QVERIFY(test::waitSettled(printing));
    }

    // What the print dialog's printer receives: the same A5 page.
    void printingOnAPrinter() {
        const auto document = PrescriptionDocument::of(visit());
        QVERIFY(document);
        QWidget window;
        PrescriptionPreviewDialog dialog(*document, &window);
        QTemporaryDir folder;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("printed.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        dialog.printOn(printer);
        QFile file(printer.outputFileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const test::PopplerReading pdf(file.readAll());
        QVERIFY2(pdf.pageSize().endsWith("(A5)"), qPrintable(pdf.pageSize()));
        const auto date = word(pdf.words(), "Date:");
        QVERIFY(date);
        QVERIFY(qAbs(date->box.top() - 75 * kMm) < 0.5);
    }

    void theProgramsPrinterOffersPrinting() {
        PreviewPrescriptionPrinter printer;
        QVERIFY(printer.canPrint());
        QWidget hidden;
        printer.print(&hidden, visit());
        QVERIFY(hidden.findChildren<PrescriptionPreviewDialog*>().isEmpty());
    }
};

KALVO_UI_TEST_MAIN(TestPrescriptionPrinting)
#include "test_prescription_printing.moc"
