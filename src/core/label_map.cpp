#include "core/label_map.h"

#include <QMutex>
#include <QSet>

namespace kalvo {

namespace {

constexpr qsizetype kSpacedKeys = 16;
// The characters of the first tag keys, which are never copied or freed.
constexpr char16_t kZeroWidthSpaces[kSpacedKeys + 1] = u"\u200B\u200B\u200B\u200B\u200B\u200B\u200B\u200B"
                                                        u"\u200B\u200B\u200B\u200B\u200B\u200B\u200B\u200B";

}  // namespace

QString tagLabelKey(qsizetype position) {
    // Every patient of a list asks for its first ones.
    if (position < kSpacedKeys)
        return QString::fromRawData(reinterpret_cast<const QChar*>(kZeroWidthSpaces), position + 1);
    return QString(position + 1, QChar(0x200B));
}

QString lastingLabelText(const QString& text) {
    static QMutex guard;
    static QSet<QString> kept;
    const QMutexLocker lock(&guard);
    auto found = kept.constFind(text);
    // A copy of the characters: `text` itself may not own them.
    if (found == kept.cend()) found = kept.insert(QString(text.constData(), text.size()));
    // The kept string's characters stay where they are when the set grows.
    return QString::fromRawData(found->constData(), found->size());
}

}  // namespace kalvo
