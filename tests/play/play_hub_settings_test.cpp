/*
 * Checks how a lesson's settings are worked out from loosely typed values. Small helpers first
 * turn strings, numbers and nulls into usable values. The apply functions then write into one
 * PlayHubSettings in layers: the learner's row, the selected files, the launch overrides and the
 * narration settings. Some of them also write the outcome back to the row, so the cases check both
 * objects. The last test uses real files and a link to check which paths an override may name.
 */
#include "app/features/play/hub/play_hub_settings.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly::play;

namespace {
QString settingsText(const char* text) {
    return QString::fromUtf8(text);
}
// An entry with an empty QVariant keeps its key in the map. Cases rely on this to tell "given as
// null" from "not given".
QVariantMap settingsMap(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}
tessaly::db::LearnerRow learnerOf(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    return tessaly::db::LearnerRow::fromRow(settingsMap(entries));
}
// The folders are made first, because opening a file for writing doesn't create them. A failed
// ASSERT_TRUE leaves only this helper, and the calling test goes on.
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
    // Spaces around the word and its case are ignored, so " Yes " counts as yes.
    EXPECT_TRUE(playTruthy(settingsText(" Yes ")));
    EXPECT_FALSE(playTruthy(settingsText("no")));
    EXPECT_FALSE(playTruthy(QVariant()));
    EXPECT_FALSE(playTruthy(QVariantMap()));

    EXPECT_EQ(parseIntWithFallback(7, 1), 7);
    // Fractions are rounded, not cut off: 180.6 gives 181, and the text "12.5" below gives 13.
    EXPECT_EQ(parseIntWithFallback(180.6, 1), 181);
    EXPECT_EQ(parseIntWithFallback(settingsText(" 42 "), 1), 42);
    EXPECT_EQ(parseIntWithFallback(settingsText("12.5"), 1), 13);
    EXPECT_EQ(parseIntWithFallback(settingsText(""), 9), 9);
    EXPECT_EQ(parseIntWithFallback(settingsText("fast"), 9), 9);
    // A boolean is not taken as a number, so true gives the fallback 9 and not 1.
    EXPECT_EQ(parseIntWithFallback(true, 9), 9);

    // Null and blank entries are passed over, and the first real one is returned trimmed.
    EXPECT_EQ(firstNonEmptyString(
                  {QVariant(), settingsText("  "), settingsText(" b "), settingsText("c")}),
              settingsText("b"));
    EXPECT_EQ(stringOrFallback({QVariant()}, settingsText("z")), settingsText("z"));

    // An empty expected value stands for "no mode recognised". Matching ignores case and also
    // finds the phrase inside a longer sentence.
    const std::pair<const char*, const char*> modes[] = {
        {"Word-for-word", "word"}, {"wfw", "word"},  {"the word for word way", "word"},
        {"line by line", "line"},  {"fp", "full"},   {"page", "full"},
        {"FULL", "full"},          {"sideways", ""}, {"", ""},
    };
    // value_or() turns a missing mode into a null QString, which compares equal to the empty text
    // in the table.
    for (const auto& [given, expected] : modes)
        EXPECT_EQ(normalizeReadingModeOrNull(settingsText(given)).value_or(QString()),
                  settingsText(expected))
            << given;
    // Unlike the OrNull form, this one always ends in a mode: an unknown name becomes "full".
    EXPECT_EQ(normalizeReadingMode(settingsText("sideways")), settingsText("full"));

    EXPECT_EQ(normalizePerceptReadingStory(settingsText(" ml52 ")), settingsText("ML52"));
    // A story outside the known ones falls back to ML51, while " ml52 " is only trimmed and put in
    // upper case.
    EXPECT_EQ(normalizePerceptReadingStory(settingsText("ML54")), settingsText("ML51"));

    // Both kinds of slash are refused whatever the platform, and so is ".." on its own.
    for (const char* bad : {"..", "a/b", "a\\b", "../x"})
        EXPECT_FALSE(isSafeLessonAssetName(settingsText(bad))) << bad;
    EXPECT_TRUE(isSafeLessonAssetName(settingsText("THE_CAT")));
}

// One case per rule of the resolution; each names the step it runs and what it must give.
TEST(PlayHubResolution, Cases) {
    struct Case {
        const char* name;
        // run changes the settings and the row; check then sees the row as a plain map, to compare
        // the columns that were written back.
        std::function<void(PlayHubSettings&, tessaly::db::LearnerRow&)> run;
        std::function<void(const PlayHubSettings&, const QVariantMap&)> check;
    };
    const QVariantMap empty;
    const std::vector<Case> cases = {
        {"nothing anywhere gives English, level 1 and N/A",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             // With an empty row, every value below is a default. The missing story shows as N/A
             // instead of an empty name.
             applyOnlineLessonSettings(s, row);
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.language, settingsText("English"));
             EXPECT_EQ(s.level, settingsText("1"));
             EXPECT_EQ(s.story, settingsText("N/A"));
             EXPECT_EQ(s.storyLabel, settingsText("N/A"));
             EXPECT_EQ(s.readingWpm, 200);
             EXPECT_EQ(s.perceptReadingWpm, 200);
             EXPECT_EQ(s.spellingMs, 500);
             EXPECT_EQ(s.practiceSpellingMs, 500);
             EXPECT_EQ(s.perceptSpellingFile, settingsText("DA1"));
             EXPECT_EQ(s.perceptSpellingAdvFile, settingsText("DA1"));
             EXPECT_EQ(s.perceptReadingStory, settingsText("ML51"));
             EXPECT_EQ(s.ticketGroup, settingsText("1"));
             EXPECT_EQ(s.ticketSpeedMs, 2000);
         }},
        {"online row: fallbacks chain from the speeds and files",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             // The empty online_language counts as not given, so learning_language decides. No
             // online_story is given either, which leaves the label as the only source for the
             // story.
             row = learnerOf({{"online_language", settingsText("")},
                              {"learning_language", settingsText("Afrikaans")},
                              {"online_story_label", settingsText("The Cat (Level 2)")},
                              {"online_reading_speed", settingsText("180.6")},
                              {"online_spelling_speed", settingsText("700")},
                              {"online_percep_spelling", settingsText("DA3")},
                              {"online_ticket_type", settingsText("Pictures")},
                              {"online_ticket_selected", settingsText("yes")},
                              {"online_reading_method", settingsText("sideways")}});
             applyOnlineLessonSettings(s, row);
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.language, settingsText("Afrikaans"));
             // The story name is made from the label: the bracketed part goes, the space goes and
             // the rest is put in upper case, so "The Cat (Level 2)" becomes THECAT. The label
             // itself is kept whole.
             EXPECT_EQ(s.story, settingsText("THECAT"));
             EXPECT_EQ(s.storyLabel, settingsText("The Cat (Level 2)"));
             EXPECT_EQ(s.readingMode, settingsText("full"));
             // 180.6 is rounded to 181, and perceptual reading takes over that speed because the
             // row gives it none of its own.
             EXPECT_EQ(s.readingWpm, 181);
             EXPECT_EQ(s.perceptReadingWpm, 181);
             // The one stored spelling speed of 700 feeds both perceptual spelling speeds, just as
             // DA3 serves as the advanced file too.
             EXPECT_EQ(s.perceptSpellingMs, 700);
             EXPECT_EQ(s.perceptSpellingAdvMs, 700);
             EXPECT_EQ(s.perceptSpellingAdvFile, settingsText("DA3"));
             EXPECT_EQ(s.ticketType, settingsText("pictures"));
             EXPECT_TRUE(s.ticketSelected);
         }},
        {"offline row: the learning language first, a bracketed story becomes its slug",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             // Both languages are filled in. The online rule would take English; the offline rule
             // puts learning_language first and gets Afrikaans.
             row = learnerOf({{"online_language", settingsText("English")},
                              {"learning_language", settingsText("Afrikaans")},
                              {"online_story", settingsText(" Die Hond (Vlak 1) ")},
                              {"online_spelling_speed", settingsText("fast")}});
             applyOfflineLessonSettings(s, row, settingsMap({{"mode", settingsText("line")}}));
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.language, settingsText("Afrikaans"));
             // The bracketed text is dropped for the name, but the label keeps it and loses only
             // the outer spaces.
             EXPECT_EQ(s.story, settingsText("DIEHOND"));
             EXPECT_EQ(s.storyLabel, settingsText("Die Hond (Vlak 1)"));
             EXPECT_EQ(s.readingMode, settingsText("line"));
             // "fast" is not a number, so the default of 500 stays.
             EXPECT_EQ(s.spellingMs, 500);
         }},
        {"offline row: a label already given stays",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             // Set before the row is applied, since the rule concerns a label that is already
             // there: the row's own label must not replace it.
             s.storyLabel = settingsText("Opener label");
             row = learnerOf({{"online_story", settingsText("Story (x)")},
                              {"online_story_label", settingsText("Row label")}});
             applyOfflineLessonSettings(s, row, std::nullopt);
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.storyLabel, settingsText("Opener label"));
         }},
        {"selected files fill only what the row leaves unset",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             // The row gives the advanced speed but no advanced file. The selected file therefore
             // supplies the name DE4, while its speed of 300 loses to the row's 900.
             row = learnerOf({{"online_percep_spelling_adv_speed", 900}});
             applyOnlineLessonSettings(s, row);
             // Group "0" gives way to the selected file, which turns it into "3".
             s.ticketGroup = settingsText("0");
             applySelectedFiles(
                 s, row, settingsMap({{"file_name", settingsText("DE4")}, {"speed_ms", 300}}),
                 settingsMap({{"file_name", settingsText("3")}}));
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_EQ(s.perceptSpellingAdvFile, settingsText("DE4"));
             EXPECT_EQ(s.perceptSpellingAdvMs, 900);
             EXPECT_EQ(s.ticketGroup, settingsText("3"));
         }},
        {"overrides: the top level over the nested map, modes and ticket rules",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             // The row's settings go in first and the overrides on top; the other way round, the
             // row's defaults would cover them.
             applyOnlineLessonSettings(s, row);
             applyLessonOverrides(
                 s, row,
                 settingsMap({{"lessonOverrides", settingsMap({{"level", settingsText("4")},
                                                               {"story", settingsText("NESTED")}})},
                              {"story", settingsText("TOP")},
                              {"readingMode", settingsText("word-for-word")},
                              {"perceptReadingStory", settingsText("ml53")},
                              {"ticketMode", settingsText("Words please")},
                              {"ticketSelected", settingsText("1")},
                              {"spellingMs", settingsText("650.4")},
                              {"practiceSpellingMs", 800},
                              {"narrationEnabled", QVariant()},
                              {"preferredWpm", 140.2},
                              {"lessonSections",
                               QVariantList{settingsText("reading"), settingsText("spelling")}}}),
                 {});
         },
         [](const PlayHubSettings& s, const QVariantMap& row) {
             // The level appears only in the nested map and still counts. The story is in both
             // places, and the one at the top level wins.
             EXPECT_EQ(s.level, settingsText("4"));
             EXPECT_EQ(s.story, settingsText("TOP"));
             EXPECT_EQ(s.readingMode, settingsText("word"));
             // The row receives the normalised mode "word", not the text that was passed in.
             EXPECT_EQ(row.value(settingsText("online_reading_method")), settingsText("word"));
             EXPECT_EQ(s.perceptReadingStory, settingsText("ML53"));
             EXPECT_EQ(s.ticketType, settingsText("words"));
             EXPECT_TRUE(s.ticketSelected);
             // 650.4 is rounded to 650.
             EXPECT_EQ(s.spellingMs, 650);
             EXPECT_EQ(s.practiceSpellingMs, 800);
             // A null override still creates the column, so only the presence of the key is
             // checked.
             EXPECT_TRUE(row.contains(settingsText("narration_enabled")));
             // The speed goes into the row as rounded text: 140.2 becomes "140".
             EXPECT_EQ(row.value(settingsText("preferred_wpm")), settingsText("140"));
             // The sections were given as reading, spelling and come back as spelling, reading, so
             // they follow the lesson's own order and not the order in the override.
             EXPECT_EQ(row.value(settingsText("online_lesson_sections")).toStringList(),
                       (QStringList{settingsText("spelling"), settingsText("reading")}));
         }},
        {"overrides: an unknown reading method keeps the current one",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             // The current mode is set by hand to something other than "full". A row with an
             // unknown method falls back to "full", but an unknown override must change nothing
             // and write no column.
             s.readingMode = settingsText("line");
             applyLessonOverrides(s, row, settingsMap({{"mode", settingsText("sideways")}}), {});
         },
         [](const PlayHubSettings& s, const QVariantMap& row) {
             EXPECT_EQ(s.readingMode, settingsText("line"));
             EXPECT_FALSE(row.contains(settingsText("online_reading_method")));
         }},
        {"home lesson: the top level over the nested map over the snapshot; row takes columns",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             // The assignment id is what makes this a home lesson, and with it the settings
             // snapshot comes into play.
             s.assignmentId = settingsText("task-1");
             applyLessonOverrides(
                 s, row,
                 settingsMap(
                     {{"lessonSettingsSnapshot",
                       settingsMap({{"online_level", settingsText("2")},
                                    {"online_percep_spelling", settingsText("DA5")},
                                    {"online_ticket_type", settingsText("pictures")},
                                    {"online_lesson_sections", settingsText("[\"ticket\"]")}})},
                      {"lessonOverrides", settingsMap({{"level", settingsText("3")}})},
                      {"lessonSections", QVariantList{settingsText("reading")}},
                      {"ticketMode", settingsText("words")}}),
                 {});
         },
         [](const PlayHubSettings& s, const QVariantMap& row) {
             // Level 2 in the snapshot loses to 3 in the nested map, and the snapshot's "pictures"
             // loses to "words" at the top level. DA5 stands because nothing above the snapshot
             // names that file.
             EXPECT_EQ(s.level, settingsText("3"));
             EXPECT_EQ(s.perceptSpellingFile, settingsText("DA5"));
             EXPECT_EQ(s.ticketType, settingsText("words"));
             // The row takes the resolved level 3, not the snapshot's 2, so a later reader of the
             // row sees the same lesson as the settings.
             EXPECT_EQ(row.value(settingsText("online_level")), settingsText("3"));
             EXPECT_EQ(row.value(settingsText("online_percep_spelling")), settingsText("DA5"));
             // The snapshot's sections win for a home lesson.
             EXPECT_EQ(row.value(settingsText("online_lesson_sections")).toStringList(),
                       QStringList{settingsText("ticket")});
         }},
        {"narration: a home lesson starts from the fixed base; the row can still switch it on",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             s.assignmentId = settingsText("task-1");
             // The number 1 in the column counts as true and turns narration on for the home
             // lesson.
             row = learnerOf({{"narration_enabled", 1}});
             applyNarrationSettings(
                 s, row, settingsMap({{"lessonOverrides", settingsMap({{"preferredWpm", 90}})}}),
                 NarrationBase{});
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_TRUE(s.narrationEnabled);
             EXPECT_EQ(s.narrationLanguage, settingsText("en-ZA"));
             // The nested map supplies the speed of 90, while the language above comes from the
             // base because neither the row nor the overrides name one.
             EXPECT_EQ(s.preferredWpm, 90);
         }},
        {"narration: an override wins over the row and the base",
         [](PlayHubSettings& s, tessaly::db::LearnerRow& row) {
             row = learnerOf(
                 {{"narration_enabled", true}, {"narration_language", settingsText("en-ZA")}});
             // Each value shows a different layer: "no" beats true in both the row and the base, "
             // af-ZA " is trimmed and replaces the row's language, and 150 comes from the base
             // because nothing else gives a speed.
             applyNarrationSettings(s, row,
                                    settingsMap({{"narrationEnabled", settingsText("no")},
                                                 {"narrationLanguage", settingsText(" af-ZA ")}}),
                                    NarrationBase{true, settingsText("en-ZA"), 150});
         },
         [](const PlayHubSettings& s, const QVariantMap&) {
             EXPECT_FALSE(s.narrationEnabled);
             EXPECT_EQ(s.narrationLanguage, settingsText("af-ZA"));
             EXPECT_EQ(s.preferredWpm, 150);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and row are new for each case, so no case depends on the one before it.
        PlayHubSettings s;
        tessaly::db::LearnerRow row;
        c.run(s, row);
        c.check(s, row.toRow());
    }
}

// The launch overrides may come from the back-end: the files they name are read only from the
// centre's own story folder.
TEST(PlayHubResolution, OverrideFilesStayInsideTheCentreStoryFolder) {
    QTemporaryDir dir;
    const QString root = dir.filePath(settingsText("CENTRE_STORIES"));
    const QString inside = root + settingsText("/F1/EN/2/CAT.TXT");
    const QString outside = dir.filePath(settingsText("elsewhere/secret.TXT"));
    // The sibling folder's name starts with the same text as the root. Comparing the beginnings of
    // the two paths without a separator would wrongly accept it.
    const QString sibling = dir.filePath(settingsText("CENTRE_STORIES_OLD/CAT.SPL"));
    touch(inside);
    touch(outside);
    touch(sibling);
    // The link itself lies in the story folder but points to the file outside. It is refused only
    // if the path is resolved before it is compared.
    const QString link = root + settingsText("/F1/EN/2/LINK.BGP");
    ASSERT_TRUE(QFile::link(outside, link));

    PlayHubSettings s;
    tessaly::db::LearnerRow row;
    applyLessonOverrides(
        s, row,
        settingsMap({{"txtPath", QVariant(root + settingsText("/F1/EN/2/../2/CAT.TXT"))},
                     {"bgpPath", link},
                     {"splPath", sibling}}),
        root);
    // A path with ".." is accepted when it ends up inside the root, and it is stored in its
    // resolved form. The expected path is resolved too, because the temporary folder may itself be
    // reached through a link.
    EXPECT_EQ(s.txtPath, QFileInfo(inside).canonicalFilePath());
    EXPECT_FALSE(s.bgpPath.has_value());
    EXPECT_FALSE(s.splPath.has_value());

    // New settings are needed here, since the first object already holds a txtPath that would hide
    // a refusal.
    PlayHubSettings outsider;
    applyLessonOverrides(outsider, row, settingsMap({{"txtPath", outside}}), root);
    EXPECT_FALSE(outsider.txtPath.has_value());
    // A file that doesn't exist can't be resolved, so it gives no path even though its name lies
    // under the root.
    EXPECT_FALSE(lessonFileInside(root + settingsText("/F1/EN/2/MISSING.TXT"), root).has_value());
    EXPECT_FALSE(
        lessonFileInside(root + settingsText("/F1"), root).has_value()); // a folder is no file
    // Without a root nothing is accepted, not even a file that exists. An empty root must not mean
    // "anywhere".
    EXPECT_FALSE(lessonFileInside(inside, {}).has_value());
}
