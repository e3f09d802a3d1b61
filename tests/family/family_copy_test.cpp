/*
 * Checks the family copy at three levels: the rows of the table, their registration in the
 * application's catalogue, and the lookup object that turns an English key into shown text. The
 * rows are walked once, and the keys gathered on the way then serve the checks on order,
 * characters, placeholders and child wordings. The later tests feed lookups with literal cases and
 * with widgets in several languages, so a changed row and a changed language rule fail in
 * different places. Expected counts, positions and texts are literals, so an intended edit of the
 * table must be made here too.
 */
#include "app/core/utf8_text.h"
#include "app/features/family_core/family_copy_table.h"
#include "app/main/app_screens.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/ui/language_scope.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace tessaly;
using family::FamilyV3Copy;

namespace {

// Reduces a text to its sorted, distinct brace groups, so two texts compare equal when they use
// the same placeholders in whatever order or number. "{date}: {count} practice rounds" gives
// "{count}", "{date}". Braces are excluded inside a group, so of nested braces just the innermost
// pair matches, while an empty "{}" counts as a placeholder.
QStringList familyPlaceholders(const QString& text) {
    // Static, so the pattern is compiled once although the function runs for both texts of every
    // row.
    static const QRegularExpression placeholder(QStringLiteral("\\{[^{}]*\\}"));
    QStringList found;
    for (const auto& match : placeholder.globalMatch(text))
        found << match.captured(0);
    found.sort();
    // Removing later repeats keeps the sorted order, so the result can be compared directly.
    found.removeDuplicates();
    return found;
}

} // namespace

// The table as the family screens rely on it: every key once, typed with the typographic
// characters, each Afrikaans text keeping its key's placeholders, and every child phrase
// translatable.
TEST(FamilyCopyTable, KeysCharactersPlaceholdersAndChildWordingsHold) {
    const std::vector<ui::CopyRow>& rows = family::familyCopyRows();
    // An assertion rather than an expectation: the place checks below read up to index 658 and
    // would run past a shorter list.
    ASSERT_EQ(rows.size(), 659u);

    QStringList keys;
    QSet<QString> unique;
    for (const ui::CopyRow& row : rows) {
        const QString key = QString::fromUtf8(row.key);
        SCOPED_TRACE(row.key);
        EXPECT_EQ(QString::fromUtf8(row.english), key) << "the English text is the key";
        // The pointer is tested before its first character, so a null translation and an empty one
        // both stop the test here.
        ASSERT_TRUE(row.afrikaans && *row.afrikaans);
        const QString afrikaans = QString::fromUtf8(row.afrikaans);
        // A straight apostrophe or three full stops would make a different, unfound text.
        for (const QString& text : {key, afrikaans}) {
            EXPECT_FALSE(text.contains(u'\'')) << text.toStdString();
            EXPECT_FALSE(text.contains(s("..."))) << text.toStdString();
            // Lookup is exact, so a space at either end of a key would make it unreachable for the
            // text a screen passes; "Try again " in the lookup cases below shows such a miss.
            EXPECT_EQ(text, text.trimmed()) << text.toStdString();
        }
        // Compares sets of names, not positions: a translation may move or repeat a placeholder,
        // but dropping or inventing one fails.
        EXPECT_EQ(familyPlaceholders(afrikaans), familyPlaceholders(key));
        // The list keeps the table's order and any duplicates for the checks by position and
        // count; the set beside it drops duplicates and answers whether a key exists.
        keys << key;
        unique.insert(key);
    }
    // Matches the row count just when no key stands twice; a single repeated key would leave 658.
    EXPECT_EQ(unique.size(), 659);

    // The table's order groups the keys by screen: its first and last keys and a few in between.
    const struct {
        // Counted from 1, so row 18 is read at index 17 and row 659 is the last key. Inserting a
        // row shifts the later places, which then need new numbers.
        int row;
        const char* key;
    } places[] = {{1, "A little progress, every day."},
                  {18, "Try again"},
                  {200, "not-yet"},
                  {254, "{date}: {count} practice rounds"},
                  {395, "You pay {amount} Raviz now"},
                  {556, "No Raviz confirmed yet"},
                  {606, "Razur: Tessaly Shop. Raviz: Family Shop."},
                  {656, "Open Daveve Dezodo to see your latest suggestions."},
                  {657, "Couldn’t open this update. Find it in Notifications when you’re online."},
                  {659, "That player is no longer in your family. The reward was not added."}};
    for (const auto& place : places)
        EXPECT_EQ(keys.at(place.row - 1), s(place.key)) << "row " << place.row;

    // Keys holding each character, and how often it stands in all keys together (two keys
    // hold the middle dot twice: 33 keys, 38 dots; one holds two apostrophes).
    const struct {
        char16_t character;
        int keys;
        int occurrences;
    } characters[] = {{u'\u2019', 25, 26},
                      {u'\u2026', 6, 6},
                      {u'\u00B7', 33, 38},
                      {u'\u2013', 1, 1},
                      {u'\u2014', 2, 2}};
    for (const auto& expected : characters) {
        int holding = 0;
        int occurrences = 0;
        for (const QString& key : keys) {
            // Adds 1 for a key however often it holds the character, while the next line adds
            // every occurrence. "Couldn’t open this update. Find it in Notifications when you’re
            // online." adds 1 here and 2 there, which is why the apostrophe expects 25 keys but 26
            // occurrences.
            holding += key.contains(QChar(expected.character)) ? 1 : 0;
            occurrences += int(key.count(QChar(expected.character)));
        }
        EXPECT_EQ(holding, expected.keys) << "U+" << std::hex << int(expected.character);
        EXPECT_EQ(occurrences, expected.occurrences) << "U+" << std::hex << int(expected.character);
    }

    // The full vocabulary of placeholders. A misspelt name in a key fails the membership check in
    // the loop, with the key in the message.
    const QSet<QString> names{s("{amount}"),  s("{change}"),  s("{correct}"), s("{count}"),
                              s("{date}"),    s("{level}"),   s("{ms}"),      s("{name}"),
                              s("{percent}"), s("{seconds}"), s("{skill}"),   s("{value}")};
    int withPlaceholders = 0;
    QSet<QString> used;
    for (const QString& key : keys) {
        const QStringList found = familyPlaceholders(key);
        // Counts keys that have a placeholder, not the placeholders themselves: the key with both
        // {date} and {count} adds 1.
        withPlaceholders += found.isEmpty() ? 0 : 1;
        for (const QString& name : found) {
            EXPECT_TRUE(names.contains(name)) << key.toStdString();
            used.insert(name);
        }
    }
    EXPECT_EQ(withPlaceholders, 30);
    // Equality also works in the other direction: a name listed above that no key uses any more
    // fails here, so the list can't go stale.
    EXPECT_EQ(used, names);

    const std::vector<family::FamilyChildWording>& wordings = family::familyChildWordings();
    ASSERT_EQ(wordings.size(), 18u);
    // Both sides must be table keys because a child's phrase is found in two steps, from the
    // parent's wording to the child's and from there to the translation. A child wording without
    // its own row would stay English on an Afrikaans page.
    for (const family::FamilyChildWording& wording : wordings) {
        EXPECT_TRUE(unique.contains(QString::fromUtf8(wording.parent))) << wording.parent;
        EXPECT_TRUE(unique.contains(QString::fromUtf8(wording.child))) << wording.child;
    }

    // The observation codes read exactly as the labels they stand for.
    const std::pair<const char*, const char*> codes[] = {{"not-yet", "Not yet observed"},
                                                         {"practising", "Developing with practice"},
                                                         {"consistent", "Consistently observed"}};
    // Compares two Afrikaans lookups with each other, so changing the translation of a label means
    // changing that of its code as well. English isn't compared, since there a code such as
    // "not-yet" comes back as itself.
    for (const auto& [code, label] : codes)
        EXPECT_EQ(family::familyText(s(code), true), family::familyText(s(label), true)) << code;
}

// The table reaches the screens through the application's catalogue, under "family".
TEST(FamilyCopyTable, TheApplicationCatalogueHoldsTheFamilyTable) {
    // Held in a variable so that the catalogue is still alive while the table pointer taken from
    // it is used.
    const ui::CopyCatalog catalog = app::appCopy();
    const ui::CopyTable* table = catalog.find(s("family"));
    ASSERT_NE(table, nullptr);
    // Compares addresses, not contents: the catalogue must refer to the one vector that
    // familyCopyRows() returns by reference, so a copy with equal rows would fail.
    EXPECT_EQ(table->rows, &family::familyCopyRows());
    EXPECT_EQ(catalog.text(s("family"), s("Try again"), true), s("Probeer weer"));

    ui::CopyCatalog twice;
    // The first registration stands outside the expectation, since it must succeed; just the
    // second one for the same catalogue has to throw.
    family::registerFamilyCopy(twice);
    EXPECT_THROW(family::registerFamilyCopy(twice), std::logic_error);
}

// text, format and learning in both languages, over the cases that tell a near miss from a key.
TEST(FamilyCopy, LooksUpFormatsAndRewordsAsTheTableSays) {
    // Child and Parent both lead to learning(), with its flag true or false; Text and Format lead
    // to the methods of those names.
    enum class Call { Text, Format, Child, Parent };
    using Values = QList<QPair<QString, QString>>;
    // A text that matches no key comes back unchanged instead of empty or as an error. The
    // trailing space, the straight apostrophe and the three full stops each differ from a real key
    // by a character or so, and therefore stay English even with Afrikaans on.
    const struct {
        Call call;
        bool afrikaans;
        const char* key;
        // A list of pairs, not a map, because the order counts. With name set to "{amount}" and
        // then amount set to "5", "Hello, {name}" becomes "Hello, {amount}" and then "Hello, 5";
        // with the entries swapped, the second step would come too early to have an effect.
        Values values;
        const char* expected;
    } cases[] = {
        {Call::Text, true, "Try again", {}, "Probeer weer"},
        {Call::Text, true, "Try again ", {}, "Try again "},
        {Call::Text,
         true,
         "Couldn't save sound preference. Try again.",
         {},
         "Couldn't save sound preference. Try again."},
        {Call::Text,
         true,
         "Couldn’t save sound preference. Try again.",
         {},
         "Kon nie die klankvoorkeur stoor nie. Probeer weer."},
        {Call::Text, true, "Checking for updates...", {}, "Checking for updates..."},
        {Call::Text, false, "Try again", {}, "Try again"},
        {Call::Text, false, "Probeer weer", {}, "Probeer weer"},
        {Call::Text, true, "Probeer weer", {}, "Probeer weer"},
        {Call::Format, false, "Hello, {name}", {{s("name"), s("Sam")}}, "Hello, Sam"},
        {Call::Format, true, "Hello, {name}", {{s("name"), s("Sam")}}, "Hallo, Sam"},
        // Values go in as typed: the labels showing them are plain text.
        {Call::Format, false, "Hello, {name}", {{s("name"), s("<b>Sam</b>")}}, "Hello, <b>Sam</b>"},
        {Call::Format,
         true,
         "You pay {amount} Raviz now",
         {{s("amount"), QString::number(12)}},
         "Jy betaal nou 12 Raviz"},
        {Call::Format,
         false,
         "You pay {amount} Raviz now",
         {{s("amount"), QString::number(12)}},
         "You pay 12 Raviz now"},
        {Call::Format, false, "{count} in stock", {}, "{count} in stock"},
        {Call::Format, true, "{count} in stock", {}, "{count} beskikbaar"},
        {Call::Format, false, "Level {level}", {{s("level"), QString::number(3)}}, "Level 3"},
        {Call::Format, true, "Level {level}", {{s("level"), QString::number(3)}}, "Vlak 3"},
        {Call::Format,
         false,
         "{date}: {count} practice rounds",
         {{s("date"), s("2026-12-18")}, {s("count"), s("4")}},
         "2026-12-18: 4 practice rounds"},
        {Call::Format,
         true,
         "{date}: {count} practice rounds",
         {{s("count"), s("4")}, {s("date"), s("2026-12-18")}},
         "2026-12-18: 4 oefenrondtes"},
        // Entries apply one after the other; an entry naming no placeholder changes nothing.
        {Call::Format,
         false,
         "Hello, {name}",
         {{s("name"), s("{amount}")}, {s("amount"), s("5")}, {s("level"), s("9")}},
         "Hello, 5"},
        {Call::Format, false, "{n} and {n}", {{s("n"), s("1")}}, "1 and 1"},
        {Call::Format, false, "Level {Level}", {{s("level"), s("3")}}, "Level {Level}"},
        {Call::Child, false, "Building a picture", {}, "Your story is growing"},
        {Call::Child, true, "Building a picture", {}, "Jou verhaal groei"},
        {Call::Parent, false, "Building a picture", {}, "Building a picture"},
        {Call::Parent, true, "Building a picture", {}, "Bou ’n prentjie"},
        {Call::Child, true, "Building a clearer picture", {}, "Jou verhaal groei"},
        {Call::Child, false, "Active days", {}, "Active days"},
        {Call::Child, true, "Active days", {}, "Aktiewe dae"},
        {Call::Child, true, "Your story is growing", {}, "Jou verhaal groei"},
        {Call::Text, true, "not-yet", {}, "Nog nie waargeneem nie"},
        {Call::Text, true, "practising", {}, "Ontwikkel met oefening"},
        {Call::Text, true, "consistent", {}, "Deurlopend waargeneem"},
        {Call::Text, false, "not-yet", {}, "not-yet"},
        {Call::Text, false, "consistent", {}, "consistent"},
    };
    for (const auto& c : cases) {
        // The same key occurs in several cases, so the trace adds the language to tell their
        // failures apart.
        SCOPED_TRACE(std::string(c.key) + (c.afrikaans ? " (af)" : " (en)"));
        // Takes the language as a flag, so these cases need no widget; how the flag is found from
        // a widget is the next test's subject.
        const FamilyV3Copy copy(c.afrikaans);
        const QString key = s(c.key);
        QString got;
        switch (c.call) {
        case Call::Text:
            got = copy.text(key);
            // With no values format is text, and a parent's learning is text too.
            EXPECT_EQ(copy.format(key, {}), got);
            EXPECT_EQ(copy.learning(key, false), got);
            break;
        case Call::Format:
            got = copy.format(key, c.values);
            break;
        case Call::Child:
            // The child's wording is chosen first and translated second: "Building a picture"
            // becomes "Your story is growing" and then "Jou verhaal groei". A phrase without a
            // child wording, such as "Active days", is simply translated.
            got = copy.learning(key, true);
            break;
        case Call::Parent:
            got = copy.learning(key, false);
            break;
        }
        EXPECT_EQ(got, s(c.expected));
    }
}

// The language is the widget's interface language; only exactly "af" is Afrikaans.
TEST(FamilyCopy, TakesTheLanguageOfTheWidget) {
    const struct {
        // No value stands for having no widget at all, which has to give English.
        std::optional<QLocale> locale;
        bool afrikaans;
    } cases[] = {{QLocale(QLocale::Afrikaans, QLocale::SouthAfrica), true},
                 {QLocale(QLocale::Afrikaans, QLocale::Namibia), true},
                 {QLocale(QLocale::English, QLocale::SouthAfrica), false},
                 {QLocale(QLocale::Dutch, QLocale::Netherlands), false},
                 {std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale ? c.locale->name().toStdString() : std::string("no widget"));
        // Declared outside the condition so that the label still exists when of() reads it, and
        // stays null in the case without a locale, so of() then receives a null pointer.
        std::unique_ptr<QLabel> label;
        if (c.locale) {
            label = std::make_unique<QLabel>();
            label->setLocale(*c.locale);
        }
        const FamilyV3Copy copy = FamilyV3Copy::of(label.get());
        EXPECT_EQ(copy.isAfrikaans(), c.afrikaans);
        EXPECT_EQ(copy.text(s("Try again")), c.afrikaans ? s("Probeer weer") : s("Try again"));
    }

    // The language scope wins over the widget's own locale, and a switch reaches the next build.
    auto* label = new QLabel;
    // The widget's own locale is set to English on purpose: the Afrikaans text that follows can
    // then come just from the scope, which is opened with "af_ZA".
    label->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ui::TessalyLanguageScope scope(label, ui::TessalyLanguageScope::Options{s("af_ZA"), nullptr});
    EXPECT_EQ(FamilyV3Copy::of(label).text(s("Home")), s("Tuis"));
    // select() yields a task, which has to be run before the next lookup. The copy is then asked
    // for anew rather than kept from before the switch.
    test::runTask(scope.select(s("en")));
    EXPECT_EQ(FamilyV3Copy::of(label).text(s("Home")), s("Home"));
}
