/*
 * Checks how stored learner data becomes the settings a lesson plays with. It starts with section
 * ids and progress slots, goes on to choosing sections from a stored list and a ticket flag, and
 * then reads whole learner rows. The home lesson test follows one row through a snapshot into
 * playback names, and separately turns a mixed map back into column names. Two of the tests keep
 * their cases in tables, and no state is shared between tests.
 */
#include "app/utils/lesson_sections.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly::play;

namespace {
QVariantMap map(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}
// Keeps the order of the sections, so comparing the result checks their order as well as which
// ones are present.
QStringList ids(const QList<LessonSection>& sections) {
    QStringList out;
    for (const LessonSection s : sections)
        out.append(lessonSectionId(s));
    return out;
}
} // namespace

TEST(LessonSections, VocabularyAndProgressSlots) {
    // The slots do not follow the lesson order; each of the nine is used once.
    const int expected[] = {0, 1, 5, 3, 2, 8, 4, 6, 7};
    ASSERT_EQ(allLessonSections().size(), 9);
    QList<int> seen;
    for (int i = 0; i < 9; ++i) {
        const LessonSection s = allLessonSections().at(i);
        EXPECT_EQ(lessonSectionProgressIndex(s), expected[i]) << i;
        EXPECT_EQ(lessonSectionFromId(lessonSectionId(s)), s);
        EXPECT_FALSE(lessonSectionLabel(s).isEmpty());
        seen.append(lessonSectionProgressIndex(s));
    }
    // Sorting takes the lesson order away, so a slot used twice or left out shows up as a
    // difference from 0 to 8.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(lessonSectionFromId(QStringLiteral("dance")), std::nullopt);
}

TEST(LessonSections, ResolutionAndCompletion) {
    // The default sections in lesson order. A selected ticket goes between index 4 (spelling) and
    // index 5 (reading), which is how the "not json" case builds its expected list.
    const QStringList allButTicket = {
        "eye_kinetics", "perceptual_reading", "perceptual_spelling",    "writing", "spelling",
        "reading",      "practice_spelling",  "perceptual_spelling_adv"};
    struct Case {
        const char* name;
        QVariant stored;
        bool ticket;
        QStringList want;
    };
    // The ticket flag counts only when the stored value yields no usable list. A usable list
    // decides alone: it can leave the ticket out with the flag on, or keep it with the flag off.
    // The result follows lesson order, so ["reading","writing"] gives writing, reading.
    const Case cases[] = {
        {"no list, ticket off", QVariant(), false, allButTicket},
        {"not json", QStringLiteral("{oops"), true,
         QStringList(allButTicket.mid(0, 5)) << "ticket" << allButTicket.mid(5)},
        {"list without ticket",
         QStringLiteral("[\"reading\",\"writing\"]"),
         true,
         {"writing", "reading"}},
        {"ticket listed though unselected", QStringLiteral("[\"ticket\"]"), false, {"ticket"}},
        {"only unknown ids", QStringLiteral("[\"dance\"]"), false, allButTicket},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(resolveLessonSections(c.stored, c.ticket)), c.want) << c.name;

    // The second argument holds the positions that must be done: {0, 2} ignores the false at
    // position 1, {0, 1} does not. With nothing required the answer is false.
    EXPECT_FALSE(areLessonActivitiesComplete({true, true}, {}));
    EXPECT_TRUE(areLessonActivitiesComplete({true, false, true}, {0, 2}));
    EXPECT_FALSE(areLessonActivitiesComplete({true, false, true}, {0, 1}));
    EXPECT_FALSE(areLessonActivitiesComplete({true, true}, {0, 2})); // outside the list
    EXPECT_FALSE(areLessonActivitiesComplete({true, true}, {-1}));
}

TEST(LessonSections, SettingsFromLearnerColumns) {
    struct Case {
        const char* name;
        QVariantMap row;
        const char* key;
        QVariant want; // invalid: the key is skipped
    };
    // Numbers may arrive as text: spaces around them are ignored and fractions rounded, so "180.6"
    // gives 181. Text that is no number drops its key, whereas an unknown narration text such as
    // "yes" still gives false.
    const Case cases[] = {
        {"real text rounds", map({{"online_reading_speed", QStringLiteral("180.6")}}), "readingWpm",
         qint64(181)},
        {"padded integer text", map({{"online_spelling_speed", QStringLiteral(" 900 ")}}),
         "spellingMs", qint64(900)},
        {"flag true is 1", map({{"online_ticket_selected", true}}), "ticketSelected", qint64(1)},
        {"flag false is 0", map({{"online_ticket_selected", false}}), "ticketSelected", qint64(0)},
        {"not a number skipped", map({{"online_ticket_speed", QStringLiteral("fast")}}),
         "ticketSpeedMs", QVariant()},
        {"narration text true", map({{"narration_enabled", QStringLiteral("true")}}),
         "narrationEnabled", true},
        {"narration number 1", map({{"narration_enabled", 1}}), "narrationEnabled", true},
        {"narration yes is false", map({{"narration_enabled", QStringLiteral("yes")}}),
         "narrationEnabled", false},
        {"learning language wins",
         map({{"online_language", QStringLiteral("English")},
              {"learning_language", QStringLiteral("Afrikaans")}}),
         "language", QStringLiteral("Afrikaans")},
        {"online language alone", map({{"online_language", QStringLiteral("English")}}), "language",
         QStringLiteral("English")},
        {"sections parsed", map({{"online_lesson_sections", QStringLiteral("[\"reading\"]")}}),
         "lessonSections", QStringList{QStringLiteral("reading")}},
        {"sections unusable skipped", map({{"online_lesson_sections", QStringLiteral("[]")}}),
         "lessonSections", QVariant()},
        {"stored value kept", map({{"online_story", QStringLiteral("Farm")}}), "story",
         QStringLiteral("Farm")},
        {"null skipped", map({{"online_story", QVariant(QMetaType::fromType<QString>())}}), "story",
         QVariant()},
    };
    for (const Case& c : cases) {
        const QVariantMap got = lessonSettingsFromStudent(c.row);
        const QString key = QString::fromLatin1(c.key);
        // Asks for the key itself, because value() gives an invalid QVariant both for a missing
        // key and for one stored with an invalid value.
        if (!c.want.isValid()) {
            EXPECT_FALSE(got.contains(key)) << c.name;
            continue;
        }
        ASSERT_TRUE(got.contains(key)) << c.name;
        EXPECT_EQ(got.value(key), c.want) << c.name;
    }
}

TEST(LessonSections, HomeLessonSnapshotRoundTrip) {
    const QVariantMap row = map({
        {"learning_language", QStringLiteral("Afrikaans")},
        {"online_language", QStringLiteral("English")},
        {"online_level", QStringLiteral("3")},
        {"online_percep_reading", QStringLiteral("ML51")},
        {"online_percep_spelling_speed", QStringLiteral("450")},
        {"online_ticket_type", QStringLiteral("letters")},
        {"online_lesson_sections", QStringLiteral("[\"reading\",\"ticket\"]")},
        {"name", QStringLiteral("Lina")},
    });
    const QVariantMap snapshot = homeLessonSettingsSnapshot(row);
    // keys() comes back sorted, so the expected list is alphabetical and not in row order. Only
    // "name" is left out of the snapshot.
    EXPECT_EQ(snapshot.keys(),
              (QStringList{"learning_language", "online_language", "online_lesson_sections",
                           "online_level", "online_percep_reading", "online_percep_spelling_speed",
                           "online_ticket_type"}));

    const QVariantMap overrides = homeLessonPlaybackOverrides(snapshot);
    // learning_language wins over online_language here too. The ticket section stays although the
    // row has no ticket flag, since the stored list names it.
    EXPECT_EQ(overrides.value("language"), QStringLiteral("Afrikaans"));
    EXPECT_EQ(overrides.value("perceptReadingStory"), QStringLiteral("ML51"));
    EXPECT_EQ(overrides.value("perceptSpellingMs"), qint64(450));
    EXPECT_EQ(overrides.value("ticketMode"), QStringLiteral("letters"));
    EXPECT_EQ(overrides.value("lessonSections"), (QStringList{"ticket", "reading"}));
    EXPECT_FALSE(overrides.contains("percepReadingFile"));

    // Lesson keys and playback names are read too; the column wins over both.
    const QVariantMap mixed = map({{"percepReadingFile", QStringLiteral("ML52")},
                                   {"perceptSpellingMs", QStringLiteral("300.4")},
                                   {"ticketMode", QStringLiteral("pictures")},
                                   {"online_ticket_type", QStringLiteral("letters")},
                                   {"language", QStringLiteral("English")}});
    const QVariantMap columns = homeLessonStudentSettings(mixed);
    // Back to column names: 300.4 rounds to 300, "letters" in the column beats "pictures" under
    // ticketMode, and the single language fills both language columns.
    EXPECT_EQ(columns.value("online_percep_reading"), QStringLiteral("ML52"));
    EXPECT_EQ(columns.value("online_percep_spelling_speed"), qint64(300));
    EXPECT_EQ(columns.value("online_ticket_type"), QStringLiteral("letters"));
    EXPECT_EQ(columns.value("online_language"), QStringLiteral("English"));
    EXPECT_EQ(columns.value("learning_language"), QStringLiteral("English"));
    EXPECT_FALSE(columns.contains("percepReadingFile"));
}

TEST(LessonSections, ProgressScope) {
    const std::optional<QStringList> sections = QStringList{"eye_kinetics", "reading"};
    // A home lesson id is trimmed and, if anything is left, decides the scope even when sections
    // are given. A blank id falls back to the section list, and an empty or absent list leaves the
    // learner alone as the scope.
    EXPECT_EQ(playProgressScope("lina", " a-7 ", sections), u"lina:home:a-7");
    EXPECT_EQ(playProgressScope("lina", "   ", sections), u"lina:lesson:eye_kinetics,reading");
    EXPECT_EQ(playProgressScope("lina", "", QStringList{}), u"lina");
    EXPECT_EQ(playProgressScope("lina", "", std::nullopt), u"lina");
}
