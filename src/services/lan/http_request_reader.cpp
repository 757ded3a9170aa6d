/*
 * Parses an HTTP/1.x request from bytes that arrive in pieces of any size. read() drives a state
 * machine: readHead waits for the blank line, parseHead splits the block, and startBody decides
 * from the headers whether readBody, readChunked or nothing follows. Progress is kept in members
 * between calls, so the caller must drop exactly the bytes reported as taken. Errors go through
 * refuse(), which stops the reading until next() resets the object.
 */
#include "services/lan/http_request_reader.h"

#include <algorithm>
#include <cstring>

namespace kalvo::lan {

namespace {

// A chunk-size line: hexadecimal digits and perhaps an extension.
constexpr qsizetype kMaxChunkLine = 1024;

qsizetype indexOf(QByteArrayView bytes, char c, qsizetype from) {
    if (from >= bytes.size()) return -1;
    const void* at = std::memchr(bytes.data() + from, c, size_t(bytes.size() - from));
    return at ? static_cast<const char*>(at) - bytes.data() : -1;
}

QByteArrayView withoutCarriageReturn(QByteArrayView line) {
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// Setting bit 0x20 folds upper case onto lower, so one range covers both. strchr also finds the
// closing zero of its list, hence the separate test for a zero byte.
bool isTokenChar(char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) text.chop(1);
    return text;
}

}  // namespace

// A missing header gives a null array, one sent without a value an empty but non-null array.
// startBody depends on that difference.
QByteArray HttpRequestHead::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return QByteArray();
}

bool HttpRequestHead::isWebSocketUpgrade() const {
    return header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
           header("connection").toLower().contains("upgrade");
}

// Head and body can come in one call: with a 50-byte head, a length of 20 and 60 bytes unread, it
// takes 50 and then 10, leaving _remaining at 10. In the complete, upgrade and refused states it
// takes nothing.
qsizetype HttpRequestReader::read(QByteArrayView unread) {
    qsizetype taken = 0;
    if (_state == State::head) {
        taken = readHead(unread);
        if (_state != State::body) return taken;
    }
    if (_state == State::body) taken += _chunked ? readChunked(unread.sliced(taken)) : readBody(unread.sliced(taken));
    return taken;
}

void HttpRequestReader::next() {
    *this = HttpRequestReader(_limits);
}

void HttpRequestReader::refuse(int status) {
    _state = State::refused;
    _refusal = status;
}

// _scanned and _lineStart count from the first byte of `unread`, so the caller must keep those
// bytes and only add to them. After "GET / HT" _scanned is 8 while _lineStart is still 0.
qsizetype HttpRequestReader::readHead(QByteArrayView unread) {
    // Nothing of the head is taken before it is whole: `unread` starts at
    // its first byte each time, and the part already looked at is skipped.
    if (!unread.isEmpty()) _started = true;
    for (;;) {
        const qsizetype newline = indexOf(unread, '\n', _scanned);
        if (newline < 0) {
            _scanned = unread.size();
            // Without its last newline the head needs at least one more byte, so reaching the
            // limit is already too much.
            if (unread.size() >= _limits.maxHeadBytes) refuse(431);
            return 0;
        }
        if (newline + 1 > _limits.maxHeadBytes) {
            refuse(431);
            return 0;
        }
        const QByteArrayView line = withoutCarriageReturn(unread.sliced(_lineStart, newline - _lineStart));
        _scanned = newline + 1;
        _lineStart = newline + 1;
        if (line.isEmpty()) {
            // Blank lines before the request line are no request.
            if (_lines == 0) continue;
            if (!parseHead(unread.first(newline + 1))) return 0;
            // Tested before startBody, so length and encoding headers of an upgrade are not looked
            // at.
            if (_head.isWebSocketUpgrade()) {
                _state = State::upgrade;
                return 0;
            }
            if (!startBody()) return 0;
            return newline + 1;
        }
        if (++_lines > _limits.maxHeadLines) {
            refuse(431);
            return 0;
        }
    }
}

bool HttpRequestReader::parseHead(QByteArrayView block) {
    bool requestLine = true;
    qsizetype start = 0;
    while (start < block.size()) {
        const qsizetype newline = indexOf(block, '\n', start);
        const QByteArrayView line = withoutCarriageReturn(block.sliced(start, newline - start));
        start = newline + 1;
        if (line.isEmpty()) {
            if (requestLine) continue;
            break;
        }
        if (requestLine) {
            requestLine = false;
            // In "GET / HTTP/1.1" the first space is at 3 and the last at 5, so the target is the
            // one byte between them. A line with a single space has no version and is refused;
            // extra spaces end up in the target and are refused below.
            const qsizetype first = line.indexOf(' ');
            const qsizetype last = line.lastIndexOf(' ');
            if (first <= 0 || last == first) {
                refuse(400);
                return false;
            }
            _head.method = line.first(first).toByteArray();
            _head.target = line.sliced(first + 1, last - first - 1).toByteArray();
            _head.version = line.sliced(last + 1).toByteArray();
            if (!isToken(_head.method) || _head.target.isEmpty() || _head.target.contains(' ') ||
                (_head.version != "HTTP/1.1" && _head.version != "HTTP/1.0")) {
                refuse(400);
                return false;
            }
            continue;
        }
        // The first colon splits the line, so "Host: a:80" keeps "a:80" as its value.
        const qsizetype colon = line.indexOf(':');
        // A line folded onto the one before it, or a name with blanks, is refused.
        if (colon <= 0 || !isToken(line.first(colon))) {
            refuse(400);
            return false;
        }
        _head.headers.emplace_back(line.first(colon).toByteArray(), trimmed(line.sliced(colon + 1)).toByteArray());
    }
    return true;
}

bool HttpRequestReader::startBody() {
    const QByteArray encoding = _head.header("transfer-encoding");
    QByteArray length;
    for (const auto& [key, value] : _head.headers) {
        if (QByteArrayView(key).compare("content-length", Qt::CaseInsensitive) != 0) continue;
        // Two lengths that differ leave the body's end unknown.
        if (!length.isNull() && value != length) {
            refuse(400);
            return false;
        }
        length = value;
    }
    // The tests use isNull, not isEmpty, so a header sent without a value is refused rather than
    // taken as absent. A length beside an encoding is refused too, as the two could name different
    // ends of the body.
    if (!encoding.isNull()) {
        if (!length.isNull() || encoding.trimmed().compare("chunked", Qt::CaseInsensitive) != 0) {
            refuse(400);
            return false;
        }
        _chunked = true;
        _state = State::body;
        return true;
    }
    if (length.isNull()) {
        _state = State::complete;
        return true;
    }
    if (length.isEmpty() || !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        refuse(400);
        return false;
    }
    // Leading zeros are dropped so that they do not count as digits: "0005" becomes "5" and "000"
    // becomes "0".
    QByteArrayView digits = length;
    while (digits.size() > 1 && digits.front() == '0') digits = digits.sliced(1);
    // Fifteen digits always fit into 64 bits, so the conversion cannot overflow. With the default
    // limit 1048576 passes and 1048577 is refused.
    if (digits.size() > 15 || digits.toLongLong() > _limits.maxBodyBytes) {
        refuse(413);
        return false;
    }
    _remaining = length.toLongLong();
    _state = _remaining == 0 ? State::complete : State::body;
    return true;
}

qsizetype HttpRequestReader::readBody(QByteArrayView unread) {
    const qsizetype taken = std::min(_remaining, unread.size());
    _body.append(unread.first(taken));
    _remaining -= taken;
    if (_remaining == 0) _state = State::complete;
    return taken;
}

// The caller drops the bytes taken, so a part of a line is collected in _line across calls. False
// means either an unfinished line, with all bytes taken, or a refusal; _state tells which. After
// true, _line holds the line without its ending, and the caller must empty it before the next one.
bool HttpRequestReader::takeLine(QByteArrayView unread, qsizetype& taken, qsizetype maxLength) {
    const qsizetype newline = indexOf(unread, '\n', taken);
    const qsizetype end = newline < 0 ? unread.size() : newline;
    _line.append(unread.sliced(taken, end - taken));
    taken = newline < 0 ? unread.size() : newline + 1;
    if (_line.size() > maxLength) {
        refuse(_chunkState == Chunked::trailer ? 431 : 400);
        return false;
    }
    if (newline < 0) return false;
    if (_line.endsWith('\r')) _line.chop(1);
    return true;
}

// For "5", "hello", "0" and a blank line, each ended by a line break, the states run size, data,
// dataEnd, size, trailer, and then the request is complete. A break leaves only the switch; the
// loop ends when the bytes run out or _state changes.
qsizetype HttpRequestReader::readChunked(QByteArrayView unread) {
    qsizetype taken = 0;
    while (_state == State::body && taken < unread.size()) {
        switch (_chunkState) {
        case Chunked::size: {
            if (!takeLine(unread, taken, kMaxChunkLine)) break;
            QByteArrayView digits = _line;
            const qsizetype extension = digits.indexOf(';');
            if (extension >= 0) digits = digits.first(extension);
            digits = trimmed(digits);
            bool hex = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) {
                return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
            });
            if (!hex) {
                refuse(400);
                break;
            }
            while (digits.size() > 1 && digits.front() == '0') digits = digits.sliced(1);
            // Fifteen hexadecimal digits are 60 bits and fit a qint64; anything longer becomes -1
            // and is refused as too large.
            const qint64 size = digits.size() > 15 ? -1 : digits.toByteArray().toLongLong(nullptr, 16);
            // Compares with the room left, since adding the size to the body's could overflow.
            // With 1000000 bytes held and the default limit, a chunk of 48576 passes and 48577
            // does not.
            if (size < 0 || size > _limits.maxBodyBytes - _body.size()) {
                refuse(413);
                break;
            }
            _line.clear();
            _remaining = size;
            _chunkState = size == 0 ? Chunked::trailer : Chunked::data;
            break;
        }
        case Chunked::data: {
            const qsizetype part = std::min(_remaining, unread.size() - taken);
            _body.append(unread.sliced(taken, part));
            taken += part;
            _remaining -= part;
            if (_remaining == 0) _chunkState = Chunked::dataEnd;
            break;
        }
        case Chunked::dataEnd:
            if (!takeLine(unread, taken, 2)) break;
            if (!_line.isEmpty()) {
                refuse(400);
                break;
            }
            // _line is known to be empty here, so the next size line starts clean without a
            // clear().
            _chunkState = Chunked::size;
            break;
        case Chunked::trailer: {
            const qsizetype before = taken;
            const bool whole = takeLine(unread, taken, _limits.maxHeadBytes);
            // takeLine limits one line only, so the bytes of all trailer lines, endings included,
            // are added up here. Trailer lines are counted and then thrown away; they do not join
            // the headers.
            _trailerBytes += taken - before;
            if (_state != State::body) break;
            if (_trailerBytes > _limits.maxHeadBytes) {
                refuse(431);
                break;
            }
            if (!whole) break;
            if (_line.isEmpty()) {
                _state = State::complete;
                break;
            }
            if (++_trailerLines > _limits.maxHeadLines) refuse(431);
            _line.clear();
            break;
        }
        }
    }
    return taken;
}

}  // namespace kalvo::lan
