// A label whose size hints are measured once for plain text: a QLabel lays
// its text out three to five times to tell its size, and again for every
// width it is asked the height of, and an appointment card has a dozen
// labels. Labels of the same text and font share the text's bounds, so
// the captions, procedures and notes that recur on a patient's cards are
// laid out once. The sizes are exactly those a QLabel gives. Anything else
// (rich text, pictures, selectable text) is measured as any label
// measures it.
#pragma once

#include <QLabel>
#include <QList>
#include <optional>
#include <utility>

#include "common_widgets/font_key.h"

namespace kalvo {

// The bounds QFontMetrics(font).boundingRect(0, 0, width, 2000, flags, text)
// gives, kept for the next text of the same font, flags and width: the
// same captions, amounts and notes recur on every card of a list. The font
// is known by its fields; the first form takes them already read.
QRect plainTextBounds(const FontKey& fontKey, const QFont& font, int flags, int width, const QString& text);
QRect plainTextBounds(const QFont& font, int flags, int width, const QString& text);

class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget* parent = nullptr) : PlainLabel(QString(), parent) {}
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // What a measurement depends on besides the font.
    struct Inputs {
        QString text;
        Qt::Alignment alignment;
        bool wrap = false;
        int indent = 0;
        int margin = 0;
        int frameWidth = 0;
        QMargins contents;
        QSize minimum;
        int maximumWidth = 0;
        bool operator==(const Inputs&) const = default;
    };
    struct Hints {
        QSize size;
        QSize minimum;
    };

    // What the measurement reads now; none when it is not plain text.
    std::optional<Inputs> plainInputs() const;
    // The size the label gives its text at `width` (-1: the width it
    // prefers), as a QLabel computes it.
    QSize sizeForWidth(const Inputs& in, int width) const;
    std::optional<Hints> plainHints() const;
    // The font's fields, read once a font.
    const FontKey& fontKey() const;

    mutable std::optional<FontKey> _fontKey;
    mutable std::optional<std::pair<Inputs, Hints>> _measured;
    // The heights asked for last, by width: layouts ask for the same few.
    mutable std::optional<Inputs> _heightsFor;
    mutable QList<std::pair<int, int>> _heights;
};

}  // namespace kalvo
