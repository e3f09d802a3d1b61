#include "app/features/play/hub/play_hub_settings.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly::play;

namespace {
QString t(const char* text) {
    return QString::fromUtf8(text);
}
QVariantMap settingsMap(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

TEST(PlayHubValues, HelpersReadLooseValues) {
    EXPECT_TRUE(playTruthy(true));
    EXPECT_TRUE(playTruthy(2));
    EXPECT_TRUE(playTruthy(t(" Yes ")));
    EXPECT_FALSE(playTruthy(t("no")));
    EXPECT_FALSE(playTruthy(QVariant()));
    EXPECT_FALSE(playTruthy(QVariantMap()));

    EXPECT_EQ(parseIntWithFallback(7, 1), 7);
    EXPECT_EQ(parseIntWithFallback(180.6, 1), 181);
    EXPECT_EQ(parseIntWithFallback(t(" 42 "), 1), 42);
    EXPECT_EQ(parseIntWithFallback(t("12.5"), 1), 13);
    EXPECT_EQ(parseIntWithFallback(t(""), 9), 9);
    EXPECT_EQ(parseIntWithFallback(t("fast"), 9), 9);
    EXPECT_EQ(parseIntWithFallback(true, 9), 9);

    EXPECT_EQ(firstNonEmptyString({QVariant(), t("  "), t(" b "), t("c")}), t("b"));
    EXPECT_EQ(stringOrFallback({QVariant()}, t("z")), t("z"));

    const std::pair<const char*, const char*> modes[] = {
        {"Word-for-word", "word"}, {"wfw", "word"},  {"the word for word way", "word"},
        {"line by line", "line"},  {"fp", "full"},   {"page", "full"},
        {"FULL", "full"},          {"sideways", ""}, {"", ""},
    };
    for (const auto& [given, expected] : modes)
        EXPECT_EQ(normalizeReadingModeOrNull(t(given)).value_or(QString()), t(expected)) << given;
    EXPECT_EQ(normalizeReadingMode(t("sideways")), t("full"));

    EXPECT_EQ(normalizePerceptReadingStory(t(" ml52 ")), t("ML52"));
    EXPECT_EQ(normalizePerceptReadingStory(t("ML54")), t("ML51"));

    for (const char* bad : {"..", "a/b", "a\\b", "../x"})
        EXPECT_FALSE(isSafeLessonAssetName(t(bad))) << bad;
    EXPECT_TRUE(isSafeLessonAssetName(t("THE_CAT")));
}

// One case per rule of the resolution; each names the step it runs and what it must give.
TEST(PlayHubResolution, Cases) {
    struct Case {
        const char* name;
        std::function<void(PlayHubSettings&, QVariantMap&)> run;
        std::function<void(const PlayHubSettings&, const QVariantMap&)> check;
    };
    const QVariantMap empty;
    const std::vector<Case> cases = {
        {"nothing anywhere gives English, level 1 and N/A",
         [](PlayHubSettings& s, QVariantMap& row) { applyOnlineLessonSettings(s, row); },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.language, t("English"));
             EXPECT_EQ(s.level, t("1"));
             EXPECT_EQ(s.story, t("N/A"));
             EXPECT_EQ(s.storyLabel, t("N/A"));
             EXPECT_EQ(s.readingWpm, 200);
             EXPECT_EQ(s.perceptReadingWpm, 200);
             EXPECT_EQ(s.spellingMs, 500);
             EXPECT_EQ(s.practiceSpellingMs, 500);
             EXPECT_EQ(s.perceptSpellingFile, t("DA1"));
             EXPECT_EQ(s.perceptSpellingAdvFile, t("DA1"));
             EXPECT_EQ(s.perceptReadingStory, t("ML51"));
             EXPECT_EQ(s.ticketGroup, t("1"));
             EXPECT_EQ(s.ticketSpeedMs, 2000);
         }},
        {"online row: fallbacks chain from the speeds and files",
         [](PlayHubSettings& s, QVariantMap& row) {
             row = settingsMap({{"online_language", t("")},
                                {"learning_language", t("Afrikaans")},
                                {"online_story_label", t("The Cat (Level 2)")},
                                {"online_reading_speed", t("180.6")},
                                {"online_spelling_speed", t("700")},
                                {"online_percep_spelling", t("DA3")},
                                {"online_ticket_type", t("Pictures")},
                                {"online_ticket_selected", t("yes")},
                                {"online_reading_method", t("sideways")}});
             applyOnlineLessonSettings(s, row);
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.language, t("Afrikaans"));
             EXPECT_EQ(s.story, t("THECAT"));
             EXPECT_EQ(s.storyLabel, t("The Cat (Level 2)"));
             EXPECT_EQ(s.readingMode, t("full"));
             EXPECT_EQ(s.readingWpm, 181);
             EXPECT_EQ(s.perceptReadingWpm, 181);
             EXPECT_EQ(s.perceptSpellingMs, 700);
             EXPECT_EQ(s.perceptSpellingAdvMs, 700);
             EXPECT_EQ(s.perceptSpellingAdvFile, t("DA3"));
             EXPECT_EQ(s.ticketType, t("pictures"));
             EXPECT_TRUE(s.ticketSelected);
         }},
        {"offline row: the learning language first, a bracketed story becomes its slug",
         [](PlayHubSettings& s, QVariantMap& row) {
             row = settingsMap({{"online_language", t("English")},
                                {"learning_language", t("Afrikaans")},
                                {"online_story", t(" Die Hond (Vlak 1) ")},
                                {"online_spelling_speed", t("fast")}});
             applyOfflineLessonSettings(s, row, settingsMap({{"mode", t("line")}}));
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.language, t("Afrikaans"));
             EXPECT_EQ(s.story, t("DIEHOND"));
             EXPECT_EQ(s.storyLabel, t("Die Hond (Vlak 1)"));
             EXPECT_EQ(s.readingMode, t("line"));
             EXPECT_EQ(s.spellingMs, 500);
         }},
        {"offline row: a label already given stays",
         [](PlayHubSettings& s, QVariantMap& row) {
             s.storyLabel = t("Opener label");
             row = settingsMap(
                 {{"online_story", t("Story (x)")}, {"online_story_label", t("Row label")}});
             applyOfflineLessonSettings(s, row, std::nullopt);
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.storyLabel, t("Opener label"));
         }},
        {"selected files fill only what the row leaves unset",
         [](PlayHubSettings& s, QVariantMap& row) {
             row = settingsMap({{"online_percep_spelling_adv_speed", 900}});
             applyOnlineLessonSettings(s, row);
             s.ticketGroup = t("0");
             applySelectedFiles(s, row, settingsMap({{"file_name", t("DE4")}, {"speed_ms", 300}}),
                                settingsMap({{"file_name", t("3")}}));
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.perceptSpellingAdvFile, t("DE4"));
             EXPECT_EQ(s.perceptSpellingAdvMs, 900);
             EXPECT_EQ(s.ticketGroup, t("3"));
         }},
        {"overrides: the top level over the nested map, modes and ticket rules",
         [](PlayHubSettings& s, QVariantMap& row) {
             applyOnlineLessonSettings(s, row);
             applyLessonOverrides(
                 s, row,
                 settingsMap(
                     {{"lessonOverrides", settingsMap({{"level", t("4")}, {"story", t("NESTED")}})},
                      {"story", t("TOP")},
                      {"readingMode", t("word-for-word")},
                      {"perceptReadingStory", t("ml53")},
                      {"ticketMode", t("Words please")},
                      {"ticketSelected", t("1")},
                      {"spellingMs", t("650.4")},
                      {"practiceSpellingMs", 800},
                      {"narrationEnabled", QVariant()},
                      {"preferredWpm", 140.2},
                      {"lessonSections", QVariantList{t("reading"), t("spelling")}}}),
                 {});
         },
         [](const PlayHubSettings& s, const QVariantMap& row) {
             EXPECT_EQ(s.level, t("4"));
             EXPECT_EQ(s.story, t("TOP"));
             EXPECT_EQ(s.readingMode, t("word"));
             EXPECT_EQ(row.value(t("online_reading_method")), t("word"));
             EXPECT_EQ(s.perceptReadingStory, t("ML53"));
             EXPECT_EQ(s.ticketType, t("words"));
             EXPECT_TRUE(s.ticketSelected);
             EXPECT_EQ(s.spellingMs, 650);
             EXPECT_EQ(s.practiceSpellingMs, 800);
             EXPECT_TRUE(row.contains(t("narration_enabled")));
             EXPECT_EQ(row.value(t("preferred_wpm")), t("140"));
             EXPECT_EQ(row.value(t("online_lesson_sections")).toStringList(),
                       (QStringList{t("spelling"), t("reading")}));
         }},
        {"overrides: an unknown reading method keeps the current one",
         [](PlayHubSettings& s, QVariantMap& row) {
             s.readingMode = t("line");
             applyLessonOverrides(s, row, settingsMap({{"mode", t("sideways")}}), {});
         },
         [](const PlayHubSettings& s, const QVariantMap& row) {
             EXPECT_EQ(s.readingMode, t("line"));
             EXPECT_FALSE(row.contains(t("online_reading_method")));
         }},
        {"home lesson: the top level over the nested map over the snapshot; row takes columns",
         [](PlayHubSettings& s, QVariantMap& row) {
             s.assignmentId = t("task-1");
             applyLessonOverrides(
                 s, row,
                 settingsMap({{"lessonSettingsSnapshot",
                               settingsMap({{"online_level", t("2")},
                                            {"online_percep_spelling", t("DA5")},
                                            {"online_ticket_type", t("pictures")},
                                            {"online_lesson_sections", t("[\"ticket\"]")}})},
                              {"lessonOverrides", settingsMap({{"level", t("3")}})},
                              {"lessonSections", QVariantList{t("reading")}},
                              {"ticketMode", t("words")}}),
                 {});
         },
         [](const PlayHubSettings& s, const QVariantMap& row) {
             EXPECT_EQ(s.level, t("3"));
             EXPECT_EQ(s.perceptSpellingFile, t("DA5"));
             EXPECT_EQ(s.ticketType, t("words"));
             EXPECT_EQ(row.value(t("online_level")), t("3"));
             EXPECT_EQ(row.value(t("online_percep_spelling")), t("DA5"));
             // The snapshot's sections win for a home lesson.
             EXPECT_EQ(row.value(t("online_lesson_sections")).toStringList(),
                       QStringList{t("ticket")});
         }},
        {"narration: a home lesson starts from the fixed base; the row can still switch it on",
         [](PlayHubSettings& s, QVariantMap& row) {
             s.assignmentId = t("task-1");
             row = settingsMap({{"narration_enabled", 1}});
             applyNarrationSettings(
                 s, row, settingsMap({{"lessonOverrides", settingsMap({{"preferredWpm", 90}})}}),
                 NarrationBase{});
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_TRUE(s.narrationEnabled);
             EXPECT_EQ(s.narrationLanguage, t("en-ZA"));
             EXPECT_EQ(s.preferredWpm, 90);
         }},
        {"narration: an override wins over the row and the base",
         [](PlayHubSettings& s, QVariantMap& row) {
             row = settingsMap({{"narration_enabled", true}, {"narration_language", t("en-ZA")}});
             applyNarrationSettings(
                 s, row,
                 settingsMap({{"narrationEnabled", t("no")}, {"narrationLanguage", t(" af-ZA ")}}),
                 NarrationBase{true, t("en-ZA"), 150});
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_FALSE(s.narrationEnabled);
             EXPECT_EQ(s.narrationLanguage, t("af-ZA"));
             EXPECT_EQ(s.preferredWpm, 150);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayHubSettings s;
        QVariantMap row;
        c.run(s, row);
        c.check(s, row);
    }
}

// The launch overrides may come from the back-end: the files they name are read only from the
// centre's own story folder.
TEST(PlayHubResolution, OverrideFilesStayInsideTheCentreStoryFolder) {
    QTemporaryDir dir;
    const QString root = dir.filePath(t("CENTRE_STORIES"));
    const QString inside = root + t("/F1/EN/2/CAT.TXT");
    const QString outside = dir.filePath(t("elsewhere/secret.TXT"));
    const QString sibling = dir.filePath(t("CENTRE_STORIES_OLD/CAT.SPL"));
    touch(inside);
    touch(outside);
    touch(sibling);
    const QString link = root + t("/F1/EN/2/LINK.BGP");
    ASSERT_TRUE(QFile::link(outside, link));

    PlayHubSettings s;
    QVariantMap row;
    applyLessonOverrides(s, row,
                         settingsMap({{"txtPath", QVariant(root + t("/F1/EN/2/../2/CAT.TXT"))},
                                      {"bgpPath", link},
                                      {"splPath", sibling}}),
                         root);
    EXPECT_EQ(s.txtPath, QFileInfo(inside).canonicalFilePath());
    EXPECT_FALSE(s.bgpPath.has_value());
    EXPECT_FALSE(s.splPath.has_value());

    PlayHubSettings outsider;
    applyLessonOverrides(outsider, row, settingsMap({{"txtPath", outside}}), root);
    EXPECT_FALSE(outsider.txtPath.has_value());
    EXPECT_FALSE(lessonFileInside(root + t("/F1/EN/2/MISSING.TXT"), root).has_value());
    EXPECT_FALSE(lessonFileInside(root + t("/F1"), root).has_value()); // a folder is no file
    EXPECT_FALSE(lessonFileInside(inside, {}).has_value());
}
