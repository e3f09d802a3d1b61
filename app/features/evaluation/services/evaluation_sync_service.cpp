/*
 * Sends an evaluation through the remote API and writes each change of its sync status to the
 * local store, so the saved copy follows the request. Both public send methods end in
 * _syncSession, which notes the account scope first and checks it again after the first save and
 * after the request, dropping the work if the scope has moved on. A failed send is turned into
 * user text by evaluationSyncFailureMessage and kept in failures_ with the scope revision it
 * belongs to. failureFor reads that text back while the same revision is active.
 */
#include "app/features/evaluation/services/evaluation_sync_service.h"

#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/evaluation_scope.h"
#include "app/features/evaluation/store/evaluation_local_db.h"

#include <QDateTime>
#include <QRegularExpression>
#include <array>

namespace tessaly::evaluation {

namespace {

// Pairs a key of the server's field-error object with the label shown to the user. The label is
// UTF-8 and is decoded with fromUtf8.
struct FieldLabel {
    const char* key;
    const char* label;
};

// The row order is the order of the lines on screen, and a key without a row here is not shown at
// all. Keep the array size equal to the number of rows: a larger size compiles but leaves null
// keys at the end, which fieldLines would then look up.
constexpr std::array<FieldLabel, 17> kFieldLabels{{
    {"eye_hand_ear", "Eye / Hand / Ear"},
    {"cross_dominance", "Cross dominance"},
    {"wilkins_test", "Wilkins test"},
    {"eye_muscle_movement", "Eye muscle movement"},
    {"spelling_grade", "Spelling grade"},
    {"spelling_term", "Spelling term"},
    {"name", "Evaluation name"},
    {"language", "Language"},
    {"one_minute_reading", "One-minute reading"},
    {"speed_reading", "Reading speed"},
    {"comprehension", "Comprehension"},
    {"form_perception", "Form perception"},
    {"sequence", "Sequence"},
    {"auditory", "Auditory"},
    {"spacial_relations", "Spatial relations"},
    {"sessionId", "Assessment identity"},
    {"path", "Assessment pathway"},
}};

// Expects text that already matched the pattern in fieldLines, so it ends in 10 or 24. Text ending
// in 24 gives the limit 24 and Grades 4–12; anything else falls to 10 and Grades R–3.
QString sequenceLimitLine(const QString& serverText, bool af) {
    const bool senior = serverText.endsWith(QLatin1String("24"));
    const QString n = senior ? QStringLiteral("24") : QStringLiteral("10");
    const QString g = senior ? QStringLiteral("4–12") : QStringLiteral("R–3");
    if (af)
        return QStringLiteral("Opeenvolging: die bediener laat ’n maksimum van ") + n +
               QStringLiteral(" toe vir Graad ") + g +
               QStringLiteral(", in albei assesseringspaaie. Gaan die skoolgraad en oorspronklike "
                              "telling na; moenie die telling verlaag net om dit te stuur nie.");
    return QStringLiteral("Sequence: the server allows a maximum of ") + n +
           QStringLiteral(" for Grades ") + g +
           QStringLiteral(", in both assessment pathways. Check the school grade and original "
                          "score; do not lower the score just to send it.");
}

// Builds at most one line per known field, from the first string in that field's list. A value
// that is not an object gives no lines, and a field whose list is missing, not an array or without
// strings is skipped.
QStringList fieldLines(const Json& fieldErrors, bool af) {
    // Anchored at both ends, so a sequence error worded differently, or with another limit, falls
    // through to the ordinary label and text line.
    static const QRegularExpression sequenceLimit(
        QStringLiteral("^Number must be less than or equal to (10|24)$"));
    QStringList lines;
    if (!fieldErrors.is_object())
        return lines;
    for (const FieldLabel& field : kFieldLabels) {
        const auto it = fieldErrors.find(field.key);
        if (it == fieldErrors.end() || !it->is_array())
            continue;
        std::optional<QString> first;
        for (const Json& element : *it) {
            if (element.is_string()) {
                first = json::toQString(element);
                break;
            }
        }
        if (!first)
            continue;
        // For example, "Number must be less than or equal to 24" under sequence becomes the Grades
        // 4–12 advice, while the same text under spelling_grade is shown as "Spelling grade:
        // Number must be…". Ordinary texts are cut to 300 characters.
        if (std::string_view(field.key) == "sequence" && sequenceLimit.match(*first).hasMatch())
            lines.append(sequenceLimitLine(*first, af));
        else
            lines.append(QString::fromUtf8(field.label) + QStringLiteral(": ") + first->left(300));
    }
    return lines;
}

} // namespace

// Rethrows the stored exception to pick the text by its type, so error must not be null. A
// publishing failure gives the action message first, then one line per field error; types not
// named here get the general message.
QString evaluationSyncFailureMessage(std::exception_ptr error, bool af) {
    try {
        std::rethrow_exception(error);
    } catch (const EvaluationSyncException& e) {
        QStringList lines{evaluationActionMessage(e.statusCode(), e.code(), af)};
        if (e.fieldErrors())
            lines.append(fieldLines(*e.fieldErrors(), af));
        return lines.join(u'\n');
    } catch (const EvaluationReportDownloadException& e) {
        // A missing app session token says 401: the therapist must sign in again.
        return evaluationActionMessage(e.statusCode(), std::nullopt, af);
    } catch (...) {
        return evaluationActionMessage(std::nullopt, std::nullopt, af);
    }
}

EvaluationSyncService::EvaluationSyncService(std::shared_ptr<EvaluationLocalDb> store,
                                             std::shared_ptr<EvaluationRemoteApi> remoteApi,
                                             std::shared_ptr<api::SessionScopeLink> scope)
    : store_(std::move(store)), remoteApi_(std::move(remoteApi)), scope_(std::move(scope)) {
    // Tests the members, because the parameters have already been moved from.
    if (!store_ || !remoteApi_ || !scope_)
        throw api::MissingLinksError(
            QStringLiteral("EvaluationSyncService needs its store, publishing client and scope."));
}

QCoro::Task<EvaluationSession> EvaluationSyncService::queueForSync(EvaluationSession session) {
    co_return co_await _syncSession(std::move(session), std::nullopt);
}

QCoro::Task<EvaluationSession>
EvaluationSyncService::updateExisting(EvaluationSession session,
                                      EvaluationReplacement replacement) {
    co_return co_await _syncSession(std::move(session), std::move(replacement));
}

// A scope object made here reads the revision of this moment. A failure recorded at revision 4 is
// hidden once the revision is 5, though its entry stays in the hash until a later send of that
// session removes or replaces it.
std::optional<QString> EvaluationSyncService::failureFor(const QString& sessionId) const {
    const EvaluationScope now(scope_);
    if (!now.settled())
        return std::nullopt;
    const auto it = failures_.constFind(sessionId);
    if (it == failures_.constEnd() || it->first != now.revision())
        return std::nullopt;
    return it->second;
}

QCoro::Task<EvaluationSession>
EvaluationSyncService::_syncSession(EvaluationSession session,
                                    std::optional<EvaluationReplacement> replacement) {
    // Notes the revision before the first suspension; the later current() checks compare against
    // it.
    const EvaluationScope scope(scope_);
    if (!scope.settled())
        co_return session;
    // Comes after the settled check, so a call refused there leaves the earlier failure text in
    // place.
    failures_.remove(session.id());
    const bool af = session.language() == AppLanguage::af;

    // A session marked as a replacement can't go out through queueForSync, which would publish it
    // without naming the evaluation to replace. It is returned unsaved and unsent, with the reason
    // left for failureFor.
    if (!replacement && session.infoExtras().value(replacementKey()) ==
                            std::optional<QString>(QStringLiteral("true"))) {
        // Kept in English for both languages, as the back-end's replacement screens are.
        failures_.insert(session.id(),
                         {scope.revision(),
                          QStringLiteral("Use Update existing Corvanta evaluation to review the "
                                         "report and confirm this replacement. Your saved "
                                         "assessment is retained.")});
        co_return session;
    }

    TextMap extras =
        session.infoExtras().with(submissionNameKey(), evaluationSubmissionName(session));
    // The mark is saved with the session, so if this update fails, a later queueForSync of the
    // saved copy is stopped by the check above.
    if (replacement)
        extras = extras.with(replacementKey(), QStringLiteral("true"));
    // The synced and failed copies are both made from this one, so they keep the submission name
    // and the replacement mark.
    const EvaluationSession sending =
        session.copyWith({.syncStatus = QStringLiteral("syncing"),
                          .infoExtras = extras,
                          .lastUpdated = QDateTime::currentDateTime()});
    auto saveSending = store_->saveSession(sending);
    co_await std::move(saveSending);
    // The account may have changed while the save was suspended; returning here keeps the session
    // from being published under another one.
    if (!scope.current())
        co_return session;

    // C++ does not allow co_await inside a catch handler, so the exception is carried out of it
    // and the failed copy is saved below.
    std::exception_ptr failure;
    try {
        std::optional<EvaluationSyncResult> result;
        if (replacement) {
            auto send = remoteApi_->_publishAssessment(sending, replacement);
            result = co_await std::move(send);
        } else {
            auto send = remoteApi_->syncEvaluation(sending);
            result = co_await std::move(send);
        }
        if (!scope.current())
            co_return session;
        const QString learner = result->corvantaStudentSlug.value_or(QString()).trimmed();
        // A blank learner slug in the reply keeps the one the session already had, whereas the
        // remote evaluation slug is replaced by the reply's.
        EvaluationSession synced = sending.copyWith({
            .corvantaStudentSlug =
                learner.isEmpty() ? sending.corvantaStudentSlug() : std::optional<QString>(learner),
            .remoteEvaluationSlug = result->remoteEvaluationSlug,
            .syncStatus = QStringLiteral("synced"),
            .lastUpdated = QDateTime::currentDateTime(),
        });
        auto saveSynced = store_->saveSession(synced);
        co_await std::move(saveSynced);
        co_return synced;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure that arrives after a scope change is neither recorded nor saved.
    if (!scope.current())
        co_return session;

    // Recorded before the save below suspends, so failureFor can already answer while the failed
    // copy is being written.
    failures_.insert(session.id(), {scope.revision(), evaluationSyncFailureMessage(failure, af)});
    // The server can name a remote evaluation even when it refuses the publish. A non-blank slug
    // from the exception replaces the session's own, so the failed copy points at that evaluation.
    std::optional<QString> namedSlug = sending.remoteEvaluationSlug();
    try {
        std::rethrow_exception(failure);
    } catch (const EvaluationSyncException& e) {
        const QString slug = e.remoteEvaluationSlug().value_or(QString()).trimmed();
        if (!slug.isEmpty())
            namedSlug = slug;
    } catch (...) {
        // Any other failure keeps the slug the session had.
    }
    EvaluationSession failed = sending.copyWith({.remoteEvaluationSlug = namedSlug,
                                                 .syncStatus = QStringLiteral("failed"),
                                                 .lastUpdated = QDateTime::currentDateTime()});
    auto saveFailed = store_->saveSession(failed);
    co_await std::move(saveFailed);
    co_return failed;
}

} // namespace tessaly::evaluation
