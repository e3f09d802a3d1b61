// The family side's readers: the family client's answers, the school records and the report
// reader's output, the learning documents and the Zovu documents, each called the way the
// application calls it on an answer it has decoded.
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/features/family_calendar/calendar_dates.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_engagement/family_engagement_state.h"
#include "app/features/family_learning/learning_assignments.h"
#include "app/features/family_learning/learning_assignments_json.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/features/family_school_records/school_record.h"
#include "app/features/family_school_records/school_record_json.h"
#include "app/features/family_school_records/school_report_answer.h"
#include "app/features/family_school_records/school_report_draft.h"
#include "app/features/family_team_shop/team_reward_offer.h"
#include "app/features/family_team_shop/team_shop_controller.h"
#include "app/features/family_visuals/family_star_acknowledgement.h"
#include "tools/fuzz/fuzz_checks.h"
#include "tools/fuzz/fuzz_readers.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace tessaly::fuzz {
namespace family_checks {

using namespace tessaly::family;

// The answer's list under `key`, else the answer itself when it is a list.
const Json& listOf(const Json& answer, const char* key) {
    // The result is a reference, not a copy, so the answer has to outlive the caller's loop over
    // it.
    if (answer.is_array())
        return answer;
    return json::member(answer, key);
}

// Goes over the rows twice. The first loop leaves a row as soon as the player reader refuses it,
// so the other readers of the same rows have a loop of their own and see the refused rows too.
std::string familyPlayers(const Json& answer) {
    for (const Json& item : listOf(answer, "items")) {
        // The optional carries the player out of the try block, so that just this first read may
        // be refused. An exception from the lines after it is not caught here and ends the run,
        // since the row has been taken once already.
        std::optional<FamilyPlayer> first;
        try {
            first = FamilyPlayer::fromJson(item);
        } catch (const TessalyException&) {
            continue;
        }
        // The whole row is compared, so a member the reader has no field for has to be kept as
        // well.
        if (first->raw != item)
            return "a family player does not keep the player as answered: " + shown(item);
        // A missing grade passes, and so do 0 and 12; a kept -1 or 13 is a fault.
        if (first->schoolGrade && (*first->schoolGrade < 0 || *first->schoolGrade > 12))
            return "a school grade beyond Grade 12 was kept: " + shown(item);
        if (first->appearance && !first->appearance->is_object())
            return "an appearance that is no object was kept";
        const FamilyPlayer again = FamilyPlayer::fromJson(item);
        // Compares the id and what three getters give, not the whole records. A field added to the
        // player is not covered until it is named here.
        if (again.playerId != first->playerId || again.arcadeProfile() != first->arcadeProfile() ||
            again.xp() != first->xp() || again.balanceUnits() != first->balanceUnits())
            return "a family player read twice reads differently";
        first->arcadeProfile();
        // The returned value is not looked at. The call is made so that an exception or a crash on
        // this row ends the run.
        needsHomeRewardsAccount(item);
    }
    for (const Json& item : listOf(answer, "items")) {
        try {
            FamilySummary::fromJson(item);
        } catch (const TessalyException&) {
        }
        try {
            // A refusal is accepted, but a candidate that was taken must carry the row's own
            // source unchanged.
            const auto candidate = FamilyLinkCandidate::fromJson(item);
            if (candidate.source != json::member(item, "source"))
                return "a link candidate does not send back what it was given";
        } catch (const TessalyException&) {
        }
    }
    // Read from the answer itself, not from its rows, so this runs even when the list is empty.
    if (const auto grade = parseSchoolGrade(answer); grade && (*grade < 0 || *grade > 12))
        return "a school grade beyond Grade 12 was read";
    return {};
}

// Reads the one answer in both roles. A refusal in the first role moves on to the second, so an
// answer that just one of them takes is still checked.
std::string teamShop(const Json& answer) {
    for (const bool parent : {false, true}) {
        QList<TeamRewardOffer> offers;
        try {
            offers = TeamShopController::verifyAnswer(answer, parent);
        } catch (const TessalyException&) {
            continue;
        }
        // The set is new for each role: an id must be unique within one reading, while the same
        // offer may turn up in both.
        QSet<QString> ids;
        for (const TeamRewardOffer& offer : offers) {
            if (offer.id.isEmpty() || offer.title.isEmpty() || ids.contains(offer.id))
                return "a reward offer without its own id or a title was taken";
            ids.insert(offer.id);
            // Both prices are held to the same bounds: 1 and kMaxPrice pass, 0 and kMaxPrice + 1
            // do not. The message spells the upper bound as 1000, so it has to change along with
            // the constant.
            for (const qint64 price : {offer.price, offer.stockPrice}) {
                if (price < 1 || price > TeamRewardOffer::kMaxPrice)
                    return "a reward price beyond 1 to 1000 was taken";
            }
        }
        // This second read stands outside the try, so an answer taken once and then refused would
        // throw out of the check. The lists are compared offer by offer, in their order.
        if (TeamShopController::verifyAnswer(answer, parent) != offers)
            return "the team shop read twice reads differently";
    }
    return {};
}

std::string calendar(const Json& answer) {
    for (const char* key : {"entries", "pending", "players"}) {
        // Rows that are no list are the reader's refusal.
        QList<Json> rows;
        // The refusal accepted here is std::invalid_argument, not the TessalyException that
        // familyPlayers and teamShop accept. An exception of another type leaves the check and
        // ends the run.
        try {
            rows = calendarRows(json::member(answer, key));
        } catch (const std::invalid_argument&) {
            continue;
        }
        for (const Json& row : rows) {
            if (!row.is_object())
                return "a calendar row that is no object was taken";
            const CalendarCommand command = CalendarCommand::fromJson(row);
            // The two written forms are compared, not the row with the written one. The first
            // reading may drop or fill in members, but what it wrote must come back the same.
            const Json written = command.toJson();
            if (CalendarCommand::fromJson(written).toJson() != written)
                return "a calendar command does not read back as written: " + shown(written);
            command.requestId();
            // Taken from the row as it came, not from the command, so the timing readers meet it
            // before any reader has put it in order.
            const Json& timing = json::member(row, "timing");
            // Two well-formed days and a text that is no date. The third must be answered like the
            // others, without an exception, since nothing here catches one.
            for (const char* day : {"2026-03-02", "2026-12-31", "bad"}) {
                if (calendarOccurs(timing, QString::fromLatin1(day)) !=
                    calendarOccurs(timing, QString::fromLatin1(day)))
                    return "a calendar timing read twice reads differently";
                calendarOccurrence(timing, QString::fromLatin1(day));
            }
        }
    }
    return {};
}

std::string encouragement(const Json& answer) {
    for (const Json& item : json::member(json::member(answer, "messages"), "items")) {
        // Rows that are no object are passed over, not reported, so messageOf is given objects
        // alone.
        if (!item.is_object())
            continue;
        const EngagementMessage message = FamilyEngagementState::messageOf(item);
        if (!(FamilyEngagementState::messageOf(item) == message))
            return "an encouragement message read twice reads differently";
        // The title must be there whatever the row holds: an empty object gets past the test above
        // and still has to come out of messageOf with some title.
        if (message.title.isEmpty())
            return "an encouragement message without a title";
    }
    // The command is fixed, so the input varies just the answer read against it. The two results
    // are compared with each other and not with the 3.
    const Json command = {{"kind", "stars_add"}, {"stars", 3}};
    if (const auto stars = acknowledgedFamilyStars(command, answer);
        stars != acknowledgedFamilyStars(command, answer))
        return "an acknowledgement read twice reads differently";
    return {};
}

} // namespace family_checks

// The family client's answers: the family and player lists, the team shop, the calendar, the
// encouragement page.
std::string familyAnswers(const QByteArray& input) {
    // Input that is no JSON object ends here without a fault. The four checks then run in the
    // order written and the first fault is returned, so a fault in the players hides one in the
    // calendar for the same input.
    const auto parsed = json::parse(input);
    if (!parsed || !parsed->is_object())
        return {};
    return firstFault(*parsed, {family_checks::familyPlayers, family_checks::teamShop,
                                family_checks::calendar, family_checks::encouragement});
}

namespace school_checks {

using namespace tessaly::family;

std::string recordsPage(const Json& answer) {
    // Declared outside the try so that the page can be used after it; the first read may be
    // refused, the second one may not.
    SchoolRecordsPage page;
    try {
        page = schoolRecordsPageFromJson(answer);
    } catch (const TessalyException&) {
        return {};
    }
    const SchoolRecordsPage again = schoolRecordsPageFromJson(answer);
    // Compares the number of records and the cursor, not what the records hold.
    if (again.items.size() != page.items.size() || again.nextCursor != page.nextCursor)
        return "a records page read twice reads differently";
    for (const SchoolRecord& record : page.items) {
        if (record.entries.size() > SchoolRecord::kMaxEntries)
            return "a school record of more than 30 entries was taken";
        // The editor's correction of a record, sent and read back for showing.
        const SchoolRecordBody body = record.correction();
        // The body is written as sent, read, and written again as resent. The record itself is not
        // compared; what is asked is that the JSON form is stable from its first writing on.
        const Json sent = schoolRecordBodyJson(body);
        const Json resent = schoolRecordBodyJson(schoolRecordBodyFromJson(sent));
        if (resent != sent)
            return "a correction does not read back as sent: " + shown(sent) + " then " +
                   shown(resent);
        for (const SchoolEntry& entry : record.entries) {
            // Here the values are compared, not their JSON, so a part of the measure that is lost
            // in writing shows as a difference.
            const Json measure = schoolMeasureJson(entry.measure);
            if (!(schoolMeasureFromJson(measure) == entry.measure))
                return "a measure does not read back as written: " + shown(measure);
        }
        // Reading back gives an optional. An empty one is a fault too, because the JSON was
        // written a moment ago from an attachment the record holds.
        if (record.attachment) {
            const auto back = schoolAttachmentFromJson(schoolAttachmentJson(*record.attachment));
            if (!back || !(*back == *record.attachment))
                return "an attachment does not read back as written";
        }
    }
    return {};
}

// The report reader's output as the client takes it: the bytes as one object, its rows within
// their limits, the marks they suggest.
std::string reportOutput(const QByteArray& input) {
    // The bytes pass through two readers in one try: schoolReportAnswer makes the object and
    // schoolReportRows takes the rows from it. A TessalyException from either one counts as
    // refused output.
    QList<ReportTextRow> rows;
    try {
        rows = schoolReportRows(schoolReportAnswer(input));
    } catch (const TessalyException&) {
        return {};
    }
    if (rows.size() > 1500)
        return "more than 1500 report rows were taken";
    qsizetype total = 0;
    for (const ReportTextRow& row : rows) {
        if (row.page < 1 || row.page > 12)
            return "a report row on a page beyond 1 to 12 was taken";
        if (row.text.size() > 2000)
            return "a report row over 2000 characters was taken";
        // Written as a negated range so that NaN is reported: both comparisons are false for it,
        // and the negation makes that a fault. Testing for below 0 or above 1 would let NaN
        // through.
        if (row.confidence && !(*row.confidence >= 0 && *row.confidence <= 1))
            return "a confidence beyond 0 to 1 was taken";
        total += row.text.size();
    }
    // A limit of its own, far below what the row limits allow together. For example, 61 rows of
    // 2000 characters pass each test in the loop, yet make 122000 and are a fault here.
    if (total > 120000)
        return "report rows of more than 120000 characters were taken";
    // The rows have passed their limits by now, so a fault from here on lies with the draft and
    // not with the row reader.
    const SchoolReportDraft draft(rows);
    if (draft.rows() != rows)
        return "a draft does not keep its rows";
    for (const SuggestedSchoolMark& mark : draft.suggestions()) {
        // Looks for a row equal to the mark's source, so a source that was trimmed or joined from
        // several rows would be a fault.
        if (!rows.contains(mark.source))
            return "a suggested mark from a row the report does not hold";
    }
    draft.periods();
    // A second draft is built from the same rows, and just the number of suggestions is compared.
    if (SchoolReportDraft(rows).suggestions().size() != draft.suggestions().size())
        return "a report read twice suggests differently";
    return {};
}

} // namespace school_checks

// The school records' answers and stored commands, and the report reader program's output.
std::string schoolRecords(const QByteArray& input) {
    // The report output and the stored command are tried on the raw bytes, ahead of the parse,
    // because input that is no JSON leaves the function further down.
    if (std::string fault = school_checks::reportOutput(input); !fault.empty())
        return fault;
    // A stored command is sent again byte for byte.
    if (const auto command = family::SchoolCommand::fromText(input)) {
        // The comparison is of bytes, so a command that was parsed and written out again with
        // other spacing would be a fault.
        if (command->text() != input)
            return "a stored school command is not kept as stored";
        // fromText gives an optional, and an empty one is unequal to any command. A stored text
        // that is refused on the second read is therefore reported as well.
        if (!(family::SchoolCommand::fromText(command->text()) == *command))
            return "a stored school command read twice reads differently";
    }
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    if (std::string fault = school_checks::recordsPage(*parsed); !fault.empty())
        return fault;
    // Tries the object as a single body and as a single record. The body reader has no try around
    // it and must take any object, while the record reader may refuse with a TessalyException.
    if (parsed->is_object()) {
        const Json sent = family::schoolRecordBodyJson(family::schoolRecordBodyFromJson(*parsed));
        if (family::schoolRecordBodyJson(family::schoolRecordBodyFromJson(sent)) != sent)
            return "a stored record body does not read back as written";
        try {
            family::schoolRecordFromJson(*parsed);
        } catch (const TessalyException&) {
        }
    }
    return {};
}

namespace learning_checks {

using namespace tessaly::family;

// There is no try in this function, and the answer may be any JSON value, a number or a list
// included. The readers called here must therefore cope with all of them without throwing.
std::string documents(const Json& answer) {
    const LearningDocument document = learningDocumentFromJson(answer);
    const LearningDocument again = learningDocumentFromJson(answer);
    if (again.activated != document.activated || again.catalogue != document.catalogue ||
        again.playerId != document.playerId || again.learnerId != document.learnerId)
        return "a learning document read twice reads differently";
    const LearningHomeObject home = learningHomeFromJson(json::member(answer, "learning"));
    // The plan is read from the answer's learning member, and a pick must name one of two
    // languages. An empty plan passes.
    for (const LearningFocusPick& pick : home.focusPlan) {
        if (pick.language != QLatin1String("en") && pick.language != QLatin1String("af"))
            return "a focus pick in another language was taken";
    }
    if (learningFocusPlanFromJson(json::member(answer, "focusPlan")) !=
        learningFocusPlanFromJson(json::member(answer, "focusPlan")))
        return "a focus plan read twice reads differently";
    for (const LearningLeaderboardEntry& entry : learningLeaderboardFromJson(answer)) {
        // Catches infinities as well as NaN.
        if (!std::isfinite(entry.lessonXp))
            return "a leaderboard entry with XP that is no number";
    }
    const LearningResultsDocument results = learningResultsFromJson(answer);
    // A count above 0 needs a list to have come from: with items given as the number 5, the count
    // has to be 0.
    if (results.itemCount() < 0 ||
        (results.itemCount() > 0 && !json::member(answer, "items").is_array()))
        return "results counted items that are no list";
    // The result is dropped; the call has to return for whatever the answer member holds.
    learningOverlay(answer, json::member(answer, "answer"));
    return {};
}

} // namespace learning_checks

// The learning API's documents and results, and the assignments' answers and stored commands.
std::string learningDocuments(const QByteArray& input) {
    // The assignments document, the stored command and learningPages each take the bytes
    // themselves, so they come before the parse and also see input that is no JSON.
    if (const auto document = family::LearningAssignmentsDocument::fromText(input)) {
        const auto again = family::LearningAssignmentsDocument::fromText(input);
        // The missing second result is tested first, since the sizes cannot be read from an empty
        // optional.
        if (!again || again->items.size() != document->items.size() ||
            again->activities.size() != document->activities.size())
            return "an assignments answer read twice reads differently";
    }
    if (const auto command = family::LearningAssignmentCommand::fromText(input)) {
        if (command->text() != input)
            return "a stored assignment command is not kept as stored";
    }
    if (std::string fault = learningPages(input); !fault.empty())
        return fault;
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    // Compares just whether the two reads took the answer, not the assignments they gave.
    if (const auto document = family::learningAssignmentsFromJson(*parsed);
        document.has_value() != family::learningAssignmentsFromJson(*parsed).has_value())
        return "an assignments answer read twice reads differently";
    return learning_checks::documents(*parsed);
}

namespace zovu_checks {

using namespace tessaly::family;
namespace wire = tessaly::family::zovu_wire;

// What the hub's pages make of a home: its lists per filter, each mission's words, controls and
// current row, the rewards' copies and the history's amounts.
std::string hubModel(const ZovuHome& home) {
    // Runs for a home read directly and for one with a page appended, so it asks for nothing
    // beyond what readZovuHome gives.
    for (const QString& filter :
         {zovu_filter::kRunning, zovu_filter::kIncomplete, zovu_filter::kCompleted}) {
        // New for each filter: a mission may be listed under several filters, but once under each.
        QSet<QString> keys;
        for (const ZovuMission& mission : zovuListedMissions(home, filter)) {
            if (keys.contains(mission.key()))
                return "a mission listed twice under one filter";
            keys.insert(mission.key());
            // Looking up the current row for a listed mission must lead to a mission of the same
            // key, or the page would show one mission's words beside another's row.
            if (zovuCurrentMission(home, mission).key() != mission.key())
                return "a listed mission's current row is another mission";
            // Both the child's and the parent's wording are worked out. The results are dropped;
            // the calls must merely return for any mission that was read.
            for (const bool child : {false, true}) {
                zovuMissionStatusWord(mission, child);
                zovuMissionControls(mission, child, true);
                zovuMissionCopyOf(mission, child);
            }
            zovuRepeatSuffix(mission);
            zovuCompletionMoment(mission);
        }
    }
    // The total is held to a lower bound, not to the exact sum. With open missions of 5 and 3
    // stars, a total of 4 is a fault because of the 5, while 6 would pass. A mission without stars
    // counts as 0.
    const qint64 open = zovuOpenMissionTotal(home);
    for (const ZovuMission& mission : home.missions.items) {
        if ((mission.status == QLatin1String("ACTIVE") ||
             mission.status == QLatin1String("PENDING")) &&
            open < mission.stars.value_or(0))
            return "the open missions' Raviz total is below one open mission's";
    }
    // Needed beside the loop, which tests nothing when the home has no open mission.
    if (open < 0)
        return "the open missions' Raviz total is below 0";
    for (const ZovuRedemption& redemption : zovuPendingRedemptions(home)) {
        if (redemption.status != QLatin1String("PENDING"))
            return "a redemption listed as pending that is not";
        zovuRedemptionStatusText(redemption.status);
    }
    for (const ZovuHistoryMoment& moment : home.history)
        zovuHistoryAmount(moment);
    for (const ZovuReward& reward : home.rewards.items) {
        if (zovuRewardCopy(reward).visualId.isEmpty())
            return "a reward copied without a picture";
    }
    return {};
}

// The controller's next page, with the answer as the page: a page of objects only is appended
// after the home's items, none lost, and the home read again.
std::string loadMore(const Json& page) {
    // Built on the first call and shared by later ones. Each section holds the same single item
    // and a cursor, so one expected first item serves for all three sections.
    static const Json seedHome = [] {
        Json home = Json::object();
        home["format"] = "zovu-home-v1";
        home["player"] = Json{{"playerId", "kid"}};
        for (const char* key : {"missions", "rewards", "redemptions"})
            home[key] = Json{{"items", Json::array({Json{{"id", "first"}, {"status", "ACTIVE"}}})},
                             {"nextCursor", "c1"}};
        return home;
    }();
    const Json& items = json::member(page, "items");
    // The list test comes before the walk over the items. An empty list counts as a page of
    // objects, and appending it must leave the home's one item.
    const bool objects =
        page.is_object() && items.is_array() &&
        std::all_of(items.begin(), items.end(), [](const Json& item) { return item.is_object(); });
    if (!objects)
        return {};
    for (const ZovuSectionKind section :
         {ZovuSectionKind::missions, ZovuSectionKind::rewards, ZovuSectionKind::redemptions}) {
        // A fresh copy for each section, so that pages do not pile up and the expected count stays
        // right.
        Json home = seedHome;
        wire::appendPage(home, section, page);
        const Json& after = json::member(json::member(home, wire::sectionKey(section)), "items");
        // One seeded item plus the page's: a page of 2 must give 3, with the seeded item still in
        // front. Just the first item's content is compared; for the rest the number is.
        if (!after.is_array() || after.size() != items.size() + 1 ||
            after.front() != seedHome["missions"]["items"][0])
            return "a page appended to the home lost or changed items";
        const ZovuHome read = readZovuHome(home);
        const ZovuHome again = readZovuHome(home);
        if (read.missions.items.size() != again.missions.items.size() ||
            read.missions.nextCursor != again.missions.nextCursor)
            return "a home with a page appended reads two ways";
        // The page may bring an item with the seeded id again. If both were then listed under one
        // filter with the same key, hubModel reports it.
        if (std::string fault = hubModel(read); !fault.empty())
            return fault;
    }
    return {};
}

// Takes any JSON value, as zovuDocuments passes on whatever parsed. Nothing is caught here, so
// readZovuHome and the readers after it must not throw on odd shapes.
std::string home(const Json& answer) {
    const ZovuHome home = readZovuHome(answer);
    const ZovuHome again = readZovuHome(answer);
    if (again.playerId != home.playerId ||
        again.missions.items.size() != home.missions.items.size() ||
        again.pendingReviews.size() != home.pendingReviews.size() ||
        again.history.size() != home.history.size())
        return "a Zovu home read twice reads differently";
    for (const ZovuMission& mission : home.missions.items) {
        // The mission keeps the item it was read from, for what is sent back.
        if (readZovuMission(zovuMissionJson(mission)).key() != mission.key())
            return "a Zovu mission does not read back as itself";
        // Compares the activity's kind alone after the trip through JSON.
        if (mission.activity &&
            readZovuActivity(zovuActivityJson(*mission.activity)).kind != mission.activity->kind)
            return "a Zovu activity does not read back as itself";
    }
    for (const ZovuSectionKind section :
         {ZovuSectionKind::missions, ZovuSectionKind::rewards, ZovuSectionKind::redemptions}) {
        wire::nextCursor(answer, section);
        // A page appended to the home keeps the home's items before the page's.
        Json paged = answer.is_object() ? answer : Json::object();
        const Json& before = json::member(json::member(paged, wire::sectionKey(section)), "items");
        // The count is copied before the append. The reference above points into the home that
        // appendPage changes, so it must not be used afterwards.
        const std::size_t had = before.is_array() ? before.size() : 0;
        // The answer serves as home and as page at once, so one input tries both shapes.
        wire::appendPage(paged, section, answer);
        const Json& after = json::member(json::member(paged, wire::sectionKey(section)), "items");
        // More items are allowed and fewer are a fault; a home that had no list to lose is not
        // judged.
        if (had > 0 && (!after.is_array() || after.size() < had))
            return "a page appended to the home lost the home's items";
    }
    for (const Json& item : wire::missionItems(answer)) {
        if (wire::missionKey(item) != wire::missionKey(item))
            return "a mission key read twice reads differently";
        wire::occurrenceOf(item);
    }
    // These four results are dropped; what is tried is that the readers return for any answer.
    wire::pendingReviews(answer);
    wire::accountRevision(answer);
    wire::allowanceBalance(answer);
    wire::allowanceRevision(answer);
    if (std::string fault = hubModel(home); !fault.empty())
        return fault;
    return loadMore(answer);
}

std::string answers(const Json& answer) {
    const ZovuCommandAnswer read = readZovuAnswer(answer);
    if (read.replayed != readZovuAnswer(answer).replayed)
        return "a command answer read twice reads differently";
    // The replay flag is optional in the answer read. Where it is set it must agree with the wire
    // reader's; where it is not, nothing is compared.
    if (read.replayed && *read.replayed != wire::replayed(answer))
        return "a command answer's replay read two ways";
    // The answer is written back whole, so members that ZovuCommandAnswer has no field for have to
    // survive. Values that are no object are left out of this.
    if (answer.is_object() && zovuAnswerJson(read) != answer)
        return "a command answer does not keep what was answered";
    readZovuMissions(json::member(answer, "items"));
    // Any object is taken as a stored command with no refusal allowed. After the round trip the
    // kind alone is compared.
    if (answer.is_object()) {
        const ZovuCommand command = zovuCommandFromJson(answer);
        if (zovuCommandFromJson(zovuCommandJson(command)).kind() != command.kind())
            return "a stored Zovu command does not read back as itself";
        command.requestId();
        command.missionId();
        command.decision();
    }
    return {};
}

} // namespace zovu_checks

// The Zovu home and its pages, the command answers and the stored commands.
std::string zovuDocuments(const QByteArray& input) {
    // Unlike familyAnswers, this lets lists and plain values through; just input that does not
    // parse ends here.
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    if (std::string fault = zovu_checks::home(*parsed); !fault.empty())
        return fault;
    return zovu_checks::answers(*parsed);
}

} // namespace tessaly::fuzz
