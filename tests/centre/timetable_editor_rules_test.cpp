// What the timetable's editors preset, accept and build, and where the next special session is
// suggested, without their widgets.
#include "app/features/affiliated/institution_dashboard/timetable/timetable_editor_rules.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::institution;
using namespace tessaly::institution::editors;
using affiliated::TimetableProfile;
using affiliated::TimetableSpecialSession;

namespace {

TeachingSpace spaceOf(const QString& slug, const QString& name = QStringLiteral("Room")) {
    TeachingSpace s;
    s.slug = slug;
    s.name = name;
    return s;
}

// Arguments follow id, title, start and minutes; the colour is left at its default because the
// tests using this do not look at it.
TimetableSpecialSession special(const QString& id, const QString& title, const QString& start,
                                int minutes) {
    TimetableSpecialSession s;
    s.id = id;
    s.title = title;
    s.startTime = start;
    s.durationMinutes = minutes;
    return s;
}

// Carries the id "roster_time" and no teaching space, which makes it the centre-wide roster; tests
// that need a linked one set the slug afterwards.
TimetableProfile rosterProfile(const QString& start, int minutes,
                               QList<TimetableSpecialSession> specials = {}) {
    TimetableProfile p;
    p.profileId = QStringLiteral("roster_time");
    p.startTime = start;
    p.durationMinutes = minutes;
    p.specialSessions = std::move(specials);
    return p;
}

} // namespace

TEST(TimetableEditorRules, TheSessionEditorPresetsFromTheFirstSourceThatHasAValue) {
    // Neither a session, a profile nor presets: the last resorts, and no space to choose.
    const SessionEditorStart bare = sessionEditorStart({}, {});
    EXPECT_FALSE(bare.editing);
    EXPECT_EQ(bare.draft.name, "Tessaly");
    EXPECT_EQ(bare.draft.code, "011");
    EXPECT_EQ(bare.draft.duration, "45");
    EXPECT_EQ(bare.draft.colour, "#5FBF3F");
    EXPECT_EQ(bare.draft.languageKey, "english");
    EXPECT_EQ(bare.draft.levelCode, "grade 2");
    EXPECT_FALSE(bare.draft.teachingSpaceSlug);
    // The bare draft fills every other field but cannot be saved until a space is chosen.
    EXPECT_EQ(validateSession(bare.draft).teachingSpace, FieldError::chooseSpace);

    InstitutionTimetableState state;
    // Three spaces, so that preset, profile, active and first choice can each lead to a result
    // that tells them apart.
    state.teachingSpaces = {spaceOf("a"), spaceOf("b"), spaceOf("p")};
    TimetableProfile profile = rosterProfile("08:00", 40);
    profile.classSessionName = QStringLiteral("Profile name");
    profile.languageKey = QStringLiteral("zulu");
    profile.teachingSpaceSlug = QStringLiteral(" p ");
    state.profiles = {profile};

    SessionPresets given;
    given.initialName = QString(); // given, though empty: used as it is
    // Blank counts as not given here, in contrast to the empty name above, which is used and hides
    // the profile's name.
    given.initialTeachingSpaceSlug = QStringLiteral("  ");
    ClassSession stored;
    stored.slug = QStringLiteral("s1");
    stored.code = QStringLiteral("K9");
    stored.language = QStringLiteral("klingon"); // not a choice: kept unchanged
    stored.teachingSpaceSlug = QStringLiteral("b");
    given.initialSession = stored;
    const SessionEditorStart edit = sessionEditorStart(given, state);
    EXPECT_TRUE(edit.editing);
    EXPECT_EQ(edit.draft.name, "");
    EXPECT_EQ(edit.draft.code, "K9") << "the session's own";
    // The stored session's language comes before the profile's "zulu".
    EXPECT_EQ(edit.draft.languageKey, "klingon");
    // The profile's 40 minutes do not preset the length of a session.
    EXPECT_EQ(edit.draft.duration, "45");
    EXPECT_EQ(edit.draft.teachingSpaceSlug, "p")
        << "a blank preset slug falls through to the profile's space, not the session's";
    // Saving passes the unlisted language through, so opening and saving an old session does not
    // change it.
    EXPECT_EQ(sessionValues(edit.draft).language, "klingon");

    // The teaching space's fall-through, one source taken away at a time.
    struct Case {
        // The order is preset, profile, active space, first space, with blanks skipped and slugs
        // trimmed. The last case marks the limit: "gone" is a real value, so the search stops
        // there, and as no such space is offered nothing is chosen, although the profile's "p"
        // would have been valid.
        const char* what;
        std::optional<QString> preset;
        QString profileSpace;
        std::optional<QString> active;
        std::optional<QString> chosen;
    } cases[] = {
        {"preset", QStringLiteral(" a "), "p", QStringLiteral("b"), QStringLiteral("a")},
        {"profile", std::nullopt, " p ", QStringLiteral("b"), QStringLiteral("p")},
        {"active", QStringLiteral(""), "", QStringLiteral(" b"), QStringLiteral("b")},
        {"first", std::nullopt, "", std::nullopt, QStringLiteral("a")},
        {"not offered", QStringLiteral("gone"), "p", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a source removed in one is back for the next.
        InstitutionTimetableState s = state;
        s.profiles[0].teachingSpaceSlug = c.profileSpace;
        s.activeTeachingSpaceSlug = c.active;
        SessionPresets p;
        p.initialTeachingSpaceSlug = c.preset;
        EXPECT_EQ(sessionEditorStart(p, s).draft.teachingSpaceSlug, c.chosen) << c.what;
    }
}

TEST(TimetableEditorRules, EditorFieldsAreRefusedWithTheirMessages) {
    // A valid draft at the edges of what is accepted; each case below spoils one field of it, so
    // an error can only come from that change.
    SessionDraft ok;
    ok.name = QStringLiteral(" Juniors ");
    ok.code = QStringLiteral("  ABCDEFGHIJKLMNOPQRST  "); // 20 characters once trimmed
    ok.duration = QStringLiteral(" 480 ");
    ok.colour = QStringLiteral("#5fbf3f");
    ok.teachingSpaceSlug = QStringLiteral("a");
    ASSERT_TRUE(validateSession(ok).ok());
    // Values are trimmed when the session is built, matching the trimmed text that validation
    // measured.
    const ClassSession saved = sessionValues(ok);
    EXPECT_EQ(saved.code, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(saved.name, "Juniors");
    EXPECT_EQ(saved.colour, "#5fbf3f") << "saved in the case typed";
    EXPECT_EQ(saved.duration, 480);

    struct Case {
        const char* what;
        std::function<void(SessionDraft&)> change;
        // A pointer to the error member lets one loop check a different field in each case.
        FieldError SessionErrors::*field;
        FieldError error;
    } cases[] = {
        {"blank name", [](SessionDraft& d) { d.name = "   "; }, &SessionErrors::name,
         FieldError::enterName},
        {"blank code", [](SessionDraft& d) { d.code = " "; }, &SessionErrors::code,
         FieldError::enterCode},
        {"21 characters", [](SessionDraft& d) { d.code = "ABCDEFGHIJKLMNOPQRSTU"; },
         &SessionErrors::code, FieldError::maxCode},
        {"duration 0", [](SessionDraft& d) { d.duration = "0"; }, &SessionErrors::duration,
         FieldError::validDuration},
        {"duration -5", [](SessionDraft& d) { d.duration = "-5"; }, &SessionErrors::duration,
         FieldError::validDuration},
        {"duration 4.5", [](SessionDraft& d) { d.duration = "4.5"; }, &SessionErrors::duration,
         FieldError::validDuration},
        {"no #", [](SessionDraft& d) { d.colour = "5fbf3f"; }, &SessionErrors::colour,
         FieldError::hexColour},
        {"seven digits", [](SessionDraft& d) { d.colour = "#5fbf3f0"; }, &SessionErrors::colour,
         FieldError::hexColour},
        {"no space", [](SessionDraft& d) { d.teachingSpaceSlug.reset(); },
         &SessionErrors::teachingSpace, FieldError::chooseSpace},
    };
    for (const Case& c : cases) {
        SessionDraft d = ok;
        c.change(d);
        const SessionErrors e = validateSession(d);
        EXPECT_EQ(e.*c.field, c.error) << c.what;
        // The overall result has to fail along with the single field, since ok() is what tells the
        // editor it may save.
        EXPECT_FALSE(e.ok()) << c.what;
    }

    // Takes the fields in the order name, capacity, colour, so each check below shows which one
    // was spoiled.
    const auto space = [](const char* name, const char* capacity, const char* colour) {
        return validateSpace(SpaceDraft{name, capacity, colour});
    };
    EXPECT_TRUE(space("Room", "250", "#673AB7").ok());
    // Refused in the editor, so 0 does not get as far as a save from there.
    EXPECT_EQ(space("Room", "0", "#673AB7").capacity, FieldError::validCapacity);
    EXPECT_EQ(space("  ", "10", "#673AB7").name, FieldError::enterName);
    EXPECT_EQ(spaceValues(SpaceDraft{" Blue room ", " 12 ", " #4A90E2 "}).name, "Blue room");

    // The hour needs two digits: "08:00" has the right form, "8:00" does not.
    EXPECT_EQ(validateRosterTime("8:00", "45").startTime, FieldError::useClock);
    // Two digits, a colon and two digits are enough once blanks are trimmed. Code that goes on to
    // use the time must therefore cope with an hour of 25.
    EXPECT_TRUE(validateRosterTime(" 25:70 ", "45").ok()) << "only the form is checked";
    EXPECT_EQ(validateRosterTime("08:00", "x").duration, FieldError::enterDuration);
    // Several fields are bad at once; the title's error is still reported in its own place.
    EXPECT_EQ(validateSpecialSession({" ", "8:00", "0", "#FF9800"}).title, FieldError::enterTitle);
    EXPECT_EQ(validateSpecialSession({"Break", "8:00", "15", "#FF9800"}).startTime,
              FieldError::useClock);
    EXPECT_EQ(validateSpecialSession({"Break", "08:00", "0", "#FF9800"}).duration,
              FieldError::enterDuration);
}

TEST(TimetableEditorRules, ParseHexColorReadsOpaqueTranslucentAndFallsBackToViolet) {
    // The fallback for text that cannot be read as a colour, written with full alpha.
    const QColor violet = QColor::fromRgba(0xFF673AB7);
    struct Case {
        const char* text;
        // Expected value as alpha, red, green, blue. Six digits are made opaque, so "#5fbf3f"
        // gives FF5FBF3F; other lengths are read as the number they spell, so "#123" becomes
        // 00000123 with alpha 0. A "0x" prefix is not accepted and gives the fallback.
        QRgb argb;
    } cases[] = {
        {"", violet.rgba()},         {"#", violet.rgba()},
        {"  ", violet.rgba()},       {"#zzzzzz", violet.rgba()},
        {"0xFF00FF", violet.rgba()}, {" #5fbf3f ", 0xFF5FBF3F},
        {"#80FF0000", 0x80FF0000},   {"#123", 0x00000123},
        {"1#5FBF3F", 0x15FBF3F}, // only the first "#" goes: seven digits, alpha 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(_parseHexColor(QString::fromLatin1(c.text)).rgba(), c.argb) << c.text;
    // Alpha 80 is 128 of 255, about 0.502; the tolerance allows for floating-point rounding.
    EXPECT_NEAR(_parseHexColor("#80FF0000").alphaF(), 128.0 / 255.0, 1e-6);
}

TEST(TimetableEditorRules, TheNextSpecialSessionIsSuggestedOneSlotAfterTheDaysLastOne) {
    // A fixed date keeps the result independent of the day the test runs.
    const QDate monday(2026, 1, 5);
    const dashboard::RosterTiming timing; // 07:30 and 45 minutes on the roster
    struct Case {
        const char* what;
        // The profile supplies the start and the slot length; its special sessions decide how late
        // the day's last end is.
        TimetableProfile profile;
        // With a break ending at 10:30, one slot of 45 minutes more gives 11:15. Long ends at
        // 11:30 although Short starts later, hence 12:15. When no slot starts at or after the last
        // end, that end itself is suggested: 16:30 plus 120 minutes is 18:30. A day without slots
        // gives the profile's start, and an unreadable start gives the roster's 07:30 plus 45
        // minutes, 08:15.
        QString suggestion;
    } cases[] = {
        {"no special session", rosterProfile("08:00", 45), "08:45"},
        {"a break 10:15 to 10:30", rosterProfile("08:00", 45, {special("b", "Break", "10:15", 15)}),
         "11:15"},
        {"the latest end counts, not the last start",
         rosterProfile("08:00", 45,
                       {special("l", "Long", "09:30", 120), special("s", "Short", "10:00", 10)}),
         "12:15"},
        {"every slot starts before the end",
         rosterProfile("15:00", 45, {special("x", "Assembly", "16:30", 120)}), "18:30"},
        {"no slots at all", rosterProfile("17:00", 45), "17:00"},
        {"a start that is no clock time", rosterProfile("25:70", 45), "08:15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(suggestNextSpecialSessionStart(c.profile, monday, timing), c.suggestion)
            << c.what;
}

TEST(TimetableEditorRules, SpecialSessionsKeepTheirIdAndAreFoundByTheirPlace) {
    // No stored session, which means the editor is creating one. The start then comes from the
    // suggestion, or is 10:00 if there is none.
    const std::optional<TimetableSpecialSession> none;
    EXPECT_EQ(specialSessionStart(none, std::nullopt).startTime, "10:00");
    EXPECT_EQ(specialSessionStart(none, QStringLiteral("11:15")).startTime, "11:15");
    EXPECT_EQ(specialSessionStart(none, std::nullopt).colour, "#FF9800");

    // The last argument is the clock value that goes into a new id, and the one before it is the
    // start to fall back on.
    const TimetableSpecialSession made =
        specialSessionFrom({" Tea ", " 24:00 ", "20", "#009688"}, none, "07:30", 1234);
    EXPECT_EQ(made.id, "special_1234");
    EXPECT_EQ(made.title, "Tea");
    EXPECT_EQ(made.startTime, "07:30") << "no clock time: the roster's start";
    EXPECT_EQ(made.durationMinutes, 20);
    // A one-digit hour is padded here, though the form check refuses it. The padding matters
    // because a sort by text would place "9:05" after "10:00".
    EXPECT_EQ(specialSessionFrom({"Tea", "9:05", "20", "#009688"}, none, "07:30", 1).startTime,
              "09:05");

    // Two stored entries without an id: the one edited or deleted is the one at that place.
    const QList<TimetableSpecialSession> stored{special("", "Break", "10:00", 15),
                                                special("", "Lunch", "12:00", 30)};
    // Passing the stored entry makes this an edit, so the clock value 99 is not used for an id.
    const TimetableSpecialSession edited =
        specialSessionFrom({"Lunch", "09:00", "30", "#009688"}, stored[1], "07:30", 99);
    EXPECT_EQ(edited.id, "") << "no id is invented for an entry stored without one";
    // The index refers to the list before sorting: Lunch is replaced at place 1 and then moves to
    // 0, because 09:00 comes before 10:00. An index held from before an edit may thus point at
    // another entry afterwards.
    const QList<TimetableSpecialSession> after = withSpecialSession(stored, 1, edited);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].title, "Lunch") << "sorted again by start";
    EXPECT_EQ(after[0].startTime, "09:00");
    EXPECT_EQ(after[1].title, "Break");
    EXPECT_EQ(after[1].startTime, "10:00");
    // Works on the untouched original list, where place 0 is still Break. With both ids empty, a
    // removal by id could not tell the two apart.
    const QList<TimetableSpecialSession> left = withoutSpecialSession(stored, 0);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].title, "Lunch");

    // The roster time sheet's provisional timing: a duration that is no number takes the
    // opening profile's, else 45.
    InstitutionTimetableState opened;
    // A profile of 50 minutes, so that its value can be told from the last resort of 45.
    opened.profiles = {rosterProfile("08:00", 50)};
    EXPECT_EQ(rosterTimeProfileInput(opened, " 08:00 ", "x", "#5FBF3F", {}).durationMinutes, 50);
    EXPECT_EQ(rosterTimeProfileInput({}, "08:00", "x", "#5FBF3F", {}).durationMinutes, 45);
    // Blanks are trimmed but the time is not corrected, so the typed text reaches the provisional
    // profile as it stands.
    EXPECT_EQ(rosterTimeProfileInput(opened, " 25:70 ", "30", "#5FBF3F", {}).startTime, "25:70");
    EXPECT_EQ(rosterTimeProfileInput(opened, "08:00", "30", "#5FBF3F", {}).profileId,
              "roster_time");
    EXPECT_FALSE(rosterTimeProfileInput(opened, "08:00", "30", "#5FBF3F", {}).teachingSpaceSlug)
        << "centre-wide: no space";
}

// Guards against a roster time saved for one space being written over another's: the only stored
// profile belongs to blue while green is active.
TEST(TimetableEditorRules, ARosterTimeForALinkedSpaceWithoutItsOwnTimingKeepsTheSpace) {
    InstitutionTimetableState state;
    TeachingSpace green = spaceOf("green", "Green room");
    // Capacity and colour are set to values the roster input does not carry, so finding them in
    // the result proves they came from the space.
    green.capacity = 12;
    green.colour = QStringLiteral("#43A047");
    state.teachingSpaces = {spaceOf("blue", "Blue room"), green};
    TimetableProfile blue = rosterProfile("08:00", 45);
    blue.teachingSpaceSlug = QStringLiteral("blue");
    blue.teachingSpaceName = QStringLiteral("Blue room");
    state.profiles = {blue};
    state.activeTeachingSpaceSlug = QStringLiteral("green");

    // Two steps, as when saving: the sheet's input is turned into a profile first, then completed
    // from the state. The id is formed from the active slug, "roster_space_" plus "green", which
    // keeps blue's "roster_time" entry apart.
    const TimetableProfile saved = dashboard::profileForSaving(
        rosterTimeProfileInput(state, "09:00", "40", "#5FBF3F", {}), state, "staff-9");
    EXPECT_EQ(saved.profileId, "roster_space_green");
    EXPECT_EQ(saved.teachingSpaceSlug, "green") << "saving it keeps the roster linked";
    EXPECT_EQ(saved.teachingSpaceName, "Green room");
    EXPECT_EQ(saved.teachingSpaceCapacity, 12);
    EXPECT_EQ(saved.teachingSpaceColour, "#43A047");
    EXPECT_EQ(saved.startTime, "09:00");

    // The space's own timing keeps its fields as they are.
    state.activeTeachingSpaceSlug = QStringLiteral("blue");
    // With blue active its existing profile is found, so the id stays "roster_time" and no
    // "roster_space_blue" is made beside it.
    const TimetableProfile kept = dashboard::profileForSaving(
        rosterTimeProfileInput(state, "09:00", "40", "#5FBF3F", {}), state, "staff-9");
    EXPECT_EQ(kept.profileId, "roster_time");
    EXPECT_EQ(kept.teachingSpaceSlug, "blue");
    // Nothing here sets a capacity for blue, so 10 is a default that saving leaves alone.
    EXPECT_EQ(kept.teachingSpaceCapacity, 10);
}
