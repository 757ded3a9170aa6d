// The dark theme's text colours against the dark surfaces: the figures and
// captions of the dashboard tiles, the subtitles of the chart cards and the
// numbers and names on the charts' axes read at a contrast of 4.5:1 or
// more; in the light theme those colours stay what they were.
#include <QCategoryAxis>
#include <QChart>
#include <QLabel>
#include <QRegularExpression>

#include "common_widgets/theme.h"
#include "features/dashboard/dashboard_square.h"
#include "features/statistics/chart_card.h"
#include "features/statistics/charts/chart_kit.h"
#include "support/ui_test_main.h"
#include "utils/colors.h"

using namespace kalvo;

namespace {

// The text colour a widget's style sheet gives it.
QColor styleSheetColour(const QWidget* widget) {
    static const QRegularExpression colour(QStringLiteral("(?:^|[ ;{])color:\\s*(#[0-9a-fA-F]{6,8})"));
    const auto match = colour.match(widget->styleSheet());
    return match.hasMatch() ? QColor(match.captured(1)) : QColor();
}

// The darkest text may read on: the lightest of the dark surfaces.
QColor darkSurface() { return Theme::colorsFor(ThemeMode::dark).surface; }

}  // namespace

class TestDarkThemeContrast : public QObject {
    Q_OBJECT
private slots:
    void init() { Theme::apply(ThemeMode::dark); }
    void cleanupTestCase() { Theme::apply(ThemeMode::light); }

    void dashboardTilesReadOnDark_data() {
        QTest::addColumn<int>("accent");
        for (int i = 0; i < accentColors().size(); ++i) QTest::newRow(qPrintable(accentColors()[i].name)) << i;
    }
    void dashboardTilesReadOnDark() {
        QFETCH(int, accent);
        const AccentColor& colour = accentColors()[accent];
        DashboardSquare tile(colour, 0xE787, "12", "Appointments today");
        for (const char* name : {"dashboardSquareValue", "dashboardSquareCaption"}) {
            const QColor text = styleSheetColour(tile.findChild<QLabel*>(QString::fromLatin1(name)));
            QVERIFY2(text.isValid(), name);
            QVERIFY2(contrastRatio(text, darkSurface()) >= 4.5,
                     qPrintable(QString::fromLatin1(name) + " " + text.name() + ": " +
                                QString::number(contrastRatio(text, darkSurface()))));
        }
    }

    void chartCardSubtitleReadsOnDark() {
        ChartCard card("Appointments per days", "Total: 3 Appointments in 32 days", new QWidget, 0xE999);
        QLabel* subtitle = card.findChild<QLabel*>("chartCardSubtitle");
        QVERIFY(subtitle);
        subtitle->ensurePolished();
        const QColor text = subtitle->palette().color(subtitle->foregroundRole());
        QVERIFY(text.isValid());
        QVERIFY2(contrastRatio(text, darkSurface()) >= 4.5, qPrintable(text.name()));
    }

    void axisLabelsReadOnDark() {
        QChart chart;
        QCategoryAxis* values = chart_kit::addValueAxes(&chart, 10, 2, {});
        QVERIFY2(contrastRatio(values->labelsColor(), darkSurface()) >= 4.5, qPrintable(values->labelsColor().name()));
        std::unique_ptr<QAbstractAxis> names(chart_kit::bottomAxis({"Mon", "Tue"}, false));
        QVERIFY2(contrastRatio(names->labelsColor(), darkSurface()) >= 4.5, qPrintable(names->labelsColor().name()));
    }

    void lightThemeKeepsItsColours() {
        Theme::apply(ThemeMode::light);
        const AccentColor& colour = accentBlue();
        DashboardSquare tile(colour, 0xE787, "12", "Appointments today");
        QCOMPARE(styleSheetColour(tile.findChild<QLabel*>("dashboardSquareValue")), colour.dark);
        QCOMPARE(styleSheetColour(tile.findChild<QLabel*>("dashboardSquareCaption")), colour.light);
        QCOMPARE(Theme::readableText(colour.normal), colour.normal);
    }
};

KALVO_UI_TEST_MAIN(TestDarkThemeContrast)
#include "test_dark_theme_contrast.moc"
