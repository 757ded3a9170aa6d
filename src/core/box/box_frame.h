// One frame of a box file: the encoding and decoding of a single entry.
//
// Layout, little-endian: u32 total length (these four bytes and the checksum
// included), key type (0 integer: u32; 1 text: one byte k, then k UTF-8
// bytes), then for a value: type 4, u32 byte count, the UTF-8 bytes; a
// deletion frame ends after the key. Last come four bytes of CRC-32 over
// everything before them.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/box/box_key.h"

namespace kalvo {

struct BoxFrame {
    BoxKey key;
    std::optional<QString> value;  // none: the frame deletes the key
    quint32 length = 0;
};

class BoxFrameCodec {
public:
    static constexpr quint8 kIntegerKey = 0;
    static constexpr quint8 kTextKey = 1;
    static constexpr quint8 kTextValue = 4;
    static constexpr int kMaxTextKeyBytes = 255;

    // The frame that sets the key to the value. Throws KalvoError for a text
    // key longer than 255 UTF-8 bytes.
    static QByteArray encode(const BoxKey& key, const QString& value);
    // The frame that deletes the key (the application writes none; kept for
    // completeness of the format and for tests).
    static QByteArray encodeDeletion(const BoxKey& key);

    // The frame starting at `offset`, or none when no whole frame with a
    // matching checksum starts there. Throws KalvoError when a frame with a
    // matching checksum holds something this format cannot hold.
    static std::optional<BoxFrame> decode(const QByteArray& bytes, qint64 offset);

    static quint32 checksum(const char* data, qint64 length);
};

}  // namespace kalvo
