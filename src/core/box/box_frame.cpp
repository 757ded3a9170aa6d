/*
 * Turns entries into self-checking byte frames and back. A frame is its total length, a key type
 * and key, optionally a value type, value length and value, and last a CRC-32; without the value
 * part it is a deletion. Decoding separates two failures: a torn or altered frame gives nullopt,
 * so the box can cut it off, while a frame with a matching checksum but unusable content throws.
 */
#include "core/box/box_frame.h"

#include <QStringDecoder>
#include <zlib.h>

#include "core/errors.h"

namespace kalvo {

namespace {

// Lowest byte first whatever the machine's own order: 300 becomes 2C 01 00 00.
void appendU32(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 24) & 0xFF));
}

// Read as unsigned, since a plain char above 0x7F may be negative and would spill ones into the
// higher bytes.
quint32 readU32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

QByteArray encodeKey(const BoxKey& key) {
    QByteArray out;
    if (!key.isText()) {
        out.append(char(BoxFrameCodec::kIntegerKey));
        appendU32(out, key.number());
        return out;
    }
    const QByteArray utf8 = key.text().toUtf8();
    // The length has to fit the single byte written below, and it counts bytes, not characters:
    // 128 two-byte letters make 256 and are refused.
    if (utf8.size() > BoxFrameCodec::kMaxTextKeyBytes)
        throw KalvoError(QStringLiteral("Box keys are at most 255 UTF-8 bytes long."));
    out.append(char(BoxFrameCodec::kTextKey));
    out.append(char(utf8.size()));
    out.append(utf8);
    return out;
}

// Wraps a frame body with its length in front and its checksum behind.
QByteArray seal(const QByteArray& body) {
    QByteArray frame;
    frame.reserve(body.size() + 8);
    // The length counts itself and the checksum, 4 bytes each: a 9-byte body gives 17.
    appendU32(frame, quint32(body.size() + 8));
    frame.append(body);
    // The checksum covers the length field as well as the body, and is computed before its own
    // bytes are appended.
    appendU32(frame, BoxFrameCodec::checksum(frame.constData(), frame.size()));
    return frame;
}

// Strict: a malformed sequence is an error, and a leading byte-order mark is
// part of the text rather than skipped.
std::optional<QString> decodeUtf8Strict(const char* data, qsizetype size) {
    // Stateless also makes a sequence cut off at the end an error, instead of holding it back for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(data, size));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

[[noreturn]] void corrupted(const char* what) { throw KalvoError(QString::fromLatin1(what)); }

}  // namespace

quint32 BoxFrameCodec::checksum(const char* data, qint64 length) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB per call; frames are far smaller.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length));
    return static_cast<quint32>(crc);
}

QByteArray BoxFrameCodec::encode(const BoxKey& key, const QString& value) {
    QByteArray body = encodeKey(key);
    const QByteArray utf8 = value.toUtf8();
    body.append(char(kTextValue));
    appendU32(body, quint32(utf8.size()));
    body.append(utf8);
    return seal(body);
}

// The body stops after the key, which is how decode recognises a deletion; for the key "a" the
// frame is 11 bytes.
QByteArray BoxFrameCodec::encodeDeletion(const BoxKey& key) { return seal(encodeKey(key)); }

std::optional<BoxFrame> BoxFrameCodec::decode(const QByteArray& bytes, qint64 offset) {
    const qint64 remaining = bytes.size() - offset;
    if (remaining < 4) return std::nullopt;
    const char* start = bytes.constData() + offset;
    const quint32 length = readU32(start);
    // Under 8 there is no room for length and checksum, and length - 4 below could wrap around. A
    // frame claiming 40 bytes with 25 left was torn off.
    if (length < 8 || qint64(length) > remaining) return std::nullopt;
    if (checksum(start, length - 4) != readU32(start + length - 4)) return std::nullopt;

    // The checksum matches, so this is what was written: content that does
    // not fit the format is not damage to cut off, and fails the open.
    const char* p = start + 4;
    // Points at the checksum, so the bounds checks below keep its bytes from being read as
    // content.
    const char* end = start + length - 4;
    if (p >= end) corrupted("Frame without a key. Frame might be corrupted.");
    const quint8 keyType = quint8(*p++);
    std::optional<BoxKey> key;
    if (keyType == kIntegerKey) {
        if (end - p < 4) corrupted("Frame shorter than its key. Frame might be corrupted.");
        key = BoxKey(readU32(p));
        p += 4;
    } else if (keyType == kTextKey) {
        if (end - p < 1) corrupted("Frame shorter than its key. Frame might be corrupted.");
        // Through quint8, so a key of 200 bytes does not turn into a negative length.
        const int k = quint8(*p++);
        if (end - p < k) corrupted("Frame shorter than its key. Frame might be corrupted.");
        auto text = decodeUtf8Strict(p, k);
        if (!text) corrupted("Box key is not valid UTF-8. Frame might be corrupted.");
        key = BoxKey(*text);
        p += k;
    } else {
        corrupted("Unsupported key type. Frame might be corrupted.");
    }

    BoxFrame frame{*key, std::nullopt, length};
    if (p == end) return frame;  // deletion

    if (quint8(*p++) != kTextValue) corrupted("Unsupported value type. Frame might be corrupted.");
    if (end - p < 4) corrupted("Frame shorter than its value. Frame might be corrupted.");
    const quint32 valueLength = readU32(p);
    p += 4;
    // Must match exactly: surplus bytes behind the value are refused just like missing ones.
    if (qint64(valueLength) != end - p) corrupted("Frame length does not match its value. Frame might be corrupted.");
    auto value = decodeUtf8Strict(p, valueLength);
    if (!value) corrupted("Box value is not valid UTF-8. Frame might be corrupted.");
    frame.value = *value;
    return frame;
}

}  // namespace kalvo
