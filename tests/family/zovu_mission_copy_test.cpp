/*
 * Pins the texts and flags a mission's JSON row leads to, in English and in Afrikaans. Each row is
 * parsed, reduced by zovuMissionFacts and handed with a language flag to ZovuMissionCopy, whose
 * accessors are then compared with literal expectations. Two tables of wordings run through the
 * same helper, one per language, and a third table checks the flags that describe the activity and
 * the way of checking. The cases share no mutable state, so their order does not matter. Several
 * rows leave out keys or give them the wrong type, because the copy must still have something to
 * say for them.
 */
#include "app/features/family_missions/zovu_mission_copy.h"
#include "app/features/family_missions/zovu_mission_row.h"

#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

Json row(const char* text) {
    // The parse result is dereferenced directly, so each text passed in has to be valid JSON.
    // Missing keys and values of an unexpected type are fine here, since several cases depend on
    // such rows getting as far as zovuMissionFacts.
    return *json::parse(QByteArray(text));
}

// One mission and every text the copy gives for it; "" where a case does not look.
struct Wording {
    // Label for the failure trace only; it takes no part in a comparison. The tables fill this
    // struct by position and every field is a const char*, so swapping two fields or two texts
    // still compiles and merely compares the wrong pair. Give all the fields in each case: one
    // left off the end would become a null pointer, which the check in expectWording dereferences.
    const char* what;
    const char* row;
    const char* type;
    const char* start;
    const char* checker;
    const char* reward;
    // Set for arcade_practice missions only. In the other cases it is "", which leaves the goal
    // unchecked rather than asserting that it is empty.
    const char* goal;
    // The parent and the child can get different texts for one mission, mainly when a parent
    // reviews it, so the two are held apart. Where the service checks, the English cases that fill
    // in both expect the same sentence twice.
    const char* parent;
    const char* child;
};

// Builds one copy from the case's row and compares each text the case fills in. The language is a
// parameter, not part of the case, so a row used in both tables shows how the same facts read in
// each language.
void expectWording(const Wording& w, bool afrikaans) {
    // Adds the case's label to any failure reported below; without it a failure inside the loop
    // would not tell which table entry it came from.
    SCOPED_TRACE(w.what);
    const ZovuMissionCopy copy(zovuMissionFacts(row(w.row)), afrikaans);
    // EXPECT_EQ does not stop the function, so one run reports every wrong text of a case. The
    // field name is streamed into the message because all the comparisons share this one line.
    auto check = [](const char* expected, const QString& actual, const char* field) {
        // An empty expectation skips the comparison, so a table entry cannot assert that a text is
        // empty. The expected text is decoded as UTF-8 because the wordings contain characters
        // outside ASCII, such as "·", "ë" and "’".
        if (*expected)
            EXPECT_EQ(actual, QString::fromUtf8(expected)) << field;
    };
    check(w.type, copy.type(), "type");
    check(w.start, copy.start(), "start");
    check(w.checker, copy.checker(), "checker");
    check(w.reward, copy.reward(), "reward");
    check(w.goal, copy.goal(), "goal");
    // The argument picks the reader: false gives the parent's instructions, true the child's.
    check(w.parent, copy.instructions(false), "instructions for the parent");
    check(w.child, copy.instructions(true), "instructions for the child");
}

// Has no activity at all, so the kind must be inferred: with parent_review the mission reads as a
// home task. Both language tables use it, and a change here shifts both, including the "5 Raviz"
// they expect.
const char* const kReviewed = R"({"verification":"parent_review","status":"ACTIVE","stars":5})";
// Also has no activity, but server_completion makes it a general activity instead of a home task.
// The stars key is left out on purpose: a missing amount reads as not confirmed, which differs
// from an amount of 0.
const char* const kChecked = R"({"verification":"server_completion","status":"ACTIVE"})";

// The status decides first which instructions apply. Cancelled and expired missions get one fixed
// sentence whichever way they are checked, pending ones tell the parent to act and the child to
// wait, and only open ones explain how to finish. The reward depends on the stars before the
// status: 0 stars with APPROVED stays "Practice only · no Raviz", while 12 stars with APPROVED
// becomes "12 Raviz earned".
TEST(ZovuMissionCopy, EnglishWording) {
    // The percentage target becomes a count out of 8, rounded up, except for the word game, which
    // states the percentage itself. So 80 gives 6.4 and reads 7 of 8, 75 gives exactly 6, 100
    // gives 8, and 1 gives 0.08 and reads 1 of 8. A target of 0 reads like a missing one:
    // "Complete one round". The band may be a number or a numeric text, as "3" yields Level 3. The
    // language named in the word game's instructions comes from the row, so an English text can
    // say Afrikaans.
    const Wording cases[] = {
        {"no activity, a parent reviews: a home task", kReviewed, "Home task", "Read task",
         "Parent approval", "5 Raviz", "",
         "Your child completes the task in Kid Mode and taps I finished. You check it before "
         "awarding Raviz.",
         "Finish the home task, then tap I finished. Your parent checks it before you earn "
         "Raviz."},
        {"no activity, the service checks", kChecked, "Tessaly activity", "Open activity",
         "Checked by Tessaly", "Raviz not confirmed", "",
         "Complete your Tessaly lesson. Tessaly checks completion.",
         "Complete your Tessaly lesson. Tessaly checks completion."},
        {"neither way of checking, still open",
         R"({"activity":{"kind":"lesson"},"verification":"","status":"ACTIVE","stars":3})",
         "Tessaly lesson", "Open lesson", "Completion check needed", "3 Raviz", "",
         "Connect and refresh to confirm how this mission is checked.",
         "Connect and refresh to confirm how this mission is checked."},
        {"zero stars, approved: practice only before the status",
         R"({"activity":{"kind":"arcade"},"verification":"server_completion","status":"APPROVED","stars":0})",
         "Arcade activity", "Open Arcade", "", "Practice only · no Raviz", "",
         "Practice completed and checked.", "Practice completed and checked."},
        {"paid and approved",
         R"({"activity":{"kind":"arcade"},"verification":"server_completion","status":"APPROVED","stars":12})",
         "", "", "", "12 Raviz earned", "",
         "Completed and checked. This award is saved in your Raviz history.", ""},
        {"an arcade mission, paid",
         R"({"activity":{"kind":"arcade"},"verification":"server_completion","status":"ACTIVE","stars":4})",
         "", "", "", "4 Raviz", "",
         "Complete one Arcade mission. Other games do not finish this mission. Razur and XP "
         "follow normal Tessaly rules. Return to My Team to confirm these Raviz. Tessaly checks "
         "completion before awarding Raviz.",
         ""},
        {"a lesson a parent reviews, for the child",
         R"({"activity":{"kind":"lesson"},"verification":"parent_review","status":"ACTIVE"})",
         "Tessaly lesson", "Open lesson", "Parent approval", "Raviz not confirmed", "",
         "Your child completes the activity in Kid Mode and taps I finished. You check it.",
         "Complete the lesson, then tap I finished. Your parent checks it."},
        {"an arcade activity a parent reviews, for the child",
         R"({"activity":{"kind":"arcade"},"verification":"parent_review","status":"ACTIVE","stars":2})",
         "", "", "", "", "", "",
         "Play the Arcade activity, then tap I finished. Your parent checks it before you earn "
         "Raviz."},
        {"a home task for the child",
         R"({"activity":{"kind":"home"},"verification":"parent_review","status":"ACTIVE","stars":1})",
         "Home task", "Read task", "Parent approval", "1 Raviz", "", "",
         "Finish the home task, then tap I finished. Your parent checks it before you earn "
         "Raviz."},
        {"the word game at 60, paid, in Afrikaans",
         R"({"activity":{"kind":"arcade_practice","game":"quandra","band":2,"language":"af","minimumAccuracyPercent":60},"verification":"server_completion","status":"ACTIVE","stars":8})",
         "Quan-dra Words · Level 2", "Start practice", "Checked by Tessaly", "8 Raviz",
         "Solve a word with at least 60% accuracy",
         "Solve a word with at least 60% accuracy in Quan-dra Words, Level 2, Afrikaans. Tessaly "
         "checks your result. Keep your normal Razur and XP; return to My Team to confirm the "
         "extra Raviz.",
         ""},
        {"the word game without a target, unpaid, in English",
         R"({"activity":{"kind":"arcade_practice","game":"quandra","band":"3","language":"en"},"verification":"server_completion","status":"ACTIVE","stars":0})",
         "Quan-dra Words · Level 3", "", "", "", "Solve one word",
         "Solve one word in Quan-dra Words, Level 3, English. Tessaly checks your result. Keep "
         "your normal Razur and XP; return to My Team to confirm completion.",
         ""},
        {"another game at 80",
         R"({"activity":{"kind":"arcade_practice","game":"space_radar","band":1,"minimumAccuracyPercent":80}})",
         "Space Radar · Level 1", "Start practice", "", "", "Get at least 7 of 8 correct", "", ""},
        {"another game at 75",
         R"({"activity":{"kind":"arcade_practice","game":"space_radar","minimumAccuracyPercent":75}})",
         "", "", "", "", "Get at least 6 of 8 correct", "", ""},
        {"another game at 100",
         R"({"activity":{"kind":"arcade_practice","game":"space_radar","minimumAccuracyPercent":100}})",
         "", "", "", "", "Get at least 8 of 8 correct", "", ""},
        {"another game at 1",
         R"({"activity":{"kind":"arcade_practice","game":"space_radar","minimumAccuracyPercent":1}})",
         "", "", "", "", "Get at least 1 of 8 correct", "", ""},
        {"another game at 0",
         R"({"activity":{"kind":"arcade_practice","game":"space_radar","minimumAccuracyPercent":0}})",
         "", "", "", "", "Complete one round", "", ""},
        {"another game without a target",
         R"({"activity":{"kind":"arcade_practice","game":"space_radar"}})", "", "", "", "",
         "Complete one round", "", ""},
        {"an unknown game",
         R"({"activity":{"kind":"arcade_practice","game":"moon_golf","band":4}})",
         "Arcade practice · Level 4", "", "", "", "", "", ""},
        {"pending, paid",
         R"({"activity":{"kind":"home"},"verification":"parent_review","status":"PENDING","stars":6})",
         "", "", "", "6 Raviz", "",
         "Check the completed activity, then approve or ask your child to try again.",
         "Sent to your parent. Your Raviz have not been awarded yet."},
        {"pending, unpaid",
         R"({"activity":{"kind":"home"},"verification":"parent_review","status":"PENDING"})", "",
         "", "", "", "",
         "Check the completed activity, then approve or ask your child to try again.",
         "Sent to your parent for approval."},
        {"cancelled", R"({"verification":"parent_review","status":"CANCELLED","stars":3})", "", "",
         "", "", "", "This mission has been cancelled.", "This mission has been cancelled."},
        {"expired", R"({"verification":"server_completion","status":"EXPIRED","stars":3})", "", "",
         "", "", "", "The deadline for this mission has passed.",
         "The deadline for this mission has passed."},
        {"another kind falls to the generic wording",
         R"({"activity":{"kind":"quiz"},"verification":"parent_review","status":"ACTIVE"})",
         "Tessaly activity", "Open activity", "Parent approval", "", "",
         "Your child completes the activity in Kid Mode and taps I finished. You check it.", ""},
    };
    // The false here selects English for the whole table.
    for (const Wording& w : cases)
        expectWording(w, false);
}

// These are not line-by-line translations of the English cases. A lesson reviewed by a parent has
// its own child text in English but falls back to the general activity wording here, and the
// parent of a home task also reads the general wording. Game names stay in English, even the
// fallback for an unknown game, while the level word is translated: "Arcade practice · Vlak 4".
TEST(ZovuMissionCopy, AfrikaansWording) {
    // Missions the service checks share one ending, built after the task sentence: who checks,
    // which rules apply, and what to confirm. The last part follows the stars: 4 or 8 stars end
    // with confirming the bonus, while a row without stars ends with confirming completion. The
    // row's language is translated as well, so "en" appears as Engels.
    const Wording cases[] = {
        {"no activity, a parent reviews: a home task", kReviewed, "Huistaak", "Lees taak",
         "Ouergoedkeuring", "5 Raviz", "",
         "Jou speler voltooi die aktiwiteit in Kindermodus en tik Ek is klaar. Jy gaan dit na "
         "voordat Raviz toegeken word.",
         "Voltooi die huistaak en tik Ek is klaar. Jou ouer gaan dit na voordat jy Raviz "
         "verdien."},
        {"no activity, the service checks", kChecked, "Tessaly-aktiwiteit", "Maak aktiwiteit oop",
         "Deur Tessaly nagegaan", "Raviz is nie bevestig nie", "",
         "Voltooi jou Tessaly-les. Tessaly gaan voltooiing na. Gewone Razur- en XP-reëls geld. "
         "Keer terug na My Span om voltooiing te bevestig.",
         ""},
        {"neither way of checking, still open",
         R"({"activity":{"kind":"lesson"},"verification":"","status":"ACTIVE","stars":3})",
         "Tessaly-les", "Maak les oop", "Voltooiing moet nagegaan word", "3 Raviz", "",
         "Koppel en verfris om te bevestig hoe hierdie missie nagegaan word.", ""},
        {"zero stars, approved",
         R"({"activity":{"kind":"arcade"},"verification":"server_completion","status":"APPROVED","stars":0})",
         "Arcade-aktiwiteit", "Maak Arcade oop", "", "Slegs oefening · geen Raviz", "",
         "Oefening voltooi en nagegaan.", ""},
        {"paid and approved",
         R"({"activity":{"kind":"arcade"},"verification":"server_completion","status":"APPROVED","stars":12})",
         "", "", "", "12 Raviz verdien", "",
         "Voltooi en nagegaan. Die beloning is in jou Zovu-geskiedenis gestoor.", ""},
        {"an arcade mission, paid",
         R"({"activity":{"kind":"arcade"},"verification":"server_completion","status":"ACTIVE","stars":4})",
         "", "", "", "", "",
         "Voltooi een Arcade-missie. Ander speletjies voltooi nie hierdie missie nie. Tessaly gaan "
         "voltooiing na. Gewone Razur- en XP-reëls geld. Keer terug na My Span om die Zovu-bonus "
         "te bevestig.",
         ""},
        {"a lesson a parent reviews: no wording of its own",
         R"({"activity":{"kind":"lesson"},"verification":"parent_review","status":"ACTIVE"})", "",
         "", "", "", "",
         "Jou speler voltooi die aktiwiteit in Kindermodus en tik Ek is klaar. Jy gaan dit na.",
         "Voltooi die aktiwiteit en tik Ek is klaar. Jou ouer gaan dit na."},
        {"a home task for the child",
         R"({"activity":{"kind":"home"},"verification":"parent_review","status":"ACTIVE","stars":1})",
         "Huistaak", "Lees taak", "", "", "", "",
         "Voltooi die huistaak en tik Ek is klaar. Jou ouer gaan dit na voordat jy Raviz "
         "verdien."},
        {"the word game at 60, paid, in Afrikaans",
         R"({"activity":{"kind":"arcade_practice","game":"quandra","band":2,"language":"af","minimumAccuracyPercent":60},"verification":"server_completion","status":"ACTIVE","stars":8})",
         "Quan-dra Words · Vlak 2", "Begin oefen", "Deur Tessaly nagegaan", "8 Raviz",
         "Los ’n woord met minstens 60% akkuraatheid op",
         "Los ’n woord met minstens 60% akkuraatheid op in Quan-dra Words, Vlak 2, Afrikaans. "
         "Tessaly gaan voltooiing na. Gewone Razur- en XP-reëls geld. Keer terug na My Span om "
         "die Zovu-bonus te bevestig.",
         ""},
        {"the word game without a target, in English",
         R"({"activity":{"kind":"arcade_practice","game":"quandra","band":3,"language":"en"},"verification":"server_completion","status":"ACTIVE"})",
         "", "", "", "", "Los een woord op",
         "Los een woord op in Quan-dra Words, Vlak 3, Engels. Tessaly gaan voltooiing na. Gewone "
         "Razur- en XP-reëls geld. Keer terug na My Span om voltooiing te bevestig.",
         ""},
        {"another game at 80",
         R"({"activity":{"kind":"arcade_practice","game":"space_radar","minimumAccuracyPercent":80}})",
         "", "", "", "", "Kry minstens 7 uit 8 reg", "", ""},
        {"another game at 0",
         R"({"activity":{"kind":"arcade_practice","game":"space_radar","minimumAccuracyPercent":0}})",
         "", "", "", "", "Voltooi een rondte", "", ""},
        {"an unknown game keeps its English name",
         R"({"activity":{"kind":"arcade_practice","game":"moon_golf","band":4}})",
         "Arcade practice · Vlak 4", "", "", "", "", "", ""},
        {"pending, paid",
         R"({"activity":{"kind":"home"},"verification":"parent_review","status":"PENDING","stars":6})",
         "", "", "", "", "",
         "Gaan die voltooide aktiwiteit na. Keur dit goed of vra jou speler om weer te probeer.",
         "Aan jou ouer gestuur vir goedkeuring. Jou Raviz is nog nie toegeken nie."},
        {"pending, unpaid",
         R"({"activity":{"kind":"home"},"verification":"parent_review","status":"PENDING"})", "",
         "", "", "", "", "", "Aan jou ouer gestuur vir goedkeuring."},
        {"cancelled", R"({"verification":"parent_review","status":"CANCELLED"})", "", "", "", "",
         "", "Hierdie missie is gekanselleer.", "Hierdie missie is gekanselleer."},
        {"expired", R"({"verification":"server_completion","status":"EXPIRED"})", "", "", "", "",
         "", "Die sperdatum vir hierdie missie is verby.",
         "Die sperdatum vir hierdie missie is verby."},
    };
    // Same helper as the English table, with true selecting Afrikaans.
    for (const Wording& w : cases)
        expectWording(w, true);
}

// The wording tables show these flags only through the texts they lead to; here they are compared
// directly, so a wrong classification shows up as such. The two checks after the loop cover a
// stars value of the wrong type and a game id that needs no kind to be named.
TEST(ZovuMissionCopy, FlagsFollowTheActivityAndTheWayOfChecking) {
    struct Case {
        const char* row;
        // An absent kind is nullopt, not an empty string, so a row without a usable kind stays
        // distinct from one that names it.
        std::optional<QString> kind;
        // True for kind "home" whatever the way of checking, and also when there is no kind but a
        // parent reviews. With no kind and no verification it stays false, as the last row shows.
        bool homeTask;
        // Follows the kind "arcade_practice"; a plain "lesson" or "home" leaves it false.
        bool targeted;
        // This and appCheck each follow one verification value. They are not opposites: a row
        // without verification leaves both false.
        bool parentReview;
        bool appCheck;
    };
    // Example: for a null activity with server_completion, no kind is found and no parent reviews,
    // so homeTask is false and only appCheck is true. Change the verification to parent_review, as
    // in the first row, and homeTask and parentReview become true instead.
    const Case cases[] = {
        {R"({"verification":"parent_review"})", std::nullopt, true, false, true, false},
        {R"({"activity":null,"verification":"server_completion"})", std::nullopt, false, false,
         false, true},
        {R"({"activity":{"kind":"home"},"verification":"server_completion"})",
         QStringLiteral("home"), true, false, false, true},
        {R"({"activity":{"kind":"lesson"},"verification":"parent_review"})",
         QStringLiteral("lesson"), false, false, true, false},
        {R"({"activity":{"kind":"arcade_practice","game":"hangman"}})",
         QStringLiteral("arcade_practice"), false, true, false, false},
        // Outside the row's types: read as absent.
        {R"({"activity":"home","verification":"parent_review","stars":"5"})", std::nullopt, true,
         false, true, false},
        {R"({"activity":{"kind":7}})", std::nullopt, false, false, false, false},
    };
    for (const Case& c : cases) {
        // These cases carry no label, so the row's JSON itself identifies a failing one.
        SCOPED_TRACE(c.row);
        // The flags are read from an English copy only.
        const ZovuMissionCopy copy(zovuMissionFacts(row(c.row)), false);
        // Compares two optionals: they match when both are empty or when both hold the same text.
        EXPECT_EQ(copy.kind(), c.kind);
        EXPECT_EQ(copy.homeTask(), c.homeTask);
        EXPECT_EQ(copy.targeted(), c.targeted);
        EXPECT_EQ(copy.parentReview(), c.parentReview);
        EXPECT_EQ(copy.appCheck(), c.appCheck);
    }
    // A stars text is no amount: the mission reads as not confirmed.
    EXPECT_EQ(ZovuMissionCopy(zovuMissionFacts(row(R"({"stars":"5"})")), false).reward(),
              QStringLiteral("Raviz not confirmed"));
    // A game id that is the word game's definition itself is named too.
    EXPECT_EQ(ZovuMissionCopy(zovuMissionFacts(row(R"({"activity":{"game":"hangman"}})")), true)
                  .gameName(),
              QStringLiteral("Quan-dra Words"));
}

} // namespace
} // namespace tessaly::family
