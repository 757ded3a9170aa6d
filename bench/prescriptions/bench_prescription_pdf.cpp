// Times one appointment's prescription made into its A5 PDF (the default
// layout, a patient, two doctors, four prescription lines and a custom
// text), once the shipped fonts are loaded: the first PDF, which also
// loads the fonts, is printed apart. Then the same with a 4000 x 3000
// background image, with the size of each file. Run on demand (it draws
// with fonts, so it needs a display or the offscreen platform):
// QT_QPA_PLATFORM=offscreen build/bench/bench_prescription_pdf
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

#include "bench_runs.h"
#include "features/prescriptions/prescription_content.h"
#include "features/prescriptions/prescription_document.h"

using namespace kalvo;

namespace {

constexpr int kRuns = 21;

PrescriptionFacts facts() {
    PrescriptionFacts f;
    f.patientName = QString::fromUtf8("\u0645\u062D\u0645\u062F \u0639\u0644\u064A");
    f.patientAge = 35;
    f.doctorNames = {QStringLiteral("Dr Salim Haddad"), QStringLiteral("Dr Lina Aziz")};
    f.date = QStringLiteral("07/02/2025");
    f.prescriptions = {QStringLiteral("Amoxicillin 500mg three times a day for seven days"),
                       QStringLiteral("Ibuprofen 400mg when needed"), QStringLiteral("Chlorhexidine rinse twice a day"),
                       QString::fromUtf8("\u0645\u0636\u0645\u0636\u0629 \u0645\u0631\u062A\u064A\u0646 \u064A\u0648\u0645\u064A\u0627")};
    return f;
}

QImage photo() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(0xFFE3F2FD));
    gradient.setColorAt(1, QColor(0xFF0B6E99));
    p.fillRect(image.rect(), gradient);
    for (int i = 0; i < 200; ++i) p.drawEllipse(QPoint((i * 397) % 4000, (i * 211) % 3000), 40 + i % 90, 30 + i % 70);
    return image;
}

// The median time of making the PDF, and the size of the last one.
std::pair<double, qsizetype> run(const QImage& background) {
    PrescriptionBlocks blocks = prescription_layout::defaults();
    blocks.push_back(prescription_layout::newCustomText());
    qsizetype size = 0;
    const double ms = bench::medianMs(kRuns, [&](int) {
        PrescriptionDocument document(prescription_content::blocksFor(blocks, facts()), background,
                                      *PrescriptionFonts::family());
        size = document.pdf().size();
    });
    return {ms, size};
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QElapsedTimer first;
    first.start();
    if (!PrescriptionFonts::family()) {
        std::fprintf(stderr, "the prescription fonts did not load\n");
        return 1;
    }
    PrescriptionDocument warm(prescription_content::blocksFor(prescription_layout::defaults(), facts()), QImage(),
                              *PrescriptionFonts::family());
    const qsizetype warmSize = warm.pdf().size();
    std::printf("first PDF, fonts loaded with it: %.1f ms (%lld bytes)\n", double(first.nsecsElapsed()) / 1e6,
                static_cast<long long>(warmSize));

    const auto [bare, bareSize] = run(QImage());
    std::printf("one prescription to PDF: median %.1f ms of %d (target 150 ms), %lld bytes (target 150 KB)\n", bare,
                kRuns, static_cast<long long>(bareSize));
    const auto [withPhoto, photoSize] = run(photo());
    std::printf("with a 4000 x 3000 background: median %.1f ms of %d, %lld bytes (target 3 MB)\n", withPhoto, kRuns,
                static_cast<long long>(photoSize));
    return 0;
}
