/*
 * Turns the failures of a reward lesson into sentences for the learner, and stored claim rows into
 * reward totals. The start and finish translators each rethrow a captured exception so that its
 * type picks the handler; service codes, message texts and the finishing stage then refine the
 * wording. Matching on codes and messages is exact, so these strings must agree with those used
 * where the errors are raised. The totals half reads settled rows and their JSON receipts, and
 * skips a receipt it cannot read instead of failing. No state changes between calls, so the
 * functions can be called in any order.
 */
#include "app/features/gamification/rewards/lesson_reward_failures.h"

#include "app/core/http/http_types.h"
#include "app/core/json.h"
#include "app/db_helper/database_error.h"
#include "app/features/gamification/arcade/arcade_cloud_session.h"
#include "app/features/gamification/reward_errors.h"

#include <QHash>

namespace tessaly::gamification {

namespace {

// Shared fallback for a service error with no known code or handled status, and for an exception
// of an unlisted type.
const QString kGenericStart = QStringLiteral(
    "The reward session could not be verified. Your saved progress has not been reset. Please "
    "contact support if retrying fails.");

// Keyed by the service's error code. The table is built on the first call and then kept, so the
// iterator from one call can be compared with the end iterator from another.
const QHash<QString, QString>& codeTexts() {
    static const QHash<QString, QString> texts{
        {QStringLiteral("REWARDS_ASSIGNMENT_CHANGED"),
         QStringLiteral("Saved lesson settings differ from this device.")},
        {QStringLiteral("REWARDS_EVENT_CONFLICT"),
         QStringLiteral("This saved session belongs to a different lesson.")},
        {QStringLiteral("REWARDS_ASSESSMENT_PENDING"),
         QStringLiteral("The saved activity selection cannot yet be verified for rewards.")},
        {QStringLiteral("REWARDS_ASSIGNMENT_INVALID"),
         QStringLiteral("The saved lesson settings could not be validated.")},
        {QStringLiteral("REWARDS_ASSIGNMENT_SCOPE"),
         QStringLiteral("The learner’s centre membership needs checking.")},
        {QStringLiteral("REWARDS_ASSIGNMENT_UNAVAILABLE"),
         QStringLiteral("This home lesson is no longer available for this learner.")},
        {QStringLiteral("REWARDS_POLICY_CHANGED"),
         QStringLiteral("The rewards account needs the current policy.")},
        {QStringLiteral("REWARDS_NOT_ENABLED"),
         QStringLiteral("Lesson rewards are not enabled for this learner.")},
        {QStringLiteral("REWARDS_ACTION_UNAVAILABLE"),
         QStringLiteral("Lesson rewards are not enabled for this learner.")},
        {QStringLiteral("REWARDS_RECONCILIATION_REQUIRED"),
         QStringLiteral("The saved reward session needs support review.")},
        {QStringLiteral("REWARDS_SESSION_LIMIT"),
         QStringLiteral("The daily reward-session limit has been reached.")},
        {QStringLiteral("REWARDS_SESSION_EXPIRED"),
         QStringLiteral("This reward session has expired.")},
        {QStringLiteral("REWARDS_SECTION_UNAVAILABLE"),
         QStringLiteral("This activity is unavailable in the saved reward session.")},
        {QStringLiteral("REWARDS_CONTENT_UNAVAILABLE"),
         QStringLiteral("This lesson includes content not approved for rewards yet.")},
    };
    return texts;
}

// These names also form the support codes, once uppercased, so renaming one changes the code a
// learner reports.
const char* stageName(LessonFinishStage stage) {
    switch (stage) {
    case LessonFinishStage::progress:
        return "progress";
    case LessonFinishStage::account:
        return "account";
    case LessonFinishStage::rewards:
        return "rewards";
    case LessonFinishStage::results:
        return "results";
    case LessonFinishStage::sync:
        return "sync";
    case LessonFinishStage::summary:
        return "summary";
    }
    // Reached only for a value outside the enumerators; such a value is reported as progress.
    return "progress";
}

// Each phrase has to read on from "Lesson submission stopped while " and stand before a full stop.
QString stagePhrase(LessonFinishStage stage) {
    switch (stage) {
    case LessonFinishStage::progress:
        return QStringLiteral("saving progress");
    case LessonFinishStage::account:
        return QStringLiteral("checking the learner account");
    case LessonFinishStage::rewards:
        return QStringLiteral("checking reward evidence");
    case LessonFinishStage::results:
        return QStringLiteral("saving results");
    case LessonFinishStage::sync:
        return QStringLiteral("queuing the result for sync");
    case LessonFinishStage::summary:
        return QStringLiteral("opening the result summary");
    }
    return {};
}

// Compares the whole message, so rewording an error where it is raised drops it to the caller's
// general text unless the literal here changes too. An unknown message gives nullopt.
std::optional<QString> stateText(const QString& message) {
    const QString missing = QStringLiteral(
        "The saved reward session is unavailable. Keep this lesson and contact support. "
        "(LESSON_REWARD_SESSION_MISSING)");
    if (message == QLatin1String("Complete every original assessment before claiming rewards."))
        return QStringLiteral("The activities are marked finished, but some original reward "
                              "answers are missing. Keep this lesson and contact support. No "
                              "reward has been confirmed. (LESSON_REWARD_EVIDENCE_MISSING)");
    // Same words as LessonRewardCoordinator::kAccountChanged; the two must stay equal.
    if (message == QLatin1String("Your account changed."))
        return QStringLiteral("The signed-in account changed during submission. Return to the "
                              "original account before retrying. (LESSON_ACCOUNT_CHANGED)");
    if (message == QLatin1String("The reward lesson has not been saved.") ||
        message == QLatin1String("Missing reward session."))
        return missing;
    if (message == QLatin1String("The completed activities changed."))
        return QStringLiteral("The saved reward claim contains a different activity selection. "
                              "Keep this lesson and contact support. (LESSON_REWARD_CONFLICT)");
    return std::nullopt;
}

} // namespace

// The pointer must hold an exception, since rethrowing a null one is undefined. Handlers are tried
// from top to bottom, so a type derived from another listed type has to stay above it.
QString lessonStartFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StepTimeoutException&) {
        return QStringLiteral("The rewards server took too long to respond (REWARDS_TIMEOUT).");
    } catch (const arcade::ArcadeCloudNetworkError&) {
        return QStringLiteral("Could not connect to the rewards server (REWARDS_CONNECTION).");
    } catch (const http::HttpError&) {
        return QStringLiteral("Could not connect to the rewards server (REWARDS_CONNECTION).");
    } catch (const arcade::ArcadeCloudException& e) {
        // A known code wins over the HTTP status: a 403 carrying REWARDS_SESSION_LIMIT reports the
        // daily limit, not denied access. An unknown code falls through to the status checks.
        if (e.code()) {
            const auto it = codeTexts().constFind(*e.code());
            if (it != codeTexts().constEnd())
                return *it + QStringLiteral(" (") + *e.code() + QLatin1Char(')');
        }
        // An absent status becomes 0, which matches no branch below and so ends at the generic
        // text, as a 404 does.
        const int status = e.status().value_or(0);
        if (status == 401)
            return QStringLiteral("Sign in again to reconnect rewards (REWARDS_SIGN_IN_REQUIRED).");
        if (status == 403)
            return QStringLiteral(
                "This account could not access the learner’s rewards (REWARDS_ACCESS_DENIED).");
        if (status >= 500)
            return QStringLiteral(
                "The rewards server is temporarily unavailable (REWARDS_SERVER_UNAVAILABLE).");
        return kGenericStart;
    } catch (...) {
        return kGenericStart;
    }
}

QString lessonFinishStageText(LessonFinishStage stage) {
    return QStringLiteral("LessonFinishStage.") + QLatin1String(stageName(stage));
}

// Handlers that find a specific text return it; the others run off the end of the try block to the
// general text. The pointer must not be null.
QString lessonFinishFailure(const std::exception_ptr& error, LessonFinishStage stage) {
    // Computed before the try block because both the handlers and the general text use it as the
    // code's suffix, for example LESSON_TIMEOUT_SYNC.
    const QString upper = QString::fromLatin1(stageName(stage)).toUpper();
    try {
        std::rethrow_exception(error);
    } catch (const RewardStateError& e) {
        // A state error with an unlisted message leaves the handler without returning and gets the
        // general text for its stage.
        if (const auto text = stateText(e.message()))
            return *text;
    } catch (const arcade::ArcadeCloudException& e) {
        // The rewards service raises the account change as its own error.
        if (e.message() == QLatin1String("Your account changed."))
            return *stateText(e.message());
    } catch (const db::DatabaseException&) {
        return QStringLiteral("The device could not save lesson data. Keep the app data and "
                              "contact support. (LESSON_STORAGE_") +
               upper + QLatin1Char(')');
    } catch (const StepTimeoutException&) {
        return QStringLiteral("Lesson submission timed out. Keep this lesson and retry when "
                              "connected. (LESSON_TIMEOUT_") +
               upper + QLatin1Char(')');
    } catch (...) {
        // Any other failure takes the general text below.
    }
    // For the rewards stage this reads "stopped while checking reward evidence" and ends with
    // LESSON_FINISH_REWARDS.
    return QStringLiteral("Lesson submission stopped while ") + stagePhrase(stage) +
           QStringLiteral(". Keep the app data and give support this code: LESSON_FINISH_") +
           upper + QLatin1Char('.');
}

// Formats thousandths as a decimal without trailing zeros: 1250 gives "1.25", 2000 gives "2", -500
// gives "-0.5" and 0 gives "0".
QString razurText(qint64 units) {
    const bool negative = units < 0;
    // The sign is set aside so that division and remainder work on a non-negative number;
    // otherwise -500 would lose its minus, as its whole part is 0.
    const quint64 magnitude = negative ? quint64(-units) : quint64(units);
    // The remainder is padded to three digits, so 1005 becomes "1.005" and not "1.5".
    QString text = QString::number(magnitude / 1000) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    // Zeros go before the point does. The point stops the loop, which keeps the zeros of the whole
    // part: 10000 goes from "10.000" to "10." and then "10".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return negative ? QLatin1Char('-') + text : text;
}

// Defined outside the class because a class is still incomplete inside its own definition and
// cannot hold an initialised member of its own type there.
const LessonRewardTotals LessonRewardTotals::zero{};

// A row with settled 0, one with settled 1 and a receipt of 20 xpAwarded and 1500
// rudovIzuzoveDaded, and one with settled 1 and a null receipt add 1 unsettled, 20 xp and 1500
// units.
LessonRewardTotals LessonRewardTotals::fromRows(const db::SqlRows& rows) {
    LessonRewardTotals totals;
    for (const db::SqlRow& row : rows) {
        const int settled = row.value(QStringLiteral("settled")).toInt();
        // Unsettled rows are only counted; their receipt is not read, so nothing unconfirmed
        // enters the sums.
        if (settled == 0) {
            ++totals.unsettled;
            continue;
        }
        const QVariant receipt = row.value(QStringLiteral("receipt"));
        // Any settled value other than 0 or 1 is left out altogether, neither counted as unsettled
        // nor summed.
        if (settled != 1 || receipt.isNull() || receipt.typeId() != QMetaType::QString)
            continue;
        const std::optional<Json> decoded = json::parse(receipt.toString().toUtf8());
        if (!decoded || !decoded->is_object())
            continue;
        // Each field falls back to 0 on its own, so a receipt lacking one amount still contributes
        // the other.
        totals.xp += json::readInt(*decoded, {"xpAwarded"}).value_or(0);
        totals.razurUnits += json::readInt(*decoded, {"rudovIzuzoveDaded"}).value_or(0);
    }
    return totals;
}

// Works on a copy, leaving this object untouched. The pending amounts replace earlier ones instead
// of adding to them, so repeated calls do not accumulate, and the settled sums stay separate.
LessonRewardTotals LessonRewardTotals::withPending(qint64 pendingXp_,
                                                   qint64 pendingRazurUnits_) const {
    LessonRewardTotals totals = *this;
    totals.pendingXp = pendingXp_;
    totals.pendingRazurUnits = pendingRazurUnits_;
    return totals;
}

} // namespace tessaly::gamification
