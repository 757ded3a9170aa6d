#include "utils/text_direction.h"

namespace kalvo {

Qt::LayoutDirection ownDirection(const QString& text, Qt::LayoutDirection surrounding) {
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::direction(c)) {
            case QChar::DirL: return Qt::LeftToRight;
            case QChar::DirR:
            case QChar::DirAL: return Qt::RightToLeft;
            default: break;
        }
    }
    return surrounding == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

int ownDirectionFlag(const QString& text, Qt::LayoutDirection surrounding) {
    return ownDirection(text, surrounding) == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

Qt::Alignment leadingEdge(Qt::LayoutDirection direction) {
    return Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

}  // namespace kalvo
