// Reading a PDF back with poppler's command-line tools (pdfinfo, pdffonts,
// pdftotext -bbox), so tests check the file a printer would get.
#pragma once

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kalvo::test {

struct PdfWord {
    QString text;
    QRectF box;  // in points from the page's top-left
};

class PopplerReading {
public:
    // Writes `pdf` into a folder of its own, removed with this.
    explicit PopplerReading(const QByteArray& pdf) : _path(_dir.filePath("prescription.pdf")) {
        QFile file(_path);
        if (file.open(QIODevice::WriteOnly)) file.write(pdf);
    }

    const QString& path() const { return _path; }

    // The output of one of the tools over the file ("" when it failed).
    QString run(const QString& tool, QStringList arguments, const QStringList& after = {}) const {
        arguments << _path << after;
        QProcess process;
        process.start(tool, arguments);
        if (!process.waitForFinished(20000) || process.exitCode() != 0) return QString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The "Page size:" line of pdfinfo, "420 x 595 pts (A5)".
    QString pageSize() const {
        const QRegularExpression line(QStringLiteral("Page size:\\s+(.*)"));
        return line.match(run(QStringLiteral("pdfinfo"), {})).captured(1).trimmed();
    }
    int pages() const {
        const QRegularExpression line(QStringLiteral("Pages:\\s+(\\d+)"));
        return line.match(run(QStringLiteral("pdfinfo"), {})).captured(1).toInt();
    }

    // The fonts pdffonts lists, each name with whether it is embedded.
    QStringList fonts() const {
        QStringList out;
        const QStringList lines = run(QStringLiteral("pdffonts"), {}).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines.mid(2)) {
            const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
            // name type [encoding...] emb sub uni object ID
            if (columns.size() < 7) continue;
            QString name = columns.first();
            name = name.mid(name.indexOf('+') + 1);
            out << name + (columns.at(columns.size() - 5) == QLatin1String("yes") ? " embedded" : " not embedded");
        }
        return out;
    }

    // Every word with its box, in reading order.
    QList<PdfWord> words() const {
        QList<PdfWord> out;
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")}, {QStringLiteral("-")});
        const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
            const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
            out.push_back({m.captured(5), QRectF(topLeft, bottomRight)});
        }
        return out;
    }

private:
    QTemporaryDir _dir;
    QString _path;
};

}  // namespace kalvo::test
