// Not a test: saves pictures of the patient's dental chart in the light and
// the dark theme, with noted teeth, a picked tooth and its card, and a
// tooltip (scripts/dental-chart-screenshots.sh).
#include <QApplication>
#include <QHelpEvent>
#include <QMap>
#include <QTest>
#include <algorithm>

#include "common_widgets/theme.h"
#include "common_widgets/widget_seams.h"
#include "services/core_seams.h"
#include "services/localization/localization.h"
#include "support/screenshot_files.h"
#include "teeth_selector/dental_chart.h"
#include "teeth_selector/teeth_selector.h"
#include "teeth_selector/tooth_view.h"

using namespace kalvo;

namespace {

class SamplePatient : public DentalChartPatient {
public:
    QMap<QString, QString> teeth{{"16", "Filling"}, {"36", "Root canal"}, {"47", ""}, {"21", "Chipped"}};
    int age() const override { return 9; }
    QStringList notedTeeth() const override { return teeth.keys(); }
    std::optional<QString> toothNote(const QString& id) const override {
        if (!teeth.contains(id)) return std::nullopt;
        return teeth.value(id);
    }
    void setToothNote(const QString& id, const QString& note) override { teeth.insert(id, note); }
};

QPoint centreOf(TeethSelector* chart, const QString& id) {
    return chart->toWidget(chart->teeth().tooth(id).rect.center()).toPoint();
}

bool shoot(ThemeMode mode, int language, const QString& picked, const QString& file) {
    Theme::apply(mode);
    locale().setCurrentIndex(language);
    SamplePatient patient;
    DentalChart chart(patient);
    chart.resize(520, 720);
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart)) return false;
    QTest::mouseClick(chart.teethSelector(), Qt::LeftButton, {}, centreOf(chart.teethSelector(), picked));
    TeethSelector* shown = chart.teethSelector();
    const QPoint over = centreOf(shown, "26");
    QHelpEvent rest(QEvent::ToolTip, over, shown->mapToGlobal(over));
    QCoreApplication::sendEvent(shown, &rest);
    // The fades of the picked tooth and the tooltip settle first. The teeth
    // are looked up at each check: the chart may make them anew meanwhile.
    (void)QTest::qWaitFor([&chart] {
        const QList<ToothView*> teeth = chart.findChildren<ToothView*>();
        return std::all_of(teeth.begin(), teeth.end(), [](const ToothView* t) { return t->shownLook() == t->targetLook(); });
    }, 2000);
    return test::savePicture(chart.grab(), file);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installCoreSeams();
    installWidgetSeams();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    if (!test::makeScreenshotFolder(folder)) return 1;
    bool ok = shoot(ThemeMode::light, 0, "36", folder + "/dental_chart_light.png");
    ok = shoot(ThemeMode::dark, 0, "36", folder + "/dental_chart_dark.png") && ok;
    ok = shoot(ThemeMode::light, 4, "13", folder + "/dental_chart_upper_de.png") && ok;
    return ok ? 0 : 1;
}
