// The dashboard state built from learner rows, and its copy rules.

#include "app/features/student_dashboard/state/student_dashboard_state.h"

#include <gtest/gtest.h>

using namespace tessaly::student_dashboard;

namespace {

// One expected value, with the field given by the name that field() knows.
struct Expect {
    const char* field;
    QVariant value;
};

// Turns a name from the table into the state's value, so that one loop can check members of
// different types. An unknown name fails the test, so a typing slip in the table can't pass
// unnoticed.
QVariant field(const StudentDashboardState& s, const QString& name) {
    // An unset optional becomes an invalid QVariant, which keeps it apart from a chosen story.
    const auto opt = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    if (name == u"language")
        return s.selectedLanguage;
    if (name == u"level")
        return s.selectedLevel;
    // Taken from the row held in the state, not from selectedLevel. This shows whether a level
    // derived from the grade was also written back: "Grade 4" must give "4" in both places.
    if (name == u"online_level")
        return s.student.value("online_level");
    if (name == u"grade")
        return s.student.value("school_grade");
    if (name == u"perceptReading")
        return opt(s.selectedPerceptReadingStory);
    if (name == u"wpm")
        return s.selectedReadingWpm;
    if (name == u"mode")
        return s.readingModeCode;
    if (name == u"label")
        return s.readingModeLabel;
    if (name == u"spellingMs")
        return s.spellingFlashSpeedMs;
    if (name == u"perceptSpellingMs")
        return s.perceptSpellingMs;
    if (name == u"advMs")
        return s.advSpellingFlashSpeedMs;
    if (name == u"perceptWpm")
        return s.selectedPerceptWpm;
    if (name == u"ticketMode")
        return s.selectedTicketMode;
    if (name == u"ticketGroup")
        return s.selectedTicketGroup;
    if (name == u"ticketMs")
        return s.ticketSpeedMs;
    if (name == u"category")
        return s.perceptCategory;
    if (name == u"group")
        return s.perceptGroup;
    if (name == u"hangman")
        return s.selectedHangmanLevel;
    if (name == u"source")
        return s.settingsSource;
    ADD_FAILURE() << "no field " << name.toStdString();
    return {};
}

} // namespace

TEST(StudentDashboardState, FromStudentReadsEveryColumnTolerantly) {
    // Numbers out of range move to the nearest limit: 1500 wpm becomes 1000, a spelling speed of 5
    // becomes 10 and "Group 9" becomes 6. Text that is no number falls back, so "fast" with a
    // tested speed of 180 gives 180, while a valid 120 wins over a tested 200. A fraction is cut,
    // 150.7 to 150. Of "b12" only the first digit counts, giving letters, group 1.
    const struct {
        const char* name;
        QVariantMap row;
        std::vector<Expect> expect;
    } cases[] = {
        {"the empty row",
         {},
         {{"language", "English"},
          {"level", "1"},
          {"perceptReading", "ML51"},
          {"wpm", 0},
          {"mode", "full"},
          {"label", "Full"},
          {"spellingMs", 2000},
          {"perceptSpellingMs", 250.0},
          {"advMs", 50},
          {"perceptWpm", 0},
          {"ticketMode", "words"},
          {"ticketGroup", "1"},
          {"ticketMs", 2000.0},
          {"category", "letters"},
          {"group", "1"},
          {"hangman", "Primary School"},
          {"source", "none"}}},
        {"1500 wpm", {{"online_reading_speed", "1500"}}, {{"wpm", 1000}}},
        {"no number, tested 180",
         {{"online_reading_speed", "fast"},
          {"tested_reading_speed", 180},
          {"online_reading_method", "line"}},
         {{"wpm", 180}, {"mode", "line"}, {"label", "Line-by-line"}}},
        {"120 over tested 200",
         {{"online_reading_speed", "120"}, {"tested_reading_speed", "200"}},
         {{"wpm", 120}}},
        {"tested speed keeps the method",
         {{"tested_reading_speed", 150.7}, {"online_reading_method", "word"}},
         {{"wpm", 150}, {"mode", "word"}, {"label", "Word-for-word"}}},
        {"a blank before word reads full",
         {{"online_reading_speed", "90"}, {"online_reading_method", " word"}},
         {{"mode", "full"}}},
        {"spelling 5", {{"online_spelling_speed", "5"}}, {{"spellingMs", 10}}},
        {"spelling not a number", {{"online_spelling_speed", "soon"}}, {{"spellingMs", 2000}}},
        {"percept spelling 5000",
         {{"online_percep_spelling_speed", "5000"}},
         {{"perceptSpellingMs", 2500.0}}},
        {"Group 9", {{"online_ticket_group", "Group 9"}}, {{"ticketGroup", "6"}}},
        {"group 0", {{"online_ticket_group", "0"}}, {{"ticketGroup", "1"}}},
        {"ticket 5 ms", {{"online_ticket_speed", 5}}, {{"ticketMs", 10.0}}},
        {"pictures", {{"online_ticket_type", " Picture set"}}, {{"ticketMode", "pictures"}}},
        {"N3X", {{"online_percep_spelling", "N3X"}}, {{"category", "numbers"}, {"group", "3"}}},
        {"b12", {{"online_percep_spelling", "b12"}}, {{"category", "letters"}, {"group", "1"}}},
        {"ml52 in blanks", {{"online_percep_reading", " ml52 "}}, {{"perceptReading", "ML52"}}},
        {"ML54", {{"online_percep_reading", "ML54"}}, {{"perceptReading", "ML51"}}},
        {"AF", {{"learning_language", "AF"}}, {{"language", "Afrikaans"}}},
        {"Zulu", {{"learning_language", "isiZulu"}}, {{"language", "English"}}},
        {"Grade 4 without a level",
         {{"school_grade", "Grade 4"}},
         {{"level", "4"}, {"online_level", "4"}, {"grade", "4"}}},
        {"grade R without a level", {{"school_grade", "R"}}, {{"level", "1"}, {"grade", "R"}}},
        {"level 14 stays 14", {{"online_level", "14"}}, {{"level", "14"}}},
        {"Level 20 is 14", {{"online_level", "Level 20"}}, {{"level", "14"}}},
        {"a level without digits stays", {{"online_level", "tbc"}}, {{"level", "tbc"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // fromStudent gets a copy, so the row in the table stays as the reference for the check
        // that the given map is unchanged.
        QVariantMap given = c.row;
        const auto s = StudentDashboardState::fromStudent(given);
        EXPECT_EQ(given, c.row); // the caller's map is not changed
        // Each case lists only the fields it is about; the remaining ones are covered by the empty
        // row, which names the defaults.
        for (const Expect& e : c.expect)
            EXPECT_EQ(field(s, QString::fromLatin1(e.field)), e.value) << e.field;
    }
}

// Changes left unset keep the old value, and copyWith returns a new state, so s can serve all
// three copies.
TEST(StudentDashboardState, CopyWithKeepsWhatIsNotGivenAndClearsOnlyTheFailureByFlag) {
    auto s = StudentDashboardState::fromStudent({{"online_story", "STORY3"}});
    s.settingsCloudFailureReason = QStringLiteral("offline");
    s.testMode = true;

    StudentDashboardState::Changes none;
    const auto same = s.copyWith(none);
    EXPECT_EQ(same.selectedStory, "STORY3");
    EXPECT_EQ(same.settingsCloudFailureReason, "offline");
    EXPECT_TRUE(same.testMode);

    StudentDashboardState::Changes level;
    level.selectedLevel = QStringLiteral("5");
    level.settingsCloudFailureReason = QStringLiteral("still offline");
    const auto next = s.copyWith(level);
    EXPECT_EQ(next.selectedLevel, "5");
    EXPECT_EQ(next.selectedStory, "STORY3");
    EXPECT_EQ(next.settingsCloudFailureReason, "still offline");

    // An unset reason already means "keep it", so clearing needs a flag of its own. When both are
    // given the flag wins, and the text "ignored" must not appear.
    StudentDashboardState::Changes clear;
    clear.settingsCloudFailureReason = QStringLiteral("ignored");
    clear.clearSettingsCloudFailureReason = true;
    EXPECT_FALSE(s.copyWith(clear).settingsCloudFailureReason);
}

TEST(StudentDashboardState, AdjustmentInputsCompareByValueAndNeverEqualNaN) {
    AdjustmentsInput a{80, 70, 90, true, QStringLiteral("c|s|p|r")};
    AdjustmentsInput b = a;
    EXPECT_EQ(a, b);
    // Equal inputs must have equal hashes, or a hash lookup would miss an entry that is there.
    EXPECT_EQ(qHash(a), qHash(b));
    b.signature = QStringLiteral("c|s|p|x");
    EXPECT_FALSE(a == b);
    // NaN is unequal to itself, and the comparison has to pass that on. Inputs holding one never
    // match an earlier result, not even their own.
    AdjustmentsInput n{std::nan(""), 0, 0, false, {}};
    EXPECT_FALSE(n == n);
}
