// Dates formatted by ICU-style pattern in an interface language: the
// letters y, M, L, d, E, c, a, h, H, K, k, m, s, S and Q, text in single
// quotes taken as it is ('' for a quote), every other character kept.
// Month and weekday names and the AM/PM markers come from the language's
// own locale data ("ar_DZ" gives the Algerian Arabic month names).
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace kalvo {

// The locale of a table's language code ("en", "fr", "ar_DZ", "es", "de").
QLocale localeForLanguageCode(const QString& code);

// `dateTime` written with `pattern` in the language of `languageCode`;
// "" for an invalid date.
QString formatDatePattern(const QDateTime& dateTime, const QString& pattern, const QString& languageCode);

// The same in a locale made once by the caller, for many dates.
QString formatDatePattern(const QDateTime& dateTime, const QString& pattern, const QLocale& locale);

// The same in the current interface language.
QString formatDatePattern(const QDateTime& dateTime, const QString& pattern);

// Whether a date-format setting ("dd/MM/yyyy" or "MM/dd/yyyy") puts the day first.
bool isDayFirst(const QString& dateFormat);

// `dayFirstPattern` when the setting puts the day first, else `monthFirstPattern`.
QString dayOrMonthFirst(const QString& dateFormat, const QString& dayFirstPattern, const QString& monthFirstPattern);

}  // namespace kalvo
