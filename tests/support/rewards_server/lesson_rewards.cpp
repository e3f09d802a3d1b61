// The lesson endpoints of the rewards service: session start, section finish (server and
// device-prepared sessions) and whole-lesson finish. Amounts follow the lesson reward policy's
// rates, the same the device estimates with; an event id settles once.

#include "tests/support/rewards_server/rewards_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <set>

namespace tessaly::rewards {

namespace {

// The text goes under "error" and the fixed code under "code", the same shape the queued failures
// of lessonRequest use.
Reply refuse(int status, const char* message, const char* code) {
    return Reply{status, Json{{"error", message}, {"code", code}}};
}

std::string sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// These modules are scored against an answer key. The others need no evidence: a start lists no
// assessment for them and lessonFinish pays their flat weight.
bool assessable(const std::string& m) {
    return m == "spelling" || m == "perceptual_spelling" || m == "perceptual_spelling_adv" ||
           m == "reading" || m == "ticket";
}

// Scales XP and units alike. An unscored module of weight 2 pays 2 XP and 2 * 2500 = 5000 units.
int weight(const std::string& m) {
    return m == "eye_kinetics" ? 1 : m == "reading" ? 5 : 2;
}

// Level 3 with the story "Cat" gives "assets/LEVEL3/Cat.SPL" for spelling, or the folder VLAK3
// when the language is Afrikaans. Ticket groups share one file, so the group is added after a '#',
// which callers cut off before they open the file.
std::string assetPath(const Json& manifest, const std::string& module) {
    const std::string folder = (manifest.value("language", "") == "Afrikaans" ? "VLAK" : "LEVEL") +
                               std::to_string(manifest.value("level", 0));
    const std::string story = manifest.value("story", "");
    if (module == "spelling")
        return "assets/" + folder + "/" + story + ".SPL";
    if (module == "reading")
        return "assets/" + folder + "/" + story + ".BGP";
    if (module == "perceptual_spelling")
        return "assets/PERSEP/Pspelling/" + manifest.value("perceptSpellingFile", "") + ".SPL";
    if (module == "perceptual_spelling_adv")
        return "assets/PERSEP/Pspelling/" + manifest.value("perceptSpellingAdvFile", "") + ".SPL";
    return "assets/ticket/GROUPS.CKT#group-" + manifest.value("ticketGroup", "");
}

QStringList lines(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    // The 0x1A end mark of old DOS text files is not white space, so trimmed() alone would leave
    // it behind as a line of its own. Marks and spaces are taken off the end in any mix.
    while (text.endsWith(QChar(0x1A)) || (!text.isEmpty() && text.back().isSpace()))
        text.chop(1);
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            out.push_back(t);
    }
    return out;
}

// Without a section the id stands for the whole lesson. Otherwise the pair is hashed as a JSON
// array, such as ["s1","reading"], whose quoting keeps the session and section apart. The same
// pair gives the same id, which is what lets a repeated finish find its earlier receipt.
std::string eventIdOf(const std::string& sessionId, const std::string* section) {
    if (!section)
        return "lesson_" + sessionId;
    const Json pair = Json::array({sessionId, *section});
    return "section_" + sha256(QByteArray::fromStdString(pair.dump()));
}

// Anything but an array gives an empty list and entries that are not strings are skipped, so
// callers can pass a null default.
std::vector<std::string> names(const Json& list) {
    std::vector<std::string> out;
    if (list.is_array())
        for (const Json& v : list)
            if (v.is_string())
                out.push_back(v.get<std::string>());
    return out;
}

} // namespace

// Queues one refusal per count. Section and whole-lesson finishes take them from the same queue,
// oldest first.
void RewardsServer::failLessonFinishes(int status, const std::string& code, int count) {
    for (int i = 0; i < count; ++i)
        lessonFailures_.emplace_back(status, code);
}

// Counts the attempts at an event, including replays and queued refusals, but not requests turned
// down before their event id is known, such as those for an unknown session.
int RewardsServer::lessonClaims(const std::string& eventId) const {
    const auto it = lessonClaims_.find(eventId);
    return it == lessonClaims_.end() ? 0 : it->second;
}

// Yields nothing when no asset folder is set, when the file cannot be opened, or when the key has
// ".." anywhere, even within a name like "a..b".
std::optional<QByteArray> RewardsServer::lessonAsset(const std::string& key) const {
    if (lessonAssets_.empty() || key.find("..") != std::string::npos)
        return std::nullopt;
    QFile file(QDir(QString::fromStdString(lessonAssets_)).filePath(QString::fromStdString(key)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Reads the expected answers from the module's asset, in question order. A missing file, a ticket
// that does not fit its group or an empty result gives no key, which callers answer with
// REWARDS_CONTENT_UNAVAILABLE.
std::optional<std::vector<std::string>> RewardsServer::answerKey(const Json& manifest,
                                                                 const std::string& module,
                                                                 const Json& ticketLetters) const {
    const std::string path = assetPath(manifest, module);
    // Without a '#' find gives npos and substr keeps the whole path.
    const std::optional<QByteArray> bytes = lessonAsset(path.substr(0, path.find('#')));
    if (!bytes)
        return std::nullopt;
    const QStringList all = lines(*bytes);
    std::vector<std::string> key;
    if (module == "reading") {
        for (const QString& line : all)
            if (line.startsWith(QLatin1Char('@')))
                key.push_back(line.mid(1).trimmed().toUpper().toStdString());
    } else if (module == "ticket") {
        const std::string group = manifest.value("ticketGroup", "");
        // Group 6 takes its key from the letters sent by the device: single characters found in
        // the file's lower-cased text, each counted once, six in total. So a, b, a, c, d, e, f
        // passes if the file holds them all, and a capital letter is dropped. A start passes no
        // letters and therefore gets no key for this group.
        if (group == "6") {
            const QString pool = all.join(QString()).toLower();
            std::set<std::string> seen;
            for (const std::string& l : names(ticketLetters))
                if (l.size() == 1 && pool.contains(QLatin1Char(l[0])) && seen.insert(l).second)
                    key.push_back(l);
            if (key.size() != 6)
                return std::nullopt;
        } else {
            // Groups 1 to 5 pick one of exactly five lines, and each character of it is one
            // answer: "abcd" makes four questions. atoi gives 0 for text that is no number, which
            // the range check rejects.
            const int n = std::atoi(group.c_str());
            if (all.size() != 5 || n < 1 || n > 5)
                return std::nullopt;
            for (const QChar c : all[n - 1].toLower())
                key.push_back(QString(c).toStdString());
        }
    } else {
        QStringList words = all;
        if (words.size() > 1 &&
            words.back().compare(words[words.size() - 2], Qt::CaseInsensitive) == 0)
            words.removeLast();
        // Keeps the first ten distinct words in file order, ignoring case: cat, Cat, dog gives
        // cat, dog. The spelling of the first occurrence stays.
        std::set<std::string> seen;
        for (const QString& w : words)
            if (key.size() < 10 && seen.insert(w.toLower().toStdString()).second)
                key.push_back(w.toStdString());
    }
    // An empty key counts as none, so lessonFinish can divide by the number of questions.
    if (key.empty())
        return std::nullopt;
    return key;
}

// Serves a start by storing a session, and a finish by finding or rebuilding the session and
// passing it to lessonFinish. The order of the finish checks matters: session, claim count, queued
// refusal, replay, policy, sections.
Reply RewardsServer::lessonRequest(Learner& l, const std::vector<std::string>& parts,
                                   const Json& body) {
    const Json account = accountOf(l);
    // The first four path parts are not looked at here. Seven parts can form
    // "offline/sections/finish"; a length other than five to seven leaves the route empty and ends
    // in a 404.
    const std::string route = parts.size() == 5   ? parts[4]
                              : parts.size() == 6 ? parts[4] + "/" + parts[5]
                              : parts.size() == 7 ? parts[4] + "/" + parts[5] + "/" + parts[6]
                                                  : std::string();
    if (route == "start") {
        if (body.value("policyFingerprint", "") != policyFingerprint_)
            return refuse(409, "The reward policy changed.", "REWARDS_POLICY_CHANGED");
        const Json manifest = body.value("expected", Json::object());
        if (!body.contains("requestId") || !body["requestId"].is_string() ||
            !manifest.is_object() || !l.seed.earn)
            return refuse(400, "Invalid lesson start.", "REWARDS_ASSIGNMENT_INVALID");
        Json assessments = Json::object();
        for (const std::string& module : names(manifest.value("sections", Json::array()))) {
            if (!assessable(module))
                continue;
            const std::string path = assetPath(manifest, module);
            const auto key = answerKey(manifest, module, Json());
            const auto bytes = lessonAsset(path.substr(0, path.find('#')));
            // A single section without content refuses the whole start, before any session is
            // stored.
            if (!key || !bytes)
                return refuse(409, "Content not approved.", "REWARDS_CONTENT_UNAVAILABLE");
            // assetSha256 covers the file's bytes, whereas contentHash covers only the path, with
            // the ticket group, and stays the same when the file changes.
            assessments[module] =
                Json{{"assetPath", path},
                     {"assetSha256", sha256(*bytes)},
                     {"contentHash", sha256(QByteArray::fromStdString("content:" + path))},
                     {"questionCount", key->size()}};
        }
        // A constant issue time makes equal starts give equal sessions; the expiry lies 86400000
        // ms, or 24 hours, later.
        const std::int64_t now = 1700000000000;
        Json session{{"sessionId", body["requestId"]},
                     {"assignmentId", body.value("assignmentId", Json())},
                     {"manifest", manifest},
                     {"accountId", account["accountId"]},
                     {"schemeId", account["account"]["schemeId"]},
                     {"migrationId", account["account"]["migrationId"]},
                     {"policyFingerprint", policyFingerprint_},
                     {"issuedAtMs", now},
                     {"expiresAtMs", now + 86400000},
                     {"assessments", assessments}};
        // The request id is the session id, so starting again with it replaces the session. Event
        // ids derive from it as well, so sections already settled stay settled.
        lessonSessions_[body["requestId"].get<std::string>()] = session;
        return Reply{200, session};
    }

    const bool offline = route == "offline/sections/finish";
    const bool section = offline || route == "sections/finish";
    if (!section && route != "finish")
        return refuse(404, "Not found.", "NOT_FOUND");
    // A device-prepared section brings its own manifest and ids, and these must match the
    // learner's account as it is now. An online finish only names a session, which must have been
    // stored before.
    Json session;
    if (offline) {
        if (body.value("format", "") != "lesson-offline-section-v1" ||
            !body.contains("requestId") || !body["requestId"].is_string())
            return refuse(400, "Invalid offline section.", "REWARDS_ANSWERS_INVALID");
        session = Json{{"sessionId", body["requestId"]},
                       {"manifest", body.value("expected", Json::object())},
                       {"accountId", body.value("accountId", Json())},
                       {"schemeId", body.value("schemeId", Json())},
                       {"migrationId", body.value("migrationId", Json())},
                       {"policyFingerprint", body.value("policyFingerprint", Json())},
                       {"ticketLetters", body.value("ticketLetters", Json())}};
        if (session["accountId"] != account["accountId"] ||
            session["schemeId"] != account["account"]["schemeId"] ||
            session["migrationId"] != account["account"]["migrationId"])
            return refuse(409, "Saved lesson settings differ.", "REWARDS_ASSIGNMENT_CHANGED");
    } else {
        const auto it = lessonSessions_.find(body.value("sessionId", ""));
        if (it == lessonSessions_.end())
            return refuse(410, "This reward session has expired.", "REWARDS_SESSION_EXPIRED");
        session = it->second;
    }
    const std::vector<std::string> claimed = names(body.value("completedSections", Json()));
    const std::string sessionId = session.value("sessionId", "");
    // The count is tested first, so claimed[0] is read only when it exists.
    const std::string eventId =
        eventIdOf(sessionId, section && claimed.size() == 1 ? &claimed[0] : nullptr);
    // Counted ahead of the refusals and replays below, so a test sees each retry that gets this
    // far.
    ++lessonClaims_[eventId];
    if (!lessonFailures_.empty()) {
        // The pair is copied because erase destroys the front entry. Nothing is credited or
        // remembered here, so the same event can still settle on a later try.
        const auto [status, code] = lessonFailures_.front();
        lessonFailures_.erase(lessonFailures_.begin());
        return Reply{status, Json{{"error", "The lesson reward was refused."}, {"code", code}}};
    }
    // A settled event returns its first receipt with the account of today and pays nothing more.
    // This comes before the policy check, so a retry still gets its receipt after the policy has
    // changed.
    if (const auto it = lessonOutcomes_.find(eventId); it != lessonOutcomes_.end())
        return Reply{200,
                     Json{{"receipt", it->second}, {"replayed", true}, {"rewardAccount", account}}};
    if (body.value("policyFingerprint", "") != policyFingerprint_)
        return refuse(409, "The reward policy changed.", "REWARDS_POLICY_CHANGED");
    // emplace leaves a session already stored under this id as it is. Otherwise the saved one
    // becomes known, and a later online finish can refer to it.
    if (offline)
        lessonSessions_.emplace(sessionId, session);
    std::vector<std::string> sections = names(session["manifest"].value("sections", Json()));
    std::vector<std::string> want = claimed;
    std::sort(want.begin(), want.end());
    if (section ? claimed.size() != 1 ||
                      std::find(sections.begin(), sections.end(), claimed[0]) == sections.end()
                : want != sections)
        return refuse(409, "This activity is unavailable.", "REWARDS_SECTION_UNAVAILABLE");
    return lessonFinish(l, session, claimed, body.value("assessments", Json::object()), eventId);
}

// Adds up the rewards in local totals and touches the learner only after the last section has
// passed, so a refusal halfway credits nothing.
Reply RewardsServer::lessonFinish(Learner& l, const Json& session,
                                  const std::vector<std::string>& sections, const Json& assessments,
                                  const std::string& eventId) {
    std::int64_t xp = 0;
    std::int64_t units = 0;
    for (const std::string& module : sections) {
        const std::int64_t w = weight(module);
        if (!assessable(module)) {
            xp += w;
            units += w * 2500;
            continue;
        }
        // The key is read again from the asset and the session's ticket letters; the question
        // count given at the start is not used.
        const auto key =
            answerKey(session["manifest"], module, session.value("ticketLetters", Json()));
        if (!key)
            return refuse(409, "Content not approved.", "REWARDS_CONTENT_UNAVAILABLE");
        const Json evidence = assessments.is_object() ? assessments.value(module, Json()) : Json();
        if (!evidence.is_object() || !evidence.value("answers", Json()).is_array())
            return refuse(422, "Answers are required.", "REWARDS_ANSWERS_REQUIRED");
        const Json& answers = evidence["answers"];
        if (answers.size() != key->size())
            return refuse(422, "Answers are invalid.", "REWARDS_ANSWERS_INVALID");
        std::int64_t correct = 0;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const Json& v = answers[i].value("value", Json());
            // Question ids must be 0, 1, 2 and so on in order; a missing one reads as -1 and
            // refuses the finish. A value that is wrong or no string merely earns no point.
            if (answers[i].value("questionId", -1) != std::int64_t(i))
                return refuse(422, "Answers are invalid.", "REWARDS_ANSWERS_INVALID");
            if (v.is_string() && QString::fromStdString(v.get<std::string>()).trimmed().toLower() ==
                                     QString::fromStdString((*key)[i]).trimmed().toLower())
                ++correct;
        }
        const std::int64_t n = std::int64_t(key->size());
        // The share correct in hundredths of a percent, rounded down: 2 of 3 gives 6666 and falls
        // in the band from 5000.
        const std::int64_t p = correct * 10000 / n;
        const std::int64_t b = p >= 9000 ? 30 : p >= 7000 ? 20 : p >= 5000 ? 10 : 0;
        // For reading (weight 5) with 8 of 10 correct, p is 8000 and b is 20, so the XP is 5 * 40
        // / 20 = 10. With b at 0 the plain weight is left.
        xp += std::max<std::int64_t>(1, w * (b + 20) / 20);
        // Four fifths of the amount are paid for any complete set of answers and the last fifth by
        // score. Reading with 8 of 10 gives 12500 * 48 / 50 = 12000, with none correct 10000.
        // Multiplying before the division keeps the rounding to the end.
        units += w * 2500 * (4 * n + correct) / (5 * n);
    }
    // Credit and revision come before accountOf, so that the receipt and the returned account both
    // show the new totals.
    l.seed.lessonXp += xp;
    l.seed.earnedUnits += units;
    ++l.revision;
    const Json account = accountOf(l);
    const Json& a = account["account"];
    Json receipt{{"xpAwarded", xp},
                 {"rudovIzuzoveDaded", units},
                 {"razurProposedUnits", units},
                 {"accountRevision", account["revision"]},
                 {"balanceRazurUnits", a["balanceRazurUnits"]},
                 {"totalXp", a["xp"]["total"]},
                 {"lessonXp", a["xp"]["lesson"]},
                 {"arcadeXp", a["xp"]["arcade"]},
                 {"razurSpentUnits", 0},
                 {"dayStreak", 0},
                 {"earnedAchievements", Json::array()},
                 {"eventId", eventId},
                 {"referenceId", eventId},
                 {"schemaVersion", 1},
                 {"kind", "award"},
                 {"source", "journey"},
                 {"accountId", account["accountId"]},
                 {"schemeId", a["schemeId"]},
                 {"migrationId", a["migrationId"]},
                 {"policyId", account["policy"]["id"]},
                 {"policyFingerprint", policyFingerprint_},
                 {"reason", "eligible"}};
    // Only a settled finish is remembered; one refused for its answers can be sent again under the
    // same event id.
    lessonOutcomes_[eventId] = receipt;
    return Reply{200, Json{{"receipt", receipt}, {"replayed", false}, {"rewardAccount", account}}};
}

} // namespace tessaly::rewards
