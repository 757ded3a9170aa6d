/*
 * Builds an identifier of fixed length by picking each character independently from a constant
 * alphabet, using the operating system's random generator.
 */
#include "utils/uuid.h"

#include <QRandomGenerator>

namespace kalvo {

QString uuid() {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString id(15, QChar());
    auto* random = QRandomGenerator::system();
    // The bound is exclusive: 36 gives indexes 0 to 35, so the array's closing zero at index 36 is
    // never drawn.
    for (auto& ch : id) ch = QChar::fromLatin1(kAlphabet[random->bounded(36)]);
    return id;
}

}  // namespace kalvo
