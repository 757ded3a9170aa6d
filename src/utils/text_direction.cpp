/*
 * Finds a text's direction from its first strongly directional character and turns directions into
 * Qt flags.
 */
#include "utils/text_direction.h"

namespace kalvo {

Qt::LayoutDirection ownDirection(const QString& text, Qt::LayoutDirection surrounding) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // Joins a surrogate pair so that the whole character's direction counts, not that of one
        // half.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(c)) {
            case QChar::DirL: return Qt::LeftToRight;
            case QChar::DirR:
            case QChar::DirAL: return Qt::RightToLeft;
            // Digits, signs and blanks decide nothing: "12 Anna" is settled by the "A".
            default: break;
        }
    }
    return surrounding == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

int ownDirectionFlag(const QString& text, Qt::LayoutDirection surrounding) {
    return ownDirection(text, surrounding) == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

Qt::Alignment leadingEdge(Qt::LayoutDirection direction) {
    // Without AlignAbsolute, Qt would mirror left and right in a right-to-left layout.
    return Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

}  // namespace kalvo
