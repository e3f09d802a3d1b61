/*
 * Ties an assessed module's content, answers and submission to the session they were issued for.
 * loadWords() builds the questions from the text that loadText() has matched to the issued digest.
 * restore(), record() and recordReadingRound() go through the journal and end in submitOriginal(),
 * which joins its callers onto one detached runSubmission(). The coroutines share one State and
 * compare the scope both before and after their slow steps, because the account can change while
 * they are suspended.
 */
#include "app/features/gamification/rewards/spelling_reward_attempt.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/stories/word_loader.h"

#include <QCryptographicHash>
#include <QSet>
#include <QStringDecoder>

namespace tessaly::gamification {

// Held by shared pointer, so a detached submission keeps it alive after the attempt itself is
// gone. The journal is only referenced and has to outlive both.
struct SpellingRewardAttempt::State {
    LessonRewardJournal& journal;
    Submit submit;
    LessonRewardSession session;
    QString slug;
    ScopeKeyReader scopeKey;
    LessonAssetReader assets;
    QString module;
    std::optional<SectionRewardFeedback> feedback;
    std::shared_ptr<async::detail::Outcome<void>> submission;
    bool submitted = false;

    // A count that does not read as a whole number becomes -1. No list has that size, so
    // loadWords() and restore() refuse, and record() with a non-negative index never submits.
    qint64 questionCount() const {
        const std::optional<Json> entry = session.assessment(module);
        const Json count = entry ? entry->value("questionCount", Json()) : Json();
        return json::asWhole<qint64>(count).value_or(-1);
    }
};

namespace {

using State = SpellingRewardAttempt::State;

[[noreturn]] void refuseAttempt(const QString& text) {
    throw RewardStateError(text);
}

// Having no current scope counts as a changed account, just like a different one.
QCoro::Task<void> checkAttemptScope(std::shared_ptr<State> s) {
    auto read = s->scopeKey();
    const std::optional<QString> current = co_await std::move(read);
    if (!current || *current != s->session.ownerScope())
        refuseAttempt(SpellingRewardAttempt::kAccountChanged);
}

QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Blank lines are dropped, so they do not shift the group numbers, and trimming also removes the
// carriage return of Windows line ends: "AB\r\n\nCD" gives "AB" and "CD".
QStringList groupLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines.push_back(t);
    }
    return lines;
}

QCoro::Task<void> runSubmission(std::shared_ptr<State> s,
                                std::shared_ptr<async::detail::Outcome<void>> out) {
    try {
        auto before = checkAttemptScope(s);
        co_await std::move(before);
        auto submit = s->submit(s->module);
        SectionRewardFeedback feedback = co_await std::move(submit);
        // Stored before the second scope check. If the account changed during the submit,
        // feedback() has a value while submitted() stays false and the callers get the error.
        s->feedback = feedback;
        auto after = checkAttemptScope(s);
        co_await std::move(after);
        s->submitted = true;
        out->value = true;
    } catch (...) {
        out->error = std::current_exception();
    }
    // A failed submission is forgotten, so the next call starts a new one.
    if (s->submission == out)
        s->submission.reset();
    // Opened last, so a woken caller that tries again finds either `submitted` set or no
    // submission in progress, and does not join the finished one.
    out->done.open();
}

} // namespace

SpellingRewardAttempt::SpellingRewardAttempt(LessonRewardJournal& journal, Submit submit,
                                             LessonRewardSession session, QString studentSlug,
                                             ScopeKeyReader scopeKey, LessonAssetReader assets,
                                             QString module)
    : state_(std::make_shared<State>(
          State{journal,
                std::move(submit),
                std::move(session),
                std::move(studentSlug),
                std::move(scopeKey),
                std::move(assets),
                module.isEmpty() ? QStringLiteral("spelling") : std::move(module),
                {},
                {},
                false})) {
    // The checks read the state because the parameters have been moved from. An empty module name
    // has become "spelling" by now, so that is the assessment looked up.
    if (!state_->submit || !state_->scopeKey || !state_->assets ||
        !state_->session.assessment(state_->module))
        throw TessalyException(QStringLiteral("A reward attempt needs its links and an issued "
                                              "assessment of its module."));
}

SpellingRewardAttempt::~SpellingRewardAttempt() = default;

const QString& SpellingRewardAttempt::module() const {
    return state_->module;
}

std::optional<Json> SpellingRewardAttempt::assessment() const {
    return state_->session.assessment(state_->module);
}

// An empty object stands in for a missing assessment, so callers can look up fields with defaults.
Json SpellingRewardAttempt::key() const {
    return state_->session.assessment(state_->module).value_or(Json::object());
}

std::optional<SectionRewardFeedback> SpellingRewardAttempt::feedback() const {
    return state_->feedback;
}

bool SpellingRewardAttempt::submitted() const {
    return state_->submitted;
}

QCoro::Task<QString> SpellingRewardAttempt::loadText() {
    const std::shared_ptr<State> s = state_;
    auto first = checkAttemptScope(s);
    co_await std::move(first);
    const Json entry = key();
    // Anything from the first '#' on is cut off before reading: "assets/A.SPL#2" reads
    // "assets/A.SPL".
    const QString path = json::toQString(entry.value("assetPath", Json())).section('#', 0, 0);
    const QString issued = json::toQString(entry.value("assetSha256", Json()));
    auto load = s->assets(path);
    const std::optional<QByteArray> loaded = co_await std::move(load);
    // A missing asset becomes empty bytes and goes through the same digest comparison as any other
    // content.
    QByteArray bytes = loaded.value_or(QByteArray());
    if (digestOf(bytes) != issued && path.toUpper().endsWith(QLatin1String(".SPL"))) {
        // An earlier version of the list, kept under the digest it was issued with.
        auto legacy = s->assets(kLegacyAssets);
        const std::optional<QByteArray> file = co_await std::move(legacy);
        const std::optional<Json> doc = file ? json::parse(*file) : std::nullopt;
        if (doc && doc->is_object() &&
            doc->value("format", Json()) == "spelling-legacy-assets-v1") {
            // The copies are nested by asset path, then by issued digest, with the content as
            // Base64 text. The path is looked up exactly as issued; only the .SPL test above
            // ignores case.
            const Json assets = doc->value("assets", Json());
            const Json copies =
                assets.is_object() ? assets.value(json::toStd(path), Json()) : Json();
            const Json copy =
                copies.is_object() ? copies.value(json::toStd(issued), Json()) : Json();
            if (copy.is_string()) {
                // Damaged Base64 yields nothing and leaves the bytes as they were, so the digest
                // check below refuses them.
                const auto decoded = QByteArray::fromBase64Encoding(
                    QByteArray::fromStdString(copy.get<std::string>()),
                    QByteArray::AbortOnBase64DecodingErrors);
                if (decoded)
                    bytes = *decoded;
            }
        }
    }
    // Applies to the legacy copy too: being filed under the issued digest is not enough, its
    // content must hash to it.
    if (digestOf(bytes) != issued)
        refuseAttempt(kAssetChanged);
    auto second = checkAttemptScope(s);
    co_await std::move(second);
    // Stateless decoding reports a sequence cut off at the end as an error instead of waiting for
    // more input. The assignment to QString performs the conversion, so hasError() has to come
    // after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        refuseAttempt(kAssetChanged);
    co_return text;
}

QCoro::Task<QStringList> SpellingRewardAttempt::loadWords() {
    const std::shared_ptr<State> s = state_;
    auto load = loadText();
    const QString text = co_await std::move(load);
    QStringList words;
    if (s->module == QLatin1String("ticket")) {
        bool numeric = false;
        const int g =
            json::toQString(s->session.manifest().value("ticketGroup", Json())).toInt(&numeric);
        const QStringList lines = groupLines(text);
        if (numeric && g == 6 && s->session.isLocallyPrepared()) {
            // Group 6 takes its letters from the assessment, not from a line of the file. Each
            // must be a single character found in the lower-cased file text and not used before,
            // and there must be exactly six: with the pool "satpin", a second "s" is refused.
            const QString pool = lines.join(QString()).toLower();
            QSet<QString> seen;
            for (const Json& l : key().value("ticketLetters", Json::array())) {
                const QString letter = json::toQString(l);
                if (letter.size() != 1 || !pool.contains(letter) || seen.contains(letter))
                    refuseAttempt(kInvalidSelection);
                seen.insert(letter);
                words.push_back(letter);
            }
            if (words.size() != 6)
                refuseAttempt(kInvalidSelection);
        } else {
            // Groups 1 to 5 pick a line by number, so the file needs exactly five non-blank lines;
            // group 3 with the third line "ef" gives "e" and "f". Group 6 of a session not
            // prepared on the device also lands here and is refused.
            if (!numeric || g < 1 || g > 5 || lines.size() != 5)
                refuseAttempt(kInvalidGroup);
            for (const QChar c : lines[g - 1])
                words.push_back(QString(c));
        }
    } else {
        // A device-prepared session counted the first ten distinct words; a server session
        // counts every word of the list.
        words = s->session.isLocallyPrepared() ? spelling::parseSplWords(text)
                                               : spelling::parseLegacySplWords(text);
    }
    // record() recognises the last question by this count. With 12 words against a count of 10, it
    // would submit at the tenth.
    if (words.size() != s->questionCount())
        refuseAttempt(kCountChanged);
    co_return words;
}

QCoro::Task<QStringList> SpellingRewardAttempt::restore() {
    const std::shared_ptr<State> s = state_;
    auto first = checkAttemptScope(s);
    co_await std::move(first);
    auto read =
        s->journal.answers(s->session.ownerScope(), s->slug, s->session.sessionId(), s->module);
    const QStringList answers = co_await std::move(read);
    // With ten questions, seven answers are returned for the activity to resume, ten are submitted
    // first, and eleven are refused.
    if (answers.size() > s->questionCount())
        refuseAttempt(kInvalidAnswers);
    auto second = checkAttemptScope(s);
    co_await std::move(second);
    // Covers a journal that was filled without its submission going through; when this attempt has
    // already submitted, the call returns at once.
    if (answers.size() == s->questionCount()) {
        auto submit = submitOriginal();
        co_await std::move(submit);
    }
    co_return answers;
}

QCoro::Task<void> SpellingRewardAttempt::record(int index, QString answer) {
    const std::shared_ptr<State> s = state_;
    auto first = checkAttemptScope(s);
    co_await std::move(first);
    auto write = s->journal.answer(s->session.ownerScope(), s->slug, s->session.sessionId(), index,
                                   answer, s->module);
    co_await std::move(write);
    // If the account changed during the write, the answer is already journalled under the
    // session's owner, but nothing is submitted.
    auto second = checkAttemptScope(s);
    co_await std::move(second);
    // The index counts from zero, so with ten questions index 9 submits. Only the index is tested,
    // not the number of answers in the journal.
    if (index + 1 == s->questionCount()) {
        auto submit = submitOriginal();
        co_await std::move(submit);
    }
}

// A reading round is journalled as a whole, so it is submitted straight after the write, without
// comparing the question count.
QCoro::Task<void> SpellingRewardAttempt::recordReadingRound(QStringList choices) {
    const std::shared_ptr<State> s = state_;
    if (s->module != QLatin1String("reading"))
        refuseAttempt(kUnexpected);
    auto first = checkAttemptScope(s);
    co_await std::move(first);
    auto write =
        s->journal.readingRound(s->session.ownerScope(), s->slug, s->session.sessionId(), choices);
    co_await std::move(write);
    auto second = checkAttemptScope(s);
    co_await std::move(second);
    auto submit = submitOriginal();
    co_await std::move(submit);
}

QCoro::Task<void> SpellingRewardAttempt::submitOriginal() {
    const std::shared_ptr<State> s = state_;
    if (s->submitted)
        co_return;
    std::shared_ptr<async::detail::Outcome<void>> out = s->submission;
    if (!out) {
        out = std::make_shared<async::detail::Outcome<void>>();
        // Stored before the submission starts, because runSubmission() clears this field when it
        // ends and may run at once. Storing it afterwards could put a finished submission back.
        s->submission = out;
        async::detach(QStringLiteral("spelling reward"), runSubmission(s, out));
    }
    co_await out->done.wait();
    // runSubmission() catches its errors into the outcome, and the local pointer keeps that
    // outcome readable after the state has dropped it.
    async::detail::copyOf(*out);
}

} // namespace tessaly::gamification
