/*
 * Runs one arcade mission as a fixed number of trials, kTotal, and turns the finished run into a
 * session record. The constructor prepares the first trial; each answer() judges the current
 * trial, stores the response and moves on to the next, taken from a given list or built by the
 * game's own builder. The builders share the level, the language flag, the random generator and
 * the number of answers so far, which decides the kind of question in several games. After the
 * last answer the current trial stays in place, because session() and contentVersion() still read
 * it. session() may be called only once the mission is complete.
 */
#include "app/features/gamification/arcade/missions/arcade_mission_engine.h"

#include "app/features/gamification/arcade/arcade_errors.h"

#include <algorithm>
#include <cmath>

namespace tessaly::arcade {

namespace {

// These symbols serve as prompt, option and answer alike, and answers are judged by comparing
// strings, so each shape must be written the same way everywhere.
const QString kCircle = QStringLiteral("●");
const QString kTriangle = QStringLiteral("▲");
const QString kSquare = QStringLiteral("■");
const QString kDiamond = QStringLiteral("◆");
const QString kStar = QStringLiteral("★");

// One colour of the colour_clash game: its name in both languages as UTF-8 text, and the ARGB
// value in which a word is drawn.
struct ClashColour {
    const char* english;
    const char* afrikaans;
    qint64 ink;
};

// brain() uses one index for both the word and the ink, and its draws, its modulo and its option
// list assume exactly four entries.
const ClashColour kColours[4] = {{"green", "groen", 0xFF75E6CE},
                                 {"yellow", "geel", 0xFFFFD878},
                                 {"purple", "pers", 0xFFB49CFF},
                                 {"pink", "pienk", 0xFFFF9AAD}};

QString joined(const QStringList& parts) {
    return parts.join(QStringLiteral("  "));
}

} // namespace

// The ids the constructor accepts. Each one also needs a branch in buildTrial(), or building its
// first trial throws.
const QStringList& ArcadeMissionEngine::games() {
    static const QStringList ids{
        QStringLiteral("space_scan"),       QStringLiteral("cargo_recall"),
        QStringLiteral("colour_clash"),     QStringLiteral("alien_riddles"),
        QStringLiteral("mission_supplies"), QStringLiteral("meteor_maths"),
        QStringLiteral("space_radar"),      QStringLiteral("story_detective"),
        QStringLiteral("word_rocket")};
    return ids;
}

bool ArcadeMissionEngine::supports(const QString& gameId) {
    return games().contains(gameId);
}

// Keeps a pointer to the generator, which must outlive the engine. A level outside 1 to 5 is
// clamped, not rejected: 0 plays as 1 and 9 as 5.
ArcadeMissionEngine::ArcadeMissionEngine(QString gameId, int level, QString language,
                                         QRandomGenerator& random,
                                         std::optional<QList<ArcadeMissionTrial>> trials)
    : gameId_(std::move(gameId)), language_(std::move(language)), trials_(std::move(trials)),
      random_(&random) {
    // A given list must hold exactly kTotal trials, because answer() uses the number of answers as
    // its index into that list.
    if (!supports(gameId_) || (trials_ && trials_->size() != kTotal))
        throw ArcadeArgumentError(QStringLiteral("Unsupported Arcade mission."));
    // Any text that starts with "af" in any case counts as Afrikaans, such as "AF-za"; everything
    // else gets English texts.
    afrikaans_ = language_.toLower().startsWith(QLatin1String("af"));
    band_ = level_ = std::clamp(level, 1, 5);
    // Five stars and three diamonds in a random order.
    for (int i = 0; i < kTotal; ++i)
        focusTargets_.append(i % 3 != 1);
    // Done for every game, though only focus() reads the result. The shuffle uses up random draws,
    // so skipping it for other games would change the trials that a seeded generator yields.
    shuffle(focusTargets_);
    // Must come last: the builders read the level, the language flag and the shuffled targets set
    // above.
    current_ = trials_ ? trials_->front() : buildTrial();
}

int ArcadeMissionEngine::correct() const {
    return int(std::count_if(responses_.begin(), responses_.end(),
                             [](const ArcadeMissionResponse& r) { return r.correct; }));
}

// A trial's own window wins; otherwise it shrinks by 180 ms per level, from 2020 ms at level 1 to
// 1300 ms at level 5. answer() does not compare the elapsed time with it, so ending the wait is up
// to the caller.
int ArcadeMissionEngine::focusWindow() const {
    return current_.responseWindowMs.value_or(2200 - 180 * level_);
}

// Depends on the current trial first, then on the game. The builders in this class do not set
// cognitiveStep, so the first branch is for trials passed to the constructor. A game without a
// case of its own gets its id plus "-v1", for example "meteor_maths-v1".
QString ArcadeMissionEngine::contentVersion() const {
    if (current_.cognitiveStep)
        return QStringLiteral("arcade-cognitive-v2");
    if (gameId_ == QLatin1String("story_detective"))
        return QStringLiteral("story-detective-v1");
    if (gameId_ == QLatin1String("word_rocket"))
        return QStringLiteral("word-rocket-v2");
    return gameId_ + QStringLiteral("-v1");
}

// Gives 0 up to bound - 1; the bound must be positive.
int ArcadeMissionEngine::random(int bound) {
    return int(random_->bounded(quint32(bound)));
}

// Fisher-Yates shuffle from the end. Drawing from i + 1 places lets an item stay where it is,
// which an even spread over all orders needs. Lists of zero or one item are left alone and use no
// draw.
template <class T> void ArcadeMissionEngine::shuffle(QList<T>& list) {
    for (qsizetype i = list.size() - 1; i > 0; --i)
        list.swapItemsAt(i, random(int(i + 1)));
}

// Puts the answer first, adds pool items not yet present and cuts to four before shuffling, so the
// cut can never drop the answer. A pool may therefore contain the answer or repeats, but with too
// few different items fewer than four options remain.
QStringList ArcadeMissionEngine::options(const QString& answer, const QStringList& pool) {
    QStringList out{answer};
    for (const QString& item : pool)
        if (!out.contains(item))
            out.append(item);
    out = out.mid(0, 4);
    shuffle(out);
    return out;
}

// Builds a question with a whole-number answer and nearby wrong options. For 7 the options are 7,
// 8, 6 and 9.
ArcadeMissionTrial ArcadeMissionEngine::numberTrial(const QString& prompt, int a,
                                                    const QString& clue) {
    ArcadeMissionTrial t;
    t.prompt = prompt;
    t.answer = QString::number(a);
    // The last candidate matters when the answer is 0: a - 1 is raised to 0 and dropped as a
    // repeat, and a + 3 fills the gap, giving 0, 1, 2 and 3.
    t.options = options(*t.answer, {QString::number(a + 1), QString::number(std::max(a - 1, 0)),
                                    QString::number(a + 2), QString::number(a + 3)});
    t.clue = clue;
    return t;
}

ArcadeMissionTrial ArcadeMissionEngine::buildTrial() {
    if (gameId_ == QLatin1String("space_scan"))
        return visual();
    if (gameId_ == QLatin1String("cargo_recall"))
        return memory();
    if (gameId_ == QLatin1String("colour_clash"))
        return brain();
    if (gameId_ == QLatin1String("alien_riddles"))
        return logic();
    if (gameId_ == QLatin1String("mission_supplies"))
        return supplies();
    if (gameId_ == QLatin1String("meteor_maths"))
        return maths();
    if (gameId_ == QLatin1String("space_radar"))
        return focus();
    if (gameId_ == QLatin1String("story_detective"))
        return story();
    if (gameId_ == QLatin1String("word_rocket"))
        return word();
    // The constructor has already refused unknown ids, so this is reached only if games() lists an
    // id that has no branch above.
    throw ArcadeStateError(QStringLiteral("Unsupported mission."));
}

ArcadeMissionTrial ArcadeMissionEngine::visual() {
    QStringList shapes{kCircle, kTriangle, kSquare, kDiamond};
    ArcadeMissionTrial t;
    // The target is copied out before the list is shuffled, and all four shapes become options, so
    // the answer is always among them.
    t.prompt = shapes[random(4)];
    t.answer = t.prompt;
    shuffle(shapes);
    t.options = shapes;
    t.clue = tr(QStringLiteral("Find exactly the same shape."),
                QStringLiteral("Vind presies dieselfde vorm."));
    return t;
}

// Shows level + 1 symbols, two at level 1 and six at level 5. Symbols may repeat within the
// sequence; asking for a position, not a symbol, keeps the answer unique.
ArcadeMissionTrial ArcadeMissionEngine::memory() {
    QStringList symbols{kCircle, kTriangle, kSquare, kStar};
    const int count = std::min(level_ + 1, 6);
    ArcadeMissionTrial t;
    for (int i = 0; i < count; ++i)
        t.sequence.append(symbols[random(4)]);
    const int p = random(count);
    t.prompt = tr(QStringLiteral("Which cargo was in position %1?"),
                  QStringLiteral("Watter vrag was in posisie %1?"))
                   .arg(p + 1);
    t.answer = t.sequence[p];
    shuffle(symbols);
    t.options = symbols;
    t.clue = tr(QStringLiteral("Remember the cargo from left to right."),
                QStringLiteral("Onthou die vrag van links na regs."));
    return t;
}

// Shows a colour word drawn in a different colour. The rule alternates with the number of answers:
// the first trial asks for the ink, the second for the word, and so on.
ArcadeMissionTrial ArcadeMissionEngine::brain() {
    const auto name = [this](int i) {
        return QString::fromUtf8(afrikaans_ ? kColours[i].afrikaans : kColours[i].english);
    };
    const int n = answered();
    const int w = random(4);
    const int s = random(3);
    // The offset from the word is 1 to 3, so ink and word never match. With w = 2 and s = 1 the
    // ink is (2 + 1 + 1) % 4 = 0: "purple" in green, where the ink rule expects "green" and the
    // word rule "purple".
    const int ink = (w + 1 + s) % 4;
    ArcadeMissionTrial t;
    t.prompt = name(w);
    t.ink = kColours[ink].ink;
    if (n % 2 == 0) {
        t.rule = tr(QStringLiteral("INK COLOUR"), QStringLiteral("INKKLEUR"));
        t.clue = tr(QStringLiteral("Choose the colour of the letters."),
                    QStringLiteral("Kies die kleur van die letters."));
        t.answer = name(ink);
    } else {
        t.rule = tr(QStringLiteral("WRITTEN WORD"), QStringLiteral("GESKREWE WOORD"));
        t.clue = tr(QStringLiteral("Choose the word you read."),
                    QStringLiteral("Kies die woord wat jy lees."));
        t.answer = name(w);
    }
    QStringList names{name(0), name(1), name(2), name(3)};
    shuffle(names);
    t.options = names;
    return t;
}

// At levels 1 and 2 every second trial is a shape pattern; all others, and all trials from level 3
// on, are number rows.
ArcadeMissionTrial ArcadeMissionEngine::logic() {
    const int n = answered();
    if (n % 2 == 1 && level_ <= 2) {
        QStringList symbols{kCircle, kTriangle, kSquare, kStar};
        const QString x = symbols[random(4)];
        // Picks a partner that differs from x: the circle, or the triangle when x is the circle
        // itself.
        const QString y = x == symbols[0] ? symbols[1] : symbols[0];
        ArcadeMissionTrial t;
        t.prompt = joined({x, y, x, y, QStringLiteral("?")});
        t.answer = x;
        shuffle(symbols);
        t.options = symbols;
        t.clue = tr(QStringLiteral("What comes next in the pattern?"),
                    QStringLiteral("Wat kom volgende in die patroon?"));
        return t;
    }
    // The step is random from 1 to 3 at the two lowest levels, then fixed at 4, 5 and 6. At level
    // 4 with b = 3 the row is 3, 8, 13 and the answer 18.
    const int step = level_ <= 2 ? random(3) + 1 : level_ + 1;
    const int b = random(8) + 1;
    return numberTrial(joined({QString::number(b), QString::number(b + step),
                               QString::number(b + 2 * step), QStringLiteral("?")}),
                       b + 3 * step,
                       tr(QStringLiteral("Find the rule, then the next number."),
                          QStringLiteral("Vind die reël, dan die volgende getal.")));
}

// Cycles through a sum and two kinds of leftover problem. Both leftover texts start from a + b and
// take away b, so the answer is a and never negative.
ArcadeMissionTrial ArcadeMissionEngine::supplies() {
    const int n = answered();
    const int a = random(5 * level_) + 2;
    int b = random(4 * level_) + 1;
    switch (n % 3) {
    case 0:
        return numberTrial(
            tr(QStringLiteral("Vessa packs %1 apples and %2 pears. How many pieces of fruit?"),
               QStringLiteral("Vessa pak %1 appels en %2 pere. Hoeveel vrugte is daar?"))
                .arg(a)
                .arg(b),
            a + b,
            tr(QStringLiteral("Count both supplies."), QStringLiteral("Tel albei voorrade.")));
    case 1:
        return numberTrial(
            tr(QStringLiteral("The rocket has %1 fuel cells. It uses %2. How many remain?"),
               QStringLiteral(
                   "Die vuurpyl het %1 brandstofselle. Dit gebruik %2. Hoeveel bly oor?"))
                .arg(a + b)
                .arg(b),
            a, tr(QStringLiteral("Find what is left."), QStringLiteral("Vind wat oorbly.")));
    default:
        // Must happen before the text is built, since b appears in both the total and the price.
        // At level 3 with a = 5 and b = 4, the price becomes 8, the total 13 and the answer stays
        // 5.
        if (level_ > 2)
            b *= 2;
        return numberTrial(
            tr(QStringLiteral("Vessa has %1 Razur. A map costs %2 Razur. What is left?"),
               QStringLiteral("Vessa het %1 Razur. ’n Kaart kos %2 Razur. Wat bly oor?"))
                .arg(a + b)
                .arg(b),
            a,
            tr(QStringLiteral("This is a story problem; your wallet is unchanged."),
               QStringLiteral("Dit is ’n woordsom; jou beursie bly dieselfde.")));
    }
}

// Even trials add. Odd trials subtract up to level 3 and multiply from level 4, except that the
// fourth trial of level 5 divides.
ArcadeMissionTrial ArcadeMissionEngine::maths() {
    const int n = answered();
    const int m = level_ == 1 ? 5 : level_ == 2 ? 12 : 20;
    const int c = random(m) + 1;
    const int d = random(m) + 1;
    const QString clue = tr(QStringLiteral("Power the rocket with numbers."),
                            QStringLiteral("Gee die vuurpyl krag met getalle."));
    const QString ask = QStringLiteral(" = ?");
    if (level_ >= 4 && n % 2 == 1) {
        const int f = random(level_ == 5 ? 12 : 6) + 2;
        const int g = random(9) + 2;
        // The dividend is made as f * g, so the division leaves no remainder: f = 7 and g = 6 show
        // 42 ÷ 6 with the answer 7.
        if (level_ == 5 && n == 3)
            return numberTrial(
                QString::number(f * g) + QStringLiteral(" ÷ ") + QString::number(g) + ask, f, clue);
        return numberTrial(QString::number(f) + QStringLiteral(" × ") + QString::number(g) + ask,
                           f * g, clue);
    }
    if (n % 2 == 1) {
        // Putting the larger number first keeps the result at 0 or above.
        const int larger = std::max(c, d);
        const int smaller = std::min(c, d);
        return numberTrial(QString::number(larger) + QStringLiteral(" − ") +
                               QString::number(smaller) + ask,
                           larger - smaller, clue);
    }
    return numberTrial(QString::number(c) + QStringLiteral(" + ") + QString::number(d) + ask, c + d,
                       clue);
}

// A star expects a tap on the single option. A diamond leaves the answer empty, because the right
// response is no choice at all; answer() tells the two apart by the target flag.
ArcadeMissionTrial ArcadeMissionEngine::focus() {
    const bool target = focusTargets_[answered()];
    const QString launch = tr(QStringLiteral("Launch"), QStringLiteral("Lanseer"));
    ArcadeMissionTrial t;
    t.prompt = target ? kStar : kDiamond;
    t.options = {launch};
    if (target)
        t.answer = launch;
    t.target = target;
    t.clue = tr(QStringLiteral("Tap only the STAR. Wait when you see a diamond."),
                QStringLiteral("Tik net die STER. Wag wanneer jy ’n diamant sien."));
    return t;
}

ArcadeMissionTrial ArcadeMissionEngine::story() {
    // The deck is fetched and shuffled once and then walked by answer count, so an item returns
    // only after the whole deck has been shown. The language goes on as it was given, and a code
    // the story content does not serve makes the call throw, already in the constructor when no
    // trials were passed in.
    if (!storyDeck_) {
        QList<ArcadeStoryItem> deck = ArcadeStoryContent::forDifficulty(level_, language_);
        shuffle(deck);
        storyDeck_ = std::move(deck);
    }
    const ArcadeStoryItem& item = (*storyDeck_)[answered() % storyDeck_->size()];
    ArcadeMissionTrial t;
    t.prompt = item.question;
    t.passage = item.passage;
    t.answer = item.answer;
    t.explanation = item.explanation;
    t.options = options(item.answer, item.options);
    return t;
}

ArcadeMissionTrial ArcadeMissionEngine::word() {
    if (!wordDeck_) {
        // This content accepts only the exact codes "en" and "af", hence the flag instead of the
        // language text.
        QList<QStringList> deck = ArcadeWordContent::forDifficulty(
            afrikaans_ ? QStringLiteral("af") : QStringLiteral("en"), level_);
        shuffle(deck);
        wordDeck_ = std::move(deck);
    }
    // An item holds the sentence with its gap, then the answer, then the distractors.
    const QStringList& item = (*wordDeck_)[answered() % wordDeck_->size()];
    ArcadeMissionTrial t;
    t.prompt = item[0];
    t.answer = item[1];
    t.options = options(item[1], item.mid(2));
    t.clue = tr(QStringLiteral("Choose the word that completes the sentence."),
                QStringLiteral("Kies die woord wat die sin voltooi."));
    QString sentence = item[0];
    // The explanation is the sentence with its first "___" filled by the answer; a sentence
    // without a gap is kept unchanged.
    const qsizetype gap = sentence.indexOf(QStringLiteral("___"));
    if (gap >= 0)
        sentence.replace(gap, 3, item[1]);
    t.explanation = sentence;
    return t;
}

// All checks come before the first change, so a call that throws leaves the mission as it was. No
// choice is valid in every game; outside space_radar it counts as incorrect.
ArcadeMissionResponse ArcadeMissionEngine::answer(const std::optional<QString>& choice,
                                                  qint64 elapsedMs) {
    if (complete())
        throw ArcadeStateError(QStringLiteral("This mission has already finished."));
    if (elapsedMs < 0)
        throw ArcadeArgumentError(QStringLiteral("Invalid argument: elapsedMs"));
    if (choice && !current_.options.contains(*choice))
        throw ArcadeArgumentError(QStringLiteral("Choose a shown option."));
    const bool radar = gameId_ == QLatin1String("space_radar");
    const bool target = current_.target.value_or(false);
    ArcadeMissionResponse r;
    // For a star any choice is correct, for a diamond only the lack of one. A missed star is an
    // omission, a tapped diamond a commission.
    if (radar)
        r.correct = target ? choice.has_value() : !choice.has_value();
    else
        r.correct = choice && current_.answer && *choice == *current_.answer;
    r.omission = radar && target && !choice;
    r.commission = radar && !target && choice;
    // Only correct taps in the two speed games are timed. A correct wait on a diamond has no
    // reaction to measure.
    if (r.correct && choice && (radar || gameId_ == QLatin1String("colour_clash")))
        r.reactionMs = elapsedMs;
    responses_.append(r);
    streak_ = r.correct ? streak_ + 1 : 0;
    bestStreak_ = std::max(bestStreak_, streak_);
    // Returning here keeps the last trial as the current one and avoids asking for a trial past
    // the end.
    if (complete())
        return r;
    current_ = trials_ ? (*trials_)[answered()] : buildTrial();
    return r;
}

// Computes all results from the stored responses; ids, times and device are taken over from the
// caller as given.
ArcadeGameSession ArcadeMissionEngine::session(ArcadeTime completedAt, const QString& deviceType,
                                               qint64 durationMs, const QString& playerId,
                                               const QString& sessionId, const QStringList& skills,
                                               ArcadeTime startedAt) const {
    if (!complete())
        throw ArcadeStateError(QStringLiteral("Complete the mission before recording it."));
    QList<double> times;
    for (const ArcadeMissionResponse& r : responses_)
        if (r.reactionMs)
            times.append(double(*r.reactionMs));
    // Sorted for the median below, which reads the middle: 400, 500, 900 give 500, and 400, 500,
    // 700, 900 give (500 + 700) / 2 = 600.
    std::sort(times.begin(), times.end());
    const int right = correct();
    ArcadeGameSession s;
    s.sessionId = sessionId;
    s.playerId = playerId;
    s.gameId = gameId_;
    s.startedAt = startedAt;
    s.completedAt = completedAt;
    s.durationMs = durationMs;
    s.deviceType = deviceType;
    s.difficulty = band_;
    s.level = level_;
    s.correct = right;
    s.incorrect = kTotal - right;
    s.attempts = kTotal;
    s.score = right * 100;
    s.accuracy = double(right) / kTotal;
    if (!times.isEmpty()) {
        double sum = 0;
        for (double t : times)
            sum += t;
        const double mean = sum / double(times.size());
        const qsizetype mid = times.size() / 2;
        s.reactionTimeMean = mean;
        s.reactionTimeMedian =
            times.size() % 2 == 1 ? times[mid] : (times[mid - 1] + times[mid]) / 2.0;
        // Standard deviation over all timed responses, dividing by their number: 400 and 600 give
        // sqrt(20000 / 2) = 100. A single time has no spread, so the field is not set.
        if (times.size() >= 2) {
            double squares = 0;
            for (double t : times)
                squares += (t - mean) * (t - mean);
            s.reactionTimeVariability = std::sqrt(squares / double(times.size()));
        }
    }
    // Other games leave both counts untouched, so that a count of 0 is recorded only where such
    // errors were possible.
    if (gameId_ == QLatin1String("space_radar")) {
        s.omissionErrors = std::count_if(responses_.begin(), responses_.end(),
                                         [](const ArcadeMissionResponse& r) { return r.omission; });
        s.commissionErrors =
            std::count_if(responses_.begin(), responses_.end(),
                          [](const ArcadeMissionResponse& r) { return r.commission; });
    }
    s.highestStreak = bestStreak_;
    // Every listed skill gets the same share of correct answers, since a trial is not tied to a
    // single skill.
    for (const QString& skill : skills)
        s.skillResults.insert(skill, double(right) / kTotal);
    s.extraMetrics.insert(QStringLiteral("finalDifficulty"), qint64(level_));
    s.extraMetrics.insert(QStringLiteral("adaptiveDifficulty"), qint64(0));
    if (current_.cognitiveStep)
        s.extraMetrics.insert(QStringLiteral("cognitiveStep"), qint64(*current_.cognitiveStep));
    s.appVersion = QString();
    // Uses the same test as contentVersion(), so the two version marks always agree on the kind of
    // trial.
    s.measurementVersion = current_.cognitiveStep ? QStringLiteral("arcade-cognitive-v2")
                                                  : QStringLiteral("arcade-assessment-fixed-v1");
    // Stores the language the texts were built in as a plain code, so "af-ZA" is recorded as "af".
    s.language = afrikaans_ ? QStringLiteral("af") : QStringLiteral("en");
    s.contentVersion = contentVersion();
    return s;
}

} // namespace tessaly::arcade
