/*
 * Feeds byte runs to Digest64 as 64-bit words, and digests ids from either UTF-8 or Qt text so
 * that both forms of one id agree.
 */
#include "core/database/row_digest.h"

#include <QByteArray>
#include <cstring>

namespace kalvo::db {

void Digest64::addBytes(const char* data, size_t length) {
    add(std::uint64_t(length));
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        add(word);
    }
    // The last bytes are padded with zeros: 11 bytes add the length, one full word and a word
    // holding 3. The length keeps padding apart from real zero bytes.
    if (at < length) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + at, length - at);
        add(word);
    }
}

std::uint64_t idDigest(std::string_view utf8) {
    Digest64 digest;
    digest.addBytes(utf8.data(), utf8.size());
    return digest.value();
}

std::uint64_t idDigest(QStringView id) {
    // Ids are short and plain: their UTF-8 form is made without a copy on
    // the heap.
    constexpr qsizetype kShort = 128;
    if (id.size() <= kShort) {
        char bytes[kShort];
        bool plain = true;
        for (qsizetype i = 0; i < id.size() && plain; ++i) {
            // A unit beyond ASCII ends the loop, and the bytes gathered so far are dropped for the
            // full conversion below.
            const char16_t unit = id[i].unicode();
            plain = unit < 0x80;
            bytes[i] = char(unit);
        }
        if (plain) return idDigest(std::string_view(bytes, size_t(id.size())));
    }
    const QByteArray utf8 = id.toUtf8();
    return idDigest(std::string_view(utf8.constData(), size_t(utf8.size())));
}

}  // namespace kalvo::db
