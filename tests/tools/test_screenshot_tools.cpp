// The screenshot tools' folder: one that does not exist is made with its
// parents and the pictures land in it; one that cannot be made is named
// with the reason and the tool stops. And the prescription tool's printed
// page says what the program prints: the patient's and the doctor's lines.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/screenshot_files.h"
#include "support/test_main.h"

namespace {

// Runs the screenshot tools as separate processes and judges them by their exit code, their error
// output and the files they leave behind. runTool collects the first two in a Run, whose exit code
// stays -1 unless the process ended normally. The folder rule is also tested directly, by calling
// makeScreenshotFolder in this process. Each test works in a temporary folder of its own, which is
// removed when the test returns.
struct Run {
    int exitCode = -1;
    QString errors;
};

// waitForFinished is false both after two minutes and when the tool cannot be started. The process
// is then killed and waited for again, so that it has ended before QProcess is destroyed, and the
// caller gets -1 with no error text.
Run runTool(const QString& tool, const QString& folder) {
    QProcess process;
    process.start(tool, {folder});
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // After a crash exitCode() means nothing, so a crash is reported as -1 too.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The "-" makes pdftotext write to its standard output. If the program is not installed or takes
// over 30 seconds the text is empty, and the caller's checks for its lines fail.
QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000)) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file where the folder's parent would be.
QString underAFile(const QTemporaryDir& home) {
    const QString file = home.filePath(QStringLiteral("plain-file"));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) f.write("x");
    return file + QStringLiteral("/pictures");
}

}  // namespace

class TestScreenshotTools : public QObject {
    Q_OBJECT

private slots:
    void theFolder_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("made");
        QTest::newRow("missing, two levels deep") << "new/pictures" << true;
        QTest::newRow("there already") << "." << true;
        QTest::newRow("under a file") << "plain-file/pictures" << false;
        QTest::newRow("a file itself") << "plain-file" << false;
    }
    void theFolder() {
        QFETCH(QString, relative);
        QFETCH(bool, made);
        QTemporaryDir home;
        (void)underAFile(home);
        // plain-file has just been created in home for every row, and the last two rows point
        // below it and at it. "." leads to home itself, which exists already.
        const QString folder = home.filePath(relative);
        QCOMPARE(kalvo::test::makeScreenshotFolder(folder), made);
        // Asks for a directory and not just for existence: in the row "a file itself" the path
        // exists, yet the folder was not made.
        QCOMPARE(QFileInfo(folder).isDir(), made);
        QVERIFY(!kalvo::test::makeScreenshotFolder(QString()));
    }

    // The paths of the tools come from macros set by the build. The names are those each tool must
    // write when given a folder and no other argument.
    void aToolGivenAFolderThatDoesNotExist_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("prescription") << QStringLiteral(KALVO_PRESCRIPTION_SCREENSHOT)
                                      << QStringList{"prescription_editor_en.png", "prescription_settings_en.png",
                                                     "prescription_en.pdf", "prescription_pdf_en.png",
                                                     "prescription_preview_en.png"};
        QTest::newRow("dental chart") << QStringLiteral(KALVO_DENTAL_CHART_SCREENSHOT)
                                      << QStringList{"dental_chart_light.png", "dental_chart_dark.png",
                                                     "dental_chart_upper_de.png"};
        QTest::newRow("texts") << QStringLiteral(KALVO_TXT_SCREENSHOT) << QStringList{"txt_en.png", "txt_ar.png"};
    }
    void aToolGivenAFolderThatDoesNotExist() {
        QFETCH(QString, tool);
        QFETCH(QStringList, pictures);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("not/there/yet"));
        const Run run = runTool(tool, folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        for (const QString& picture : pictures) {
            const QFileInfo file(folder + "/" + picture);
            // The size is checked too, since a file that was opened but never written would still
            // exist.
            QVERIFY2(file.isFile() && file.size() > 0, qPrintable(picture));
        }

        // A folder that cannot be made is named, with the reason.
        const QString blocked = underAFile(home);
        const Run refused = runTool(tool, blocked);
        // This alone would also hold for a crash or a timeout, which give -1. The message checked
        // next shows that the tool itself refused.
        QVERIFY(refused.exitCode != 0);
        // The text is compared up to the colon and the space; the wording of the reason after them
        // is left open.
        QVERIFY2(refused.errors.contains("Cannot make the folder " + blocked + ": "), qPrintable(refused.errors));
    }

    // The page the tool pictures is the one the program prints.
    void thePrintedPrescription() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("printed"));
        const Run run = runTool(QStringLiteral(KALVO_PRESCRIPTION_SCREENSHOT), folder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString text = pdfText(folder + "/prescription_en.pdf");
        QVERIFY2(text.contains("Patient: "), qPrintable(text));
        QVERIFY2(text.contains("Age: "), qPrintable(text));
        QVERIFY2(text.contains("Doctor: Dr Salim Haddad"), qPrintable(text));
        // The stored "-" is printed as a blank.
        QVERIFY2(text.contains("1. Amoxicillin 500mg three times a day"), qPrintable(text));
        QVERIFY2(text.contains("Doctor signature:"), qPrintable(text));
    }
};

KALVO_CORE_TEST_MAIN(TestScreenshotTools)
#include "test_screenshot_tools.moc"
