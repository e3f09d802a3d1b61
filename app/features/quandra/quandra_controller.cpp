#include "app/features/quandra/quandra_controller.h"

#include "app/core/detach.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUuid>

namespace tessaly::quandra {

using gamification::WordRewardCoordinator;

namespace {

constexpr qint64 kMaxElapsedMs = 86400000;

Json texts(const QStringList& list) {
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(json::toStd(s));
    return out;
}

QString newSessionId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

QuandraController::QuandraController(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    if (!options_.store)
        throw TessalyException(QStringLiteral("The word game needs a progress store."));
    if (options_.contentSelection &&
        dynamic_cast<QuandraProgressStore*>(options_.store.get()) != nullptr)
        throw TessalyException(kBandedStore);
    if (!options_.draw)
        options_.draw = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
}

QuandraController::~QuandraController() = default;

bool QuandraController::isLetter(const QString& text) {
    if (text.size() != 1)
        return false;
    const char16_t c = text.at(0).toLower().unicode();
    return (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFF);
}

int QuandraController::wordXp(bool won, int wrongGuesses) {
    return won ? std::max(2, 10 - wrongGuesses) : 0;
}

QString QuandraController::language() const {
    if (options_.contentSelection && options_.contentSelection->value("language", "") == "af")
        return QStringLiteral("af");
    // The Afrikaans lists are the ones without the E of English.
    return options_.wordListPath.endsWith(QLatin1String("/LIST.TXT")) ? QStringLiteral("af")
                                                                      : QStringLiteral("en");
}

bool QuandraController::won() const {
    if (word_.isEmpty())
        return false;
    for (QChar c : word_)
        if (!guesses_.contains(QString(c)))
            return false;
    return true;
}

int QuandraController::misses() const {
    int n = 0;
    for (const QString& g : guesses_)
        if (!word_.contains(g))
            ++n;
    return n;
}

bool QuandraController::canGuess() const {
    return active_ && !loading_ && !finishing_ && !applying_ && !word_.isEmpty() && !over();
}

bool QuandraController::stageComplete() const {
    return options_.stageMode && stageIndex_ >= 9 && current_.has_value();
}

qint64 QuandraController::elapsedMs() const {
    const qint64 running = clock_.isValid() ? clock_.elapsed() : 0;
    return std::min(kMaxElapsedMs, elapsedBefore_ + running);
}

void QuandraController::notify() {
    if (!disposed_)
        emit changed();
}

void QuandraController::runClock() {
    const bool run = active_ && !word_.isEmpty() && !over() && !disposed_;
    if (run && !clock_.isValid())
        clock_.start();
    if (!run && clock_.isValid()) {
        elapsedBefore_ = std::min(kMaxElapsedMs, elapsedBefore_ + clock_.elapsed());
        clock_.invalidate();
    }
}

void QuandraController::setActive(bool active) {
    active_ = active;
    runClock();
    notify();
}

void QuandraController::dispose() {
    active_ = false;
    runClock();
    disposed_ = true;
}

Json QuandraController::selection() const {
    if (options_.contentSelection) {
        Json s{{"game", "quandra"}, {"contentVersion", "arcade-quandra-v1"}};
        for (const char* key : {"language", "band"})
            if (options_.contentSelection->contains(key))
                s[key] = (*options_.contentSelection)[key];
        if (options_.stageMode)
            s["roundMode"] = "stage-10-v1";
        return s;
    }
    return Json{{"game", "quandra"}, {"path", json::toStd(options_.wordListPath)}};
}

Json QuandraController::moveOf(const QString& letter) const {
    if (options_.stageMode)
        return Json{{"word", stageIndex_}, {"letter", json::toStd(letter)}};
    return Json(json::toStd(letter));
}

QCoro::Task<QStringList> QuandraController::listWords() {
    QStringList lines;
    QString source = options_.wordListPath;
    if (options_.wordList) {
        lines = *options_.wordList;
        source = QStringLiteral("the given list");
    } else {
        QFile file(QDir(options_.bundleFolder).filePath(source));
        if (!file.open(QIODevice::ReadOnly))
            throw TessalyException(QStringLiteral("The word list could not be read: ") + source);
        lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
    // Guesses are lower-case letters: a word of anything else could never be won.
    QStringList words;
    for (const QString& line : lines) {
        const QString word = line.trimmed().toLower();
        if (word.isEmpty())
            continue;
        bool letters = true;
        for (QChar c : word)
            letters = letters && isLetter(QString(c));
        if (letters && !words.contains(word))
            words.append(word);
    }
    if (words.isEmpty())
        throw TessalyException(QStringLiteral("The word list is empty: ") + source);
    co_return words;
}

async::OwnedTask QuandraController::load() {
    loading_ = true;
    message_.reset();
    word_.clear();
    guesses_.clear();
    current_.reset();
    notify();
    try {
        auto stored = options_.store->read();
        const Json document = co_await std::move(stored);
        xpTotal_ = json::readInt(document, {"xp"}).value_or(0);
        const auto checkpoint = QuandraCheckpoint::fromJson(document.value("checkpoint", Json()));
        if (options_.rewards)
            options_.rewards->recoverInBackground();
        if (checkpoint) {
            word_ = checkpoint->word;
            guesses_ = checkpoint->guesses;
            sessionId_ = checkpoint->sessionId;
            stageIndex_ = checkpoint->stageIndex;
            stageWords_ = checkpoint->stageWords;
            stageSolved_ = checkpoint->stageSolved;
            elapsedBefore_ = std::min(kMaxElapsedMs, checkpoint->elapsedMs);
            if (options_.rewards && checkpoint->newRewards) {
                auto prepare = options_.rewards->prepare(sessionId_, selection(), true, true,
                                                         checkpoint->rewardOwner);
                co_await std::move(prepare);
                if (options_.rewards->session()) {
                    auto ack = options_.rewards->acknowledgeStart();
                    co_await std::move(ack);
                }
            }
        } else {
            auto start = startWord(false);
            co_await std::move(start);
        }
    } catch (...) {
        debugLog(QStringLiteral("[quandra] load failed: ") +
                 logErrorText(std::current_exception()));
        word_.clear();
        guesses_.clear();
        message_ = kLoadFailed;
    }
    loading_ = false;
    runClock();
    notify();
    // A word that ended before its result was kept (closed, or the save failed) ends now, so
    // its result shows instead of a board with no move left.
    if (!word_.isEmpty() && over() && !current_) {
        auto finish = retrySaveNow();
        co_await std::move(finish);
    }
}

QCoro::Task<void> QuandraController::startWord(bool nextOfStage) {
    guesses_.clear();
    elapsedBefore_ = 0;
    clock_.invalidate();
    const bool rewarded = options_.rewards && options_.contentSelection.has_value();
    if (!nextOfStage) {
        sessionId_ = newSessionId();
        stageIndex_ = 0;
        stageSolved_ = 0;
        stageWords_.clear();
        if (rewarded) {
            // Banded content asks the rewards service for its words; a list needs no session.
            auto prepare = options_.rewards->prepare(sessionId_, selection());
            co_await std::move(prepare);
            if (const auto& session = options_.rewards->session()) {
                sessionId_ = session->id();
                for (const Json& w : session->words())
                    stageWords_.append(json::toQString(w.value("text", Json(""))).toLower());
            }
        }
        if (stageWords_.isEmpty()) {
            // No reward session (practice, a notice, or rewards off): the game's own words.
            auto list = listWords();
            const QStringList words = co_await std::move(list);
            // Words come up in a random order without repeats until the list is used up.
            const int count = options_.stageMode ? 10 : 1;
            auto take = options_.store->update([&](const Json& current) {
                Json next = current.is_object() ? current : Json::object();
                QStringList deck;
                if (next.value("deckList", "") == json::toStd(options_.wordListPath))
                    for (const QString& w : json::stringsOf(next.value("deck", Json())))
                        if (words.contains(w))
                            deck.append(w); // a word no longer in the list does not come up
                QStringList picked;
                while (picked.size() < count) {
                    if (deck.isEmpty()) {
                        deck = words;
                        for (qsizetype i = deck.size() - 1; i > 0; --i)
                            deck.swapItemsAt(i, options_.draw(int(i + 1)));
                    }
                    picked.append(deck.takeFirst());
                }
                next["deck"] = texts(deck);
                next["deckList"] = json::toStd(options_.wordListPath);
                stageWords_ = picked;
                QuandraCheckpoint c;
                c.word = picked.front();
                c.sessionId = sessionId_;
                c.stageWords = picked;
                next["checkpoint"] = c.toJson();
                return next;
            });
            co_await std::move(take);
        }
    } else {
        ++stageIndex_;
    }
    word_ = stageWords_.value(stageIndex_);
    if (word_.isEmpty())
        throw TessalyException(QStringLiteral("No word to play."));
    auto save = writeCheckpoint({});
    co_await std::move(save);
    if (options_.rewards && options_.rewards->session()) {
        auto ack = options_.rewards->acknowledgeStart();
        co_await std::move(ack);
    }
}

QCoro::Task<void> QuandraController::writeCheckpoint(QStringList guesses) {
    QuandraCheckpoint c;
    c.word = word_;
    c.guesses = std::move(guesses);
    c.elapsedMs = elapsedMs();
    c.sessionId = sessionId_;
    c.stageIndex = stageIndex_;
    c.stageWords = stageWords_;
    c.stageSolved = stageSolved_;
    if (options_.rewards && options_.rewards->newRewards()) {
        c.newRewards = true;
        c.rewardOwner = options_.rewards->rewardOwner();
    }
    const Json saved = c.toJson();
    auto write = options_.store->update([saved](const Json& current) {
        Json next = current.is_object() ? current : Json::object();
        next["checkpoint"] = saved;
        return next;
    });
    co_await std::move(write);
}

async::OwnedTask QuandraController::guess(QString letter) {
    const QString l = letter.toLower();
    if (!isLetter(l) || !canGuess() || guesses_.contains(l))
        co_return;
    applying_ = true;
    message_.reset();
    notify();
    try {
        // Saved first: a guess that is not on the device does not count.
        if (options_.rewards && options_.rewards->session()) {
            int index = int(guesses_.size());
            if (options_.stageMode) {
                // Every guess of the stage so far, the earlier words included.
                auto moves = options_.rewards->restore();
                index = int((co_await std::move(moves)).size());
            }
            auto record = options_.rewards->record(index, moveOf(l));
            co_await std::move(record);
        }
        QStringList next = guesses_;
        next.append(l);
        auto save = writeCheckpoint(next);
        co_await std::move(save);
    } catch (...) {
        debugLog(QStringLiteral("[quandra] a guess was not saved: ") +
                 logErrorText(std::current_exception()));
        applying_ = false;
        message_ = kGuessNotSaved;
        notify();
        co_return;
    }
    guesses_.append(l);
    applying_ = false;
    if (options_.cue)
        options_.cue(word_.contains(l) ? QStringLiteral("correct") : QStringLiteral("miss"));
    runClock();
    notify();
    if (over()) {
        auto finish = retrySaveNow();
        co_await std::move(finish);
    }
}

QCoro::Task<void> QuandraController::finishWord() {
    if (finishing_ || current_)
        co_return;
    finishing_ = true;
    runClock();
    notify();
    const bool isWon = won();
    const int wrong = misses();
    const int xp = wordXp(isWon, wrong);
    std::optional<QString> label;
    const bool lastOfRound = !options_.stageMode || stageIndex_ >= 9;
    bool settled = false;
    if (options_.rewards && options_.rewards->session() && lastOfRound) {
        auto finish = options_.rewards->finish();
        co_await std::move(finish);
        label = options_.rewards->resultLabel();
        settled = true;
    }
    const QString id = sessionId_;
    const QString stageKey =
        options_.stageMode ? id + QLatin1Char(':') + QString::number(stageIndex_) : id;
    const bool clearCheckpoint = lastOfRound;
    auto write = options_.store->update([=](const Json& current) {
        Json next = current.is_object() ? current : Json::object();
        Json completed = next.value("completed", Json::array());
        if (!completed.is_array())
            completed = Json::array();
        bool seen = false;
        for (const Json& c : completed)
            seen = seen || c == json::toStd(stageKey);
        if (!seen) {
            completed.push_back(json::toStd(stageKey));
            // The last hundred are enough to tell a repeat.
            while (completed.size() > 100)
                completed.erase(completed.begin());
            next["xp"] = json::readInt(next, {"xp"}).value_or(0) + xp;
        }
        next["completed"] = completed;
        if (clearCheckpoint)
            next.erase("checkpoint");
        return next;
    });
    const Json stored = co_await std::move(write);
    xpTotal_ = json::readInt(stored, {"xp"}).value_or(xpTotal_);
    if (options_.stageMode && isWon)
        stageSolved_ = std::min(10, stageSolved_ + 1);
    arcade::ArcadeGameResult result;
    result.won = isWon;
    result.wrongGuesses = wrong;
    result.durationMs = elapsedMs();
    result.sessionId = id;
    result.word = word_;
    result.xp = xp;
    result.language = language();
    result.correctGuesses = int(guesses_.size()) - wrong;
    result.guessCount = int(guesses_.size());
    result.wordLength = int(word_.size());
    if (options_.contentSelection)
        if (const std::optional<qint64> band = json::readInt(*options_.contentSelection, {"band"}))
            result.contentBand = int(*band);
    if (options_.stageMode) {
        result.stageWordCount = 10;
        result.wordsSolved = stageSolved_;
    }
    // Confirmed figures only: a round the server did not settle reports none.
    if (settled && options_.rewards->result()) {
        result.rewardXp = options_.rewards->result()->xp();
        result.rudovIzuzoveDaded = options_.rewards->result()->razurUnits();
    }
    current_ = result;
    last_ = result;
    if (label)
        message_ = label;
    finishing_ = false;
    notify();
}

async::OwnedTask QuandraController::newRound() {
    if (finishing_ || loading_)
        co_return;
    const bool nextOfStage = options_.stageMode && current_ && stageIndex_ < 9;
    current_.reset();
    message_.reset();
    loading_ = true;
    notify();
    try {
        auto start = startWord(nextOfStage);
        co_await std::move(start);
    } catch (...) {
        debugLog(QStringLiteral("[quandra] the next word failed: ") +
                 logErrorText(std::current_exception()));
        word_.clear();
        message_ = kLoadFailed;
    }
    loading_ = false;
    runClock();
    notify();
}

QCoro::Task<void> QuandraController::saveCheckpoint() {
    if (word_.isEmpty() || over())
        co_return;
    if (options_.rewards) {
        auto check = options_.rewards->check();
        co_await std::move(check);
    }
    runClock();
    auto save = writeCheckpoint(guesses_);
    co_await std::move(save);
}

async::OwnedTask QuandraController::retrySave() {
    auto run = retrySaveNow();
    co_await std::move(run);
}

QCoro::Task<void> QuandraController::retrySaveNow() {
    try {
        if (over() && !current_) {
            auto finish = finishWord();
            co_await std::move(finish);
        } else {
            auto save = saveCheckpoint();
            co_await std::move(save);
        }
    } catch (...) {
        debugLog(QStringLiteral("[quandra] the finished word was not kept: ") +
                 logErrorText(std::current_exception()));
        finishing_ = false;
        message_ = kCluesNotSaved;
        notify();
    }
}

} // namespace tessaly::quandra
