/*
 * Translates between the family back-end's JSON and the typed Zovu records, in both directions.
 * The zovu_wire half builds request paths and command bodies and reads single values straight from
 * raw JSON; the half below it reads whole homes and answers into records and wraps the bodies as
 * ZovuCommand. Readers are tolerant: a member of the wrong type reads as absent and does not raise
 * an error. The records and the raw helpers must agree on keys and on how a missing occurrence
 * reads, because the controller's verification uses both.
 */
#include "app/features/family_missions/zovu_wire.h"

#include "app/api/path_segment.h"
#include "app/core/json_numbers.h"
#include "app/features/family_core/learning_documents_json.h"

namespace tessaly::family::zovu_wire {
namespace {

// None means missing or not a string, while an empty string that was sent stays an empty string.
// wireTextOr drops that difference.
std::optional<QString> wireText(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    if (!v.is_string())
        return std::nullopt;
    return json::toQString(v);
}

QString wireTextOr(const Json& object, const char* key) {
    return wireText(object, key).value_or(QString());
}

std::optional<qint64> wireWhole(const Json& object, const char* key) {
    return wholeNumber(json::member(object, key));
}

// Unlike wireWhole, this also treats a negative number as none. Balances go through here,
// revisions and occurrences through wireWhole.
std::optional<qint64> wireCount(const Json& object, const char* key) {
    return countOf(json::member(object, key));
}

// Returns a copy, so callers can loop over it or extend it without changing the object it came
// from.
Json wireList(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    return v.is_array() ? v : Json::array();
}

Json wireKindOnly(const char* kind) {
    Json body = Json::object();
    body["kind"] = kind;
    return body;
}

} // namespace

QString childPath() {
    return QStringLiteral("/zovu");
}

// Both ids pass through api::pathSegment before they are joined, since a raw "/" in one would add
// a segment and point to another path.
QString parentPath(const QString& familyId, const QString& playerId) {
    return u'/' + api::pathSegment(familyId) + QStringLiteral("/players/") +
           api::pathSegment(playerId) + QStringLiteral("/zovu");
}

// Takes the result of childPath or parentPath, so commands work the same way for both: "/zovu"
// gives "/zovu/commands".
QString commandsPath(const QString& playerPath) {
    return playerPath + QStringLiteral("/commands");
}

// The name used in a page's path. It differs from sectionKey, the member of the home document:
// rewards are "zovuRewards" here and "rewards" there.
QString pageName(ZovuSectionKind section) {
    switch (section) {
    case ZovuSectionKind::missions:
        return QStringLiteral("zovuMissions");
    case ZovuSectionKind::rewards:
        return QStringLiteral("zovuRewards");
    case ZovuSectionKind::redemptions:
        // Leaves the switch for the return below, so the function has a result on every path. With
        // no default case, a compiler can still warn when a new section is not handled.
        break;
    }
    return QStringLiteral("zovuRedemptions");
}

const char* sectionKey(ZovuSectionKind section) {
    switch (section) {
    case ZovuSectionKind::missions:
        return "missions";
    case ZovuSectionKind::rewards:
        return "rewards";
    case ZovuSectionKind::redemptions:
        break;
    }
    return "redemptions";
}

// For rewards under "/zovu" this gives "/zovu/zovuRewards".
QString pagePath(const QString& playerPath, ZovuSectionKind section) {
    return playerPath + u'/' + pageName(section);
}

QString cataloguePath(const QString& familyId, const QString& playerId) {
    return parentPath(familyId, playerId) + QStringLiteral("/catalogue");
}

std::optional<qint64> wholeNumber(const Json& value) {
    return json::asWhole<qint64>(value);
}

std::optional<qint64> countOf(const Json& value) {
    return json::asCount<qint64>(value);
}

// Missions sit one level deeper than the pending reviews: they are under "missions" and "items",
// while "pendingReviews" is itself the array.
Json missionItems(const Json& home) {
    return wireList(json::member(home, "missions"), "items");
}

Json pendingReviews(const Json& home) {
    return wireList(home, "pendingReviews");
}

// None means there is no further page to ask for, whether the cursor is null, missing or not a
// string.
std::optional<QString> nextCursor(const Json& home, ZovuSectionKind section) {
    return wireText(json::member(home, sectionKey(section)), "nextCursor");
}

std::optional<qint64> accountRevision(const Json& home) {
    return wireWhole(json::member(home, "progress"), "accountRevision");
}

std::optional<qint64> allowanceBalance(const Json& home) {
    return wireCount(json::member(home, "allowance"), "balance");
}

std::optional<qint64> allowanceRevision(const Json& home) {
    return wireWhole(json::member(home, "allowance"), "revision");
}

// A missing or unreadable occurrence is 0, so an item without one has the same identity as an item
// with occurrence 0.
qint64 occurrenceOf(const Json& item) {
    return wireWhole(item, "occurrence").value_or(0);
}

// For id "m7" and occurrence 2 this is "m7:2". ZovuMission::key() and the attempt keys in the
// verification build the same form by hand, so a change here must be made there too, or attempts
// no longer find their missions.
QString missionKey(const Json& item) {
    return wireTextOr(item, "id") + u':' + QString::number(occurrenceOf(item));
}

// Adds a loaded page to the section in the home. Items are appended as they come, without a test
// for duplicates. The section is then rebuilt with only "items" and "nextCursor", so other members
// it had are dropped.
void appendPage(Json& home, ZovuSectionKind section, const Json& page) {
    if (!home.is_object())
        return;
    const char* key = sectionKey(section);
    // This is a copy, which allows the section to be replaced as a whole at the end.
    Json items = wireList(json::member(home, key), "items");
    for (const Json& item : wireList(page, "items"))
        items.push_back(item);
    Json merged = Json::object();
    merged["items"] = std::move(items);
    const Json& cursor = json::member(page, "nextCursor");
    // A page without a cursor writes null here, which nextCursor reads as the end of the list.
    // Keeping the old cursor would load the same page again.
    merged["nextCursor"] = cursor.is_string() ? cursor : Json();
    home[key] = std::move(merged);
}

// The common body of the commands that name one mission occurrence. Start and done send it as it
// is, and missionReview adds its decision.
Json missionCommand(const char* kind, const QString& missionId, qint64 occurrence) {
    Json body = wireKindOnly(kind);
    body["missionId"] = json::str(missionId);
    body["occurrence"] = occurrence;
    return body;
}

Json missionReview(const QString& missionId, qint64 occurrence, bool approve) {
    Json body = missionCommand("mission_review", missionId, occurrence);
    body["decision"] = approve ? "approve" : "not_yet";
    return body;
}

// The occurrence is passed on as JSON, so the automatic pass can send exactly what the item had,
// even null. Without a session id the member is left out, not sent as null, which tells the server
// to look for evidence itself.
Json missionVerify(const QString& missionId, const Json& occurrence,
                   const std::optional<QString>& sessionId) {
    Json body = wireKindOnly("mission_verify");
    body["missionId"] = json::str(missionId);
    body["occurrence"] = occurrence;
    if (sessionId)
        body["sessionId"] = json::str(*sessionId);
    return body;
}

// Names no occurrence, so ZovuCommand::occurrence() reads 0 for this command.
Json missionCancel(const QString& missionId) {
    Json body = wireKindOnly("mission_cancel");
    body["missionId"] = json::str(missionId);
    return body;
}

Json rewardArchive(const QString& rewardId) {
    Json body = wireKindOnly("reward_archive");
    body["rewardId"] = json::str(rewardId);
    return body;
}

// Uses the same two decision words as missionReview, so ZovuCommand::decision() can serve both.
Json redemptionReview(const QString& redemptionId, bool approve) {
    Json body = wireKindOnly("redemption_review");
    body["redemptionId"] = json::str(redemptionId);
    body["decision"] = approve ? "approve" : "not_yet";
    return body;
}

Json visualUpdate(const QString& targetKind, const QString& targetId, const QString& visualId) {
    Json body = wireKindOnly("visual_update");
    body["targetKind"] = json::str(targetKind);
    body["targetId"] = json::str(targetId);
    body["visualId"] = json::str(visualId);
    return body;
}

Json allowanceClaim() {
    return wireKindOnly("allowance_claim");
}

// The idea's id and version are copied as JSON values, whatever their type, so they go back as the
// catalogue gave them. The mission is set up to be awarded once. The default time zone is used
// only when none is given, not when the given one is empty.
Json catalogueActivate(const Json& idea, qint64 stars, const std::optional<QString>& timeZone) {
    Json body = wireKindOnly("catalogue_activate");
    body["catalogueId"] = json::member(idea, "id");
    body["version"] = json::member(idea, "version");
    body["stars"] = stars;
    body["frequency"] = "once";
    body["maximumAwards"] = 1;
    body["timeZone"] = json::str(timeZone.value_or(kDefaultTimeZone));
    return body;
}

// Missing and non-boolean both read as false here. The record from readZovuAnswer keeps them apart
// from a real false.
bool replayed(const Json& answer) {
    const Json& v = json::member(answer, "replayed");
    return v.is_boolean() && v.get<bool>();
}

bool alreadyConfirmed(const Json& answer) {
    const Json& v = json::member(answer, "alreadyConfirmed");
    return v.is_boolean() && v.get<bool>();
}

// Returns a reference into the answer, so the answer must outlive its use.
const Json& answerItem(const Json& answer) {
    return json::member(answer, "item");
}

} // namespace tessaly::family::zovu_wire

namespace tessaly::family {
namespace {

using zovu_wire::countOf;
using zovu_wire::wholeNumber;

std::optional<QString> recText(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    if (!v.is_string())
        return std::nullopt;
    return json::toQString(v);
}

QString recTextOr(const Json& object, const char* key) {
    return recText(object, key).value_or(QString());
}

std::optional<qint64> recWhole(const Json& object, const char* key) {
    return wholeNumber(json::member(object, key));
}

// Raviz, Razur, XP, days and percents: a negative one reads as none, as an unreadable one does.
std::optional<qint64> recCount(const Json& object, const char* key) {
    return countOf(json::member(object, key));
}

// A capability is on only for a JSON true. The text "true" or the number 1 leaves it off.
bool recFlag(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    return v.is_boolean() && v.get<bool>();
}

// Three results: true, false, or none when there is no boolean. The practice target and the
// command answer need none to stay different from false.
std::optional<bool> recBoolean(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    if (!v.is_boolean())
        return std::nullopt;
    return v.get<bool>();
}

// Reads one paged section with the given item reader. Entries that are not objects are left out,
// so the typed list can be shorter than the raw one from zovu_wire. A missing section gives an
// empty list without a cursor.
template <class T, class Read>
ZovuHomeList<T> recSection(const Json& home, const char* key, Read r) {
    ZovuHomeList<T> s;
    const Json& section = json::member(home, key);
    const Json& items = json::member(section, "items");
    if (items.is_array())
        for (const Json& item : items)
            if (item.is_object())
                s.items.append(r(item));
    s.nextCursor = recText(section, "nextCursor");
    return s;
}

ZovuReward recReward(const Json& json) {
    ZovuReward r;
    r.id = recTextOr(json, "id");
    r.title = recTextOr(json, "title");
    r.description = recTextOr(json, "description");
    r.stars = recCount(json, "stars");
    // A missing status becomes "", which available() does not accept, so such a reward counts as
    // archived.
    r.status = recTextOr(json, "status");
    r.visualId = recText(json, "visualId");
    return r;
}

ZovuRedemption recRedemption(const Json& json) {
    ZovuRedemption r;
    r.id = recTextOr(json, "id");
    r.rewardId = recTextOr(json, "rewardId");
    r.title = recTextOr(json, "title");
    r.stars = recCount(json, "stars");
    r.status = recTextOr(json, "status");
    return r;
}

// Entries that are not objects are skipped, and the others keep their order, which matters to
// earned().
ZovuHistoryMoment recMoment(const Json& json) {
    ZovuHistoryMoment m;
    m.source = recTextOr(json, "source");
    m.reason = recTextOr(json, "reason");
    const Json& entries = json::member(json, "entries");
    if (entries.is_array())
        for (const Json& e : entries) {
            if (!e.is_object())
                continue;
            ZovuHistoryEntry entry;
            entry.kind = recTextOr(e, "kind");
            entry.direction = recTextOr(e, "direction");
            // Amounts carry no sign: a negative one reads as none, and the direction tells a
            // debit.
            entry.amount = recCount(e, "amount");
            m.entries.append(entry);
        }
    return m;
}

} // namespace

// Something that is not an object gives an empty activity whose raw JSON is still an object, so
// later lookups in it find nothing and do not meet another type.
ZovuActivity readZovuActivity(const Json& json) {
    ZovuActivity a;
    if (!json.is_object())
        return a;
    // The raw JSON is kept because the fields below lose detail: a studentId of 5 and a missing
    // one both become none, and ZovuPracticeTarget has to tell such cases apart.
    a.json_ = json;
    a.kind = recTextOr(json, "kind");
    a.game = recText(json, "game");
    a.language = recText(json, "language");
    // A band of -1 or 2.5 reads as none here. ZovuPracticeTarget reads the band from the raw JSON
    // instead, where -1 is still a whole number.
    a.band = recCount(json, "band");
    a.minimumAccuracyPercent = recCount(json, "minimumAccuracyPercent");
    a.studentId = recText(json, "studentId");
    a.centreId = recText(json, "centreId");
    a.arcadeRewards = recBoolean(json, "arcadeRewards");
    return a;
}

// The reference is valid only as long as the activity it came from.
const Json& zovuActivityJson(const ZovuActivity& activity) {
    return activity.json_;
}

ZovuMission readZovuMission(const Json& json) {
    ZovuMission m;
    if (!json.is_object())
        return m;
    m.json_ = json;
    m.id = recTextOr(json, "id");
    // Stays none when missing, so the record shows what the server sent. Keys and commands use
    // occurrenceOrZero() instead.
    m.occurrence = recWhole(json, "occurrence");
    m.title = recTextOr(json, "title");
    m.description = recTextOr(json, "description");
    m.stars = recCount(json, "stars");
    m.status = recTextOr(json, "status");
    m.verification = recTextOr(json, "verification");
    m.proofBaselineRevision = recWhole(json, "proofBaselineRevision");
    // The object test also proves that the key exists, which the lookup on the next line relies
    // on. The activity stays none otherwise, and verifyMission then uses the listed attempts
    // without reading them again.
    if (json::member(json, "activity").is_object())
        m.activity = readZovuActivity(json["activity"]);
    m.dueAt = recText(json, "dueAt");
    m.repeatDays = recCount(json, "repeatDays");
    m.visualId = recText(json, "visualId");
    m.accuracyPercent = recCount(json, "accuracyPercent");
    return m;
}

const Json& zovuMissionJson(const ZovuMission& mission) {
    return mission.json_;
}

QList<ZovuMission> readZovuMissions(const Json& list) {
    QList<ZovuMission> out;
    if (!list.is_array())
        return out;
    // An upper bound, since entries that are not objects are skipped below.
    out.reserve(qsizetype(list.size()));
    for (const Json& item : list)
        if (item.is_object())
            out.append(readZovuMission(item));
    return out;
}

// Reads each part on its own, so a missing or mistyped part keeps its default and does not stop
// the others from being read.
ZovuHome readZovuHome(const Json& json) {
    ZovuHome h;
    h.format = recTextOr(json, "format");
    const Json& player = json::member(json, "player");
    h.playerId = recTextOr(player, "playerId");
    h.avatar = recText(player, "avatar");
    const Json& progress = json::member(json, "progress");
    h.progress.accountRevision = recWhole(progress, "accountRevision");
    h.progress.source = recText(progress, "source");
    h.progress.balanceRazurUnits = recCount(progress, "balanceRazurUnits");
    const Json& xp = json::member(progress, "xp");
    // Two forms are accepted: 120 and {"total": 120} both give 120. An object without a usable
    // total gives none.
    h.progress.xp = xp.is_object() ? recCount(xp, "total") : countOf(xp);
    h.progress.streak = recCount(progress, "streak");
    // Read through the same helpers as the funding pause, so the page and the pause see the same
    // allowance numbers.
    h.allowanceBalance = zovu_wire::allowanceBalance(json);
    h.allowanceRevision = zovu_wire::allowanceRevision(json);
    h.earnedBalance = recCount(json::member(json, "earned"), "balance");
    h.missions = recSection<ZovuMission>(json, "missions", readZovuMission);
    h.rewards = recSection<ZovuReward>(json, "rewards", recReward);
    h.redemptions = recSection<ZovuRedemption>(json, "redemptions", recRedemption);
    h.pendingReviews = readZovuMissions(json::member(json, "pendingReviews"));
    const Json& history = json::member(json, "history");
    if (history.is_array())
        for (const Json& moment : history)
            if (moment.is_object())
                h.history.append(recMoment(moment));
    const Json& caps = json::member(json, "capabilities");
    h.capabilities.catalogue = recFlag(caps, "catalogue");
    h.capabilities.visuals = recFlag(caps, "visuals");
    h.capabilities.initialAllowance = recFlag(caps, "initialAllowance");
    h.capabilities.create = recFlag(caps, "create");
    h.timeZone = recText(json, "timeZone");
    // Only an object is handed on, so a null "learning" leaves the shelf absent and not empty.
    if (const Json& learning = json::member(json, "learning"); learning.is_object())
        h.learning = learningHomeFromJson(learning);
    return h;
}

// The raw answer is kept next to the fields, as for activities and missions, for code that needs
// the JSON itself.
ZovuCommandAnswer readZovuAnswer(const Json& json) {
    ZovuCommandAnswer a;
    if (!json.is_object())
        return a;
    a.json_ = json;
    a.replayed = recBoolean(json, "replayed");
    a.alreadyConfirmed = recBoolean(json, "alreadyConfirmed");
    const Json& item = json::member(json, "item");
    // An item that is an object is set even when its id or status is missing; those are then empty
    // strings.
    if (item.is_object()) {
        ZovuAnswerItem i;
        i.id = recTextOr(item, "id");
        i.occurrence = recWhole(item, "occurrence");
        i.status = recTextOr(item, "status");
        i.stars = recCount(item, "stars");
        a.item = i;
    }
    if (json::member(json, "activity").is_object())
        a.activity = readZovuActivity(json["activity"]);
    return a;
}

const Json& zovuAnswerJson(const ZovuCommandAnswer& answer) {
    return answer.json_;
}

// The one place where a ZovuCommand gets its body. A value that is not an object is dropped and
// the body stays {}, so kind() gives "" and the other readers give none or 0.
ZovuCommand zovuCommandFromJson(Json body) {
    ZovuCommand c;
    if (body.is_object())
        c.body_ = std::move(body);
    return c;
}

const Json& zovuCommandJson(const ZovuCommand& command) {
    return command.body_;
}

QString ZovuMission::key() const {
    return id + u':' + QString::number(occurrenceOrZero());
}

// The first match in the server's order wins, and later earned entries are not added to it.
std::optional<ZovuHistoryEntry> ZovuHistoryMoment::earned() const {
    for (const ZovuHistoryEntry& e : entries)
        if (e.kind == u"earned")
            return e;
    return std::nullopt;
}

// Start, done and review use the mission's occurrence or 0, the same value as in its key.
ZovuCommand ZovuCommand::missionStart(const ZovuMission& mission) {
    return zovuCommandFromJson(
        zovu_wire::missionCommand("mission_start", mission.id, mission.occurrenceOrZero()));
}

ZovuCommand ZovuCommand::missionDone(const ZovuMission& mission) {
    return zovuCommandFromJson(
        zovu_wire::missionCommand("mission_done", mission.id, mission.occurrenceOrZero()));
}

ZovuCommand ZovuCommand::missionReview(const ZovuMission& mission, bool approve) {
    return zovuCommandFromJson(
        zovu_wire::missionReview(mission.id, mission.occurrenceOrZero(), approve));
}

// The occurrence is a number here, so this cannot send null. The automatic pass builds its body
// with zovu_wire::missionVerify and wraps it with zovuCommandFromJson for that reason.
ZovuCommand ZovuCommand::missionVerify(const QString& missionId, qint64 occurrence,
                                       const std::optional<QString>& sessionId) {
    return zovuCommandFromJson(zovu_wire::missionVerify(missionId, Json(occurrence), sessionId));
}

ZovuCommand ZovuCommand::missionCancel(const QString& missionId) {
    return zovuCommandFromJson(zovu_wire::missionCancel(missionId));
}

ZovuCommand ZovuCommand::rewardArchive(const QString& rewardId) {
    return zovuCommandFromJson(zovu_wire::rewardArchive(rewardId));
}

ZovuCommand ZovuCommand::redemptionReview(const QString& redemptionId, bool approve) {
    return zovuCommandFromJson(zovu_wire::redemptionReview(redemptionId, approve));
}

ZovuCommand ZovuCommand::visualUpdate(const QString& targetKind, const QString& targetId,
                                      const QString& visualId) {
    return zovuCommandFromJson(zovu_wire::visualUpdate(targetKind, targetId, visualId));
}

ZovuCommand ZovuCommand::allowanceClaim() {
    return zovuCommandFromJson(zovu_wire::allowanceClaim());
}

// This and the readers below look into the body at each call and store nothing, so they follow
// whatever the body holds.
QString ZovuCommand::kind() const {
    return recTextOr(body_, "kind");
}

// None until the body carries an id, which tells an unsent command from a sent one.
std::optional<QString> ZovuCommand::requestId() const {
    return recText(body_, "requestId");
}

std::optional<QString> ZovuCommand::missionId() const {
    return recText(body_, "missionId");
}

qint64 ZovuCommand::occurrence() const {
    return zovu_wire::occurrenceOf(body_);
}

std::optional<QString> ZovuCommand::decision() const {
    return recText(body_, "decision");
}

} // namespace tessaly::family
