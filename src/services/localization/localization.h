// The interface languages and the text lookup. `locale()` holds the five
// tables in their fixed order (English, French, Arabic, Spanish, German);
// the current one is chosen by its position. `txt` gives the current
// table's text of a key, the English text when that table lacks it, and the
// key itself only when no English text exists either.
#pragma once

#include <QString>
#include <vector>

#include "core/stream.h"
#include "services/localization/en.h"

namespace kalvo {

class Localization {
public:
    // Builds all five tables, English first.
    Localization();
    // Given tables, English first (for tests of the lookup).
    explicit Localization(std::vector<En> tables);
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // The five tables; a table's position is its language's index.
    const std::vector<En>& texts() const { return _tables; }
    // The current table, worked out at every read.
    const En& s() const { return _tables[static_cast<size_t>(currentIndex())]; }
    // The chosen position; one outside the list means English.
    int currentIndex() const;

    // The current table's text of `key`; else the English text; else `key`.
    QString text(const QString& key) const;

    // Chooses the language by position and tells the listeners of changes().
    void setCurrentIndex(int index);
    // Publishes the new position after each setCurrentIndex.
    Stream<int>& changes() { return _changes; }

private:
    std::vector<En> _tables;
    int _index = 0;
    Stream<int> _changes;
};

// The process-wide languages, created on first use.
Localization& locale();

// The current language's text of `key`; else the English text; else `key`.
QString txt(const QString& key);

}  // namespace kalvo
