// The appointment cards as they are drawn, pixel for pixel, against images
// kept in tests/data/appointment_cards: single cards of every kind (every
// section but the photos, whose tiles show a turning ring while they load;
// missed and overpaid, archived and done, bare, long texts) and a
// list of cards with the gaps between them, at three widths, in English and
// in Arabic (right to left), on the light and the dark theme.
//
// The pictures depend on nothing of this machine: the only fonts the run
// can find are the program's own (a font configuration of their folder
// alone, set before the application starts), the font is set explicitly,
// and every picture is drawn at a device pixel ratio of 1.
//
// KALVO_WRITE_GOLDEN=1 writes the images from the code as it is instead of
// comparing; that is for a deliberate change of how a card looks. A picture
// that differs is written, with a map of the differing pixels, to the folder
// KALVO_SCREENSHOT_DIR names, when it names one.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>
#include <memory>

#include "common_widgets/theme.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointment_card.h"
#include "features/appointments/appointment_card_list.h"
#include "support/fake_record_openers.h"
#include "support/installed_seam.h"
#include "support/interface_language.h"
#include "support/store_fixture.h"
#include "support/test_data.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

// Before the application reads its fonts.
const bool kOwnFontsOnly = [] {
    qputenv("FONTCONFIG_FILE", KALVO_CARD_IMAGES_FONTS_CONF);
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_FONT_DPI");
    return true;
}();

using S = AppointmentSections;

const QString kFolder = QStringLiteral("appointment_cards");
const QList<int> kWidths{300, 420, 560};
constexpr int kEnglish = 0;
constexpr int kArabic = 2;
// Channel steps smaller than this are rounding in the antialiasing, not a change.
constexpr int kTolerance = 2;

Appointment appointmentOn(const QString& id, const QDate& day, const QTime& time) {
    Appointment a;
    a.id = id;
    a.date = QDateTime(day, time);
    return a;
}

struct CardCase {
    QString name;
    Appointment appointment;
    QList<AppointmentSections> hidden;
    std::optional<QString> gap;
    int ordinal = 1;
};

QList<CardCase> cardCases() {
    QList<CardCase> cases;
    Appointment full = appointmentOn("full00000000001", QDate(2099, 3, 4), QTime(10, 30));
    full.patientID = "p1";
    full.operatorsIDs = {"d1", "d2"};
    full.preOpNotes = "Check-up and treatment plan";
    full.postOpNotes = "Healing well";
    full.prescriptions = {"Amoxicillin 500mg", "Ibuprofen 400mg"};
    full.toothEntries = {AppointmentToothEntry("36", "filling"), AppointmentToothEntry("11", "rootCanal")};
    full.price = 150;
    full.paid = 50;
    cases.push_back({"full", full, {}, QString("After 9 days"), 3});

    Appointment missed = appointmentOn("miss00000000002", QDate(2020, 5, 6), QTime(9, 15));
    missed.patientID = "p2";
    missed.operatorsIDs = {"d1"};
    missed.preOpNotes = QString::fromUtf8("ألم في الضرس 36");
    missed.postOpNotes = "Pain on 36";
    missed.price = 80;
    missed.paid = 100;
    cases.push_back({"missed", missed, {S::patient}, std::nullopt, 1});

    Appointment archived = appointmentOn("arch00000000003", QDate(2021, 11, 30), QTime(16, 45));
    archived.patientID = "p1";
    archived.operatorsIDs = {"d2"};
    archived.archived = true;
    archived.isDone = true;
    archived.postOpNotes = "Crown fitted";
    archived.price = 60;
    archived.paid = 60;
    cases.push_back({"archived", archived, {S::doctors}, QString("After 1 day"), 12});

    cases.push_back({"bare", appointmentOn("bare00000000004", QDate(2031, 1, 1), QTime(8, 0)), {}, std::nullopt, 1});

    Appointment wordy = appointmentOn("long00000000005", QDate(2098, 12, 24), QTime(13, 5));
    wordy.patientID = "p3";
    wordy.isDone = true;
    wordy.preOpNotes = "The patient reports sensitivity to cold on the lower left side for two weeks, worse at night; "
                       "asked to avoid very cold drinks until the next visit.";
    wordy.prescriptions = {"Chlorhexidine mouthwash 0.12% twice a day for a week"};
    wordy.toothEntries = {AppointmentToothEntry("36", "Temporary filling placed")};
    wordy.price = 200;
    cases.push_back({"wordy", wordy, {}, QString("After 120 days"), 7});
    return cases;
}

// A patient's list: hidden patient, the gap under every card but the last.
QList<Appointment> listAppointments() {
    QList<Appointment> list;
    for (const CardCase& c : cardCases())
        if (c.name != "bare") list << c.appointment;
    std::sort(list.begin(), list.end(), [](const Appointment& a, const Appointment& b) { return a.date < b.date; });
    return list;
}

QString gapText(qint64 days) { return QStringLiteral("After %1 days").arg(days); }

// The widget drawn at `width` and the height it asks for there, at a
// device pixel ratio of 1.
QImage drawn(QWidget& widget, int width) {
    widget.resize(width, 100);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) return QImage();
    (void)test::runQueued();
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    widget.resize(width, height);
    (void)test::runQueued();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Theme::colors().surface);
    widget.render(&image);
    return image;
}

// The pictures one under the other, a strip of magenta between them.
QImage stacked(const QList<QImage>& pictures) {
    int width = 0;
    int height = 0;
    for (const QImage& p : pictures) {
        width = std::max(width, p.width());
        height += p.height() + 4;
    }
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(255, 0, 255));
    QPainter painter(&out);
    int y = 0;
    for (const QImage& p : pictures) {
        painter.drawImage(0, y, p);
        y += p.height() + 4;
    }
    return out;
}

struct Difference {
    int pixels = 0;
    QImage map;
};

Difference differenceOf(const QImage& produced, const QImage& golden) {
    Difference d;
    const QImage a = produced.convertToFormat(QImage::Format_ARGB32);
    const QImage b = golden.convertToFormat(QImage::Format_ARGB32);
    d.map = QImage(a.size(), QImage::Format_ARGB32);
    d.map.fill(Qt::white);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int step = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (step > kTolerance) {
                ++d.pixels;
                d.map.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    return d;
}

}  // namespace

class TestAppointmentCardImages : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TemporaryHome> _home;
    test::InstalledSeam<RecordOpeners> _openers{recordOpenersSeam(), std::make_shared<test::FakeRecordOpeners>()};

    // Draws what a case names in the current language and theme.
    QImage picture(const QString& subject, int width) {
        if (subject == "cards") {
            QList<QImage> pictures;
            for (const CardCase& c : cardCases()) {
                AppointmentCard card(c.appointment, c.hidden, c.gap, c.ordinal);
                pictures << drawn(card, width);
            }
            return stacked(pictures);
        }
        AppointmentCardList list(listAppointments(), {S::patient}, &gapText);
        const QImage image = drawn(list, width);
        return list.isComplete() ? image : QImage();
    }

    static QString fileName(const QString& subject, int width, bool arabic, bool dark) {
        return QStringLiteral("%1/%2_%3_%4_%5.png")
            .arg(kFolder, subject, QString::number(width), arabic ? "ar" : "en", dark ? "dark" : "light");
    }

private slots:
    void initTestCase() {
        _home = std::make_unique<test::TemporaryHome>();
        QVERIFY(kOwnFontsOnly);
        // Only the program's own fonts are there to be found, beside the
        // generic names every font database answers to.
        QStringList families = QFontDatabase::families();
        families.removeIf([](const QString& f) { return f == "Monospace" || f == "Sans Serif" || f == "Serif"; });
        QCOMPARE(families, QStringList{"DejaVu Sans"});
        // In the order the font folder lists its files, which differs from machine to machine.
        QStringList styles = QFontDatabase::styles("DejaVu Sans");
        styles.sort();
        QCOMPARE(styles, (QStringList{"Bold", "Book"}));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        QApplication::setFont(font);
        QVERIFY(test::StoreSet::startProgramStores());
        test::StoreSet::clearProgramStores();
        const QList<std::pair<QString, QString>> patientNames{
            {"p1", "Sara Haddad"}, {"p2", "Omar Khalil"}, {"p3", "Maximilian Alexander Featherstonehaugh-Smythe"}};
        for (const auto& [id, title] : patientNames) {
            Patient p;
            p.id = id;
            p.setTitle(title);
            patients().observableDict.set(p);
        }
        const QList<std::pair<QString, QString>> doctorNames{{"d1", "Dr Amel"}, {"d2", "Dr Youssef Benali"}};
        for (const auto& [id, title] : doctorNames) {
            Doctor d;
            d.id = id;
            d.setTitle(title);
            doctors().observableDict.set(d);
        }
        localSettings().dateFormat = "dd/MM/yyyy";
        localSettings().notifyAndPersist();
        QVERIFY(test::runQueued());
    }

    void cleanupTestCase() {
        Theme::apply(ThemeMode::light);
        test::StoreSet::clearProgramStores();
        _home.reset();
    }

    void sameAsTheImage_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<bool>("dark");
        for (const QString subject : {"cards", "list"})
            for (int width : kWidths)
                for (bool arabic : {false, true})
                    for (bool dark : {false, true})
                        QTest::newRow(qPrintable(fileName(subject, width, arabic, dark)))
                            << subject << width << arabic << dark;
    }

    void sameAsTheImage() {
        QFETCH(QString, subject);
        QFETCH(int, width);
        QFETCH(bool, arabic);
        QFETCH(bool, dark);
        Theme::apply(dark ? ThemeMode::dark : ThemeMode::light);
        test::InterfaceLanguage language(arabic ? kArabic : kEnglish);
        const QImage produced = picture(subject, width);
        QVERIFY(!produced.isNull());
        const QString file = fileName(subject, width, arabic, dark);
        if (qEnvironmentVariableIntValue("KALVO_WRITE_GOLDEN") == 1) {
            QDir().mkpath(test::testDataPath(kFolder));
            QVERIFY(produced.save(test::testDataPath(file)));
            return;
        }
        const QImage golden(test::testDataPath(file));
        QVERIFY2(!golden.isNull(), qPrintable("no image " + file));
        const QString outDir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
        const auto keep = [&](const QImage& image, const QString& suffix) {
            if (outDir.isEmpty()) return;
            QDir().mkpath(outDir + "/" + kFolder);
            image.save(outDir + "/" + QString(file).replace(".png", suffix + ".png"));
        };
        if (produced.size() != golden.size()) keep(produced, "_produced");
        QCOMPARE(produced.size(), golden.size());
        const Difference difference = differenceOf(produced, golden);
        if (difference.pixels > 0) {
            keep(produced, "_produced");
            keep(difference.map, "_difference");
        }
        QCOMPARE(difference.pixels, 0);
    }
};

KALVO_UI_TEST_MAIN(TestAppointmentCardImages)
#include "test_appointment_card_images.moc"
