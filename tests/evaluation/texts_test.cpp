/*
 * Checks the exact wording of evaluation texts in English and Afrikaans: failure messages, storage
 * labels, report names, observation errors, Basic Skills notes and grade warnings. Expected
 * sentences are written out here instead of being read from the copy table, so a changed word
 * fails a test. Several tests loop over a table of cases. Sessions come from
 * EvaluationSession::initial and are varied through copyWith, whose result is a new session, so
 * one base session can serve several checks. The tests share constants and small helpers but no
 * changing state, and may run in any order.
 */
#include "app/features/evaluation/engine/evaluation_copy.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/models/evaluation_session.h"
#include "tests/support/printers.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;

namespace {

// One expected sentence in both languages, held as UTF-8 bytes. It has to pass through text()
// before it is compared with a QString.
struct Bilingual {
    const char* english;
    const char* afrikaans;
};

// The ten texts of a failed action, in rule order.
const Bilingual kActionTexts[] = {
    {"Sign in again, then reopen this evaluation to continue.",
     "Meld weer aan en maak hierdie evaluasie weer oop om voort te gaan."},
    {"This account cannot change this student’s evaluation. Open the correct centre or ask your "
     "centre administrator for access.",
     "Hierdie rekening kan nie die student se evaluasie verander nie. Maak die regte sentrum oop "
     "of vra jou sentrumadministrateur vir toegang."},
    {"We could not find this student or evaluation in Corvanta. Return to the student’s evaluation "
     "list and refresh before continuing.",
     "Ons kon nie hierdie student of evaluasie in Corvanta vind nie. Keer terug na die student se "
     "evaluasielys en verfris voordat jy voortgaan."},
    {"These results are already linked to a different Corvanta evaluation. Open that linked report "
     "to edit it.",
     "Hierdie resultate is reeds aan ’n ander Corvanta-evaluasie gekoppel. Maak die gekoppelde "
     "verslag oop om dit te wysig."},
    {"The report changed while you were reviewing it. Open the latest preview and check the "
     "results before confirming again.",
     "Die verslag het verander terwyl jy dit nagegaan het. Maak die jongste voorskou oop en gaan "
     "die resultate na voordat jy weer bevestig."},
    {"This evaluation is already being sent. Wait a moment, then reopen it to check its status.",
     "Hierdie evaluasie word reeds gestuur. Wag ’n oomblik en maak dit weer oop om die status na "
     "te gaan."},
    {"Corvanta has not confirmed this save. Check the student’s Corvanta evaluations before "
     "sending again. To use these results in an existing report, choose that report and review the "
     "update. Do not create another copy to retry.",
     "Corvanta het nie hierdie stoor bevestig nie. Gaan die student se Corvanta-evaluasies na "
     "voordat jy weer stuur. Kies ’n bestaande verslag en gaan die bywerking na om hierdie "
     "resultate daarin te gebruik. Moenie nog ’n kopie skep om weer te probeer nie."},
    {"Some details need attention. Check the required scores and the highlighted fields, then try "
     "again.",
     "Sommige besonderhede moet nagegaan word. Gaan die vereiste tellings en gemerkte velde na en "
     "probeer weer."},
    {"We could not finish this step. Check your internet connection. Keep this screen open if you "
     "have unsaved changes, then try again.",
     "Ons kon nie hierdie stap voltooi nie. Gaan jou internetverbinding na. Hou hierdie skerm oop "
     "as jy ongestoorde veranderinge het en probeer weer."},
    {"Corvanta is unavailable at the moment. Keep any unsaved entries open. When it is available, "
     "check the current report before making more changes.",
     "Corvanta is tans nie beskikbaar nie. Hou enige ongestoorde inskrywings oop. Wanneer dit "
     "beskikbaar is, gaan die huidige verslag na voordat jy nog veranderinge maak."},
};

// Decodes explicitly as UTF-8 because the expected texts hold curly apostrophes and dashes; a
// Latin-1 reading would turn each of those into several wrong characters.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Builds a session with fixed ids and no scores, so a test sets just the values it is about. The
// defaults, Grade 4 in English, are what the notes and missing-field checks rely on.
EvaluationSession gradeSession(int grade = 4, AppLanguage language = AppLanguage::en) {
    return EvaluationSession::initial("a1b2c3d4-e5f6", "learner-7", grade, language);
}

// Both notes are compared character for character and are also fed back into basicSkillsFeedback
// as input, which must recognise them as its own lines. A change of wording there has to be made
// here too.
const QString kSpeedNote =
    QStringLiteral("Tessaly Basic Skills: graded reading speed was not tested. Corvanta "
                   "compatibility default: 0 (not a measured score).");
const QString kComprehensionNote =
    QStringLiteral("Tessaly Basic Skills: comprehension was not tested. Corvanta compatibility "
                   "default: 0 (not a measured score).");

} // namespace

// Walks the whole copy table, so a newly added row is checked without touching this test.
TEST(EvaluationTexts, EveryCopyKeyHasBothLanguages) {
    QSet<QString> keys;
    for (const EvaluationCopyRow& row : evaluationCopyRows()) {
        // The pointer is tested before its first character is read, so a row with a null text is
        // reported as a failure instead of crashing the run. The second half rejects a text of
        // zero length.
        EXPECT_TRUE(row.english && *row.english) << row.key;
        EXPECT_TRUE(row.afrikaans && *row.afrikaans) << row.key;
        // The lookup has to come before the insert; the other way round every key would be found
        // and reported as a duplicate.
        EXPECT_FALSE(keys.contains(row.key)) << row.key;
        keys.insert(row.key);
    }
    // An unknown key is a programming error and throws, so a mistyped key cannot show up as a
    // blank label.
    EXPECT_THROW(evaluationCopy("no.such.key", false), std::logic_error);
}

// The first matching rule decides the message, so the cases pair a status with a code that points
// elsewhere. For example, 401 with BUSY gives rule 1, not rule 6, and 500 with SUPERSEDED gives
// rule 5, not rule 10. Moving a rule changes what the user reads for such pairs.
TEST(EvaluationTexts, ActionMessagesFollowTheRuleOrder) {
    // A typed empty status, meaning that no HTTP answer is known. The code alone then decides, and
    // without a usable code the general rule 9 applies.
    const std::optional<int> none;
    struct Case {
        std::optional<int> status;
        std::optional<QString> code;
        // Counts from 1, in the order of kActionTexts, so the expected text sits at index rule -
        // 1.
        int rule;
    } cases[] = {
        {401, QStringLiteral("BUSY"), 1},
        {403, std::nullopt, 2},
        {404, QStringLiteral("BUSY"), 3},
        {409, QStringLiteral("ASSESSMENT_HISTORY_RETAINED"), 4},
        {none, QStringLiteral("ASSESSMENT_HISTORY_RETAINED_V2"), 9},
        {409, QStringLiteral("REPORT_STALE_PREVIEW"), 5},
        {500, QStringLiteral("SUPERSEDED"), 5},
        {none, QStringLiteral("EDIT_CONFLICT"), 5},
        {409, QStringLiteral("BUSY"), 6},
        {409, std::nullopt, 7},
        {200, QStringLiteral("SAVE_UNKNOWN"), 7},
        {503, QStringLiteral("UNCONFIRMED"), 7},
        {422, std::nullopt, 8},
        {400, std::nullopt, 8},
        {none, QStringLiteral("MISSING_FIELDS"), 8},
        {none, std::nullopt, 9},
        {499, std::nullopt, 9},
        {500, std::nullopt, 10},
        {503, QStringLiteral("busy"), 10},
    };
    // Near misses are part of the table. ASSESSMENT_HISTORY_RETAINED_V2 does not count as the
    // retained-history code, and lower-case busy does not count as BUSY, so 503 with it falls
    // through to rule 10. The pair 499 and 500 marks the border between rules 9 and 10, and 409
    // gives rule 7 when no code says more.
    for (const Case& c : cases) {
        // Names the failing case in the output; -1 and (none) stand for an absent status and code.
        SCOPED_TRACE(c.status.value_or(-1));
        SCOPED_TRACE(c.code.value_or(QStringLiteral("(none)")).toStdString());
        // Without the third argument the message is English; passing true asks for Afrikaans. Both
        // calls must pick the same rule.
        EXPECT_EQ(evaluationActionMessage(c.status, c.code),
                  text(kActionTexts[c.rule - 1].english));
        EXPECT_EQ(evaluationActionMessage(c.status, c.code, true),
                  text(kActionTexts[c.rule - 1].afrikaans));
    }
}

// Storage states are matched with their exact case: SYNCED is not synced and gets the device
// label. An unknown state therefore never claims that the results reached Corvanta.
TEST(EvaluationTexts, StorageLabelsAndReportMessages) {
    struct Case {
        const char* status;
        const char* english;
        const char* afrikaans;
    } labels[] = {
        {"synced", "Saved in Corvanta", "In Corvanta gestoor"},
        {"syncing", "Sending to Corvanta", "Word na Corvanta gestuur"},
        {"failed", "Saved here · check Corvanta", "Hier gestoor · gaan Corvanta na"},
        {"pending", "Saved on this device", "Op hierdie toestel gestoor"},
        {"SYNCED", "Saved on this device", "Op hierdie toestel gestoor"},
        {"", "Saved on this device", "Op hierdie toestel gestoor"},
    };
    for (const Case& c : labels) {
        EXPECT_EQ(evaluationStorageLabel(c.status), text(c.english)) << c.status;
        EXPECT_EQ(evaluationStorageLabel(c.status, true), text(c.afrikaans)) << c.status;
    }

    // The fallback for a failed download. It tells the user that the saved assessment is
    // untouched, since fetching a report changes no scores.
    const QString failed =
        QStringLiteral("The report could not be downloaded. Your saved assessment is unchanged. "
                       "Check your internet connection and try again later.");
    // Sign-in and access failures reuse the sentences of the action messages, so both places have
    // to change together.
    EXPECT_EQ(evaluationReportMessage(401), text(kActionTexts[0].english));
    EXPECT_EQ(evaluationReportMessage(403), text(kActionTexts[1].english));
    // For a download, 404 and 422 have sentences of their own: the report is not there yet, or
    // Corvanta lacks details to make it. The action messages word these two statuses differently.
    EXPECT_EQ(evaluationReportMessage(404),
              u"This report is not available in Corvanta yet. Open Results and Corvanta to check "
              u"whether the assessment has been sent.");
    EXPECT_EQ(evaluationReportMessage(422),
              u"Corvanta needs more details to generate this report. Open the Corvanta evaluation "
              u"and check its required fields.");
    // Other statuses and a missing one share the fallback. Note 409: for an action it means an
    // unconfirmed save, while here it has no special meaning.
    EXPECT_EQ(evaluationReportMessage(500), failed);
    EXPECT_EQ(evaluationReportMessage(409), failed);
    EXPECT_EQ(evaluationReportMessage(std::nullopt), failed);
}

// Covers the sources of a submission name in order of preference: a name stored in the session's
// extras, then a dated name from the stored start time, then the student's name or id with the
// start of the evaluation id.
TEST(EvaluationTexts, SubmissionNames) {
    // The student name is nothing but spaces, which counts as no name, so learner-7 takes its
    // place. The evaluation id abcdefghij is cut to its first eight characters, abcdefgh.
    const EvaluationSession blank =
        EvaluationSession::initial("abcdefghij", "learner-7", 4, AppLanguage::en, "   ");
    EXPECT_EQ(evaluationSubmissionName(blank), u"learner-7 Evaluation abcdefgh");
    EXPECT_EQ(evaluationSubmissionName(
                  EvaluationSession::initial("abcdefgh", "x", 4, AppLanguage::en, " Ann ")),
              u"Ann Evaluation abcdefgh");

    // Returns a copy of the blank session with other extras; blank itself stays as it was for the
    // next check.
    const auto withExtras = [&](TextMap extras) { return blank.copyWith({.infoExtras = extras}); };
    // A stored name is returned untouched, outer spaces included, whereas a student name such as "
    // Ann " is trimmed. Trimming here would change a name that was already settled.
    EXPECT_EQ(evaluationSubmissionName(withExtras({{"_tessaly_submission_name", " Kept as is "}})),
              u" Kept as is ");
    // With a readable start time the name takes the dated form: day before month, 24-hour clock
    // and no milliseconds, so 09:07:03.250 becomes 09:07:03.
    EXPECT_EQ(
        evaluationSubmissionName(withExtras({{"_tessaly_submission_name", ""},
                                             {"_tessaly_started_at", "2026-03-05T09:07:03.250"}})),
        u"Student learner-7 — Evaluation 05/03/2026 09:07:03 · abcdefgh");
    // A start time that cannot be parsed is ignored, and the name falls back to the undated form
    // instead of failing.
    EXPECT_EQ(evaluationSubmissionName(withExtras({{"_tessaly_started_at", "last week"}})),
              u"learner-7 Evaluation abcdefgh");
}

// Dated names keep to 200 UTF-16 units. The date and id at the end must survive whole, so a long
// student name is what gets shortened.
TEST(EvaluationTexts, DatedNames) {
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(datedEvaluationName("a1b2c3d4-rest", at, "st", "Vivoza"),
              u"Vivoza — Evaluation 05/03/2026 09:07:03 · a1b2c3d4");
    // Three edges in one: a blank name gives way to the word Student and the id st, an evaluation
    // id shorter than eight characters is used whole, and the year 987 is written without a
    // leading zero.
    EXPECT_EQ(
        datedEvaluationName("short", QDateTime(QDate(987, 11, 25), QTime(23, 59, 0)), "st", " "),
        u"Student st — Evaluation 25/11/987 23:59:00 · short");
    // A time with its own offset is written as given, not moved to another zone.
    const QDateTime offset = QDateTime::fromString("2026-12-31T23:30:00+05:00", Qt::ISODate);
    EXPECT_EQ(datedEvaluationName("id", offset, "st", "Ann"),
              u"Ann — Evaluation 31/12/2026 23:30:00 · id");

    // Each character here is one UTF-16 unit, 44 in all, which leaves a budget of 156 for the
    // name. The 190-letter name is cut to 156, and 156 + 44 = 200.
    const QString suffix = QStringLiteral(" — Evaluation 05/03/2026 09:07:03 · a1b2c3d4");
    const qsizetype budget = 200 - suffix.size();
    const QString long190 = QString(190, u'n');
    const QString named = datedEvaluationName("a1b2c3d4", at, "st", long190);
    EXPECT_EQ(named.size(), 200);
    EXPECT_EQ(named, long190.left(budget) + suffix);

    // Outside the basic plane, so this single character takes two QChars, a surrogate pair. A cut
    // between the two would leave half a character behind.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // 155 letters put the emoji on units 156 and 157, across the cut at 156. Both halves are
    // dropped, and the result is 199 units long instead of 200.
    const QString atCut = QString(budget - 1, u'e') + emoji + QStringLiteral("tail");
    EXPECT_EQ(datedEvaluationName("a1b2c3d4", at, "st", atCut), QString(budget - 1, u'e') + suffix)
        << "the emoji across the cut goes whole";
    // One letter fewer puts the emoji on units 155 and 156. It just fits and is kept, so the cut
    // does not remove more than it has to.
    const QString beforeCut = QString(budget - 2, u'e') + emoji + QStringLiteral("tail");
    EXPECT_EQ(datedEvaluationName("a1b2c3d4", at, "st", beforeCut),
              QString(budget - 2, u'e') + emoji + suffix);
    // 153 letters and three spaces fill the 156 units exactly. The spaces left at the end of the
    // cut name are trimmed, otherwise they would stand before the space that opens the suffix.
    const QString spaceAtCut = QString(budget - 3, u'e') + QStringLiteral("   more");
    EXPECT_EQ(datedEvaluationName("a1b2c3d4", at, "st", spaceAtCut),
              QString(budget - 3, u'e') + suffix);
}

// An observation is measured after trimming and by whole characters, not UTF-16 units, and control
// characters inside it are refused with a message of their own.
TEST(EvaluationTexts, Observations) {
    const QString length = QStringLiteral("Use at most 10 characters.");
    const QString line = QStringLiteral("Use a single line of text.");
    // Ten characters but twenty QChars. A check based on QString::size() would wrongly refuse it;
    // with one more letter it is eleven characters and over the limit.
    QString tenEmoji;
    for (int i = 0; i < 10; ++i)
        tenEmoji += QString::fromUcs4(U"\U0001F600");
    struct Case {
        QString text;
        std::optional<QString> error;
    } cases[] = {
        {QStringLiteral("  abc  "), std::nullopt},
        {QStringLiteral("abcdefghijk"), length},
        {QStringLiteral("  abcdefghij  "), std::nullopt},
        {QStringLiteral("ab\ncd"), line},
        {QStringLiteral("ab") + QChar(0x7F), line},
        {QStringLiteral("a") + QChar(0x00) + QStringLiteral("b"), line},
        {tenEmoji, std::nullopt},
        {tenEmoji + QStringLiteral("x"), length},
        {QString(), std::nullopt},
    };
    // The third and second rows show the trimming: ten letters inside four spaces pass, while
    // eleven bare letters do not. A line feed, 0x7F and 0x00 inside the text each give the
    // single-line error, and a null string is no error.
    for (const Case& c : cases)
        EXPECT_EQ(evaluationObservationError(c.text), c.error) << c.text.toStdString();
}

// On the Basic Skills path reading speed and comprehension may go untested. Corvanta then gets a
// 0, and a note in the feedback says that this 0 is not a measured score. These checks keep the
// notes in step with the session.
TEST(EvaluationTexts, BasicSkillsNotesAndMissingFields) {
    const EvaluationSession basic = gradeSession().copyWith({.path = EvaluationPath::basicSkills});
    // The fields follow from the path and from what was measured: the basic session lacks both
    // values, while the grade path has nothing to report even though its scores are just as empty.
    EXPECT_EQ(basicSkillsUnassessedFields(basic), (QStringList{"speed_reading", "comprehension"}));
    EXPECT_EQ(basicSkillsUnassessedFields(gradeSession()), QStringList());

    // The tutor's own text is trimmed and comes first; the notes follow on lines of their own,
    // speed before comprehension.
    const QString once = basicSkillsFeedback(basic, QStringLiteral("  Good work  "));
    EXPECT_EQ(once, u"Good work\n" + kSpeedNote + u"\n" + kComprehensionNote);
    // Running the function on its own result changes nothing. Without this, each further save
    // would add the notes again.
    EXPECT_EQ(basicSkillsFeedback(basic, once), once);

    // The speed is now measured, so its old note has to go, while the comprehension note moves
    // from the first line to the last. Notes are recognised as whole lines wherever they stand,
    // and the lines written by hand keep their order.
    const QString moved =
        basicSkillsFeedback(basic.copyWith({.gradedReadingSpeed = 50.0}),
                            kComprehensionNote + u"\nFirst\n\n  \n" + kSpeedNote + u"\nLast");
    EXPECT_EQ(moved, u"First\n  \nLast\n" + kComprehensionNote)
        << "notes go last, empty lines go, blank ones stay";
    // Off the Basic Skills path both notes are removed and none is added, so switching the path
    // leaves no false remark in the feedback.
    EXPECT_EQ(basicSkillsFeedback(gradeSession(), once), u"Good work");
    EXPECT_EQ(basicSkillsFeedback(gradeSession(), QString()), u"");

    // Lists what still blocks sending, in a fixed order. The spelling "spacial relations" is part
    // of the returned value and has to match exactly.
    EXPECT_EQ(missingEvaluationSyncFields(gradeSession()),
              (QStringList{"one minute reading", "reading speed", "form perception", "sequence",
                           "auditory", "spacial relations"}));
    // Reading speed is not demanded here, because an untested speed is covered by the default of 0
    // and its note. The one-minute reading and the four totals stay required.
    EXPECT_EQ(missingEvaluationSyncFields(basic),
              (QStringList{"one minute reading", "form perception", "sequence", "auditory",
                           "spacial relations"}));
    // A total of 0 is a real score. Presence decides, not the value, so testing these fields for
    // non-zero would report a finished evaluation as incomplete.
    EXPECT_EQ(missingEvaluationSyncFields(gradeSession().copyWith({
                  .oneMinuteReadingScore = 40,
                  .gradedReadingSpeed = 80.0,
                  .formPerceptionTotal = 0,
                  .sequenceTotal = 0,
                  .auditoryTotal = 0,
                  .spacialRelationsTotal = 0,
              })),
              QStringList());
}

// The server's grade governs the check. It must be known and lie within 0 to 12, it must not
// conflict with the assessment's grade, and the totals must then fit the ranges of the server's
// grade. Grade 0 is written as Grade R.
TEST(EvaluationTexts, GradeChecksInBothLanguages) {
    struct Case {
        int grade;
        std::optional<int> serverGrade;
        // Score changes laid over an otherwise empty session; {} leaves every score unset, and an
        // unset score raises no range error.
        EvaluationSession::Changes totals;
        // No text means that no issue is expected.
        std::optional<const char*> english;
        std::optional<const char*> afrikaans;
    };
    // Shared by three cases: server grades 13 and -1, just outside 0 to 12, and no server grade at
    // all.
    const char* unconfirmedEn =
        "The student’s school grade could not be confirmed for Corvanta. Check the school grade on "
        "the student profile and refresh the Corvanta check. Your assessment stays saved.";
    const char* unconfirmedAf =
        "Die student se skoolgraad kon nie vir Corvanta bevestig word nie. Gaan die skoolgraad op "
        "die studentprofiel na en verfris die Corvanta-kontrole. Jou assessering bly gestoor.";
    // Differing grades alone are not an issue. 3 against 4 gets the mismatch text, yet 1 against
    // 0, 6 against 7 and 4 against 9 go on to the range check. There the server's grade sets the
    // limit: form perception 15 is refused for 0–14 in Grade R, though the assessment says Grade
    // 1. Limits are inclusive, so the last case passes with a spatial total of 16.
    const Case cases[] = {
        {3,
         4,
         {},
         "This assessment uses Grade 3, but the server uses Grade 4 for Corvanta. Sequence is out "
         "of 24 for that grade. Basic Skills does not change the school grade. Check the student’s "
         "school grade and assessment before sending. Your saved scores are unchanged.",
         "Hierdie assessering gebruik Graad 3, maar die bediener gebruik Graad 4 vir Corvanta. "
         "Opeenvolging is uit 24 vir daardie graad. Basiese Vaardighede verander nie die "
         "skoolgraad nie. Gaan die student se skoolgraad en assessering na voordat jy stuur. Jou "
         "gestoorde tellings is onveranderd."},
        {0,
         4,
         {},
         "This assessment uses Grade R, but the server uses Grade 4 for Corvanta. Sequence is out "
         "of 24 for that grade. Basic Skills does not change the school grade. Check the student’s "
         "school grade and assessment before sending. Your saved scores are unchanged.",
         "Hierdie assessering gebruik Graad R, maar die bediener gebruik Graad 4 vir Corvanta. "
         "Opeenvolging is uit 24 vir daardie graad. Basiese Vaardighede verander nie die "
         "skoolgraad nie. Gaan die student se skoolgraad en assessering na voordat jy stuur. Jou "
         "gestoorde tellings is onveranderd."},
        {5,
         0,
         {},
         "This assessment uses Grade 5, but the server uses Grade R for Corvanta. Sequence is out "
         "of 10 for that grade. Basic Skills does not change the school grade. Check the student’s "
         "school grade and assessment before sending. Your saved scores are unchanged.",
         "Hierdie assessering gebruik Graad 5, maar die bediener gebruik Graad R vir Corvanta. "
         "Opeenvolging is uit 10 vir daardie graad. Basiese Vaardighede verander nie die "
         "skoolgraad nie. Gaan die student se skoolgraad en assessering na voordat jy stuur. Jou "
         "gestoorde tellings is onveranderd."},
        {4, 13, {}, unconfirmedEn, unconfirmedAf},
        {4, -1, {}, unconfirmedEn, unconfirmedAf},
        {4, std::nullopt, {}, unconfirmedEn, unconfirmedAf},
        {2,
         2,
         {.formPerceptionTotal = 30, .sequenceTotal = 11},
         "Sequence: 11 is outside the range 0–10 for Grade 2. This range applies to both "
         "assessment pathways. Check the original test and school grade. Your saved score is "
         "unchanged.",
         "Opeenvolging: 11 is buite die reeks 0–10 vir Graad 2. Hierdie reeks geld vir albei "
         "assesseringspaaie. Gaan die oorspronklike toets en skoolgraad na. Jou gestoorde telling "
         "is onveranderd."},
        {1,
         0,
         {.formPerceptionTotal = 15, .auditoryTotal = 40},
         "Form perception: 15 is outside the range 0–14 for Grade R. This range applies to both "
         "assessment pathways. Check the original test and school grade. Your saved score is "
         "unchanged.",
         "Vormpersepsie: 15 is buite die reeks 0–14 vir Graad R. Hierdie reeks geld vir albei "
         "assesseringspaaie. Gaan die oorspronklike toets en skoolgraad na. Jou gestoorde telling "
         "is onveranderd."},
        {6,
         7,
         {.spacialRelationsTotal = -1},
         "Spatial relations: -1 is outside the range 0–16 for Grade 7. This range applies to both "
         "assessment pathways. Check the original test and school grade. Your saved score is "
         "unchanged.",
         "Ruimtelike verhoudings: -1 is buite die reeks 0–16 vir Graad 7. Hierdie reeks geld vir "
         "albei assesseringspaaie. Gaan die oorspronklike toets en skoolgraad na. Jou gestoorde "
         "telling is onveranderd."},
        {12,
         12,
         {.auditoryTotal = 37},
         "Auditory: 37 is outside the range 0–36 for Grade 12. This range applies to both "
         "assessment pathways. Check the original test and school grade. Your saved score is "
         "unchanged.",
         "Ouditief: 37 is buite die reeks 0–36 vir Graad 12. Hierdie reeks geld vir albei "
         "assesseringspaaie. Gaan die oorspronklike toets en skoolgraad na. Jou gestoorde telling "
         "is onveranderd."},
        {4,
         9,
         {.formPerceptionTotal = 21,
          .sequenceTotal = 24,
          .auditoryTotal = 0,
          .spacialRelationsTotal = 16},
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // A missing server grade prints as -99, which keeps it apart from the case that really
        // passes -1.
        SCOPED_TRACE(std::to_string(c.grade) + " against " +
                     std::to_string(c.serverGrade.value_or(-99)));
        // The language is taken from the session itself, unlike the message functions above, which
        // get a flag. A session is therefore built for each language.
        for (AppLanguage language : {AppLanguage::en, AppLanguage::af}) {
            const EvaluationSession s = gradeSession(c.grade, language).copyWith(c.totals);
            const auto expected = language == AppLanguage::af ? c.afrikaans : c.english;
            const std::optional<QString> issue = evaluationGradeOrScoreIssue(s, c.serverGrade);
            // The expected text may be read only when there is one; the other branch demands that
            // no issue is returned, so a needless warning fails too.
            if (expected) {
                EXPECT_EQ(issue, text(*expected));
            } else {
                EXPECT_EQ(issue, std::nullopt);
            }
        }
    }
}
