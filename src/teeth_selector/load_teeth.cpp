/*
 * Turns an SVG document into a set of teeth: the root element's viewBox gives the size, and each
 * path element below it, at whatever depth, is inserted as a tooth under its id. The document is
 * read once from front to back. Faults found here and errors of the path parser both leave as
 * TeethDocumentError, so a caller never gets a partly filled set.
 */
#include "teeth_selector/load_teeth.h"

#include <QFile>
#include <QXmlStreamReader>

#include "teeth_selector/svg_path_parser.h"

namespace kalvo {

namespace {

QSizeF viewBoxSize(const QXmlStreamAttributes& attributes) {
    if (!attributes.hasAttribute(QLatin1String("viewBox"))) throw TeethDocumentError("The tooth document has no viewBox");
    // In "0 0 200 300" the third and fourth parts are the width 200 and the height 300.
    const QStringList parts = attributes.value(QLatin1String("viewBox")).toString().split(u' ');
    bool widthOk = false;
    bool heightOk = false;
    const double width = parts.size() >= 4 ? parts[2].toDouble(&widthOk) : 0;
    const double height = parts.size() >= 4 ? parts[3].toDouble(&heightOk) : 0;
    if (!widthOk || !heightOk) throw TeethDocumentError("The tooth document's viewBox is not four numbers");
    return {width, height};
}

}  // namespace

ToothSet loadTeethFromDocument(const QByteArray& document) {
    QXmlStreamReader xml(document);
    ToothSet teeth;
    bool root = true;
    // Every element below the root, in document order; only paths are teeth.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (root) {
            teeth.size = viewBoxSize(xml.attributes());
            root = false;
            continue;
        }
        if (xml.name() != u"path") continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (!attributes.hasAttribute(QLatin1String("id")) || !attributes.hasAttribute(QLatin1String("d")))
            throw TeethDocumentError("A tooth path lacks its id or outline");
        const QString id = attributes.value(QLatin1String("id")).toString();
        try {
            teeth.insert(id, Tooth::fromPath(parseSvgPathData(attributes.value(QLatin1String("d")))));
        } catch (const SvgPathError& error) {
            // The parser's message gives an offset within one outline, so the id is added to tell
            // which tooth it belongs to.
            throw TeethDocumentError("Tooth " + id.toStdString() + ": " + error.what());
        }
    }
    // Malformed XML makes atEnd() true, so the loop simply ends. This test comes before the one
    // for a missing root, which would otherwise hide the real cause for an empty document.
    if (xml.hasError()) throw TeethDocumentError("The tooth document is not well-formed: " + xml.errorString().toStdString());
    if (root) throw TeethDocumentError("The tooth document has no root element");
    return teeth;
}

ToothSet loadTeeth() {
    QFile file(QString::fromLatin1(teethDocumentResource));
    if (!file.open(QIODevice::ReadOnly)) throw TeethDocumentError("The tooth document is missing from the program");
    return loadTeethFromDocument(file.readAll());
}

}  // namespace kalvo
