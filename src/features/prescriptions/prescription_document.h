// One appointment's printed prescription as a page that draws itself: the
// printed blocks, the background image and the shipped fonts. The same
// drawing makes the A5 PDF, the preview and the printed sheet, on any
// device whose page is A5 without margins.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "features/prescriptions/prescription_content.h"

class QPainter;

namespace kalvo {

class Appointment;

// The shipped regular and bold faces (assets/fonts), registered with the
// font database on first use and kept for the rest of the run.
class PrescriptionFonts {
public:
    // Their family; none, logged, when a face cannot be loaded.
    static std::optional<QString> family();
};

class PrescriptionDocument {
public:
    PrescriptionDocument(std::vector<PrintedBlock> blocks, QImage background, QString fontFamily);

    // The document of `appointment` by this computer's layout, background
    // and date format. None when it cannot be made (a block without a
    // number where one belongs, fonts that do not load); the cause is logged.
    static std::optional<PrescriptionDocument> of(const Appointment& appointment);

    // The image at `path`; a null image when the path is "", the file is
    // missing or it is no image it can read.
    static QImage readBackground(const QString& path);

    const std::vector<PrintedBlock>& blocks() const { return _blocks; }
    bool hasBackground() const { return !_background.isNull(); }

    // Draws the page from the device's top-left corner at its resolution.
    void paint(QPainter& painter) const;
    // The one-page A5 PDF.
    QByteArray pdf() const;

private:
    void paintBackground(QPainter& painter, double unitsPerPoint) const;
    void paintBlock(QPainter& painter, const PrintedBlock& block, double unitsPerPoint) const;

    std::vector<PrintedBlock> _blocks;
    QImage _background;
    QString _fontFamily;
};

}  // namespace kalvo
