/*
 * Turns a date and time into text by walking the pattern once from left to right. A run of one
 * pattern letter goes to a helper, which picks the date part from the letter and its width or name
 * style from the run length; quoted text and other characters are copied. Numbers are padded first
 * and then rewritten in the locale's digits, so padding zeros change script too. The overloads
 * that take a language code or nothing end in the one that takes a locale, which does the work.
 */
#include "services/localization/date_patterns.h"

#include "services/localization/localization.h"

namespace kalvo {

namespace {

// The width is a minimum, as rightJustified does not cut longer text: 7 at width 2 gives "07",
// 2024 at width 1 stays "2024".
QString padded(qint64 value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')); }

// Writes ASCII digits in the language's own digits (from its zero) where
// it has others.
QString localDigits(const QString& number, const QString& zero) {
    if (zero == QLatin1String("0")) return number;
    QString out;
    for (const QChar c : number) {
        // Relies on a script's ten digits having consecutive code points: from the zero U+0660,
        // '7' becomes U+0667. A minus sign passes through unchanged.
        if (c.isDigit() && c.unicode() < 128) {
            QString digit = zero;
            if (zero.size() == 1) {
                digit[0] = QChar(zero[0].unicode() + (c.unicode() - '0'));
            } else {
                // Digits outside the Basic Multilingual Plane: step the low surrogate.
                digit[1] = QChar(zero[1].unicode() + (c.unicode() - '0'));
            }
            out += digit;
        } else {
            out += c;
        }
    }
    return out;
}

// One to three letters give the short name, four the long one, five or more the narrow one.
QLocale::FormatType nameFormat(int count) {
    if (count >= 5) return QLocale::NarrowFormat;
    return count == 4 ? QLocale::LongFormat : QLocale::ShortFormat;
}

// Keep in step with the switch in field(): a letter missing here is copied as plain text and never
// reaches its case there.
bool isPatternLetter(QChar c) {
    switch (c.unicode()) {
        case 'y': case 'M': case 'L': case 'd': case 'E': case 'c': case 'a': case 'h':
        case 'H': case 'K': case 'k': case 'm': case 's': case 'S': case 'Q':
            return true;
        default:
            return false;
    }
}

QString field(QChar letter, int count, const QDateTime& dt, const QLocale& locale, const QString& zero) {
    const QDate date = dt.date();
    const QTime time = dt.time();
    const auto number = [&](qint64 value, int width) { return localDigits(padded(value, width), zero); };
    switch (letter.unicode()) {
        case 'y':
            // "yy" keeps the last two digits, so 2005 gives 5 and then "05"; other lengths write
            // the full year.
            return count == 2 ? number(date.year() % 100, 2) : number(date.year(), count);
        case 'M':
        case 'L':
            if (count <= 2) return number(date.month(), count);
            return letter == QLatin1Char('M') ? locale.monthName(date.month(), nameFormat(count))
                                              : locale.standaloneMonthName(date.month(), nameFormat(count));
        case 'd':
            return number(date.day(), count);
        case 'E':
            return locale.dayName(date.dayOfWeek(), nameFormat(count));
        case 'c':
            if (count <= 2) return number(date.dayOfWeek(), count);
            return locale.standaloneDayName(date.dayOfWeek(), nameFormat(count));
        case 'a':
            return time.hour() < 12 ? locale.amText() : locale.pmText();
        case 'h':
            // Hours 0 and 12 both read 12, and 13 reads 1; K below differs only in keeping 0.
            return number(time.hour() % 12 == 0 ? 12 : time.hour() % 12, count);
        case 'H':
            return number(time.hour(), count);
        case 'K':
            return number(time.hour() % 12, count);
        case 'k':
            // Runs from 1 to 24, so midnight is written as 24.
            return number(time.hour() == 0 ? 24 : time.hour(), count);
        case 'm':
            return number(time.minute(), count);
        case 's':
            return number(time.second(), count);
        case 'S':
            // Fractions of a second: the leading digits of the milliseconds.
            return localDigits(padded(time.msec(), 3).left(count).leftJustified(count, QLatin1Char('0')), zero);
        case 'Q': {
            // Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3
            // + 1 = 2.
            const int quarter = (date.month() - 1) / 3 + 1;
            return count <= 2 ? number(quarter, count) : QStringLiteral("Q") + number(quarter, 1);
        }
        default:
            return QString(count, letter);
    }
}

}  // namespace

QLocale localeForLanguageCode(const QString& code) { return QLocale(code); }

QString formatDatePattern(const QDateTime& dateTime, const QString& pattern, const QString& languageCode) {
    if (!dateTime.isValid()) return QString();
    return formatDatePattern(dateTime, pattern, localeForLanguageCode(languageCode));
}

QString formatDatePattern(const QDateTime& dateTime, const QString& pattern, const QLocale& locale) {
    // Checked here as well, since callers with their own locale come straight to this overload.
    if (!dateTime.isValid()) return QString();
    // Asked once: the locale builds it anew at each call.
    const QString zero = locale.zeroDigit();
    QString out;
    const qsizetype length = pattern.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            // Outside quoted text, two quotes in a row write one quote and open nothing.
            if (i + 1 < length && pattern[i + 1] == QLatin1Char('\'')) {
                out += QLatin1Char('\'');
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote (or the end); '' inside is one quote.
            ++i;
            while (i < length) {
                if (pattern[i] == QLatin1Char('\'')) {
                    if (i + 1 < length && pattern[i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += pattern[i++];
            }
            continue;
        }
        if (!isPatternLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        // The run length decides the form, so "yyyyMMdd" splits into runs of 4, 2 and 2 without
        // separators. The run holds at least the current letter, so the loop always advances.
        qsizetype end = i;
        while (end < length && pattern[end] == c) ++end;
        out += field(c, static_cast<int>(end - i), dateTime, locale, zero);
        i = end;
    }
    return out;
}

QString formatDatePattern(const QDateTime& dateTime, const QString& pattern) {
    // The language is read at each call, so text made after a language switch follows the new
    // choice.
    return formatDatePattern(dateTime, pattern, locale().s().code());
}

// Only the first character counts; an empty setting is therefore month first.
bool isDayFirst(const QString& dateFormat) { return dateFormat.startsWith(QLatin1Char('d')); }

QString dayOrMonthFirst(const QString& dateFormat, const QString& dayFirstPattern, const QString& monthFirstPattern) {
    return isDayFirst(dateFormat) ? dayFirstPattern : monthFirstPattern;
}

}  // namespace kalvo
