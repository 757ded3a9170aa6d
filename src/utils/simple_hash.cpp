#include "utils/simple_hash.h"

#include <cstdint>

namespace kalvo {

QString simpleHash(const QString& text) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint32_t h1 = 0;
    std::uint32_t h2 = 0;
    for (const QChar c : text) {
        h1 = h1 * 31u + c.unicode();
        h2 = h2 + 31u * c.unicode();
    }
    // The mixing runs on signed 64-bit values: right shifts keep the sign,
    // left shifts drop the bits beyond 64 (done unsigned to stay defined).
    std::int64_t a = h1;
    std::int64_t b = h2;
    QString out = QStringLiteral("h");
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t x = static_cast<std::uint32_t>(a) ^ static_cast<std::uint32_t>(b);
        out += QLatin1Char(kAlphabet[x % 36]);
        const std::int64_t nextA =
            (a >> 2) | static_cast<std::int64_t>(static_cast<std::uint64_t>(b) << 2);
        const std::int64_t nextB =
            (b >> 2) ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(nextA) << 2);
        a = nextA;
        b = nextB;
    }
    return out;
}

}  // namespace kalvo
