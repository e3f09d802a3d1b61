/*
 * Pins down how loosely typed learner and lesson values become canonical ones: story and file
 * codes, languages, levels, grades, lesson sections, online settings and whole student records.
 * The tests feed literal values to free functions and compare the results, so they share no
 * mutable state and need no order. The first tests cover rules for single values; the later ones
 * take whole maps, where similar cleaning meets renamed keys, defaults and dropped keys. A value
 * that can't be used is expected as an empty string, std::nullopt or a missing key, depending on
 * the function.
 */
#include "app/db_helper/student_rows.h"
#include "app/utils/dropdown_safe.h"
#include "app/utils/lesson_sections.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::db;

namespace {
// A repeated key keeps its last value, since QMap::insert replaces.
QVariantMap map(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}
// A valid variant of type QString that holds null, so a key can be present without a value. The
// alias case further down depends on that differing from an absent key.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());
} // namespace

// Each text goes through both functions because they part ways on levels: the story slug drops a
// trailing level, while the file code keeps it unless it stands in brackets.
TEST(LearnerTextRules, StoryAndFileCodes) {
    struct Case {
        const char* text;
        const char* story;
        const char* file;
    };
    // "The Lost Dog - Level 4" is upper-cased without its spaces and gives THELOSTDOG as story but
    // THELOSTDOG-LEVEL4 as file. Bracketed parts and the extensions go in both, so "(x)" ends up
    // empty. A bare "12" is a file code but not a story.
    const Case cases[] = {
        {"Story 3 (Level 2).txt", "STORY3", "STORY3"},
        {"The Lost Dog - Level 4", "THELOSTDOG", "THELOSTDOG-LEVEL4"},
        {"The Lost Dog \u2013 level 4", "THELOSTDOG", "THELOSTDOG\u2013LEVEL4"},
        {"Farm Trip Level 2", "FARMTRIP", "FARMTRIPLEVEL2"},
        {"12", "", "12"},
        {"(x)", "", ""},
        {"   ", "", ""},
        {"story12.BGP", "STORY12", "STORY12"},
        {"ml 52 (sight words).SPL", "ML52", "ML52"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(normalizeStorySlug(text), QString::fromUtf8(c.story)) << c.text;
        EXPECT_EQ(normalizeLessonFileCode(text), QString::fromUtf8(c.file)) << c.text;
    }
    // With the flag set, the same .bgp name gives no code. QString treats null and empty as equal,
    // so this accepts either.
    EXPECT_EQ(normalizeLessonFileCode(QStringLiteral("STORY12.bgp"), true), QString());
    EXPECT_EQ(normalizeLessonFileCode(QStringLiteral("STORY12.bgp"), false), u"STORY12");
}

TEST(LearnerTextRules, LanguageLevelAndGrade) {
    using namespace utils::DropdownSafe;
    EXPECT_EQ(normalizeKey(QStringLiteral("  Grade   R ")), u"grade r");
    for (const char* t : {"AF", "afr", "Afrikaans"})
        EXPECT_EQ(canonicalLanguage(QString::fromLatin1(t)), QStringLiteral("Afrikaans")) << t;
    for (const char* t : {"en", "English (UK)"})
        EXPECT_EQ(canonicalLanguage(QString::fromLatin1(t)), QStringLiteral("English")) << t;
    // A lone "e" is too short to count as English, although "en" is enough.
    for (const char* t : {"e", "Zulu", ""})
        EXPECT_EQ(canonicalLanguage(QString::fromLatin1(t)), std::nullopt) << t;
    EXPECT_EQ(parseLevelToCanonical(QStringLiteral("Level 5")), QStringLiteral("5"));
    // A level outside the range moves to its nearest end: 15 becomes 13 by default and 14 when the
    // caller passes 1 to 14, and 0 rises to 1. Text without a number has nothing to clamp and
    // gives std::nullopt.
    EXPECT_EQ(parseLevelToCanonical(QStringLiteral("Vlak 15")), QStringLiteral("13"));
    EXPECT_EQ(parseLevelToCanonical(QStringLiteral("Vlak 15"), 1, 14), QStringLiteral("14"));
    EXPECT_EQ(parseLevelToCanonical(QStringLiteral("0"), 1, 14), QStringLiteral("1"));
    EXPECT_EQ(parseLevelToCanonical(QStringLiteral("no level")), std::nullopt);
    // 0 and 00 mean reception, and a zero before another digit is dropped, so "Gr 07" gives 7.
    // Unlike a level, Grade 13 is refused rather than clamped to 12. "Pre-School" and
    // "Post-Matric" make sure that a stray letter r isn't taken for grade R.
    const std::pair<const char*, std::optional<QString>> grades[] = {
        {"Grade R", QStringLiteral("R")},
        {"graad R", QStringLiteral("R")},
        {"0", QStringLiteral("R")},
        {"Grade 00", QStringLiteral("R")},
        {"Gr 07", QStringLiteral("7")},
        {"Grade 12", QStringLiteral("12")},
        {"Grade 13", std::nullopt},
        {"Reception", QStringLiteral("R")},
        {"Pre-School", std::nullopt},
        {"Post-Matric", std::nullopt},
        {"gr r", QStringLiteral("R")},
        {"R", QStringLiteral("R")},
        // "grade 0" and "grade00" are reception only when no digit follows.
        {"Grade 05", QStringLiteral("5")},
        {"Grade 07", QStringLiteral("7")},
        {"grade 09 ", QStringLiteral("9")},
        {"grade00", QStringLiteral("R")},
        {"Grade 0", QStringLiteral("R")},
        {"grade 0 (reception)", QStringLiteral("R")},
    };
    for (const auto& [text, want] : grades)
        EXPECT_EQ(parseGradeToCanonical(QString::fromLatin1(text)), want) << text;
}

TEST(LessonSections, ParsedInLessonOrderByIdOrName) {
    using play::parseLessonSections;
    // The repeated "reading" and the unknown "dance" fall away, and what is left comes back in
    // lesson order, not in the order given.
    EXPECT_EQ(parseLessonSections(
                  QStringLiteral("[\"reading\", \"eye_kinetics\", \"reading\", \"dance\"]")),
              (QStringList{QStringLiteral("eye_kinetics"), QStringLiteral("reading")}));
    // A string list works as well as JSON text, and "eyes" is accepted as another name for
    // eye_kinetics.
    EXPECT_EQ(parseLessonSections(QStringList{QStringLiteral("reading"), QStringLiteral("eyes")}),
              (QStringList{QStringLiteral("eye_kinetics"), QStringLiteral("reading")}));
    // Readable JSON without a known section counts the same as unreadable input: the result is
    // std::nullopt, not an empty list.
    for (const QVariant& none :
         {QVariant(QStringLiteral("not json")), QVariant(QStringLiteral("[]")),
          QVariant(QStringLiteral("[\"x\"]")), QVariant(12)})
        EXPECT_EQ(parseLessonSections(none), std::nullopt) << none.toString().toStdString();

    // Text, bool, int and null columns are converted under new key names. "180.6" is rounded to
    // 181, whereas extractOnlinePatch in the next test cuts 2.9 down to 2.
    const QVariantMap settings =
        play::lessonSettingsFromStudent(map({{"learning_language", QStringLiteral("Afrikaans")},
                                             {"online_language", QStringLiteral("English")},
                                             {"online_reading_speed", QStringLiteral("180.6")},
                                             {"online_ticket_selected", true},
                                             {"online_ticket_speed", QStringLiteral("fast")},
                                             {"narration_enabled", 1},
                                             {"online_story", kNull}}));
    EXPECT_EQ(settings.value(QStringLiteral("language")).toString(), u"Afrikaans");
    EXPECT_EQ(settings.value(QStringLiteral("readingWpm")).toLongLong(), 181);
    EXPECT_EQ(settings.value(QStringLiteral("ticketSelected")).toLongLong(), 1);
    EXPECT_TRUE(settings.value(QStringLiteral("narrationEnabled")).toBool());
    // A speed that isn't a number and a null story must leave no key at all, which value() alone
    // couldn't show.
    EXPECT_FALSE(settings.contains(QStringLiteral("ticketSpeedMs")));
    EXPECT_FALSE(settings.contains(QStringLiteral("story")));
}

TEST(LessonSettingsPatch, CleansServerValues) {
    struct Case {
        const char* name;
        QVariantMap source;
        // The complete patch: a key that isn't listed here must not appear in the result.
        QVariantMap expected;
    };
    // The alias online_reading_columns counts only while online_columns is absent; even a null
    // there blocks it. The label takes the story's original text, not its slug, unless the source
    // brings its own label. 1e300 and -9.3e18 don't fit a qint64, and casting such a double is
    // undefined behaviour, so both keys are dropped.
    const Case cases[] = {
        {"numbers, flags and blanks",
         map({{"online_reading_speed", QStringLiteral("120")},
              {"online_ticket_selected", true},
              {"online_columns", 2.9},
              {"online_level", QStringLiteral(" 3 ")},
              {"online_story", QStringLiteral("  ")}}),
         map({{"online_level", QStringLiteral("3")},
              {"online_reading_speed", qint64(120)},
              {"online_ticket_selected", qint64(1)},
              {"online_columns", qint64(2)}})},
        {"column alias", map({{"online_reading_columns", QStringLiteral("3")}}),
         map({{"online_columns", qint64(3)}})},
        {"alias not used beside the key even when null",
         map({{"online_reading_columns", QStringLiteral("3")}, {"online_columns", kNull}}),
         QVariantMap()},
        {"story label from the story",
         map({{"online_story", QStringLiteral("Farm Trip (Level 2)")}}),
         map({{"online_story", QStringLiteral("FARMTRIP")},
              {"online_story_label", QStringLiteral("Farm Trip (Level 2)")}})},
        {"story label of the source wins",
         map({{"online_story", QStringLiteral("Farm Trip (Level 2)")},
              {"online_story_label", QStringLiteral("The farm")}}),
         map({{"online_story", QStringLiteral("FARMTRIP")},
              {"online_story_label", QStringLiteral("The farm")}})},
        {"null word", map({{"online_language", QStringLiteral("NULL")}}), QVariantMap()},
        {"numbers beyond the integers",
         map({{"online_columns", 1e300}, {"online_reading_speed", -9.3e18}}), QVariantMap()},
        {"eye kinetics and companions",
         map({{"online_eye_kinetics", QStringLiteral(" week3 ")},
              {"narration_enabled", 1},
              {"preferred_wpm", QStringLiteral(" 140 ")}}),
         map({{"online_eye_kinetics", QStringLiteral("week3")},
              {"narration_enabled", 1},
              {"preferred_wpm", QStringLiteral("140")}})},
        {"sections as JSON text",
         map({{"online_lesson_sections",
               QStringList{QStringLiteral("reading"), QStringLiteral("eyes")}}}),
         map({{"online_lesson_sections", QStringLiteral("[\"eye_kinetics\",\"reading\"]")}})},
    };
    // QVariant compares integer types by value, so the qint64 in the expected maps doesn't pin the
    // stored integer type. A number left as text would still fail.
    for (const Case& c : cases)
        EXPECT_EQ(extractOnlinePatch(c.source), c.expected) << c.name;
}

TEST(LessonSettingsPatch, FromAnIdentityFormSnapshot) {
    // The blank "story" must not hide the filled "online_story". online_access and
    // narrationEnabled are left out of the expected patch, so neither may leak into it.
    const QVariantMap snapshot =
        variantMapFromJson(*json::parse(R"({"language": "Afrikaans", "readingWpm": 90,
            "lessonSections": ["reading", "eyes"], "online_access": 1, "story": "  ",
            "online_story": "STORY2", "narrationEnabled": true})"));
    EXPECT_EQ(extractOnlinePatchFromSettingsSnapshot(snapshot),
              map({{"online_lesson_sections", QStringLiteral("[\"eye_kinetics\",\"reading\"]")},
                   {"online_language", QStringLiteral("Afrikaans")},
                   {"online_reading_speed", qint64(90)},
                   {"online_story", QStringLiteral("STORY2")}}));
}

TEST(LessonSettingsPatch, IdentityFormLetsChangesWin) {
    const Json snapshot = *json::parse(
        R"({"name": "Ana", "online_level": "2", "lessonSections": ["reading"], "franchise_id": 4})");
    // The change replaces the old level 2 with 3 and loses its online_ prefix on the way. The
    // sections turn from JSON text into an array in lesson order, while franchise_id and the eye
    // kinetics value aren't passed on.
    const Json identity = mapSnapshotToIdentity(
        snapshot, map({{"online_level", QStringLiteral("3")},
                       {"online_lesson_sections", QStringLiteral("[\"reading\",\"eyes\"]")},
                       {"online_eye_kinetics", QStringLiteral("w1")}}));
    EXPECT_EQ(identity, *json::parse(R"({"name": "Ana", "level": "3",
        "lessonSections": ["eye_kinetics", "reading"]})"));
}

TEST(ServerLearnerMapping, IdentityColumns) {
    // The record has no slug, so the student number 77 fills that column as text. The blank name
    // becomes "Student" and the absent franchise becomes -1.
    const auto mapped = mapApiStudentToLocal(map({
        {"studentNumber", 77},
        {"name", QStringLiteral("  ")},
        {"school_grade", QStringLiteral("Grade 07")},
        {"learning_language", QStringLiteral("afr")},
        {"student_avatar", QStringLiteral("fox.png")},
        {"birth_date", QStringLiteral("2015-03-04")},
        {"unenrolled_at", QStringLiteral("2024-01-02T10:00:00Z")},
        {"parent_id", QStringLiteral("12")},
        {"guardianSlug", QStringLiteral("g-1")},
        {"online_access", QStringLiteral("YES")},
    }));
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->value(QStringLiteral("slug")).toString(), u"77");
    EXPECT_EQ(mapped->value(QStringLiteral("studentNumber")).toString(), u"77");
    EXPECT_EQ(mapped->value(QStringLiteral("name")).toString(), u"Student");
    EXPECT_EQ(mapped->value(QStringLiteral("school_grade")).toString(), u"7");
    EXPECT_EQ(mapped->value(QStringLiteral("learning_language")).toString(), u"Afrikaans");
    EXPECT_EQ(mapped->value(QStringLiteral("avatar")).toString(), u"assets/avatar/fox.png");
    // A date without a time becomes midnight with no zone marker, while the UTC timestamp below
    // keeps its Z; both gain milliseconds.
    EXPECT_EQ(mapped->value(QStringLiteral("birth_date")).toString(), u"2015-03-04T00:00:00.000");
    EXPECT_EQ(mapped->value(QStringLiteral("unenrolled_at")).toString(),
              u"2024-01-02T10:00:00.000Z");
    EXPECT_EQ(mapped->value(QStringLiteral("franchise_id")).toString(), u"-1");
    EXPECT_EQ(mapped->value(QStringLiteral("parent_id")).toLongLong(), 12);
    EXPECT_EQ(mapped->value(QStringLiteral("parent_slug")).toString(), u"g-1");
    // The status is active although unenrolled_at is set, so that date doesn't drive it.
    EXPECT_EQ(mapped->value(QStringLiteral("status")).toString(), u"active");
    EXPECT_EQ(mapped->value(QStringLiteral("online_access")).toInt(), 1);
    // This path maps to no avatar, unlike the bare file name above, which gets the assets/avatar/
    // prefix.
    EXPECT_EQ(normalizeAvatar(QStringLiteral("assets/png/student_avatar.png")), QString());
    // A name alone doesn't identify a learner, so no record is produced.
    EXPECT_FALSE(mapApiStudentToLocal(map({{"name", QStringLiteral("Nobody")}})));
}
