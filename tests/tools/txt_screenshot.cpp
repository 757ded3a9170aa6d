// Draws a small window of Txt labels in English and in Arabic and saves each
// as a PNG, for a person to look at (not a test).
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QVBoxLayout>

#include "common_widgets/txt.h"
#include "common_widgets/widget_seams.h"
#include "core/delivering_application.h"
#include "core/delivery_queue.h"
#include "services/core_seams.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "support/screenshot_files.h"

using namespace kalvo;

namespace {
// Builds one column of labels in the current language, and main pictures it once for each entry of
// its shots table. The texts are looked up while the window is being built, so the language must
// be set first and each language needs a new window. The labels cover plain text, dates, a fixed
// direction, a shortened line, a colour and centring. The caller owns the window returned, and
// deleting it deletes the labels.
QWidget* buildWindow() {
    auto* window = new QFrame;
    window->setLayoutDirection(locale().s().direction() == Direction::rtl ? Qt::RightToLeft : Qt::LeftToRight);
    window->setAutoFillBackground(true);
    window->setFixedWidth(460);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    // Makes the window the label's parent and returns the label, so that it can still be styled
    // after it has taken its place in the column.
    auto add = [&](Txt* label) {
        label->setParent(window);
        layout->addWidget(label);
        return label;
    };
    auto* title = add(new Txt(txt("hello") + " Dr. Karim"));
    QFont big = title->font();
    big.setPointSizeF(16);
    big.setBold(true);
    title->setFont(big);
    add(new Txt(txt("youAreCurrentlyIn") + " " + txt("modeAdmin") + " " + txt("mode") + ". " + txt("youHave") + " " +
                txt("unRestrictedAccess")));
    add(new Txt(txt("total") + ": 42 " + txt("appointments") + " " + txt("in_Duration_") + " 32 " + txt("days")));
    // The day (5) and the month (2) differ, so the picture shows which of them comes first.
    add(new Txt(txt("appointment") + ": " + formatDatePattern(QDateTime(QDate(2024, 2, 5), QTime(14, 30)),
                                                              "E " + dayOrMonthFirst("dd/MM/yyyy", "d/MM", "MM/d") +
                                                                  " yyyy - hh:mm a")));
    add(new Txt(formatDatePattern(QDateTime(QDate(2024, 2, 5), QTime(14, 30)), "EEEE dd MMMM / yyyy")));
    auto* fixedLtr = add(new Txt("+213 555 12 34 56"));
    // Stays left to right in the Arabic window as well, where the plus sign and the groups of
    // digits could otherwise change places.
    fixedLtr->setDirection(Direction::ltr);
    auto* oneLine = add(new Txt(txt("cacheReset_desc")));
    // The text has 428 pixels, the fixed width of 460 less two margins of 16; what does not fit on
    // the one line ends in an ellipsis.
    oneLine->setMaxLines(1);
    oneLine->setOverflow(Txt::Overflow::ellipsis);
    auto* grey = add(new Txt(txt("mediaDialogHint").replace("{limit}", "8")));
    grey->setTextColor(QColor(0x60, 0x5e, 0x5c));
    auto* centred = add(new Txt(txt("noItemsFound")));
    centred->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // A top-level window does not follow its height-for-width by itself.
    window->resize(460, window->heightForWidth(460));
    return window;
}
}  // namespace

int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    installCoreSeams();
    installWidgetSeams();
    // Without an argument the pictures go to the system's temporary folder.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    if (!test::makeScreenshotFolder(folder)) return 1;
    // The index is a position in the program's list of languages, so it must stay in step with the
    // file name beside it.
    const struct {
        int index;
        const char* file;
    } shots[] = {{0, "txt_en.png"}, {2, "txt_ar.png"}};
    for (const auto& shot : shots) {
        locale().setCurrentIndex(shot.index);
        // Delivers what the change of language has queued before the labels are made and pictured.
        DeliveryQueue::instance().drain();
        QWidget* window = buildWindow();
        window->show();
        const QString path = QDir(folder).filePath(QString::fromLatin1(shot.file));
        if (!test::savePicture(window->grab(), path)) return 1;
        // Deleted before the next round, so no label of this language is alive when the next one
        // is set.
        delete window;
    }
    return 0;
}
