/*
 * Checks how the interface language is chosen, kept and turned into text. A TessalyLanguageScope
 * starts in the device language, then takes the stored one once the preference has been read, and
 * passes changes on to bound widgets. The fake preference holds its read behind a gate, so a test
 * decides whether a pick or the stored value comes first. The CopyTables tests then check the
 * lookup rules and that the English and Afrikaans tables match, key by key.
 */
#include "app/config/gateway_config.h"
#include "app/core/preferences.h"
#include "app/core/utf8_text.h"
#include "app/main/app_screens.h"
#include "app/ui/language_scope.h"
#include "app/ui/rewards_copy.h"
#include "app/ui/tessaly_copy.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessaly;
using gamification::RewardsCopy;
using ui::TessalyCopy;
using ui::TessalyLanguageScope;

namespace {

// A stored language whose read answers only when the test opens the gate.
class FakeLanguagePreference : public ui::LanguagePreference {
public:
    std::optional<QString> stored;
    // Closed at first, so read() stays suspended until a test opens it. That makes the time before
    // the stored value arrives something a test can hold still.
    async::Gate readable;
    // Looked at after the gate, so a failing read also fails late, as the slow answer would have
    // arrived.
    bool failRead = false;
    bool failWrite = false;
    QStringList writes;

    QCoro::Task<std::optional<QString>> read() override {
        co_await readable.wait();
        if (failRead)
            throw std::runtime_error("store unreadable");
        co_return stored;
    }
    QCoro::Task<void> write(QString code) override {
        // Throws before anything is noted, so writes lists successful saves only and stored keeps
        // its old value.
        if (failWrite)
            throw std::runtime_error("store full");
        writes << code;
        stored = code;
        co_return;
    }
};

struct ScopeFixture {
    std::shared_ptr<FakeLanguagePreference> pref = std::make_shared<FakeLanguagePreference>();
    std::unique_ptr<TessalyLanguageScope> scope;
    QLabel* label = new QLabel;

    explicit ScopeFixture(std::optional<QString> stored, const char* device = "en_ZA") {
        // Filled in before the scope exists, so that whenever the scope begins its read, the value
        // is already there.
        pref->stored = std::move(stored);
        scope = std::make_unique<TessalyLanguageScope>(
            label, TessalyLanguageScope::Options{s(device), pref});
    }
};

} // namespace

// Region and case are dropped, but the language part must match exactly: "af_za" gives "af", while
// the three-letter "afr" falls back to English like "de" and the empty code.
TEST(LanguageScope, NormalisesEveryLanguageCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"af", "af"},    {"AF", "af"},  {"af-ZA", "af"}, {"af_za", "af"},
        {"en-GB", "en"}, {"afr", "en"}, {"", "en"},      {"de", "en"},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(TessalyCopy::languageCode(s(raw)), s(expected)) << raw;
}

// The stored "AF" is normalised on the way in, so the code becomes "af", with one signal for the
// one change.
TEST(LanguageScope, StartsInTheDeviceLanguageThenRestoresTheStoredOne) {
    ScopeFixture f(s("AF"));
    QSignalSpy changed(f.scope.get(), &TessalyLanguageScope::codeChanged);
    EXPECT_EQ(f.scope->code(), s("en")); // the first frame is English
    f.pref->readable.open();
    // restored() ends when the stored value has been dealt with. Checking the code before that
    // would race with the read.
    test::runTask(f.scope->restored());
    EXPECT_EQ(f.scope->code(), s("af"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(TessalyCopy::of(f.label).text(s("language")), s("Taal"));
}

// Uses the real preference over a store in memory. The value is saved before the scope is built,
// yet the code is still "en" straight after construction and turns to "af" only once restored()
// has run.
TEST(LanguageScope, ThePreferencesStoreIsReadOnALaterTurn) {
    auto memory = makeMemoryPreferences();
    Preferences::setInstance(memory);
    test::runTask(memory->setString(ui::LanguagePreference::kKey, s("af")));
    TessalyLanguageScope scope(nullptr, {s("en_US"), ui::LanguagePreference::standard()});
    EXPECT_EQ(scope.code(), s("en"));
    test::runTask(scope.restored());
    EXPECT_EQ(scope.code(), s("af"));
    // The normalised code is what gets saved: picking "EN" stores "en".
    test::runTask(scope.select(s("EN")));
    EXPECT_EQ(memory->getString(ui::LanguagePreference::kKey), s("en"));
}

TEST(LanguageScope, APickWhileTheStoredValueIsBeingReadWins) {
    ScopeFixture f(s("af"));
    test::runTask(TessalyLanguageScope::select(f.label, s("en-GB")));
    // The pick is counted while the read is still held at the gate, which is how the test knows it
    // came first. The stored "af" must then be dropped, and the one save is "en", not "en-GB".
    EXPECT_EQ(f.scope->changeCounter(), 1);
    f.pref->readable.open(); // the late read of "af" arrives now
    test::runTask(f.scope->restored());
    EXPECT_EQ(f.scope->code(), s("en"));
    EXPECT_EQ(f.pref->writes, QStringList{s("en")});
}

// Neither failure may reach the user of the scope. The language still changes in memory when
// saving throws, and nothing is recorded as written.
TEST(LanguageScope, StoreFailuresLeaveTheLanguageUsable) {
    ScopeFixture f(s("af"), "af_ZA");
    f.pref->failRead = true;
    f.pref->failWrite = true;
    f.pref->readable.open();
    test::runTask(f.scope->restored());
    EXPECT_EQ(f.scope->code(), s("af")); // the read failed: unchanged
    test::runTask(f.scope->select(s("en")));
    EXPECT_EQ(f.scope->code(), s("en")); // for this run only
    EXPECT_TRUE(f.pref->writes.isEmpty());
}

TEST(LanguageScope, BoundWidgetsFollowTheScopeAndCopyFallsBackToTheLocale) {
    ScopeFixture f(std::nullopt);
    // Binding runs the callback at once, hence "My Team" before any change, and again after each
    // change. The gate stays closed in this test, so select() must not wait for the read.
    ui::bindLanguage(f.label,
                     [&](const TessalyCopy& copy) { f.label->setText(copy.text(s("team"))); });
    EXPECT_EQ(f.label->text(), s("My Team"));
    test::runTask(f.scope->select(s("af")));
    EXPECT_EQ(f.label->text(), s("My Span"));

    // A widget without a scope takes its language from its own locale, and no widget at all gives
    // English.
    QLabel outside;
    outside.setLocale(QLocale(QLocale::Afrikaans, QLocale::SouthAfrica));
    EXPECT_EQ(TessalyCopy::of(&outside).code(), s("af"));
    EXPECT_EQ(TessalyCopy::of(nullptr).code(), s("en"));
    bool selected = false;
    // The widget and the flag are parameters, not captures, so they are copied into the
    // coroutine's frame and do not depend on the lambda. The flag shows that waiting on select()
    // comes back even without a scope.
    auto selectOutside = [](QWidget* w, bool* done) -> QCoro::Task<void> {
        co_await TessalyLanguageScope::select(w, QStringLiteral("en"));
        *done = true;
    };
    test::runTask(selectOutside(&outside, &selected)); // no scope: nothing changes
    EXPECT_TRUE(selected);
    EXPECT_EQ(TessalyCopy::of(&outside).code(), s("af"));
}

TEST(CopyTables, LookUpFormatAndFallBackAsTheRulesSay) {
    const TessalyCopy en(s("en")), af(s("af"));
    // An unknown key comes back as itself, so a gap shows on screen as the bare key and not as
    // empty text.
    EXPECT_EQ(en.text(s("no.such.key")), s("no.such.key"));
    EXPECT_EQ(af.text(s("no.such.key")), s("no.such.key"));
    EXPECT_EQ(en.format(s("worlds.connectTo"), {{s("provider"), s("North Centre")}}),
              s("Connect to North Centre"));
    EXPECT_EQ(af.format(s("worlds.connectTo"), {{s("provider"), s("North Centre")}}),
              s("Koppel aan North Centre"));
    // Only the values given are filled in: {provider} has none and stays as written, and the value
    // for "unused" is ignored.
    EXPECT_EQ(
        en.format(s("provider.lessonDetail"), {{s("player"), s("Ann")}, {s("unused"), s("x")}}),
        s("Sent by {provider} · Ann’s home lesson"));
    // Read from the configuration, so the test checks that the copy follows the setting and holds
    // no number of its own.
    const QString number = config::enrolmentHelpNumber();
    EXPECT_EQ(en.text(s("worlds.enrolDetail")),
              s("New enrolment? Open WhatsApp and send Help to ") + number + u'.');
    EXPECT_EQ(af.text(s("worlds.enrolFailed")),
              s("Kon nie WhatsApp oopmaak nie. Stuur Help na ") + number + u'.');

    EXPECT_EQ(RewardsCopy(false).text(s("guide.futureBody")),
              s("Keep exploring, earn Razur through eligible activities and follow your XP "
                "progress. Your purchases and achievements stay in My stuff."));
    EXPECT_EQ(RewardsCopy(true).text(s("guide.storeBody")),
              s("Gaan die item se Razur-prys en jou beskikbare saldo na. Kosmetiese items koop nie "
                "XP, leesvlakke of akademiese resultate nie."));
    // The flag true selects Afrikaans. text() leaves placeholders such as {name} in place.
    EXPECT_EQ(RewardsCopy(true).text(s("team.missionsFor")), s("Missies vir {name}"));
    EXPECT_EQ(RewardsCopy(true).text(s("guide.nothing")), s("guide.nothing"));
}

// The lists are compared in order, so a key added to one language must go to the same place in the
// other, and the count here must be raised with it.
TEST(CopyTables, BothLanguagesHoldTheSameKeysInTheSameOrder) {
    EXPECT_EQ(TessalyCopy::englishKeys().size(), 93);
    EXPECT_EQ(TessalyCopy::englishKeys(), TessalyCopy::afrikaansKeys());
    EXPECT_EQ(RewardsCopy::baseKeys(false).size(), 77);
    EXPECT_EQ(RewardsCopy::baseKeys(false), RewardsCopy::baseKeys(true));
    EXPECT_EQ(RewardsCopy::overrideKeys(false), RewardsCopy::overrideKeys(true));

    // Collects the keys whose two texts are equal. Exactly two may be, so a row copied over
    // without translating it appears here by name.
    QStringList identical;
    for (const QString& key : TessalyCopy::englishKeys()) {
        if (TessalyCopy(s("en")).text(key) == TessalyCopy(s("af")).text(key))
            identical << key;
    }
    EXPECT_EQ(identical, (QStringList{s("arcade.title"), s("zovu.title")}));
    // Every override stands in the base tables too, with a text the override replaces.
    for (const QString& key : RewardsCopy::overrideKeys(false)) {
        EXPECT_TRUE(RewardsCopy::baseKeys(false).contains(key)) << key.toStdString();
    }
}

// Every table the application registers holds both texts of every key, once; a gap would put
// the bare key on a screen.
TEST(CopyTables, EveryRegisteredTableHoldsEachKeyOnceInBothLanguages) {
    const ui::CopyCatalog catalog = app::appCopy();
    EXPECT_TRUE(catalog.names().contains(s("tessaly")));
    for (const QString& name : catalog.names()) {
        SCOPED_TRACE(name.toStdString());
        const ui::CopyTable* table = catalog.find(name);
        // The pointer is followed on the next line, so a missing table has to end the test here.
        ASSERT_NE(table, nullptr);
        EXPECT_FALSE(table->rows->empty());
        QSet<QString> seen;
        for (const ui::CopyRow& row : *table->rows) {
            const QString key = QString::fromUtf8(row.key);
            EXPECT_FALSE(seen.contains(key)) << "twice: " << row.key;
            seen.insert(key);
            // Tests the pointer before the first character, so a null text and an empty one both
            // fail without a crash.
            EXPECT_TRUE(row.english && *row.english) << "no English text: " << row.key;
            EXPECT_TRUE(row.afrikaans && *row.afrikaans) << "no Afrikaans text: " << row.key;
        }
    }
}

// The last argument picks Afrikaans when true. A missing key and a missing table both give back
// the key that was asked for.
TEST(CopyTables, TheCatalogLooksUpAsTheAccessorsDo) {
    const ui::CopyCatalog catalog = app::appCopy();
    EXPECT_EQ(catalog.text(s("tessaly"), s("team"), true), s("My Span"));
    EXPECT_EQ(catalog.text(s("tessaly"), s("team"), false), s("My Team"));
    EXPECT_EQ(catalog.text(s("tessaly"), s("no.such.key"), true), s("no.such.key"));
    EXPECT_EQ(catalog.text(s("no.such.table"), s("team"), false), s("team"));

    // The table holds a pointer to these rows, not a copy, so they must outlive the catalog.
    static const std::vector<ui::CopyRow> rows{{"a", "A", "B"}};
    ui::CopyCatalog twice;
    twice.add({s("t"), &rows});
    // The name alone decides: adding "t" again throws even though the rows are the same.
    EXPECT_THROW(twice.add({s("t"), &rows}), std::logic_error);
}
