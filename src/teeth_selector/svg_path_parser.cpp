/*
 * Reads SVG path data in one pass from left to right and builds a QPainterPath as it goes. read()
 * takes a command letter and passes it to runCommand(), which consumes argument groups for as long
 * as a number follows. The commands share the read offset, the current point, the subpath's start,
 * the last control point and a flag for a pending moveto, so each has to leave these right for the
 * next. An error throws SvgPathError and the path built so far is lost.
 */
#include "teeth_selector/svg_path_parser.h"

#include <charconv>
#include <optional>
#include <string>

namespace kalvo {

namespace {

// Good for a single read(), as offset and path are not reset. It holds only a view, so the text
// must outlive it.
class PathDataReader {
public:
    explicit PathDataReader(QStringView data) : _data(data) {}

    QPainterPath read() {
        skipSeparators();
        if (atEnd()) return _path;
        // Set only on a path with elements: setting it adds a first point.
        _path.setFillRule(Qt::WindingFill);
        QChar command = _data[_pos];
        if (command != u'M' && command != u'm') fail("path data must begin with a moveto");
        while (!atEnd()) {
            command = _data[_pos];
            if (!isCommand(command)) fail("command expected");
            ++_pos;
            runCommand(command.unicode());
            // Blanks after the last argument would otherwise be taken for a command and rejected.
            skipSeparators();
        }
        return _path;
    }

private:
    // A letter outside this list, such as Q or A, ends the reading with an error.
    static bool isCommand(QChar c) { return QStringView(u"MmLlHhVvCcSsZz").contains(c); }

    bool atEnd() const { return _pos >= _data.size(); }

    [[noreturn]] void fail(const char* what) const {
        throw SvgPathError(std::string("Invalid path data at offset ") + std::to_string(_pos) + ": " + what);
    }

    void skipSeparators() {
        while (!atEnd() && (_data[_pos].isSpace() || _data[_pos] == u',')) ++_pos;
    }
    void skipSpaces() {
        while (!atEnd() && _data[_pos].isSpace()) ++_pos;
    }

    // True when another argument group of the current command follows.
    bool numberFollows() {
        skipSpaces();
        if (atEnd()) return false;
        const QChar c = _data[_pos];
        // A comma does not count, because number() has already taken the one allowed after it. A
        // second comma ends the groups, and read() rejects a number that follows it.
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }

    // Copies one number into ASCII text and converts that with from_chars, which ignores the
    // locale. "-.5.25" is read as -0.5 and then 0.25, since a second point ends the first number;
    // "1-2" is read as 1 and then -2.
    double number() {
        skipSpaces();
        const qsizetype start = _pos;
        std::string text;
        auto take = [&] { text.push_back(static_cast<char>(_data[_pos].unicode())); ++_pos; };
        auto digits = [&] {
            int n = 0;
            // isDigit() also accepts digits of other scripts; the bound keeps them out of the
            // narrowing to char.
            while (!atEnd() && _data[_pos].isDigit() && _data[_pos].unicode() < 128) { take(); ++n; }
            return n;
        };
        if (!atEnd() && (_data[_pos] == u'-' || _data[_pos] == u'+')) {
            // A plus sign is skipped without being copied, because from_chars does not accept a
            // leading one.
            if (_data[_pos] == u'-') text.push_back('-');
            ++_pos;
        }
        int count = digits();
        if (!atEnd() && _data[_pos] == u'.') {
            take();
            count += digits();
        }
        if (count == 0) {
            // Goes back so that the offset in the message is where the number should begin.
            _pos = start;
            fail("number expected");
        }
        // An exponent only when digits follow it.
        if (!atEnd() && (_data[_pos] == u'e' || _data[_pos] == u'E')) {
            qsizetype look = _pos + 1;
            if (look < _data.size() && (_data[look] == u'-' || _data[look] == u'+')) ++look;
            if (look < _data.size() && _data[look].isDigit()) {
                text.push_back('e');
                ++_pos;
                if (_data[_pos] == u'-' || _data[_pos] == u'+') take();
                digits();
            }
        }
        double value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        // A value such as 1e999 is reported through ec; the pointer test demands that the whole
        // text was used.
        if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
            _pos = start;
            fail("number out of range");
        }
        // A comma may separate this number from the next one.
        skipSpaces();
        if (!atEnd() && _data[_pos] == u',') ++_pos;
        return value;
    }

    QPointF point(bool relative) {
        // Read in two statements because the order in which function arguments are evaluated is
        // not fixed. From (10, 5) a relative pair 2,3 gives (12, 8).
        const double x = number();
        const double y = number();
        return relative ? _current + QPointF(x, y) : QPointF(x, y);
    }

    // A drawing command straight after a closepath starts from the closed
    // subpath's first point.
    void ensureSubpath() {
        if (_needsMove) {
            _path.moveTo(_current);
            _needsMove = false;
        }
    }

    void runCommand(char16_t command) {
        const bool relative = command >= u'a';
        // Folds both forms onto one case label: 'c' (99) becomes 'C' (67).
        const char16_t upper = relative ? char16_t(command - (u'a' - u'A')) : command;
        bool first = true;
        // The body runs before numberFollows() is asked, so a command without its arguments fails
        // in number().
        do {
            switch (upper) {
            case u'M':
                if (first) {
                    _current = point(relative);
                    _subpathStart = _current;
                    _path.moveTo(_current);
                    _needsMove = false;
                } else {
                    // Further pairs after a moveto are linetos.
                    _current = point(relative);
                    _path.lineTo(_current);
                }
                // Only curves leave a control point for S to mirror.
                _lastControl.reset();
                break;
            case u'L':
                ensureSubpath();
                _current = point(relative);
                _path.lineTo(_current);
                _lastControl.reset();
                break;
            case u'H': {
                ensureSubpath();
                const double x = number();
                _current.setX(relative ? _current.x() + x : x);
                _path.lineTo(_current);
                _lastControl.reset();
                break;
            }
            case u'V': {
                ensureSubpath();
                const double y = number();
                _current.setY(relative ? _current.y() + y : y);
                _path.lineTo(_current);
                _lastControl.reset();
                break;
            }
            case u'C': {
                ensureSubpath();
                // All three points count from where the curve begins, so _current may change only
                // after the last is read.
                const QPointF c1 = point(relative);
                const QPointF c2 = point(relative);
                const QPointF end = point(relative);
                _path.cubicTo(c1, c2, end);
                _lastControl = c2;
                _current = end;
                break;
            }
            case u'S': {
                ensureSubpath();
                // The first control point mirrors the previous curve's second one.
                const QPointF c1 = _lastControl ? 2 * _current - *_lastControl : _current;
                const QPointF c2 = point(relative);
                const QPointF end = point(relative);
                _path.cubicTo(c1, c2, end);
                _lastControl = c2;
                _current = end;
                break;
            }
            case u'Z':
                _path.closeSubpath();
                // A relative command after closepath counts from here: "M10,10 l5,0 z l0,5" ends
                // at (10, 15).
                _current = _subpathStart;
                _needsMove = true;
                _lastControl.reset();
                // Closepath takes no numbers, so it leaves the loop; a number after it is refused
                // by read().
                return;
            }
            first = false;
        } while (numberFollows());
    }

    QStringView _data;
    qsizetype _pos = 0;
    QPainterPath _path;
    QPointF _current;
    QPointF _subpathStart;
    std::optional<QPointF> _lastControl;
    // Set by closepath and cleared by the next moveto or drawing command.
    bool _needsMove = false;
};

}  // namespace

QPainterPath parseSvgPathData(QStringView data) {
    return PathDataReader(data).read();
}

}  // namespace kalvo
