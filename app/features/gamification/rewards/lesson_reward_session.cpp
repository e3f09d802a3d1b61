/*
 * Checks reward sessions and reward results against the learner's account and the expected lesson
 * before giving access to them. LessonRewardSession::parse() rebuilds the manifest, requires the
 * assessments to match its sections, and keeps the accepted document behind a shared pointer to
 * const. LessonRewardResult::parse() then ties a receipt to such a session, to the account before
 * the award and to the account returned with it. Both depend on the same module lists, weights,
 * asset paths and event ids defined here, so a change to one of those changes what is accepted.
 * Failures are thrown as RewardFormatError, apart from those raised by the account's own parsing.
 */
#include "app/features/gamification/rewards/lesson_reward_session.h"

#include <QCryptographicHash>
#include <QSet>
#include <algorithm>

namespace tessaly::gamification {

namespace {

// A value of the wrong type where the format names one: no fixed text of its own.
[[noreturn]] void wrongType() {
    throw RewardFormatError(QStringLiteral("A reward lesson value has the wrong type."));
}

[[noreturn]] void failSession(const QString& text) {
    throw RewardFormatError(text);
}

// The value is read unsigned and compared with the limit before it becomes a qint64, so a result
// is never negative. An empty optional leaves the choice of error text to the caller.
std::optional<qint64> sessionCounter(const Json& v) {
    const std::optional<std::uint64_t> n = json::asWhole<std::uint64_t>(v);
    if (n && *n <= rules::kMaxCounter)
        return qint64(*n);
    return std::nullopt;
}

// A value of another type counts as a mismatch instead of throwing. The long conditions below can
// therefore end in one fixed text, whatever is wrong with the field.
bool isText(const Json& v, const QString& expected) {
    return v.is_string() && json::toQString(v) == expected;
}

// Null gives no value, so lessonRewardManifest() can apply its default. Any other value that is
// not a string throws.
std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        wrongType();
    return json::toQString(v);
}

QString requiredText(const Json& object, const char* key) {
    const Json& v = json::member(object, key);
    if (!v.is_string())
        wrongType();
    return json::toQString(v);
}

// Exactly one byte from a to z passes. An accented letter takes more than one byte in UTF-8 and
// fails the size test.
bool isLowerLetter(const Json& v) {
    if (!v.is_string())
        return false;
    const std::string& s = v.get_ref<const std::string&>();
    return s.size() == 1 && s[0] >= 'a' && s[0] <= 'z';
}

} // namespace

// These names are the ones a manifest accepts as sections. A new module also needs a decision in
// lessonSectionWeight(), where it would otherwise count 2, and possibly in the assessable list and
// the asset paths.
const QStringList& lessonModules() {
    static const QStringList modules{QStringLiteral("eye_kinetics"),
                                     QStringLiteral("perceptual_reading"),
                                     QStringLiteral("writing"),
                                     QStringLiteral("practice_spelling"),
                                     QStringLiteral("spelling"),
                                     QStringLiteral("perceptual_spelling"),
                                     QStringLiteral("perceptual_spelling_adv"),
                                     QStringLiteral("reading"),
                                     QStringLiteral("ticket")};
    return modules;
}

// The modules with questions, a subset of lessonModules(). Membership has two effects: a session
// has to account for the module's assessment, and a claim that includes it gets the higher XP
// limit. lessonAssetPath() needs a path for each name here.
const QStringList& assessableLessonModules() {
    static const QStringList modules{QStringLiteral("spelling"),
                                     QStringLiteral("perceptual_spelling"),
                                     QStringLiteral("perceptual_spelling_adv"),
                                     QStringLiteral("reading"), QStringLiteral("ticket")};
    return modules;
}

bool isLessonModule(const QString& module) {
    return lessonModules().contains(module);
}

bool isAssessableLessonModule(const QString& module) {
    return assessableLessonModules().contains(module);
}

// The nine modules together weigh 1 + 5 + 7 * 2 = 20, the divisor in the XP limit of
// LessonRewardResult::parse(). Names outside the module list also get 2, so they have to be ruled
// out earlier, as the manifest check does.
int lessonSectionWeight(const QString& module) {
    if (module == QLatin1String("eye_kinetics"))
        return 1;
    if (module == QLatin1String("reading"))
        return 5;
    return 2;
}

// Builds the one normal form of a lesson's manifest: sorted sections, checked values and only the
// file keys its sections use. parse() puts the issued manifest through it too, so two descriptions
// of the same lesson can be compared as text.
Json lessonRewardManifest(const QString& language, qint64 level, const QString& perceptReadingFile,
                          const std::optional<QString>& perceptSpellingAdvFile,
                          const std::optional<QString>& perceptSpellingFile,
                          const QStringList& sections, const QString& story,
                          const std::optional<QString>& ticketGroup) {
    QStringList sorted = sections;
    std::sort(sorted.begin(), sorted.end());
    // A set smaller than the list reveals a repeated section: "reading" twice gives sizes 1 and 2.
    // Empty lists and unknown names are refused with the same text.
    if (sorted.isEmpty() || QSet<QString>(sorted.begin(), sorted.end()).size() != sorted.size() ||
        !std::all_of(sorted.begin(), sorted.end(), isLessonModule))
        failSession(LessonRewardSession::kLessonNeedsVerification);
    static const QStringList readingFiles{QStringLiteral("ML51"), QStringLiteral("ML52"),
                                          QStringLiteral("ML53")};
    // The language names match exactly, including case. The story is trimmed only for this test
    // and is stored as given, so spaces around it still count in the comparison and in the asset
    // path.
    if ((language != QLatin1String("English") && language != QLatin1String("Afrikaans")) ||
        level < 1 || level > 100 || story.trimmed().isEmpty() ||
        !readingFiles.contains(perceptReadingFile))
        failSession(LessonRewardSession::kLessonNeedsVerification);
    Json names = Json::array();
    for (const QString& s : sorted)
        names.push_back(json::toStd(s));
    Json manifest = Json::object();
    manifest["sections"] = names;
    manifest["language"] = json::toStd(language);
    manifest["level"] = level;
    manifest["story"] = json::toStd(story);
    manifest["perceptReadingFile"] = json::toStd(perceptReadingFile);
    // A file key is written only when its section is assigned, and a file given for an unassigned
    // section is dropped. This keeps a detail that plays no part in the lesson from making two
    // manifests differ.
    const QString da1 = QStringLiteral("DA1");
    if (sorted.contains(QLatin1String("perceptual_spelling")))
        manifest["perceptSpellingFile"] = json::toStd(perceptSpellingFile.value_or(da1));
    // The fallback goes from the advanced file to the plain spelling file and then to DA1. The
    // plain file is used here even when "perceptual_spelling" is not itself a section.
    if (sorted.contains(QLatin1String("perceptual_spelling_adv")))
        manifest["perceptSpellingAdvFile"] =
            json::toStd(perceptSpellingAdvFile.value_or(perceptSpellingFile.value_or(da1)));
    if (sorted.contains(QLatin1String("ticket")))
        manifest["ticketGroup"] = json::toStd(ticketGroup.value_or(QStringLiteral("1")));
    return manifest;
}

// Derives where a module's content lies from the manifest alone. For English, level 12 and a story
// named Sun, "spelling" gives assets/LEVEL12/Sun.SPL and "reading" gives assets/LEVEL12/Sun.BGP;
// for Afrikaans the folder is VLAK12. parse() requires the issued assetPath to equal this text
// exactly.
QString lessonAssetPath(const Json& manifest, const QString& module) {
    const QString language = json::toQString(json::member(manifest, "language"));
    const Json& levelValue = json::member(manifest, "level");
    const std::optional<qint64> levelNumber = json::asWhole<qint64>(levelValue);
    const QString level = levelNumber ? QString::number(*levelNumber) : json::toQString(levelValue);
    const QString folder = (language == QLatin1String("Afrikaans") ? QStringLiteral("VLAK")
                                                                   : QStringLiteral("LEVEL")) +
                           level;
    const QString story = json::toQString(json::member(manifest, "story"));
    if (module == QLatin1String("spelling"))
        return QStringLiteral("assets/") + folder + QLatin1Char('/') + story +
               QStringLiteral(".SPL");
    if (module == QLatin1String("reading"))
        return QStringLiteral("assets/") + folder + QLatin1Char('/') + story +
               QStringLiteral(".BGP");
    // The two perceptual spelling modules share one folder, whatever the language and level, and
    // differ only in the manifest key that names the file.
    if (module == QLatin1String("perceptual_spelling"))
        return QStringLiteral("assets/PERSEP/Pspelling/") +
               json::toQString(json::member(manifest, "perceptSpellingFile")) +
               QStringLiteral(".SPL");
    if (module == QLatin1String("perceptual_spelling_adv"))
        return QStringLiteral("assets/PERSEP/Pspelling/") +
               json::toQString(json::member(manifest, "perceptSpellingAdvFile")) +
               QStringLiteral(".SPL");
    // Ticket groups share one file, so the group is added after a # to tell them apart.
    if (module == QLatin1String("ticket"))
        return QStringLiteral("assets/ticket/GROUPS.CKT#group-") +
               json::toQString(json::member(manifest, "ticketGroup"));
    // Modules without an asset of their own give an empty path.
    return {};
}

// The id depends only on its inputs, so repeating a claim produces the same id, and a receipt can
// be checked by computing it again. Without a section it names the whole lesson.
QString lessonRewardEventId(const QString& sessionId, const std::optional<QString>& section) {
    if (!section)
        return QStringLiteral("lesson_") + sessionId;
    // Hashing a JSON array keeps the border between the two texts. Plain joining would give "ab"
    // with "c" and "a" with "bc" the same input. The SHA-256 result is 64 hex digits after the
    // prefix.
    const Json pair = Json::array({json::toStd(sessionId), json::toStd(*section)});
    return QStringLiteral("section_") +
           QString::fromLatin1(
               QCryptographicHash::hash(json::dump(pair), QCryptographicHash::Sha256).toHex());
}

// Accepts a document only if it belongs to this session, account and assignment and describes the
// expected lesson. The steps build on each other: the rebuilt manifest decides which modules are
// assessed, and these decide which assessments, paths and answer keys are required. No object is
// made until every check has passed.
LessonRewardSession
LessonRewardSession::parse(const Json& document, const RewardAccountSnapshot& account,
                           const std::optional<QString>& assignmentId, const Json& expectedManifest,
                           const QString& ownerScope, const QString& sessionId) {
    if (!document.is_object())
        failSession(kUnverified);
    // S1: identity and times.
    const Json& assignment = json::member(document, "assignmentId");
    // Both sides have to agree on whether there is an assignment at all. A null in the document
    // matches only an absent id, and a text matches only an equal one.
    const bool sameAssignment = assignment.is_null()
                                    ? !assignmentId
                                    : assignment.is_string() && assignmentId &&
                                          json::toQString(assignment) == *assignmentId;
    const std::optional<qint64> issued = sessionCounter(json::member(document, "issuedAtMs"));
    const std::optional<qint64> expires = sessionCounter(json::member(document, "expiresAtMs"));
    // The presence of the account's fingerprint is tested before it is dereferenced, and so are
    // both times. Equal times are refused, since the session would last no time. The current time
    // plays no part here.
    if (!isText(json::member(document, "sessionId"), sessionId) || !sameAssignment ||
        !isText(json::member(document, "accountId"), account.accountId()) ||
        !isText(json::member(document, "schemeId"), account.schemeId()) ||
        !isText(json::member(document, "migrationId"), account.migrationId()) ||
        !account.policyFingerprint() ||
        !isText(json::member(document, "policyFingerprint"), *account.policyFingerprint()) ||
        !issued || !expires || *issued >= *expires)
        failSession(kUnverified);

    // S2: the manifest, rebuilt from its own keys.
    const Json& issuedManifest = json::member(document, "manifest");
    if (!issuedManifest.is_object())
        failSession(kUnverified);
    const Json& sectionsValue = json::member(issuedManifest, "sections");
    if (!sectionsValue.is_array())
        wrongType();
    QStringList sectionNames;
    for (const Json& s : sectionsValue) {
        if (!s.is_string())
            wrongType();
        sectionNames.push_back(json::toQString(s));
    }
    const std::optional<qint64> level =
        json::asWhole<qint64>(json::member(issuedManifest, "level"));
    if (!level)
        wrongType();
    // Sorts the sections, fills in defaults and drops keys the manifest does not define, with the
    // same checks as for a new lesson. An unsupported language or level is therefore refused here,
    // before the comparison.
    const Json manifest = lessonRewardManifest(
        requiredText(issuedManifest, "language"), *level,
        requiredText(issuedManifest, "perceptReadingFile"),
        optionalText(issuedManifest, "perceptSpellingAdvFile"),
        optionalText(issuedManifest, "perceptSpellingFile"), sectionNames,
        requiredText(issuedManifest, "story"), optionalText(issuedManifest, "ticketGroup"));
    // The expected manifest is compared in its dumped text, so it has to be in the form
    // lessonRewardManifest() builds. A raw one with unsorted sections would count as a changed
    // lesson.
    if (json::dump(manifest) != json::dump(expectedManifest))
        failSession(kLessonChanged);

    // S3, S4: coverage of the assessed modules.
    const bool local = isText(json::member(document, "localPreparation"), kLocalPreparation);
    QStringList assessed;
    for (const Json& s : manifest["sections"]) {
        const QString name = json::toQString(s);
        if (isAssessableLessonModule(name))
            assessed.push_back(name);
    }
    const Json& assessmentsValue = json::member(document, "assessments");
    if (!assessmentsValue.is_null() && !assessmentsValue.is_object())
        failSession(kCoverage);
    const Json issuedAssessments = assessmentsValue.is_null() ? Json::object() : assessmentsValue;
    // Only a locally prepared session may name assessments as unavailable. For any other session
    // the list stays empty even if the document carries one, so each assessed section needs an
    // issued assessment.
    QStringList unavailable;
    if (local) {
        const Json& list = json::member(document, "unavailableAssessments");
        if (!list.is_null() && !list.is_array())
            failSession(kCoverage);
        if (list.is_array())
            for (const Json& entry : list) {
                if (!entry.is_string())
                    failSession(kCoverage);
                const QString name = json::toQString(entry);
                // Refusing repeats and unknown names matters for the count below, where a name
                // given twice could otherwise hide a missing assessment.
                if (unavailable.contains(name) || !assessed.contains(name))
                    failSession(kCoverage);
                unavailable.push_back(name);
            }
    }
    // Equal counts, together with the name checks below, mean that each assessed section is either
    // issued or unavailable and never both. With reading, spelling and ticket assessed and ticket
    // unavailable, the issued names must be exactly reading and spelling.
    if (qsizetype(issuedAssessments.size()) + unavailable.size() != assessed.size())
        failSession(kCoverage);
    for (const auto& [key, value] : issuedAssessments.items()) {
        const QString name = json::toQString(key);
        if (!assessed.contains(name) || unavailable.contains(name))
            failSession(kCoverage);
    }

    // S5 to S8: each issued assessment.
    const Json& answerKeys = json::member(document, "localAnswerKeys");
    if (local && !answerKeys.is_null() && !answerKeys.is_object())
        wrongType();
    // Only ticket group 6 in a locally prepared session carries the extra ticketLetters key.
    // Elsewhere that key makes the assessment invalid.
    const bool ticketSix =
        local && isText(json::member(manifest, "ticketGroup"), QStringLiteral("6"));
    for (const QString& module : assessed) {
        if (unavailable.contains(module))
            continue;
        const Json& entry = json::member(issuedAssessments, module.toStdString().c_str());
        const bool ticketCase = ticketSix && module == QLatin1String("ticket");
        // The exact size and the name check below work together: object keys are distinct, so four
        // allowed names in four entries leave none missing and none added. The ticket case has
        // five.
        if (!entry.is_object() || entry.size() != (ticketCase ? 5u : 4u))
            failSession(kInvalidAssessment);
        for (const auto& [key, value] : entry.items())
            if (key != "assetPath" && key != "assetSha256" && key != "contentHash" &&
                key != "questionCount" && !(ticketCase && key == "ticketLetters"))
                failSession(kInvalidAssessment);
        const Json& count = json::member(entry, "questionCount");
        // A count that is absent or not whole becomes 0 and falls below the minimum of 1. The
        // later count.get calls therefore only meet a whole number from 1 to 200, so this check
        // has to stay ahead of them.
        const qint64 questions = json::asWhole<qint64>(count).value_or(0);
        if (!isText(json::member(entry, "assetPath"), lessonAssetPath(manifest, module)) ||
            !json::member(entry, "assetSha256").is_string() ||
            !rules::isDigest(json::member(entry, "assetSha256").get<std::string>()) ||
            !json::member(entry, "contentHash").is_string() ||
            !rules::isDigest(json::member(entry, "contentHash").get<std::string>()) ||
            questions < 1 || questions > 200)
            failSession(kInvalidAssessment);
        if (ticketCase) {
            const Json& letters = json::member(entry, "ticketLetters");
            QSet<QString> seen;
            // Six different lowercase letters are needed, one for each of exactly six questions. A
            // repeated letter is found through the set.
            bool valid = letters.is_array() && letters.size() == 6 && count.get<qint64>() == 6;
            if (valid)
                for (const Json& letter : letters) {
                    if (!isLowerLetter(letter) || seen.contains(json::toQString(letter)))
                        valid = false;
                    seen.insert(json::toQString(letter));
                }
            if (!valid)
                failSession(kInvalidTicket);
        }
        if (local) {
            // Local sessions need one text per question, so a count of 10 needs an array of ten
            // strings. A missing key fails the array test. What the answers say is not judged
            // here.
            const Json& expected = json::member(answerKeys, module.toStdString().c_str());
            bool valid = expected.is_array() && qint64(expected.size()) == count.get<qint64>();
            if (valid)
                for (const Json& answer : expected)
                    valid = valid && answer.is_string();
            if (!valid)
                failSession(kInvalidEstimate);
        }
    }

    // The rebuilt manifest replaces the issued one, so later readers see sorted sections and
    // filled defaults. ownerScope is left out because the object holds the caller's value
    // separately, and a scope found in the document is not taken over. Other keys are kept as they
    // came.
    Json kept = Json::object();
    for (const auto& [key, value] : document.items()) {
        if (key == "ownerScope")
            continue;
        kept[key] = key == "manifest" ? manifest : value;
    }
    return LessonRewardSession(std::make_shared<const Json>(std::move(kept)), ownerScope);
}

// Works on a copy, since the held document is const and may be shared. ownerScope is added again
// for storage, and parse() drops it when the stored document is read back.
Json LessonRewardSession::toJson() const {
    Json stored = *document_;
    stored["ownerScope"] = json::toStd(ownerScope_);
    return stored;
}

QString LessonRewardSession::sessionId() const {
    return json::toQString(json::member(*document_, "sessionId"));
}

// Anything but a text means no assignment. parse() has let only a null or the expected text
// through.
std::optional<QString> LessonRewardSession::assignmentId() const {
    const Json& v = json::member(*document_, "assignmentId");
    if (!v.is_string())
        return std::nullopt;
    return json::toQString(v);
}

QString LessonRewardSession::policyFingerprint() const {
    return json::toQString(json::member(*document_, "policyFingerprint"));
}

// The reference points into the held document, so it must not be kept longer than the session
// objects that share that document.
const Json& LessonRewardSession::manifest() const {
    return json::member(*document_, "manifest");
}

// parse() has checked that these are known module names without repeats, and they come back in
// sorted order. LessonRewardResult::parse() relies on this when it adds up weights.
QStringList LessonRewardSession::sections() const {
    QStringList names;
    for (const Json& s : json::member(manifest(), "sections"))
        names.push_back(json::toQString(s));
    return names;
}

// A null value becomes an empty object, so callers can loop over the result without a test.
Json LessonRewardSession::assessments() const {
    const Json& v = json::member(*document_, "assessments");
    return v.is_object() ? v : Json::object();
}

// No value covers both a section without questions and an assessment listed as unavailable.
// Callers that need to tell them apart have to ask isAssessableLessonModule() as well.
std::optional<Json> LessonRewardSession::assessment(const QString& module) const {
    const Json& v =
        json::member(json::member(*document_, "assessments"), module.toStdString().c_str());
    if (!v.is_object())
        return std::nullopt;
    return v;
}

bool LessonRewardSession::isLocallyPrepared() const {
    return isText(json::member(*document_, "localPreparation"), kLocalPreparation);
}

// Compares three sources: the receipt, the account as known before the award (current) and the
// account that came with the response (next). next may already be ahead of the receipt, for
// instance when an earlier award is replayed, so some checks ask for "at least" where others ask
// for equality.
LessonRewardResult LessonRewardResult::parse(const Json& response,
                                             const RewardAccountSnapshot& current,
                                             const std::optional<QString>& section,
                                             const LessonRewardSession& session,
                                             const QString& studentSlug) {
    // R1
    const Json& receipt = json::member(response, "receipt");
    const Json& accountDocument = json::member(response, "rewardAccount");
    const Json& replayed = json::member(response, "replayed");
    if (!receipt.is_object() || !accountDocument.is_object() || !replayed.is_boolean())
        failSession(kUnverified);
    // R2: the account's own failures pass through.
    const RewardAccountSnapshot next =
        RewardAccountSnapshot::fromJson(accountDocument, studentSlug, current.tenantId());
    // R3
    auto value = [&](const char* key) {
        // A missing, malformed or too large counter refuses the whole receipt. It is never read as
        // 0, so the sums and limits below work on real values.
        const std::optional<qint64> v = sessionCounter(json::member(receipt, key));
        if (!v)
            failSession(kUnverified);
        return *v;
    };
    const qint64 xp = value("xpAwarded");
    // razurAwardedUnits() reads the same key, so the spelling in both places has to change
    // together.
    const qint64 razur = value("rudovIzuzoveDaded");
    const qint64 proposed = value("razurProposedUnits");
    const qint64 revision = value("accountRevision");
    const qint64 balance = value("balanceRazurUnits");
    const qint64 totalXp = value("totalXp");
    const qint64 lessonXp = value("lessonXp");
    const qint64 arcadeXp = value("arcadeXp");
    const qint64 spent = value("razurSpentUnits");
    // Only the form of this counter matters, so its value is dropped.
    value("dayStreak");
    // R4
    QStringList claimed = session.sections();
    // A section claim is measured by that one section, a lesson claim by all of them. The section
    // has to belong to the session, or its weight would be counted for work that was never
    // assigned.
    if (section) {
        if (!claimed.contains(*section))
            failSession(kUnverified);
        claimed = {*section};
    }
    // R5, R6
    const QString eventId = lessonRewardEventId(session.sessionId(), section);
    const Json& earned = json::member(receipt, "earnedAchievements");
    if (!earned.is_array())
        failSession(kUnverified);
    // Each achievement the receipt reports as earned has to be present in the returned account. An
    // empty list passes.
    const QSet<QString> achievements = next.achievements();
    for (const Json& code : earned)
        if (!code.is_string() || !achievements.contains(json::toQString(code)))
            failSession(kUnverified);
    const Json& schema = json::member(receipt, "schemaVersion");
    if (!isText(json::member(receipt, "eventId"), eventId) ||
        !isText(json::member(receipt, "referenceId"), eventId) ||
        json::asWhole<qint64>(schema) != 1 ||
        !isText(json::member(receipt, "kind"), QStringLiteral("award")) ||
        !isText(json::member(receipt, "source"), QStringLiteral("journey")))
        failSession(kUnverified);
    // R7
    const std::optional<QString> policyId = current.policyId();
    // The policy fingerprint comes from the session, not from the current account, so an award is
    // held to the policy under which the lesson began. The returned account has to carry that
    // fingerprint too, as well as the current account's identity and policy id.
    if (!isText(json::member(receipt, "accountId"), current.accountId()) ||
        !isText(json::member(receipt, "schemeId"), current.schemeId()) ||
        !isText(json::member(receipt, "migrationId"), current.migrationId()) || !policyId ||
        !isText(json::member(receipt, "policyId"), *policyId) ||
        !isText(json::member(receipt, "policyFingerprint"), session.policyFingerprint()) ||
        next.accountId() != current.accountId() ||
        next.canonicalStudentId() != current.canonicalStudentId() ||
        next.schemeId() != current.schemeId() || next.migrationId() != current.migrationId() ||
        next.policyFingerprint() != std::optional(session.policyFingerprint()) ||
        next.policyId() != policyId)
        failSession(kUnverified);
    // R8
    int weight = 0;
    // One assessable module is enough to give the whole claim the higher limit. Only a claim made
    // up entirely of sections without questions is limited to its plain weight.
    bool questionsFree = true;
    for (const QString& module : claimed) {
        weight += lessonSectionWeight(module);
        if (isAssessableLessonModule(module))
            questionsFree = false;
    }
    // "spelling" alone has weight 2, so 2 * 70 / 20 allows 7 XP, and all nine modules with weight
    // 20 allow 70. Integer division rounds down: "reading" alone gives 350 / 20 = 17. Multiplying
    // before dividing matters, as 70 / 20 would first become 3.
    const qint64 xpCap = questionsFree ? weight : qint64(weight) * 70 / 20;
    // An award spends nothing, and the units granted may be fewer than proposed but not more. For
    // "spelling" the proposal can reach 2 * 2500 = 5000 units.
    if (spent != 0 || xp > xpCap || proposed > qint64(weight) * 2500 || razur > proposed)
        failSession(kUnverified);
    // R9
    static const QStringList reasons{QStringLiteral("eligible"), QStringLiteral("capped"),
                                     QStringLiteral("content_already_rewarded_today"),
                                     QStringLiteral("completion_already_processed")};
    const Json& reason = json::member(receipt, "reason");
    // The returned account must have reached at least the receipt's revision and total XP. The
    // receipt's totals already include this award, so lessonXp cannot be smaller than xp.
    if (totalXp != lessonXp + arcadeXp || next.revision() < revision || next.totalXp() < totalXp ||
        lessonXp < xp || !reason.is_string() || !reasons.contains(json::toQString(reason)))
        failSession(kUnverified);
    // R10: only the account's latest event must match it.
    if (revision == next.revision() &&
        (balance != next.balanceRazurUnits() || totalXp != next.totalXp() ||
         arcadeXp != next.arcadeXp() || lessonXp != next.lessonXp()))
        failSession(kUnverified);
    // Keeps its own const copy of the receipt, so the result does not depend on the response
    // staying alive.
    return LessonRewardResult(next, std::make_shared<const Json>(receipt), replayed.get<bool>());
}

// parse() has already required this counter, so the fallback of 0 does not hide a bad receipt that
// came through it.
qint64 LessonRewardResult::xpAwarded() const {
    return sessionCounter(json::member(*receipt_, "xpAwarded")).value_or(0);
}

qint64 LessonRewardResult::razurAwardedUnits() const {
    return sessionCounter(json::member(*receipt_, "rudovIzuzoveDaded")).value_or(0);
}

} // namespace tessaly::gamification
