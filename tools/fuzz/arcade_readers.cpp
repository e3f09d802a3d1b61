// The arcade's readers of what comes from outside: the cloud's documents (the player's
// preferences, the store catalogue, the leaderboard), the stage content the server issues and
// the journal kept on the device with its rounds and checks.
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"
#include "app/features/gamification/arcade/arcade_leaderboard_document.h"
#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"
#include "app/features/gamification/arcade/stages/arcade_native_content.h"
#include "app/features/gamification/arcade/store_catalogue_answer.h"
#include "tools/fuzz/fuzz_checks.h"
#include "tools/fuzz/fuzz_readers.h"

#include <QSet>

namespace tessaly::fuzz {
namespace arcade_checks {

using namespace tessaly::arcade;

// Two places are tried for preferences, the document itself and its "profile" member. An empty
// string means no fault was found, as in the other checks here.
std::string profile(const Json& document) {
    for (const Json* map : {&document, &json::member(document, "profile")}) {
        ArcadeProfile read;
        try {
            read = ArcadeProfile::fromJson(*map);
        } catch (const TessalyException&) {
            // A refusal is a valid outcome. Going on to the next candidate lets a document refused
            // as a whole still have its "profile" member checked.
            continue;
        }
        const Json written = read.toJson();
        try {
            // The comparison is between two read profiles, not between the input and the written
            // JSON, so a key the reader ignores is no fault. What counts is that the writer keeps
            // everything the reader took.
            if (!(ArcadeProfile::fromJson(written) == read))
                return "arcade preferences do not read back as written: " + shown(written);
        } catch (const TessalyException& e) {
            return "written arcade preferences are refused: " + e.message().toStdString();
        }
        // An unset grade passes. Both ends are allowed: 0 and 12 pass, -1 and 13 are reported.
        if (read.grade && (*read.grade < 0 || *read.grade > 12))
            return "a grade beyond Grade 12 was taken";
        // The difficulty is no optional, so a value must be in range even when the document gave
        // none.
        if (read.preferredDifficulty < 1 || read.preferredDifficulty > 5)
            return "a difficulty beyond 1 to 5 was taken";
    }
    // This runs on the document even when both candidates above were refused. It stands outside
    // the try blocks, so an exception here leaves the function instead of counting as a refusal.
    if (const auto grade = ArcadeProfile::schoolGrade(document);
        grade && (*grade < 0 || *grade > 12))
        return "a school grade beyond Grade 12 was read";
    return {};
}

std::string storeCatalogue(const Json& answer) {
    StoreCatalogue catalogue;
    try {
        catalogue = verifiedStoreCatalogue(answer);
    } catch (const TessalyException&) {
        return {};
    }
    // Exactly 500 looks pass and 501 are reported.
    if (catalogue.size() > 500)
        return "a store catalogue of more than 500 looks was taken";
    QSet<QString> ids;
    for (const ArcadeCosmetic& look : catalogue) {
        // Ids are compared exactly, capitals included, so two ids that differ in one letter's case
        // count as two looks.
        if (ids.contains(look.id))
            return "a store catalogue with a look twice was taken";
        ids.insert(look.id);
        const Json written = look.toStoreJson();
        try {
            // JSON is compared with JSON here: the store form must come out unchanged after one
            // more read and write.
            const Json again = ArcadeCosmetic::fromStoreJson(written).toStoreJson();
            if (again != written)
                return "a store look does not read back as written: " + shown(written);
        } catch (const TessalyException& e) {
            return "a written store look is refused: " + e.message().toStdString() + ": " +
                   shown(written);
        }
    }
    // The rules may be absent, and then nothing is checked. The array test comes before the size
    // test because an object has a size too.
    if (const auto& rules = catalogue.discoveryRules()) {
        if (!rules->is_array() || rules->size() > 100)
            return "discovery rules beyond 100 were taken";
        // Checking must be idempotent: rules that were already accepted have to pass again and
        // come back unchanged.
        if (StoreCatalogue::checkRules(*rules) != rules)
            return "checked discovery rules do not check again as themselves";
    }
    return {};
}

// There is no try here, so the reader is expected to cope with any JSON value, a number or null
// included, without throwing.
std::string leaderboard(const Json& document) {
    const ArcadeLeaderboard board = leaderboardFromJson(document);
    const ArcadeLeaderboard again = leaderboardFromJson(document);
    if (again.entries.size() != board.entries.size() || again.label != board.label ||
        again.lessonMetric != board.lessonMetric)
        return "a leaderboard read twice reads differently";
    const Json& entries = json::member(document, "entries");
    // The reader may drop rows but not add any: with three rows in the document, zero to three
    // entries pass. When "entries" is not an array, the only size that passes is 0.
    if (board.entries.size() > (entries.is_array() ? qsizetype(entries.size()) : 0))
        return "a leaderboard read more entries than it holds";
    return {};
}

// The content the server issues for a stage, as the answer's item for the selection it echoes,
// and as the cache keeps it afterwards.
std::string stageContent(const Json& answer) {
    const Json& item = json::member(answer, "item");
    if (!item.is_object())
        return {};
    const Json& selection = json::member(item, "selection");
    // The optional lets the content be declared before the try and used after it, without needing
    // an empty content to start from.
    std::optional<ArcadeNativeContent> content;
    try {
        // The selection handed over is the item's own, so this check need not know a valid one.
        // The same selection and host must go to the second parse below, or the two results could
        // not be compared.
        content = ArcadeNativeContent::parse(item, selection, QStringLiteral("recordings.example"));
    } catch (const TessalyException&) {
        return {};
    }
    try {
        const ArcadeNativeContent cached = ArcadeNativeContent::parse(
            content->item(), selection, QStringLiteral("recordings.example"));
        if (cached.version() != content->version() || cached.payload() != content->payload())
            return "cached stage content reads differently from the content issued";
    } catch (const TessalyException& e) {
        // Refusal counts as a fault here, unlike at the first parse, because this item comes from
        // content that was already accepted.
        return "cached stage content is refused: " + e.message().toStdString();
    }
    // The results are dropped: these calls are made only to run the accessors on accepted content.
    // An exception from one of them is not caught here.
    content->reference();
    content->symbols();
    content->words();
    content->trials();
    content->contentGrade();
    content->nextGradeAvailable();
    ArcadeNativeContentCache::cacheId(selection);
    return {};
}

// A row of the journal as the store reads it (a JSON object, else refused), written back by its
// own writer: what was taken reads back equal, and reading the same row twice gives the same.
template <class Row> std::string journalRow(const Json& row, const char* what) {
    if (!row.is_object())
        return {};
    // A row type needs a default constructor, fromJson, toJson and equality to be used with this
    // template.
    Row read;
    try {
        read = Row::fromJson(row);
    } catch (const TessalyException&) {
        return {};
    }
    // This second reading is outside the try. The same row was accepted a moment ago, so an
    // exception now would be a change of answer, and it leaves the function.
    if (!(Row::fromJson(row) == read))
        return std::string("a saved ") + what + " read twice reads differently";
    const Json written = read.toJson();
    try {
        if (!(Row::fromJson(written) == read))
            return std::string("a saved ") + what +
                   " does not read back as written: " + shown(written);
    } catch (const TessalyException& e) {
        return std::string("a written ") + what + " is refused: " + e.message().toStdString() +
               ": " + shown(written);
    }
    // Writing the same object again catches a writer whose output depends on something other than
    // the row, or which alters the row as it writes.
    if (read.toJson() != written)
        return std::string("a saved ") + what + " written twice is written differently";
    return {};
}

std::string sessionLimits(const ArcadeGameSession& s) {
    for (const qint64 n : {s.durationMs, s.correct, s.incorrect, s.attempts, s.practiceXp,
                           s.xpEarned, s.razurEarnedUnits}) {
        // Up to 2^53 - 1 a double holds every whole number exactly, so a count in this range
        // survives JSON readers that use doubles.
        if (n < 0 || n > ArcadeGameSession::kMaxInteger)
            return "a saved round's count beyond 0 to 2^53 - 1 was taken";
    }
    // The negated form also catches NaN: each comparison with NaN is false, so the negation is
    // true and the value is reported. Testing for below 0 or above 1 would let it through.
    if (s.accuracy && !(*s.accuracy >= 0 && *s.accuracy <= 1))
        return "a saved round's accuracy beyond 0 to 1 was taken";
    return {};
}

// One row is tried as all three kinds, whatever it claims to be, and a kind that refuses it adds
// no fault.
std::string journalRows(const Json& row) {
    if (std::string fault = journalRow<ArcadeGameSession>(row, "round"); !fault.empty())
        return fault;
    if (std::string fault = journalRow<QuickReadingCheckResult>(row, "reading check");
        !fault.empty())
        return fault;
    if (std::string fault = journalRow<ArcadeAssessmentResult>(row, "check"); !fault.empty())
        return fault;
    try {
        // The row is read again because journalRow keeps its own reading to itself. A refusal only
        // means there is no round whose limits could be tested.
        if (std::string fault = sessionLimits(ArcadeGameSession::fromJson(row)); !fault.empty())
            return fault;
    } catch (const TessalyException&) {
    }
    try {
        // The loop binds to a data member of a temporary, which keeps the whole result alive until
        // the loop ends. A getter returning a reference would not give that guarantee before
        // C++23.
        for (const ArcadeGameSession& module : ArcadeAssessmentResult::fromJson(row).modules) {
            if (std::string fault = sessionLimits(module); !fault.empty())
                return fault;
        }
    } catch (const TessalyException&) {
    }
    return {};
}

} // namespace arcade_checks

// The arcade cloud's documents: preferences, the store catalogue, the leaderboard; and the
// server-issued stage content.
std::string arcadeCloud(const QByteArray& input) {
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    return firstFault(*parsed, {arcade_checks::profile, arcade_checks::storeCatalogue,
                                arcade_checks::leaderboard, arcade_checks::stageContent});
}

// The head of a journal kept on the device, read, written and read again; and the journal's
// rows: the rounds, the reading checks and the module checks.
std::string arcadeJournal(const QByteArray& input) {
    // Input that is not JSON skips only the row checks. The head reader below takes the raw bytes
    // and decides for itself.
    if (const auto row = json::parse(input)) {
        if (std::string fault = arcade_checks::journalRows(*row); !fault.empty())
            return fault;
    }
    using arcade::ArcadeJournalHead;
    ArcadeJournalHead head;
    try {
        head = ArcadeJournalHead::read(input);
    } catch (const TessalyException&) {
        return {};
    }
    const QByteArray written = head.write();
    try {
        const ArcadeJournalHead back = ArcadeJournalHead::read(written);
        // Two things must hold: the head read back equals the first, and writing it again gives
        // the same bytes. The quoted text is cut to 2000 bytes to keep the message short.
        if (!(back == head))
            return "a journal does not read back as written: " + written.left(2000).toStdString();
        if (back.write() != written)
            return "a journal written twice is written differently";
    } catch (const TessalyException& e) {
        return "a written journal is refused: " + e.message().toStdString();
    }
    // The limits are tested on the head as first read, after the round trip has passed.
    for (const qint64 counter :
         {head.practiceXp, head.currentStreak, head.bestStreak, head.practiceDayXp}) {
        if (counter < 0 || counter > arcade::kArcadeCounterMax)
            return "a journal counter beyond 0 to 2^53 - 1 was taken";
    }
    return {};
}

} // namespace tessaly::fuzz
