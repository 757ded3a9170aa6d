// Times the data table over 20,000 generated patients: one search keystroke
// (filter, sort, page), one sort change, and a plain loop that only tests each
// record's prepared search text, for comparison; then one widget refresh of a
// page. Prints the figures; run on demand (cmake --build build --target bench).
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_search.h"
#include "common_widgets/data_table/data_table_state.h"
#include "common_widgets/widget_seams.h"
#include "core/delivering_application.h"
#include "services/core_seams.h"

using namespace kalvo;

namespace {

constexpr int kPatients = 20000;
// Odd, so that the sorted runs have one middle value: with 15 runs the median is index 7, with
// seven runs on either side. An even count would give the upper of the two middle runs.
constexpr int kRuns = 15;

// The fixed seed gives the same records each time the program runs, so figures from two runs can
// be compared. The draws share one sequence, so adding or removing one changes every record after
// it.
std::vector<DataTableItem> generatePatients(int count) {
    QRandomGenerator random(7);
    const QStringList first{"Ali", "Maria", "John", QString::fromUtf8("أحمد"), "Chloé", "Karl", "Sara", "Lucas",
                            "Fatima", "Noah", "Emma", "Omar", "Lina", "Hugo", "Mia", "Yusuf"};
    const QStringList last{"Hassan", "Lopez", "Smith", QString::fromUtf8("العلي"), "Martin", "Weber", "Haddad",
                           "Moreau", "Garcia", "Schmidt", "Dubois", "Khalil"};
    const QStringList tags{"diabetic", "vip", "allergic", "child", "smoker", "ortho"};
    std::vector<DataTableItem> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        DataTableItem p;
        // The number in base 36, padded with zeros to 15 characters: 35 ends in "z" and 36 in
        // "10". The equal length makes text order the same as number order.
        p.id = QString::number(i, 36).rightJustified(15, '0');
        p.title = first.at(random.bounded(first.size())) + ' ' + last.at(random.bounded(last.size()));
        // From 0 to 4, so about one patient in five has no visits. Those get no "Pay" and no
        // "Total payments", which leaves labels that some records lack.
        const int visits = int(random.bounded(5));
        p.labels.push_back({"Age", QString::number(random.bounded(3, 95))});
        p.labels.push_back({"Last visit", visits == 0 ? QString("No visits")
                                                      : QString::number(random.bounded(400)) + " days ago"});
        p.labels.push_back({"Gender", random.bounded(2) ? QString::fromUtf8("♂️") : QString::fromUtf8("♀")});
        if (visits > 0) {
            p.labels.push_back({"Pay", random.bounded(2) ? QString::fromUtf8("Underpaid🔻") : QString::fromUtf8("Overpaid🔺")});
            p.labels.push_back({"Total payments", QString::number(random.bounded(50, 3000)) + ".0"});
        }
        const int tagCount = int(random.bounded(3));
        // The label's name is one zero-width space for the first tag and two for the second, so
        // two tags of one patient have different names though neither shows. Both may draw the
        // same tag.
        for (int t = 0; t < tagCount; ++t)
            p.labels.push_back({QString(t + 1, QChar(0x200B)), tags.at(random.bounded(tags.size()))});
        out.push_back(std::move(p));
    }
    return out;
}

// Median of the runs, in milliseconds.
template <class F>
double timeMs(F&& f) {
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The run's number lets the caller change its input each time, so that a run does not
        // repeat the work of the one before.
        f(i);
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// What one drawing reads of the state.
qsizetype drawingReads(DataTableState& state) {
    const qsizetype count = state.filteredCount();
    const auto rows = state.sortedItems();
    // The sum has no meaning of its own; it gives the caller one value that depends on all three
    // reads.
    return count + rows.size() + state.pageCount();
}

// Counts the room reserved, not the length in use, and leaves out the QString object, which the
// callers add.
qsizetype textBytes(const QString& s) { return s.capacity() * qsizetype(sizeof(QChar)); }

}  // namespace

int main(int argc, char** argv) {
    kalvo::DeliveringApplication<QApplication> app(argc, argv);
    kalvo::installCoreSeams();
    kalvo::installWidgetSeams();
    const std::vector<DataTableItem> patients = generatePatients(kPatients);

    DataTableState state;
    state.setItems(patients);
    state.labels();
    drawingReads(state);  // prepares the search texts and the sorted order

    // Keystrokes: each run types one more letter of a search, and the next
    // starts again, so every run filters anew.
    const QStringList keystrokes{"a", "al", "ali", "m", "ma", "mar", "s", "sa", "sar", "h", "ha", "has",
                                 "5", "55", "l"};
    // Volatile, so the compiler must store each result and cannot drop the timed work as unused.
    volatile qsizetype sink = 0;
    const double keystroke = timeMs([&](int i) {
        // There are as many keystrokes as runs, so each is typed once and the median is taken over
        // 15 different searches.
        state.setSearchTerm(keystrokes.at(i % keystrokes.size()));
        sink = sink + drawingReads(state);
    });

    // The plain loop: prepared, folded search texts tested against the words.
    std::vector<QString> prepared;
    prepared.reserve(patients.size());
    for (const auto& p : patients) prepared.push_back(dataTableSearch::searchableText(p));
    const double plain = timeMs([&](int i) {
        // Splitting the search into words is timed here too, since each keystroke needs it once.
        const QStringList words = dataTableSearch::words(keystrokes.at(i % keystrokes.size()));
        qsizetype n = 0;
        for (const auto& text : prepared) n += dataTableSearch::matches(text, words) ? 1 : 0;
        sink = sink + n;
    });

    // With the last search cleared, the sorts below cover all the patients.
    state.setSearchTerm("");
    const QStringList sortable = state.nonNullLabels();
    const double sortChange = timeMs([&](int i) {
        // Even runs sort by Age and odd runs pass -1, the title order, so each run changes the
        // sort. This needs the label to exist: indexOf also gives -1 for a missing one, and then
        // nothing would change.
        state.setSortBy(i % 2 ? -1 : sortable.indexOf("Age"));
        sink = sink + drawingReads(state);
    });
    const double sortByLastVisit = timeMs([&](int i) {
        // The loop above ends on run 14, sorted by Age, so run 0 here is a change as well.
        state.setSortBy(i % 2 ? -1 : sortable.indexOf("Last visit"));
        sink = sink + drawingReads(state);
    });

    qsizetype cacheBytes = 0;
    for (const auto& key : state.labels()) cacheBytes += textBytes(key) + qsizetype(sizeof(QString));
    qsizetype preparedBytes = 0;
    for (const auto& text : prepared) preparedBytes += textBytes(text) + qsizetype(sizeof(QString));
    // An estimate from copies made here, not a measurement of what the state holds: the folded
    // texts plus a lower-case title for each patient.
    for (const auto& p : patients) preparedBytes += textBytes(p.title.toLower()) + qsizetype(sizeof(QString));

    // The widget: one refresh of a full page after a keystroke.
    double refresh50 = 0;
    double refresh500 = 0;
    {
        DataTable table(DataTableOptions{});
        table.resize(1200, 800);
        table.setItems(patients);
        table.show();
        // Handles the events of the first showing now, so they do not fall into the first timed
        // run.
        app.processEvents();
        // Only the call itself is timed. No events are processed between runs, so work left to the
        // event loop, such as posted repaints, is not counted. Nothing here sets 50 rows; that is
        // left to the table's own page size.
        refresh50 = timeMs([&](int i) { table.state().setSearchTerm(keystrokes.at(i % keystrokes.size())); });
        table.state().setSearchTerm("");
        table.state().choosePageSize(500);
        // The larger page is settled before timing starts, as above.
        app.processEvents();
        refresh500 = timeMs([&](int i) { table.state().setSearchTerm(keystrokes.at(i % keystrokes.size())); });
    }

    std::printf("data table over %d patients (median of %d runs)\n", kPatients, kRuns);
    std::printf("  search keystroke (filter, sort, page): %8.2f ms\n", keystroke);
    std::printf("  plain loop over prepared search texts:  %8.2f ms\n", plain);
    std::printf("  keystroke / plain loop:                 %8.2f x\n", keystroke / plain);
    std::printf("  sort change (title <-> Age):            %8.2f ms\n", sortChange);
    std::printf("  sort change (title <-> Last visit):     %8.2f ms\n", sortByLastVisit);
    std::printf("  label cache: %lld keys, %lld bytes\n", static_cast<long long>(state.labels().size()),
                static_cast<long long>(cacheBytes));
    std::printf("  prepared search texts and titles:       %8.2f MB\n", double(preparedBytes) / (1024.0 * 1024.0));
    std::printf("  widget refresh after a keystroke, 50 rows:  %8.2f ms\n", refresh50);
    std::printf("  widget refresh after a keystroke, 500 rows: %8.2f ms\n", refresh500);
    // The sink only adds up counts from zero, so the exit code is 0; the test gives the sum a
    // final use.
    return sink == -1 ? 1 : 0;
}
