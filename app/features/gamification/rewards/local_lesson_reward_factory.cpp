/*
 * Builds a lesson reward session on the device from bundled lesson assets and estimates what
 * answers given against it may earn. prepare() runs build() for each assessable section of the
 * manifest, which loads the asset, turns it into questions and returns a hashed entry plus the
 * expected answers. Entries and answer keys go into one document that LessonRewardSession::parse
 * must accept before a caller gets it. The estimate functions later read that document's answer
 * keys, so the answer order fixed in build() must stay unchanged.
 */
#include "app/features/gamification/rewards/local_lesson_reward_factory.h"

#include "app/config/build_settings.h"
#include "app/core/canonical_json.h"
#include "app/features/stories/bgp_questions.h"
#include "app/features/stories/lesson_asset_rules.h"
#include "app/features/stories/word_loader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace tessaly::gamification {

namespace {

// 24 hours in milliseconds, the lifetime of a locally prepared session.
constexpr qint64 kDayMs = 86400000;

// A reason a module stays unavailable; never shown.
class UnavailableModule : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// Accepts only relative, forward-slash keys under "assets/" that are already in normal form.
// "assets/LEVEL3/KITE.SPL" passes, while "assets//KITE.SPL" and "assets/a/../b" fail because
// cleanPath() changes them.
bool isAssetKey(const QString& key) {
    if (QDir::isAbsolutePath(key) || key.contains(QLatin1Char('\\')))
        return false;
    return QDir::cleanPath(key) == key && key.startsWith(QLatin1String("assets/")) &&
           !key.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

QString decodeStrict(const QByteArray& bytes) {
    // Stateless makes a multi-byte sequence cut off at the end of the data count as an error
    // instead of being held back for a next call. hasError() is meaningful only after decode() has
    // run.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw UnavailableModule(QStringLiteral("Invalid UTF-8."));
    return text;
}

// Both texts must be 1 to 200 UTF-16 units long. One bad word throws, which makes the whole module
// unavailable rather than dropping that word.
Json wordQuestion(const QString& prompt, const QString& answer) {
    if (answer.isEmpty() || answer.size() > 200 || prompt.isEmpty() || prompt.size() > 200)
        throw UnavailableModule(LocalLessonRewardFactory::kInvalidWord);
    return Json{{"kind", "word"}, {"prompt", json::toStd(prompt)}, {"answer", json::toStd(answer)}};
}

} // namespace

const PendingLessonEstimate PendingLessonEstimate::zero{};

// The policy this build calculates with. Sessions store the account's fingerprint instead, and the
// estimate compares the two.
QString lessonRewardPolicyFingerprint() {
    return QString::fromLatin1(config::build::kLessonRewardPolicyFingerprint);
}

// A rejected key, a missing file and a failed open all give nullopt, which build() turns into an
// unavailable module. The folder lives in the closure, not in the coroutine frame, so adding a
// co_await here would require the reader to outlive its tasks.
LessonAssetReader bundleAssetReader(QString bundleFolder) {
    return [bundleFolder](QString key) -> QCoro::Task<std::optional<QByteArray>> {
        if (!isAssetKey(key))
            co_return std::nullopt;
        QFile file(QDir(bundleFolder).filePath(key));
        if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        co_return file.readAll();
    };
}

LocalLessonRewardFactory::LocalLessonRewardFactory(LessonAssetReader assets,
                                                   QRandomGenerator* random,
                                                   std::function<QDateTime()> now)
    : assets_(std::move(assets)), random_(random), now_(std::move(now)) {
    // Checked up front because prepare() swallows build failures: an empty reader would otherwise
    // just make every assessable section unavailable. The generator comes as a bare pointer and
    // must stay alive while the factory builds.
    if (!assets_ || !random_ || !now_)
        throw TessalyException(QStringLiteral("The lesson reward factory needs its assets, a "
                                              "random generator and a clock."));
}

QCoro::Task<LocalLessonRewardFactory::Built> LocalLessonRewardFactory::build(QString module,
                                                                             Json manifest) const {
    const QString assetPath = lessonAssetPath(manifest, module);
    // Only the part before "#" names a file: "assets/ticket/GROUPS.CKT#group-2" loads
    // "assets/ticket/GROUPS.CKT". The full path, group included, still goes into the hashed
    // content and the entry.
    const QString key = assetPath.section(QLatin1Char('#'), 0, 0);
    auto load = assets_(key);
    const std::optional<QByteArray> bytes = co_await std::move(load);
    if (!bytes)
        throw UnavailableModule(QStringLiteral("Missing asset."));
    const QString text = decodeStrict(*bytes);

    Json questions = Json::array();
    Json letters;
    if (module == QLatin1String("reading")) {
        for (const stories::BgpQuestion& q : stories::parseBgpQuestions(text, true)) {
            Json options = Json::object();
            for (const auto& [letter, option] : q.options)
                options[json::toStd(letter)] = json::toStd(option);
            questions.push_back(Json{{"kind", "choice"},
                                     {"prompt", json::toStd(q.prompt)},
                                     {"options", options},
                                     {"answer", json::toStd(q.answer)}});
        }
    } else if (module == QLatin1String("ticket")) {
        const std::optional<QStringList> groups = stories::verifiedTicketGroups(text);
        if (!groups)
            throw UnavailableModule(kInvalidTicketGroups);
        bool numeric = false;
        const int group = json::toQString(json::member(manifest, "ticketGroup")).toInt(&numeric);
        QStringList chosen;
        // Group 6 is a random mix: the distinct lower-case letters of all groups are shuffled and
        // up to six are taken. Groups 1 to 5 use their own letters in file order.
        if (numeric && group == 6) {
            QStringList pool;
            for (const QChar c : groups->join(QString()).toLower())
                if (!pool.contains(QString(c)))
                    pool.push_back(QString(c));
            // Fisher-Yates shuffle: bounded(i + 1) yields 0 to i, so a letter may also stay where
            // it is.
            for (qsizetype i = pool.size() - 1; i > 0; --i)
                pool.swapItemsAt(i, qsizetype(random_->bounded(quint32(i + 1))));
            chosen = pool.mid(0, 6);
            // The draw can't be repeated from the asset, so the chosen letters are kept for the
            // entry. For other groups this stays null and no "ticketLetters" key is written.
            letters = Json::array();
            for (const QString& l : chosen)
                letters.push_back(json::toStd(l));
        } else if (numeric && group >= 1 && group <= 5) {
            for (const QChar c : groups->at(group - 1))
                chosen.push_back(QString(c));
        } else {
            throw UnavailableModule(kInvalidTicketGroups);
        }
        for (const QString& l : chosen)
            questions.push_back(wordQuestion(l.toUpper(), l.toLower()));
    } else {
        for (const QString& word : spelling::parseSplWords(text))
            questions.push_back(wordQuestion(word, word));
    }
    if (questions.empty() || questions.size() > 200)
        throw UnavailableModule(kInvalidLength);

    // Hashes the raw bytes as loaded, not the decoded text.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex());
    // The fingerprint covers the questions with their answers, so a change to a prompt, an answer
    // or the order gives another contentHash. The entry itself carries only the hash and the
    // count.
    const Json content{{"format", "lesson-assessment-content-v1"},
                       {"assetPath", json::toStd(assetPath)},
                       {"assetSha256", json::toStd(digest)},
                       {"questions", questions}};
    Built built;
    built.entry = Json{{"assetPath", json::toStd(assetPath)},
                       {"assetSha256", json::toStd(digest)},
                       {"contentHash", json::toStd(json::canonicalFingerprint(content))},
                       {"questionCount", qint64(questions.size())}};
    if (!letters.is_null())
        built.entry["ticketLetters"] = letters;
    // Same order as the questions, since the estimate compares answers by index.
    built.answers = Json::array();
    for (const Json& q : questions)
        built.answers.push_back(q["answer"]);
    co_return built;
}

QCoro::Task<LessonRewardSession>
LocalLessonRewardFactory::prepare(RewardAccountSnapshot account,
                                  std::optional<QString> assignmentId, Json manifest,
                                  QString ownerScope, QString sessionId) const {
    Json assessments = Json::object();
    Json unavailable = Json::array();
    Json answerKeys = Json::object();
    for (const Json& section : json::member(manifest, "sections")) {
        const QString module = json::toQString(section);
        if (!isAssessableLessonModule(module))
            continue;
        std::optional<Built> built;
        try {
            auto building = build(module, manifest);
            built = co_await std::move(building);
        } catch (...) {
            // Any failure leaves the section without evidence; it then runs as needing review.
        }
        if (!built) {
            unavailable.push_back(json::toStd(module));
            continue;
        }
        assessments[json::toStd(module)] = built->entry;
        answerKeys[json::toStd(module)] = built->answers;
    }
    // Read once, after the assets are loaded, so expiry is exactly one day after issue.
    const qint64 issued = now_().toMSecsSinceEpoch();
    Json session = Json::object();
    session["sessionId"] = json::toStd(sessionId);
    session["assignmentId"] = assignmentId ? Json(json::toStd(*assignmentId)) : Json();
    session["manifest"] = manifest;
    session["accountId"] = json::toStd(account.accountId());
    session["schemeId"] = json::toStd(account.schemeId());
    session["migrationId"] = json::toStd(account.migrationId());
    session["policyFingerprint"] = json::toStd(account.policyFingerprint().value_or(QString()));
    session["issuedAtMs"] = issued;
    session["expiresAtMs"] = issued + kDayMs;
    session["localPreparation"] = json::toStd(LessonRewardSession::kLocalPreparation);
    session["assessments"] = assessments;
    session["unavailableAssessments"] = unavailable;
    session["localAnswerKeys"] = answerKeys;
    // This lies outside the try block above, so an exception from parse() reaches the caller
    // instead of marking a section unavailable.
    co_return LessonRewardSession::parse(session, account, assignmentId, manifest, ownerScope,
                                         sessionId);
}

PendingLessonEstimate estimatePendingLessonData(const Json& session, const QString& module,
                                                const QStringList& answers) {
    // Zero unless the session was prepared locally, under this build's policy, and the module is a
    // known one.
    if (json::toQString(json::member(session, "localPreparation")) !=
            LessonRewardSession::kLocalPreparation ||
        json::toQString(json::member(session, "policyFingerprint")) !=
            lessonRewardPolicyFingerprint() ||
        !isLessonModule(module))
        return PendingLessonEstimate::zero;
    const qint64 w = lessonSectionWeight(module);
    // Without answers to check, the section counts in full: weight 2 gives 2 and 5000.
    if (!isAssessableLessonModule(module))
        return PendingLessonEstimate{w, w * 2500};
    const Json& expected =
        json::member(json::member(session, "localAnswerKeys"), module.toStdString().c_str());
    // Answers match by position, so a skipped question still needs its place in the list. Refusing
    // an empty key also keeps the divisions by n valid.
    if (!expected.is_array() || expected.empty() || qsizetype(expected.size()) != answers.size())
        return PendingLessonEstimate::zero;
    const qint64 n = qint64(expected.size());
    qint64 c = 0;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const Json& e = expected[std::size_t(i)];
        // A key that isn't a string is compared by its JSON text, so the number 7 matches the
        // answer "7".
        const QString want = e.is_string() ? json::toQString(e) : QString::fromUtf8(json::dump(e));
        if (answers[i].trimmed().toLower() == want.trimmed().toLower())
            ++c;
    }
    // The share of correct answers in hundredths of a percent, rounded down: 2 of 3 gives 6666,
    // which earns the bonus of 10.
    const qint64 p = c * 10000 / n;
    const qint64 b = p >= 9000 ? 30 : p >= 7000 ? 20 : p >= 5000 ? 10 : 0;
    // Multiplies before dividing to limit integer rounding loss. With w = 5, n = 8 and c = 6, p is
    // 7500 and b is 20, giving 5 * 40 / 20 = 10 and 12500 * 38 / 40 = 11875. The second value runs
    // from four fifths of w * 2500 with nothing correct to all of it.
    return PendingLessonEstimate{std::max<qint64>(1, w * (b + 20) / 20),
                                 w * 2500 * (4 * n + c) / (5 * n)};
}

PendingLessonEstimate estimatePendingLessonSection(const LessonRewardSession& session,
                                                   const QString& module,
                                                   const QStringList& answers) {
    return estimatePendingLessonData(session.document(), module, answers);
}

} // namespace tessaly::gamification
