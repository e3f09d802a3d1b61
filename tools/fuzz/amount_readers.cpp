// The readers of whole numbers, amounts and counts: the strict reader itself, the missions hub's
// amounts, the calendar entry and the Kid Mode home. Each value read is held against what its
// JSON text says, worked out here from the text alone.
#include "app/core/json.h"
#include "app/core/json_numbers.h"
#include "app/features/family_calendar/calendar_entry_json.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/features/family_missions/zovu_mission_row.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/features/family_player_home/player_home_json.h"
#include "tools/fuzz/fuzz_checks.h"
#include "tools/fuzz/fuzz_readers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::fuzz {
namespace amount_checks {

using namespace tessaly::family;

// The whole number a value's JSON text spells, when it is an integer's text that fits T.
template <class T> std::optional<T> spelled(const Json& value) {
    // Reals stop here, so 3.0 spells no whole number even though its value is one. The readers
    // under test are judged by this function, which is why it calls none of them.
    if (!value.is_number_integer())
        return std::nullopt;
    const std::string text = value.dump();
    if (text.find_first_of(".eE") != std::string::npos)
        return std::nullopt;
    T n{};
    // Range and form are both left to from_chars: for int, 3000000000 is out of range, and for an
    // unsigned type the minus of -1 is not accepted. Comparing end with the text's end refuses
    // anything left over after the digits.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

// A count is a whole number from 0 up: 0 stays 0, while -5 gives none and is not clamped.
std::optional<qint64> spelledCount(const Json& value) {
    const std::optional<qint64> n = spelled<long long>(value);
    return n && *n >= 0 ? n : std::nullopt;
}

// For messages only; it keeps a missing number apart from 0 in what is reported.
std::string shownOpt(const std::optional<qint64>& n) {
    return n ? std::to_string(*n) : std::string("none");
}

// Empty text means agreement, the convention of all the checks here. Two missing values agree, but
// a missing value and 0 do not, so a reader that turns bad input into 0 is reported.
std::string differs(const char* what, const std::optional<qint64>& read,
                    const std::optional<qint64>& meant, const Json& value) {
    if (read == meant)
        return {};
    return std::string(what) + " read " + shownOpt(read) + " of " + shown(value) + ", not " +
           shownOpt(meant);
}

// Every value of the document, depth first, up to a bound that keeps one input quick.
void valuesOf(const Json& value, std::vector<const Json*>& out) {
    // The size is tested on entry, so once 20000 values are held the loops still running up the
    // recursion add nothing more. Only pointers are kept, and the document must stay alive and
    // unchanged while they are used.
    if (out.size() >= 20000)
        return;
    out.push_back(&value);
    if (value.is_structured())
        for (const Json& child : value)
            valuesOf(child, out);
}

// Puts one value through each general reader in turn and returns the first disagreement. It takes
// any kind of JSON value: for text, lists or null the whole-number readers are expected to give
// none.
std::string strictReader(const Json& value) {
    const auto w64 = json::asWhole<qint64>(value);
    if (auto f = differs("asWhole<qint64>", w64, spelled<long long>(value), value); !f.empty())
        return f;
    const auto w32 = json::asWhole<int>(value);
    // The narrower type has its own expectation: 3000000000 is a number for the 64-bit reader and
    // none here.
    const auto s32 = spelled<int>(value);
    if (w32 != s32)
        return "asWhole<int> read another number of " + shown(value);
    // The unsigned reader differs at both ends: 18446744073709551615 is meant to be read here
    // though it does not fit qint64, and -1 the other way round.
    if (json::asWhole<quint64>(value) != spelled<unsigned long long>(value))
        return "asWhole<quint64> read another number of " + shown(value);
    if (auto f = differs("asCount", json::asCount<qint64>(value), spelledCount(value), value);
        !f.empty())
        return f;
    // The hub has its own function for counts; it is held to the same meaning as asCount.
    if (auto f = differs("the hub's count", zovu_wire::countOf(value), spelledCount(value), value);
        !f.empty())
        return f;
    if (value.is_number()) {
        // A number as text is its JSON, never another number.
        const std::optional<QString> text = json::asString(value);
        if (!text || text->toStdString() != value.dump())
            return "asString shows " + (text ? text->toStdString() : "none") + " for " +
                   shown(value);
    }
    if (value.is_number_integer()) {
        // Compared as optionals, so an integer too large for qint64 has to be none for both.
        if (json::asInt(value) != w64)
            return "asInt reads an integer otherwise than the strict reader: " + shown(value);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        const std::optional<qint64> t = json::truncatedWhole<qint64>(d);
        // Within 9.2e18 of 0 a real has a whole part as a signed integer; from 9.3e18, or not
        // finite, it has none (between, the edge of the range is the table test's).
        const bool fits = std::isfinite(d) && std::fabs(d) < 9.2e18;
        const bool beyond = !std::isfinite(d) || std::fabs(d) >= 9.3e18;
        // One-sided on purpose: 9.21e18 lies between the two bounds, so either answer passes.
        // Infinity and NaN count as beyond.
        if ((fits && !t) || (beyond && t))
            return "a real's whole part " + shownOpt(t) + " of " + shown(value);
        // The sign is kept and the fraction dropped, so -2.7 has to give -2. Comparing as doubles
        // is exact, because a truncated real is itself a real.
        if (t && double(*t) != std::trunc(d))
            return "a real's whole part is another number: " + shown(value);
        // std::round takes halves away from 0, so 2.5 is meant as 3 and -2.5 as -3. Only a number
        // that was given is checked; none is accepted.
        const std::optional<qint64> r = json::roundedWhole<qint64>(d);
        if (r && double(*r) != std::round(d))
            return "a real rounded is another number: " + shown(value);
        // asInt may refuse a real, but one it takes must be whole and smaller than 9.0e15 in size.
        // 3.0 may give 3, whereas 3 for 3.5 is reported. The bound sits just under 2^53, past
        // which a double no longer tells neighbouring integers apart.
        const std::optional<qint64> i = json::asInt(value);
        if (i && (double(*i) != d || std::fabs(d) >= 9.0e15))
            return "asInt takes a real that is no whole number within range: " + shown(value);
    }
    return {};
}

} // namespace amount_checks

// Runs two passes over every value collected from the input: first the general readers, then each
// object as if it were a player's progress. Input that does not parse is no fault, as there is
// nothing to compare.
std::string wholeNumbers(const QByteArray& input) {
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    // The pointers lead into parsed, which therefore has to live until both passes are done.
    std::vector<const Json*> values;
    amount_checks::valuesOf(*parsed, values);
    for (const Json* value : values) {
        if (std::string fault = amount_checks::strictReader(*value); !fault.empty())
            return fault;
    }
    // The player record's figures, as the family pages and the Kid Mode home show them.
    for (const Json* value : values) {
        // Objects at any depth are tried as progress, so an input need not have the shape of a
        // full player record to reach these figures.
        if (!value->is_object())
            continue;
        family::FamilyPlayer player;
        player.progress = *value;
        const Json& progress = *value;
        // Only the exact text "rewards_account" lets the figures count. With any other source, or
        // none, both have to be missing, even if the JSON holds good numbers.
        const bool rewards = json::member(progress, "source") == Json("rewards_account");
        const auto meant = [&](const Json& v) {
            return rewards ? amount_checks::spelledCount(v) : std::nullopt;
        };
        // The lookups are chained without testing each step, so an absent "xp" or one that is not
        // an object goes through the same check as a present one.
        const Json& total = json::member(json::member(progress, "xp"), "total");
        if (auto f = amount_checks::differs("a player's XP", player.xp(), meant(total), total);
            !f.empty())
            return f;
        const Json& units = json::member(progress, "balanceRazurUnits");
        if (auto f = amount_checks::differs("a player's Razur", player.balanceUnits(), meant(units),
                                            units);
            !f.empty())
            return f;
    }
    return {};
}

namespace amount_checks {

using namespace tessaly::family;

// Returns a reference into home and copies nothing; home has to outlive it.
const Json& itemsOf(const Json& home, const char* key) {
    return json::member(json::member(home, key), "items");
}

// Keeps only the objects, in their order: a list of an object, a 3 and another object gives two
// pointers. Anything but a list gives none. The reading side is expected to drop the same items,
// which is what lets the two be matched by index.
std::vector<const Json*> objectsOf(const Json& list) {
    std::vector<const Json*> out;
    if (list.is_array())
        for (const Json& item : list)
            if (item.is_object())
                out.push_back(&item);
    return out;
}

// Returns from the calling function on a mismatch, so it only fits functions that return
// std::string. meant is the name of a function or lambda applied to value, and value is evaluated
// more than once, so it must have no side effects. f lives inside the if, which allows several
// uses in one block; the caller adds the semicolon.
#define TESSALY_CHECK(what, read, value, meant)                                                    \
    if (std::string f = differs(what, read, meant(value), value); !f.empty())                      \
    return f

// Gives the template a plain name that TESSALY_CHECK can call. Unlike spelledCount it lets
// negatives through, which is why occurrences and revisions use it and amounts do not.
std::optional<qint64> whole(const Json& v) {
    return spelled<long long>(v);
}

// Compares a mission that was read with the JSON object it came from. Callers must pass the
// matching pair, since nothing here checks that they belong together.
std::string mission(const ZovuMission& m, const Json& item) {
    TESSALY_CHECK("a mission's occurrence", m.occurrence, json::member(item, "occurrence"), whole);
    TESSALY_CHECK("a mission's Raviz", m.stars, json::member(item, "stars"), spelledCount);
    TESSALY_CHECK("a mission's repeat", m.repeatDays, json::member(item, "repeatDays"),
                  spelledCount);
    TESSALY_CHECK("a mission's accuracy", m.accuracyPercent, json::member(item, "accuracyPercent"),
                  spelledCount);
    TESSALY_CHECK("a mission's proof revision", m.proofBaselineRevision,
                  json::member(item, "proofBaselineRevision"), whole);
    const Json& activity = json::member(item, "activity");
    // Presence has to agree before the activity's fields are read: null, text or a missing key
    // means no activity. After this check the optional can be trusted to mirror the JSON.
    if (activity.is_object() != m.activity.has_value())
        return "a mission's activity read otherwise than it stands";
    if (m.activity) {
        TESSALY_CHECK("an activity's band", m.activity->band, json::member(activity, "band"),
                      spelledCount);
        TESSALY_CHECK("an activity's accuracy", m.activity->minimumAccuracyPercent,
                      json::member(activity, "minimumAccuracyPercent"), spelledCount);
    }
    // The row the mission's words come from reads the Raviz as the record does.
    const ZovuMissionFacts facts = zovuMissionFacts(item);
    // These facts are read from item anew, not taken from m, so this is a second route to the same
    // number.
    TESSALY_CHECK("a mission row's Raviz", facts.stars, json::member(item, "stars"), spelledCount);
    // Checked only when the row has a figure. A row without one passes even if the JSON has a
    // count; a figure without a count behind it does not.
    if (facts.activity && facts.activity->minimumAccuracyPercent) {
        const auto meant = spelledCount(json::member(activity, "minimumAccuracyPercent"));
        if (!meant || *meant != *facts.activity->minimumAccuracyPercent)
            return "a mission row's accuracy is another number";
    }
    return {};
}

// Reads the document as a hub home, whatever its shape, and compares every amount with the JSON.
// Missing parts are expected to give missing numbers and empty lists, so no key is required.
std::string hubAmounts(const Json& home) {
    const ZovuHome read = readZovuHome(home);
    const Json& progress = json::member(home, "progress");
    TESSALY_CHECK("the account revision", read.progress.accountRevision,
                  json::member(progress, "accountRevision"), whole);
    TESSALY_CHECK("the Razur balance", read.progress.balanceRazurUnits,
                  json::member(progress, "balanceRazurUnits"), spelledCount);
    TESSALY_CHECK("the streak", read.progress.streak, json::member(progress, "streak"),
                  spelledCount);
    const Json& xp = json::member(progress, "xp");
    // XP comes in two forms, a bare number or an object with a total: "xp": 40 and "xp": {"total":
    // 40} both mean 40.
    TESSALY_CHECK("the XP", read.progress.xp, xp.is_object() ? json::member(xp, "total") : xp,
                  spelledCount);
    const Json& allowance = json::member(home, "allowance");
    TESSALY_CHECK("the allowance", read.allowanceBalance, json::member(allowance, "balance"),
                  spelledCount);
    TESSALY_CHECK("the allowance revision", read.allowanceRevision,
                  json::member(allowance, "revision"), whole);
    TESSALY_CHECK("the earned balance", read.earnedBalance,
                  json::member(json::member(home, "earned"), "balance"), spelledCount);

    const auto missions = objectsOf(itemsOf(home, "missions"));
    // The sizes must be compared before the loop, which uses one index for both lists and would
    // run past the shorter one. The lists below follow the same pattern.
    if (std::size_t(read.missions.items.size()) != missions.size())
        return "missions lost or made up";
    for (std::size_t i = 0; i < missions.size(); ++i)
        if (std::string f = mission(read.missions.items[qsizetype(i)], *missions[i]); !f.empty())
            return f;
    // Reviews are a list directly under the home, without the "items" level that missions have,
    // but each is checked as a mission.
    const auto reviews = objectsOf(json::member(home, "pendingReviews"));
    if (std::size_t(read.pendingReviews.size()) != reviews.size())
        return "reviews lost or made up";
    for (std::size_t i = 0; i < reviews.size(); ++i)
        if (std::string f = mission(read.pendingReviews[qsizetype(i)], *reviews[i]); !f.empty())
            return f;
    const auto rewards = objectsOf(itemsOf(home, "rewards"));
    if (std::size_t(read.rewards.items.size()) != rewards.size())
        return "rewards lost or made up";
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        TESSALY_CHECK("a reward's price", read.rewards.items[qsizetype(i)].stars,
                      json::member(*rewards[i], "stars"), spelledCount);
        // The copy is what the reward's words are made from, so its price is compared with the one
        // just verified. Both may be missing.
        if (zovuRewardCopy(read.rewards.items[qsizetype(i)]).price !=
            read.rewards.items[qsizetype(i)].stars)
            return "a reward's copy shows another price";
    }
    const auto redemptions = objectsOf(itemsOf(home, "redemptions"));
    if (std::size_t(read.redemptions.items.size()) != redemptions.size())
        return "redemptions lost or made up";
    for (std::size_t i = 0; i < redemptions.size(); ++i)
        TESSALY_CHECK("a redemption's price", read.redemptions.items[qsizetype(i)].stars,
                      json::member(*redemptions[i], "stars"), spelledCount);
    const auto moments = objectsOf(json::member(home, "history"));
    if (std::size_t(read.history.size()) != moments.size())
        return "history lost or made up";
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const ZovuHistoryMoment& moment = read.history[qsizetype(i)];
        // Entries are matched within their own moment, so one that slipped into a neighbouring
        // moment shows up as a wrong size.
        const auto entries = objectsOf(json::member(*moments[i], "entries"));
        if (std::size_t(moment.entries.size()) != entries.size())
            return "history entries lost or made up";
        for (std::size_t j = 0; j < entries.size(); ++j)
            TESSALY_CHECK("a history amount", moment.entries[qsizetype(j)].amount,
                          json::member(*entries[j], "amount"), spelledCount);
        // The sign is the direction's alone.
        if (const auto text = zovuHistoryAmount(moment); text && text->contains(u'-'))
            return "a history amount shows a minus of its own: " + text->toStdString();
    }
    return {};
}

// The answer to a command: its item's occurrence and Raviz.
std::string commandAnswer(const Json& answer) {
    // Any document may be given as an answer. Without an item object the reading must have none
    // either, and then there is nothing more to compare.
    const ZovuCommandAnswer read = readZovuAnswer(answer);
    const Json& item = json::member(answer, "item");
    if (item.is_object() != read.item.has_value())
        return "an answer's item read otherwise than it stands";
    if (!read.item)
        return {};
    TESSALY_CHECK("an answer's occurrence", read.item->occurrence, json::member(item, "occurrence"),
                  whole);
    TESSALY_CHECK("an answer's Raviz", read.item->stars, json::member(item, "stars"), spelledCount);
    return {};
}

// A field the entry reads as text: a string as it stands, a number or a boolean as its JSON,
// anything else as empty.
QString textMeant(const Json& v) {
    // So "a" gives a, 5 gives the text 5 and true the text true, while null, lists, objects and
    // missing keys give empty text.
    if (v.is_string())
        return json::toQString(v);
    if (v.is_number() || v.is_boolean())
        return QString::fromStdString(v.dump());
    return {};
}

// Holds one calendar entry against its row, each field by its own rule: some texts also accept
// numbers, flags need an exact true, and optional parts go by presence or by type.
std::string calendarRow(const Json& row) {
    const CalendarEntry entry = CalendarEntryWire::read(row);
    // Writing the entry back has to give an equal row, so fields the entry has no member for must
    // survive as well.
    if (CalendarEntryWire::row(entry) != row)
        return "a calendar entry does not keep its row";
    // The pointers lead into entry, so the table is only good while entry lives. A new text field
    // that follows textMeant needs just a row here.
    const std::pair<const char*, const QString*> texts[] = {{"id", &entry.id},
                                                            {"key", &entry.key},
                                                            {"kind", &entry.kind},
                                                            {"source", &entry.source},
                                                            {"day", &entry.day},
                                                            {"title", &entry.title},
                                                            {"description", &entry.description},
                                                            {"visualId", &entry.visualId},
                                                            {"characterId", &entry.characterId},
                                                            {"worldName", &entry.worldName}};
    for (const auto& [key, read] : texts) {
        if (*read != textMeant(json::member(row, key)))
            return std::string("a calendar entry's ") + key + " reads as " + read->toStdString() +
                   ": " + shown(json::member(row, key));
    }
    TESSALY_CHECK("a calendar occurrence", entry.occurrence, json::member(row, "occurrence"),
                  whole);
    // The entry keeps its Raviz as a plain double with no missing state, so a missing, negative or
    // fractional value is expected as 0: for -4 the count is none and value_or gives 0.
    const std::optional<qint64> stars = spelledCount(json::member(row, "stars"));
    if (entry.stars != double(stars.value_or(0)) || entry.stars < 0)
        return "a calendar entry's Raviz is another number: " + shown(json::member(row, "stars"));
    const Json& timing = json::member(row, "timing");
    // Compared with the JSON value true itself, so 1 or "true" has to read as false. The other
    // flags below follow the same rule.
    if (entry.timing.allDay != (json::member(timing, "allDay") == Json(true)))
        return "an entry all day that is not exactly so";
    if (entry.timing.endTime.has_value() != json::present(timing, "endTime"))
        return "an entry's end read otherwise than it stands";
    if (entry.playerIds != json::stringsOf(json::member(row, "playerIds")))
        return "an entry's players read otherwise than they stand";
    const Json& states = json::member(row, "states");
    // States count only as an object; a list of three is expected to give 0, not 3.
    if (std::size_t(entry.states.size()) != (states.is_object() ? states.size() : 0))
        return "an entry's states lost or made up";
    if (entry.activity.has_value() != json::member(row, "activity").is_object())
        return "an entry's activity read otherwise than it stands";
    if (entry.missionId.has_value() != json::present(row, "missionId"))
        return "an entry's mission read otherwise than it stands";
    for (const auto& [key, flag] :
         {std::pair{"pending", entry.pending}, std::pair{"needsReview", entry.needsReview}})
        if (flag != (json::member(row, key) == Json(true)))
            return std::string("an entry's ") + key + " that is not exactly true";
    // Stricter than the texts in the table above: a number 7 there reads as the text 7, here it
    // has to read as empty.
    if (entry.assignmentId != (json::member(row, "assignmentId").is_string()
                                   ? json::toQString(json::member(row, "assignmentId"))
                                   : QString()))
        return "an entry's assignment that is no text";
    return {};
}

// Compares a Kid Mode home with its JSON, mostly on whether wrongly typed fields are ignored
// instead of converted, then checks the figures and reads the document a second time.
std::string playerHome(const Json& home) {
    const PlayerHome read = readPlayerHome(home);
    // Numbers and booleans become empty text here, in contrast to textMeant.
    const auto textOnly = [](const Json& v) {
        return v.is_string() ? json::toQString(v) : QString();
    };
    if (read.playerId != textOnly(json::member(home, "playerId")) ||
        read.centreId != textOnly(json::member(home, "centreId")) ||
        read.sourceKind != textOnly(json::member(home, "sourceKind")))
        return "a Kid Mode home's text field that is no text was read";
    // An empty string is still a string, so it has to give a present but empty value; only another
    // type or a missing key gives none.
    if (read.arcadeId.has_value() != json::member(home, "arcadeId").is_string())
        return "a Kid Mode home's arcade player that is no text was read";
    const Json& capabilities = json::member(home, "capabilities");
    if (read.hasCapabilities != capabilities.is_object())
        return "a Kid Mode home's capabilities read otherwise than they stand";
    // Each switch is paired with its key. A new capability is covered only once it has a row here.
    const std::pair<const char*, bool> switches[] = {
        {"zovu", read.capabilities.zovu},
        {"arcade", read.capabilities.arcade},
        {"arcadeRewards", read.capabilities.arcadeRewards},
        {"homeLessons", read.capabilities.homeLessons},
        {"familyMessages", read.capabilities.familyMessages}};
    for (const auto& [key, on] : switches)
        if (on != (json::member(capabilities, key) == Json(true)))
            return std::string("a Kid Mode switch on that is not exactly true: ") + key;
    const Json& lesson = json::member(home, "homeLesson");
    if (read.lesson.has_value() != lesson.is_object())
        return "a Kid Mode home lesson read otherwise than it stands";
    if (read.lesson) {
        if (read.lesson->assignmentId.has_value() !=
            json::member(lesson, "assignmentId").is_string())
            return "a home lesson's assignment that is no text";
        if (read.lesson->completed != (json::member(lesson, "completed") == Json(true)) ||
            read.lesson->submissionPending !=
                (json::member(lesson, "submissionPending") == Json(true)))
            return "a home lesson's state that is not exactly true";
    }
    if (read.learning.has_value() != json::member(home, "learning").is_object())
        return "a Kid Mode learning shelf read otherwise than it stands";
    // Applies only when the reader calls the player complete; an incomplete one may hold something
    // else.
    if (read.completePlayer && read.player.raw != home)
        return "a Kid Mode player does not keep the home as answered";
    // No comparison with the JSON, only a range: 0 and 12 are allowed, and so is no grade at all.
    if (read.player.schoolGrade && (*read.player.schoolGrade < 0 || *read.player.schoolGrade > 12))
        return "a school grade beyond Grade 12 was read";
    // The figures the child's header shows.
    const Json& progress = read.player.progress;
    // Taken from the progress the player ended up with, not from home, so this checks that the
    // figures follow from that record.
    const bool rewards = json::member(progress, "source") == Json("rewards_account");
    const auto meant = [rewards](const Json& v) {
        return rewards ? spelledCount(v) : std::nullopt;
    };
    TESSALY_CHECK("the child's XP", read.player.xp(),
                  json::member(json::member(progress, "xp"), "total"), meant);
    TESSALY_CHECK("the child's Razur", read.player.balanceUnits(),
                  json::member(progress, "balanceRazurUnits"), meant);
    // A second reading of the same unchanged document has to agree, which would expose a result
    // that depends on leftover state or unset members.
    const PlayerHome again = readPlayerHome(home);
    if (again.playerId != read.playerId || again.completePlayer != read.completePlayer ||
        again.player.xp() != read.player.xp() || again.fromCentre() != read.fromCentre())
        return "a Kid Mode home read twice reads differently";
    return {};
}

#undef TESSALY_CHECK

} // namespace amount_checks

// The missions hub's home, its pages and command answers: every amount and count read.
std::string zovuAmounts(const QByteArray& input) {
    // The same input is tried in three shapes one after another: a whole home, one page of
    // missions, and a command's answer. The first fault ends the run.
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    if (std::string fault = amount_checks::hubAmounts(*parsed); !fault.empty())
        return fault;
    // A page as the hub appends it to a home.
    Json home = Json::object();
    // The page is added to an empty home, so whatever hubAmounts then finds came from this page
    // and the appending itself.
    family::zovu_wire::appendPage(home, family::ZovuSectionKind::missions, *parsed);
    if (std::string fault = amount_checks::hubAmounts(home); !fault.empty())
        return fault;
    return amount_checks::commandAnswer(*parsed);
}

// The calendar's answer ("entries", "pending") or one row, each row as its entry.
std::string calendarEntries(const QByteArray& input) {
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    // Pointers into parsed, which must outlive the loop at the end.
    std::vector<const Json*> rows;
    // An object is taken as a row itself even when it also carries lists: one with two objects in
    // "entries" gives three rows to check.
    if (parsed->is_object())
        rows.push_back(&*parsed);
    for (const char* key : {"entries", "pending"})
        for (const Json* row : amount_checks::objectsOf(json::member(*parsed, key)))
            rows.push_back(row);
    for (const Json* row : rows)
        if (std::string fault = amount_checks::calendarRow(*row); !fault.empty())
            return fault;
    return {};
}

// The child's home document as the Kid Mode home reads it.
std::string kidModeHome(const QByteArray& input) {
    // The parsed document goes on whatever its type, so a bare number or a list is also read as a
    // home.
    const auto parsed = json::parse(input);
    if (!parsed)
        return {};
    return amount_checks::playerHome(*parsed);
}

} // namespace tessaly::fuzz
