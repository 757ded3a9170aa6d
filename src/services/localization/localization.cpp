#include "services/localization/localization.h"

namespace kalvo {

namespace {
struct TableSource {
    Direction direction;
    const char* name;
    const char* code;
    const char* file;
};

// The order is the meaning of the language index stored in the settings.
const TableSource kTables[] = {
    {Direction::ltr, "English", "en", ":/assets/translations/en.json"},
    {Direction::ltr, "Français", "fr", ":/assets/translations/fr.json"},
    {Direction::rtl, "العربية", "ar_DZ", ":/assets/translations/ar.json"},
    {Direction::ltr, "Español", "es", ":/assets/translations/es.json"},
    {Direction::ltr, "Deutsch", "de", ":/assets/translations/de.json"},
};
}  // namespace

Localization::Localization() {
    _tables.reserve(std::size(kTables));
    for (const auto& source : kTables) {
        _tables.push_back(En::fromFile(source.direction, QString::fromUtf8(source.name),
                                       QString::fromUtf8(source.code), QString::fromUtf8(source.file)));
    }
}

Localization::Localization(std::vector<En> tables) : _tables(std::move(tables)) {}

int Localization::currentIndex() const {
    // A damaged settings file must not pick a table that does not exist.
    if (_index < 0 || _index >= static_cast<int>(_tables.size())) return 0;
    return _index;
}

void Localization::setCurrentIndex(int index) {
    _index = index;
    _changes.publish(index);
}

Localization& locale() {
    static Localization instance;
    return instance;
}

QString Localization::text(const QString& key) const {
    const auto& texts = s().texts();
    const auto found = texts.constFind(key);
    if (found != texts.cend()) return *found;
    // A key one language lacks reads in English rather than as the bare key.
    const auto& english = _tables.front().texts();
    const auto inEnglish = english.constFind(key);
    return inEnglish == english.cend() ? key : *inEnglish;
}

QString txt(const QString& key) { return locale().text(key); }

}  // namespace kalvo
