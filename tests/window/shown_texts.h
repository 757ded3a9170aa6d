// What a person reads in a window, and whether each text is one the
// current language's table gives. ShownTexts walks the visible widgets of a
// window (labels, buttons, text elements, list pills, field placeholders,
// combo box items, tab titles, window titles); TextJudge accepts a text
// that is a table text, a fixed text or a text of the clinic's own data, or
// that is made of such texts joined with numbers, dates and punctuation.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <algorithm>

#include "common_widgets/data_table/data_table_pill.h"
#include "common_widgets/txt.h"
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"

namespace kalvo::test {

// The texts shown by the visible widgets under `root`, `root` included.
inline QStringList shownTexts(QWidget* root) {
    QStringList out;
    auto add = [&out](const QString& text) {
        const QString shown = text.trimmed();
        if (!shown.isEmpty()) out << shown;
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : std::as_const(widgets)) {
        if (!w->isVisible()) continue;
        if (w->isWindow()) add(w->windowTitle());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            add(Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                   : label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            add(button->text());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            add(edit->placeholderText());
        } else if (auto* edit = qobject_cast<QTextEdit*>(w)) {
            add(edit->placeholderText());
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
            add(edit->placeholderText());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
            if (combo->lineEdit()) add(combo->lineEdit()->placeholderText());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            add(group->title());
        } else if (auto* text = qobject_cast<Txt*>(w)) {
            add(text->text());
        } else if (auto* pill = qobject_cast<DataTablePill*>(w)) {
            add(pill->labelText());
            add(pill->value());
        }
    }
    return out;
}

// The texts of every visible window: the main one and the dialogs over it.
inline QStringList shownTextsOfAllWindows() {
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) out << shownTexts(top);
    return out;
}

class TextJudge {
public:
    // `language` is a table's position; `fixed` the English texts that stay
    // as written whatever the language; `data` the names and values the
    // clinic itself typed.
    TextJudge(int language, const QStringList& fixed, const QStringList& data) {
        const En& table = kalvo::locale().texts()[size_t(language)];
        for (auto it = table.texts().cbegin(); it != table.texts().cend(); ++it) add(it.value());
        for (const QString& text : fixed) add(text);
        for (const QString& text : data) {
            add(text);
            for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) add(word);
        }
        // The language pickers name every language in its own words.
        for (const En& other : kalvo::locale().texts()) add(other.name());
        // Dates are written with the language's own month and day names.
        const QLocale dates = localeForLanguageCode(table.code());
        for (int i = 1; i <= 12; ++i) {
            for (auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                add(dates.monthName(i, format));
                add(dates.standaloneMonthName(i, format));
            }
        }
        for (int i = 1; i <= 7; ++i) {
            for (auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                add(dates.dayName(i, format));
                add(dates.standaloneDayName(i, format));
            }
        }
        add(dates.amText());
        add(dates.pmText());
        _pieces = QStringList(_whole.cbegin(), _whole.cend());
        // Longest first, so that a long text is taken whole before its words.
        std::sort(_pieces.begin(), _pieces.end(),
                  [](const QString& a, const QString& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
    }

    bool accepts(const QString& text) const {
        if (_whole.contains(text)) return true;
        QString rest = text;
        for (const QString& piece : _pieces) {
            if (rest.size() < piece.size()) continue;
            qsizetype from = 0;
            while ((from = rest.indexOf(piece, from)) >= 0) {
                const qsizetype end = from + piece.size();
                const bool startsWord = from == 0 || !rest.at(from - 1).isLetter();
                const bool endsWord = end >= rest.size() || !rest.at(end).isLetter();
                if (startsWord && endsWord) {
                    rest.replace(from, piece.size(), QStringLiteral(" "));
                    ++from;
                } else {
                    from = end;
                }
            }
        }
        return std::none_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isLetter(); });
    }

    // The texts of `shown` that are not accepted, each once.
    QStringList rejected(const QStringList& shown) const {
        QStringList out;
        for (const QString& text : shown)
            if (!out.contains(text) && !accepts(text)) out << text;
        return out;
    }

private:
    void add(const QString& text) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) _whole.insert(trimmed);
    }

    QSet<QString> _whole;
    QStringList _pieces;
};

}  // namespace kalvo::test
