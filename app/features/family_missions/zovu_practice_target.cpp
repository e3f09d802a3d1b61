/*
 * Turns a mission's activity into a checked practice target and words it for the learner.
 * fromActivity is the way in: it tests the activity's typed fields and its raw JSON, fills the
 * target, then tries launch(0) so that the arcade's own checks run before the target is handed
 * out. launch, localGameId and targetLabel only read the stored fields, so they can be called in
 * any order afterwards.
 */
#include "app/features/family_missions/zovu_practice_target.h"

#include "app/core/json.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/features/gamification/arcade/arcade_errors.h"

#include <array>

namespace tessaly::family {

namespace {

constexpr std::array<const char*, 10> kPracticeTargetGames = {
    "word_rocket",   "story_detective", "space_radar",  "meteor_maths", "mission_supplies",
    "alien_riddles", "colour_clash",    "cargo_recall", "space_scan",   "quandra"};

// A whole number the activity carries, read from its own JSON so that 2.5 or "2" is refused.
std::optional<qint64> practiceTargetWhole(const Json& activity, const char* key) {
    // The type is tested before find, and an absent key gives none just as a fraction or a string
    // does.
    if (!activity.is_object())
        return std::nullopt;
    const auto it = activity.find(key);
    if (it == activity.end())
        return std::nullopt;
    return zovu_wire::wholeNumber(*it);
}

} // namespace

bool ZovuPracticeTarget::journalledGame(const QString& game) {
    for (const char* g : kPracticeTargetGames)
        if (game == QLatin1String(g))
            return true;
    return false;
}

ZovuPracticeTarget ZovuPracticeTarget::fromActivity(const ZovuActivity& activity) {
    const Json& raw = zovuActivityJson(activity);
    // Throws, so the code below a failed check can dereference the optionals it tested.
    const auto refuse = [] { throw ZovuPracticeFormatError(kUnavailable); };
    // An absent arcadeRewards also differs from true, so it is refused like false.
    if (!raw.is_object() || activity.kind != u"arcade_practice" || activity.arcadeRewards != true)
        refuse();
    // The typed record drops a value of the wrong type; the raw member tells it from absent.
    const auto present = [&raw](const char* key) { return raw.contains(key); };
    // The blank test trims, but the length test counts the id as it came, spaces included.
    if (!activity.studentId || activity.studentId->trimmed().isEmpty() ||
        activity.studentId->size() > kMaxStudentIdLength)
        refuse();
    // A missing centreId is fine. One that is there but null, a number or blank is refused.
    if (present("centreId") && (!activity.centreId || activity.centreId->trimmed().isEmpty()))
        refuse();
    // "hangman" is the arcade's id, which localGameId gives for "quandra", so a mission may not
    // use it directly.
    if (!activity.game || *activity.game == u"hangman" || !activity.language)
        refuse();
    const std::optional<qint64> band = practiceTargetWhole(raw, "band");
    const std::optional<qint64> accuracy = practiceTargetWhole(raw, "minimumAccuracyPercent");
    // This range makes the later cast to int lossless.
    if (!band || *band < std::numeric_limits<int>::min() || *band > std::numeric_limits<int>::max())
        refuse();
    if (!accuracy || *accuracy < 0 || *accuracy > 100)
        refuse();
    // Tested last, so a malformed activity reports kUnavailable even when its game is not in the
    // list either.
    if (!journalledGame(*activity.game))
        throw ZovuPracticeFormatError(kNoProducer);

    // The fields must be filled before launch(0) below, which reads the band, game, language and
    // accuracy.
    ZovuPracticeTarget target;
    target.studentId_ = *activity.studentId;
    target.centreId_ = activity.centreId;
    target.game_ = *activity.game;
    target.language_ = *activity.language;
    target.band_ = static_cast<int>(*band);
    target.minimumAccuracyPercent_ = static_cast<int>(*accuracy);
    // The arcade's own checks of game, level and language.
    (void)target.launch(0);
    return target;
}

QString ZovuPracticeTarget::localGameId() const {
    return isQuandra() ? QStringLiteral("hangman") : game_;
}

QString ZovuPracticeTarget::targetLabel() const {
    const int p = minimumAccuracyPercent_;
    if (isQuandra())
        return p > 0 ? QStringLiteral("Solve the word with at least %1% letter accuracy.").arg(p)
                     : QStringLiteral("Solve the word.");
    if (p == 0)
        return QStringLiteral("Complete all %1 questions.").arg(kRoundQuestions);
    // The least whole number of correct answers that reaches p percent.
    const int needed = (kRoundQuestions * p + 99) / 100;
    // With 8 questions and p = 70, (560 + 99) / 100 gives 6: 6 of 8 is 75%, while 5 of 8 is only
    // 62.5%. For p = 1 it gives 1.
    return QStringLiteral("Get at least %1 of %2 correct.").arg(needed).arg(kRoundQuestions);
}

arcade::ArcadePracticeLaunch ZovuPracticeTarget::launch(qint64 stars) const {
    if (stars < 0)
        throw arcade::ArcadeArgumentError(QStringLiteral("stars must not be negative."));
    const QString reward =
        stars > 0
            ? QString::number(stars) +
                  QStringLiteral(" Raviz for your Team planet after Tessaly confirms the target.")
            : QStringLiteral("Return to Family to check your mission.");
    // Two lines: level, language and target first, then the reward. A language other than "af" is
    // worded as English.
    const QString label =
        QStringLiteral("Level ") + QString::number(band_) + QStringLiteral(" · ") +
        (language_ == u"af" ? QStringLiteral("Afrikaans") : QStringLiteral("English")) +
        QStringLiteral(" · ") + targetLabel() + u'\n' +
        QStringLiteral("Razur and XP follow normal Lumarok rules. ") + reward;
    return arcade::ArcadePracticeLaunch(band_, localGameId(), label, language_);
}

} // namespace tessaly::family
