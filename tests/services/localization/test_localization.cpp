// The five translation tables and the text lookup: key sets against the
// fixed key lists, the quoted English texts, lookups that give the key back,
// the language index and the invariants the views rely on.
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "services/localization/fixture.h"
#include "services/localization/localization.h"
#include "support/log_capture.h"
#include "support/test_main.h"

using namespace kalvo;

namespace {
// The position is the language index that setCurrentIndex() takes, so the order must match that of
// the loaded tables.
const char* const kCodes[] = {"en", "fr", "ar_DZ", "es", "de"};

// Chooses a language for the rest of the test function.
struct LanguageScope {
    // The index is passed on unchecked, which lets outOfRangeIndexMeansEnglish() use the scope
    // with bad values.
    explicit LanguageScope(int index) { locale().setCurrentIndex(index); }
    // Runs as well when a failed check returns early from the test. It goes back to English and
    // not to the language chosen before, so a nested scope would not restore the outer one.
    ~LanguageScope() { locale().setCurrentIndex(0); }
};

// Gives one row per language. A test that uses it must fetch an int named "language", the name and
// type set here.
void addLanguageRows() {
    QTest::addColumn<int>("language");
    for (int i = 0; i < 5; ++i) QTest::newRow(kCodes[i]) << i;
}

// The words of a tooth as the dental chart joins them.
QString toothWords(int quadrant, int position) {
    // Quadrants 1 to 4 are permanent teeth and 5 to 8 primary ones. The position counts from 1 and
    // indexes the tooth list directly, so it must stay within 1 to 8, or 1 to 5 for primary teeth.
    static const char* const dentition[] = {"permanent", "primary"};
    static const char* const jaw[] = {"upper", "upper", "lower", "lower"};
    static const char* const side[] = {"right", "left", "left", "right"};
    static const char* const permanentTeeth[] = {"centralIncisor", "lateralIncisor", "canine", "firstPremolar",
                                                 "secondPremolar", "firstMolar", "secondMolar", "thirdMolar"};
    // There are no premolars here, so the same position means different teeth: 4 is the first
    // premolar in quadrant 1 but the first molar in quadrant 5.
    static const char* const primaryTeeth[] = {"centralIncisor", "lateralIncisor", "canine", "firstMolar", "secondMolar"};
    const bool primary = quadrant > 4;
    // Folds the primary quadrants onto the permanent ones, so jaw and side need only four entries:
    // quadrant 5 gives (5 - 1) % 4 = 0, upper right, just as quadrant 1 does.
    const int q = (quadrant - 1) % 4;
    const QString tooth = primary ? QString::fromLatin1(primaryTeeth[position - 1])
                                  : QString::fromLatin1(permanentTeeth[position - 1]);
    // Each word is looked up by itself in the current language, so the caller has to choose the
    // language first. simplified() leaves single spaces between the words.
    return (txt(dentition[primary ? 1 : 0]) + " " + txt(jaw[q]) + " " + txt(side[q]) + " " + txt(tooth)).simplified();
}
}  // namespace

// Most checks work on the shared locale(), either through its tables directly or through txt(),
// which reads the chosen language. Tests about missing, repeated or malformed entries build tables
// of their own, so they need no flaw in the real ones.
class TestLocalization : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so a test that chooses no
    // language reads English.
    void init() { locale().setCurrentIndex(0); }

    void tablesInOrderWithTheirLanguage_data();
    void tablesInOrderWithTheirLanguage();
    void keySetsMatchTheFixedLists_data() { addLanguageRows(); }
    void keySetsMatchTheFixedLists();
    void englishListsEmailTwiceAndHoldsItOnce();
    void quotedEnglishTexts_data();
    void quotedEnglishTexts();
    void mediaDialogHintHoldsThePlaceholderOnce_data() { addLanguageRows(); }
    void mediaDialogHintHoldsThePlaceholderOnce();
    void lookupInTheCurrentLanguage_data();
    void lookupInTheCurrentLanguage();
    void keysNoTableHoldsShowAsThemselves_data() { addLanguageRows(); }
    void keysNoTableHoldsShowAsThemselves();
    void keysOnceLackingHaveTheirOwnText_data() { addLanguageRows(); }
    void keysOnceLackingHaveTheirOwnText();
    void keysOfScreensHaveATextInEveryTable_data() { addLanguageRows(); }
    void keysOfScreensHaveATextInEveryTable();
    void aKeyATableLacksReadsInEnglish();
    void everyGermanKeyHasGermanWords();
    void noTextIsAnotherKeyOfItsTable_data() { addLanguageRows(); }
    void noTextIsAnotherKeyOfItsTable();
    void textsAreCleanAndPlaceholderOnlyWhereExpected_data() { addLanguageRows(); }
    void textsAreCleanAndPlaceholderOnlyWhereExpected();
    void jawWordsTellUpperFromLower_data() { addLanguageRows(); }
    void jawWordsTellUpperFromLower();
    void outOfRangeIndexMeansEnglish_data();
    void outOfRangeIndexMeansEnglish();
    void changesArePublishedAfterTheCall();
    void laterPairReplacesEarlierText();
    void unreadableTableFileGivesAnEmptyTableAndALogLine();
    void malformedEntriesAreSkipped();

private:
    // Loaded once, when the test object is built, and only read afterwards. It holds the expected
    // key lists and quoted texts that the tables are measured against.
    QJsonObject _fixture = test::tableKeysFixture();
};

void TestLocalization::tablesInOrderWithTheirLanguage_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("direction");
    QTest::newRow("English") << 0 << "English" << "en" << "Direction.ltr";
    QTest::newRow("French") << 1 << "Français" << "fr" << "Direction.ltr";
    QTest::newRow("Arabic") << 2 << "العربية" << "ar_DZ" << "Direction.rtl";
    QTest::newRow("Spanish") << 3 << "Español" << "es" << "Direction.ltr";
    QTest::newRow("German") << 4 << "Deutsch" << "de" << "Direction.ltr";
}

void TestLocalization::tablesInOrderWithTheirLanguage() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, direction);
    // Comes before the table is indexed: with fewer than five tables the test stops here instead
    // of reading past the end.
    QCOMPARE(locale().texts().size(), size_t(5));
    const En& table = locale().texts()[static_cast<size_t>(index)];
    QCOMPARE(table.name(), name);
    QCOMPARE(table.code(), code);
    QCOMPARE(directionText(table.direction()), direction);
    // The table at a position and the table that becomes current for the same index have to be one
    // language; checking only the first would miss a wrong mapping in setCurrentIndex().
    LanguageScope scope(index);
    QCOMPARE(locale().s().code(), code);
}

void TestLocalization::keySetsMatchTheFixedLists() {
    QFETCH(int, language);
    const En& table = locale().texts()[static_cast<size_t>(language)];
    const QStringList expected = test::expectedKeys(_fixture, language);
    // The fixed list names each key once.
    QCOMPARE(QSet<QString>(expected.begin(), expected.end()).size(), expected.size());
    // Same keys, and in the order of the English table.
    QCOMPARE(table.keys(), expected);
    // keys() is the ordered list and texts() the lookup map. Equal sizes show that the map holds
    // no entry beyond the listed keys.
    QCOMPARE(table.texts().size(), expected.size());
    for (const auto& key : table.keys()) QVERIFY2(test::allKeys(_fixture).contains(key), qPrintable(key));
}

// The count of pairs read and the count of keys held are separate figures. They differ by one in
// English alone, because a repeated key adds a pair but no key.
void TestLocalization::englishListsEmailTwiceAndHoldsItOnce() {
    const En& english = locale().texts()[0];
    const int keys = int(test::allKeys(_fixture).size());
    // One pair more than keys: the second "email".
    QCOMPARE(english.pairCount(), keys + 1);
    QCOMPARE(english.texts().size(), keys);
    QCOMPARE(txt("email"), QStringLiteral("Email"));
    // The other four tables repeat no key, so there the two counts are equal.
    for (int i = 1; i < 5; ++i) QCOMPARE(locale().texts()[static_cast<size_t>(i)].pairCount(), test::expectedKeys(_fixture, i).size());
}

void TestLocalization::quotedEnglishTexts_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The list name goes into the row name, so a key quoted in both lists still gives two distinct
    // rows.
    for (const char* list : {"englishTexts", "englishTextsOfViews"}) {
        for (const auto& row : _fixture[list].toArray()) {
            // Each row is a two-element array, the key first and its English text second.
            const QJsonArray pair = row.toArray();
            const QString key = pair[0].toString();
            QTest::newRow(qPrintable(QString::fromLatin1(list) + ":" + key)) << key << pair[1].toString();
        }
    }
}

void TestLocalization::quotedEnglishTexts() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    // No language is chosen here; init() has already set English.
    QCOMPARE(txt(key), text);
}

void TestLocalization::mediaDialogHintHoldsThePlaceholderOnce() {
    QFETCH(int, language);
    LanguageScope scope(language);
    const QString hint = txt("mediaDialogHint");
    // A second placeholder would be filled in as well by the replace below, and a missing one
    // would leave the limit out of the hint, so exactly one is required.
    QCOMPARE(hint.count("{limit}"), 1);
    if (language > 0) {
        // Indexed by language. The fixture files Arabic under "ar" and not "ar_DZ", so kCodes
        // cannot serve here; the empty first slot keeps the positions aligned and is never read,
        // since English is left out above.
        static const char* const fixtureKeys[] = {"", "fr", "ar", "es", "de"};
        QCOMPARE(hint, _fixture["mediaDialogHint"].toObject()[fixtureKeys[language]].toString());
    }
    // QString::replace changes the string in place, so it works on a copy.
    QString shown = hint;
    shown.replace("{limit}", "8");
    QVERIFY(shown.contains('8'));
    // With the placeholder filled in, no brace may be left for the user to see.
    QVERIFY(!shown.contains('{') && !shown.contains('}'));
}

void TestLocalization::lookupInTheCurrentLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("French save is French") << 1 << "save" << "Enregistrer";
    QTest::newRow("French username") << 1 << "username" << "Nom d'utilisateur";
    QTest::newRow("Arabic username") << 2 << "username" << "اسم المستخدم";
    QTest::newRow("Spanish requestReset") << 3 << "requestReset" << "Solicitar restablecimiento";
    QTest::newRow("German has username") << 4 << "username" << "Benutzername";
    QTest::newRow("French editor key") << 1 << "fontSize" << "Taille de police";
    QTest::newRow("Spanish patientRequired") << 3 << "patientRequired" << "Es obligatorio seleccionar un paciente";
    QTest::newRow("Spanish amountMustBePositive") << 3 << "amountMustBePositive" << "El importe debe ser mayor que cero";
    QTest::newRow("French has patientRequired") << 1 << "patientRequired" << "La sélection d'un patient est obligatoire";
    QTest::newRow("empty key") << 2 << "" << "";
    // Lookup is case-sensitive. This spelling is in no table, so the key comes back, while
    // "monday" and "Monday" are two separate keys with texts of their own.
    QTest::newRow("case matters") << 4 << "MONDAY" << "MONDAY";
    QTest::newRow("lower-case weekday") << 4 << "monday" << "Montag";
    QTest::newRow("axis weekday") << 3 << "Monday" << "Lunes";
    QTest::newRow("lower-case weekday Arabic") << 2 << "monday" << "الاثنين";
    QTest::newRow("list pill key") << 1 << "Last visit" << "Dernière visite";
    QTest::newRow("delete confirmation") << 0 << "sureDeleteItem" << "Are you sure you want to delete this item?";
    QTest::newRow("record kind German") << 4 << "item" << "Eintrag";
    // "Days" stands alone in a selector, whereas "days" continues a phrase. That is why German
    // gives the inflected "Tagen" for the second, and the two keys must not be merged.
    QTest::newRow("period in the range selector") << 1 << "Days" << "Jours";
    QTest::newRow("period of chart titles") << 4 << "days" << "Tagen";
    QTest::newRow("in_Duration_") << 0 << "in_Duration_" << "in";
    QTest::newRow("weekAbbr") << 0 << "weekAbbr" << "W";
    QTest::newRow("twoWeeksAbbr") << 0 << "twoWeeksAbbr" << "2W";
    QTest::newRow("monthAbbr") << 0 << "monthAbbr" << "M";
    // Here the right text equals the key, so a result that looks like the key does not by itself
    // mean that the lookup failed.
    QTest::newRow("French mode") << 1 << "mode" << "mode";
    QTest::newRow("Spanish mode") << 3 << "mode" << "modo";
    QTest::newRow("Arabic mode") << 2 << "mode" << "الوضع";
    // A whole sentence used as a key comes back unchanged in Spanish too, because no table holds
    // it.
    QTest::newRow("a sentence") << 3 << "Server Active" << "Server Active";
}

void TestLocalization::lookupInTheCurrentLanguage() {
    QFETCH(int, language);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    LanguageScope scope(language);
    QCOMPARE(txt(key), expected);
}

// A key missing from both the current and the English table is returned as it is. Adding one of
// these sentences to a table with a different text would break this.
void TestLocalization::keysNoTableHoldsShowAsThemselves() {
    QFETCH(int, language);
    LanguageScope scope(language);
    // The fixed English sentences of the network cards.
    for (const auto& key : test::stringList(_fixture["keysNoTableHolds"])) QCOMPARE(txt(key), key);
}

void TestLocalization::keysOnceLackingHaveTheirOwnText() {
    QFETCH(int, language);
    const En& table = locale().texts()[static_cast<size_t>(language)];
    const En& english = locale().texts()[0];
    // Words that read the same in these languages.
    static const QStringList sameWords{"Position", "Signature", "Prescriptions"};
    for (const auto& key : test::formerlyLackingKeys(_fixture, language)) {
        // Asks the table itself, because txt() would fall back to English and hide the gap.
        QVERIFY2(table.texts().contains(key), qPrintable(key));
        const QString text = table.texts().value(key);
        QVERIFY2(text != key, qPrintable(key));
        // A text equal to the English one suggests an entry that was copied and not translated, so
        // only the listed words may match.
        if (!sameWords.contains(text)) QVERIFY2(text != english.texts().value(key), qPrintable(key + ": " + text));
    }
}

void TestLocalization::keysOfScreensHaveATextInEveryTable() {
    QFETCH(int, language);
    const En& table = locale().texts()[static_cast<size_t>(language)];
    QStringList screenKeys;
    // The group is found by its label. A changed label would leave screenKeys empty and the loop
    // below with nothing to check, which the QVERIFY after this loop prevents.
    for (const auto& group : _fixture["groups"].toArray()) {
        if (group.toObject()["group"].toString() == QLatin1String("Looked up by screens"))
            screenKeys = test::stringList(group.toObject()["keys"]);
    }
    QVERIFY(screenKeys.contains("sureDeleteItem") && screenKeys.contains("Total payments"));
    LanguageScope scope(language);
    for (const auto& key : screenKeys) {
        QVERIFY2(table.texts().contains(key), qPrintable(key));
        // A capitalised pill or axis key reads as the table's own word for
        // it; the period names of the range selector are plain plurals,
        // where the lower-case keys continue a phrase.
        static const QStringList periods{"Days", "Weeks", "Months", "Quarters", "Years"};
        const QString lower = key.toLower();
        // Compares only keys that have a lower-case partner in the same table. Both sides are
        // lowered, so the texts may differ in capitals but not in wording.
        if (key != lower && table.texts().contains(lower) && !periods.contains(key))
            QCOMPARE(txt(key).toLower(), txt(lower).toLower());
    }
}

// Builds its own Localization with two small tables, so the shared one is neither read nor
// changed.
void TestLocalization::aKeyATableLacksReadsInEnglish() {
    std::vector<En> tables;
    tables.emplace_back(Direction::ltr, "English", "en", std::vector<En::Pair>{{"save", "Save"}, {"close", "Close"}});
    // "close" is left out of the French table on purpose; it is the key that has to come from
    // English.
    tables.emplace_back(Direction::ltr, "Français", "fr", std::vector<En::Pair>{{"save", "Enregistrer"}});
    Localization languages(std::move(tables));
    languages.setCurrentIndex(1);
    // The three lookups take the three steps in order: the current table, then the first table,
    // then the key itself.
    QCOMPARE(languages.text("save"), QStringLiteral("Enregistrer"));
    QCOMPARE(languages.text("close"), QStringLiteral("Close"));
    QCOMPARE(languages.text("nowhere"), QStringLiteral("nowhere"));
}

void TestLocalization::everyGermanKeyHasGermanWords() {
    LanguageScope scope(4);
    const En& english = locale().texts()[0];
    int sameAsEnglish = 0;
    for (const auto& key : english.keys()) {
        // A key missing from the German table would come back in English through the fallback, so
        // it raises the count below just as an untranslated entry does.
        const QString german = txt(key);
        QVERIFY2(!german.isEmpty(), qPrintable(key));
        if (german == english.texts().value(key)) ++sameAsEnglish;
    }
    // A handful of words are the same in both languages ("Name", "Status", "Filter", ...);
    // a table copied from English would not pass this.
    QVERIFY2(sameAsEnglish < 25, qPrintable(QString::number(sameAsEnglish)));
}

void TestLocalization::noTextIsAnotherKeyOfItsTable() {
    QFETCH(int, language);
    // Views look up texts that are already looked up (tab titles, item
    // titles); that second lookup must give the same text back.
    const En& table = locale().texts()[static_cast<size_t>(language)];
    // Treats each text as if it were a key. If the table has such a key, its text must be the same
    // again, as with French "mode", which reads "mode". A text that leads on to a different one
    // would change on its second lookup.
    for (auto it = table.texts().cbegin(); it != table.texts().cend(); ++it) {
        const auto again = table.texts().constFind(it.value());
        if (again != table.texts().cend())
            QVERIFY2(*again == it.value(), qPrintable(it.key() + " -> " + it.value() + " -> " + *again));
    }
    LanguageScope scope(language);
    // Repeats the check through txt(), which also covers the English fallback: a French text that
    // happens to be a key of the English table alone would be caught only here.
    for (const auto& key : table.keys()) QCOMPARE(txt(txt(key)), txt(key));
}

void TestLocalization::textsAreCleanAndPlaceholderOnlyWhereExpected() {
    QFETCH(int, language);
    const En& table = locale().texts()[static_cast<size_t>(language)];
    static const QRegularExpression braces(QStringLiteral("[{}]"));
    for (auto it = table.texts().cbegin(); it != table.texts().cend(); ++it) {
        // An empty text would show as a blank label, and the next two checks refuse outer spaces
        // and double spaces inside.
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        QVERIFY2(it.value() == it.value().trimmed(), qPrintable(it.key()));
        QVERIFY2(!it.value().contains("  "), qPrintable(it.key()));
        // One {count} and two braces in total mean that this text holds no other placeholder.
        // mediaDialogHint is left out of the brace check because it has a test of its own.
        if (it.key() == QLatin1String("editsNotAccepted"))
            QVERIFY2(it.value().count(QStringLiteral("{count}")) == 1 && it.value().count(braces) == 2,
                     qPrintable(it.value()));
        else if (it.key() != QLatin1String("mediaDialogHint"))
            QVERIFY2(!it.value().contains(braces), qPrintable(it.key()));
    }
}

// Goes through all 52 teeth, 32 permanent and 20 primary, since mistaking one jaw for the other
// would name the wrong tooth.
void TestLocalization::jawWordsTellUpperFromLower() {
    QFETCH(int, language);
    LanguageScope scope(language);
    const QString upper = txt("upper");
    const QString lower = txt("lower");
    QVERIFY(upper != lower);
    for (int quadrant = 1; quadrant <= 8; ++quadrant) {
        // Written out separately from the jaw list in toothWords(), so a slip in that list does
        // not cancel itself out here.
        const bool isUpper = quadrant == 1 || quadrant == 2 || quadrant == 5 || quadrant == 6;
        for (int position = 1; position <= (quadrant > 4 ? 5 : 8); ++position) {
            const QString words = toothWords(quadrant, position);
            // The usual two-digit tooth number, used only in the failure message: quadrant 3,
            // position 8 gives 38.
            const QString id = QString::number(quadrant * 10 + position);
            QVERIFY2(words.contains(isUpper ? upper : lower), qPrintable(id + ": " + words));
            // This also fails if one jaw word is contained in the other, or if another word of the
            // name contains the wrong one.
            QVERIFY2(!words.contains(isUpper ? lower : upper), qPrintable(id + ": " + words));
        }
    }
    if (language == 0) {
        QCOMPARE(toothWords(1, 1), QStringLiteral("Permanent Upper Right Central Incisor"));
        QCOMPARE(toothWords(3, 8), QStringLiteral("Permanent Lower Left Third Molar"));
        QCOMPARE(toothWords(5, 4), QStringLiteral("Primary Upper Right First Molar"));
    }
}

void TestLocalization::outOfRangeIndexMeansEnglish_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    // With five tables the last valid index is 4, so 5 is the first one that has to be turned
    // down.
    QTest::newRow("one past the end") << 5;
    QTest::newRow("far out") << 1000;
}

void TestLocalization::outOfRangeIndexMeansEnglish() {
    QFETCH(int, index);
    LanguageScope scope(index);
    // The stored index itself becomes 0; the bad value is not kept and merely read as English.
    QCOMPARE(locale().currentIndex(), 0);
    QCOMPARE(locale().s().code(), QStringLiteral("en"));
    QCOMPARE(txt("save"), QStringLiteral("Save"));
}

void TestLocalization::changesArePublishedAfterTheCall() {
    QList<int> seen;
    // The listener writes to seen by reference. seen is declared first, so it is destroyed after
    // the subscription.
    auto subscription = locale().changes().listen([&](const int& index) { seen << index; });
    locale().setCurrentIndex(2);
    // The listener has not run when setCurrentIndex() returns, so code that needs the new language
    // at once must look it up and not wait for the event.
    QVERIFY(seen.isEmpty());
    QCOMPARE(txt("save"), QStringLiteral("حفظ"));  // the lookup itself switches at once
    // QTRY_COMPARE keeps processing events until the values match or its time runs out, which
    // gives the delayed notice its chance to arrive.
    QTRY_COMPARE(seen, QList<int>{2});
    locale().setCurrentIndex(0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QTRY_COMPARE(seen, (QList<int>{2, 0}));
}

void TestLocalization::laterPairReplacesEarlierText() {
    const En table(Direction::ltr, "Test", "en", {{"a", "first"}, {"b", "B"}, {"a", "second"}});
    QCOMPARE(table.pairCount(), 3);
    // "a" keeps the place of its first pair although its text comes from the last one: the order
    // is set by the first occurrence, the text by the latest.
    QCOMPARE(table.keys(), (QStringList{"a", "b"}));
    QCOMPARE(table.texts().value("a"), QStringLiteral("second"));
}

void TestLocalization::unreadableTableFileGivesAnEmptyTableAndALogLine() {
    // Has to exist before the table is loaded, since the line it looks for is written during the
    // load.
    test::LogCapture log;
    const En table = En::fromFile(Direction::rtl, "X", "x", "/nonexistent/table.json");
    QCOMPARE(table.texts().size(), 0);
    // What the caller passes in survives the failed read; only the texts are missing.
    QCOMPARE(table.direction(), Direction::rtl);
    QVERIFY(log.plainMessages().join('\n').contains("Could not read the translation table /nonexistent/table.json"));
}

void TestLocalization::malformedEntriesAreSkipped() {
    QTemporaryDir dir;
    QFile file(dir.filePath("t.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three of the five entries are bad in different ways: one element only, a number as the key,
    // and a bare string in place of a pair. The good entry after them shows that reading goes on.
    file.write(R"([["ok", "Fine"], ["lonely"], [1, "x"], "flat", ["also", "Good"]])");
    // Closing writes out the buffered text, so fromFile() sees the whole content.
    file.close();
    test::LogCapture log;
    const En table = En::fromFile(Direction::ltr, "X", "x", file.fileName());
    QCOMPARE(table.keys(), (QStringList{"ok", "also"}));
    // One log record for each skipped entry and none for the good ones.
    QCOMPARE(log.records().size(), size_t(3));
}

KALVO_CORE_TEST_MAIN(TestLocalization)
#include "test_localization.moc"
