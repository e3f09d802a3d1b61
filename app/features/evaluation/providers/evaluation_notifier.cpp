/*
 * Holds one evaluation session and turns edits into new versions of it, which are signalled to
 * listeners and stored locally. The section edits clamp their input, work out a total and pass
 * through _updateSection, which marks the report as not generated, sets the state and then saves.
 * Saves go through a chain that the running coroutines share with the notifier, so they can
 * outlive it; code that touches the notifier after such a wait checks a QPointer first.
 * generateReport waits for a successful local save before it hands the session to the sync
 * service.
 */
#include "app/features/evaluation/providers/evaluation_notifier.h"

#include "app/core/log.h"
#include "app/core/serial_work.h"
#include "app/features/evaluation/engine/report_calculator.h"
#include "app/features/evaluation/engine/section_engines.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"

#include <QDateTime>
#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace tessaly::evaluation {

using T = EvaluationSectionType;

// Lives as long as a save waits in it, so queued saves finish after the notifier has gone.
struct EvaluationNotifier::SaveChain {
    async::SerialWork work;
    // Outcome of the save that finished last: a success clears it, a failure fills it.
    // flushToLocal reads it after its own wait.
    std::exception_ptr lastError;
    // Saves asked for and not yet finished, including the one running.
    int pending = 0;
    // Cleared by the notifier's destructor, after which report is not called any more.
    bool alive = true;
    SaveStatusCallback report;
};

namespace {

QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QList<double> reals(const QList<int>& values) {
    QList<double> out;
    out.reserve(values.size());
    for (int v : values)
        out.append(v);
    return out;
}

// Only lengthens: a list that is already longer stays as it is. Callers index the result, so it
// must reach the number of maxima their index was checked against.
QList<int> padded(QList<int> values, qsizetype count) {
    while (values.size() < count)
        values.append(0);
    return values;
}

int clampedTotal(int total, int max) {
    return std::clamp(total, 0, max);
}

// The parameters are taken by value so that the coroutine itself keeps the chain, the store and
// the snapshot alive while it is suspended. A failure is recorded, not thrown.
QCoro::Task<void> saveStep(std::shared_ptr<EvaluationNotifier::SaveChain> chain,
                           std::shared_ptr<EvaluationLocalDb> store, EvaluationSession snapshot) {
    bool ok = true;
    try {
        auto save = store->saveSession(snapshot);
        co_await std::move(save);
        chain->lastError = nullptr;
    } catch (...) {
        chain->lastError = std::current_exception();
        ok = false;
    }
    // Must run after failure as well as success, or the count would not get back to 0 and no final
    // status would be reported. With two quick edits the first save leaves 1 and stays silent; the
    // second reaches 0 and reports its own outcome.
    --chain->pending;
    if (chain->alive && chain->pending == 0 && chain->report)
        chain->report(ok ? EvaluationSaveStatus::saved : EvaluationSaveStatus::failed);
}

} // namespace

EvaluationNotifier::EvaluationNotifier(EvaluationSessionArgs key,
                                       std::shared_ptr<EvaluationLocalDb> store,
                                       std::shared_ptr<EvaluationSyncService> sync,
                                       SaveStatusCallback saveStatus)
    : state_(EvaluationSession::initial(freshId(), key.studentId, key.grade)),
      store_(std::move(store)), sync_(std::move(sync)), chain_(std::make_shared<SaveChain>()) {
    chain_->report = std::move(saveStatus);
}

// Queued saves hold their own references to the chain and the store, so they run on; only the
// status callback is cut off.
EvaluationNotifier::~EvaluationNotifier() {
    chain_->alive = false;
}

// The state is replaced before the signal, so a slot that reads it sees the new session.
void EvaluationNotifier::setState(EvaluationSession next) {
    state_ = std::move(next);
    Q_EMIT stateChanged();
}

// Everything needed after the wait is copied first, as the notifier may be destroyed meanwhile.
// The snapshot fixes the session as it is now; later edits bring saves of their own.
QCoro::Task<void> EvaluationNotifier::saveToLocal() {
    std::shared_ptr<SaveChain> chain = chain_;
    std::shared_ptr<EvaluationLocalDb> store = store_;
    EvaluationSession snapshot = state_;
    // Counted before the save is queued, so that an earlier one finishing in between does not
    // report a final status too soon.
    ++chain->pending;
    if (chain->alive && chain->report)
        chain->report(EvaluationSaveStatus::saving);
    // The lambda is not a coroutine itself. It passes its captures by value into saveStep, whose
    // frame then does not depend on the closure.
    auto step =
        chain->work.run([chain, store, snapshot]() { return saveStep(chain, store, snapshot); });
    co_await std::move(step);
}

// saveToLocal does not throw when storing fails, since saveStep keeps the exception. This variant
// rethrows it, for callers that must not go on without a stored session; the section edits leave
// it to the status callback.
QCoro::Task<void> EvaluationNotifier::flushToLocal() {
    std::shared_ptr<SaveChain> chain = chain_;
    // From here on only the local chain is used, not the member, because the notifier may be gone
    // after the wait.
    auto save = saveToLocal();
    co_await std::move(save);
    if (chain->lastError)
        std::rethrow_exception(chain->lastError);
}

// A section not stored yet comes back as an empty one of that type, so callers can build on the
// result without a check.
EvaluationSectionData EvaluationNotifier::sectionOf(EvaluationSectionType type) const {
    if (const EvaluationSectionData* section = state_.sections().find(type))
        return *section;
    return EvaluationSectionData::empty(type);
}

// The caller supplies the fields that belong to its section; the common ones are set here and
// overwrite whatever it put there.
QCoro::Task<void> EvaluationNotifier::_updateSection(EvaluationSectionType type,
                                                     EvaluationSectionData section,
                                                     EvaluationSession::Changes overrides) {
    // Any edit discards a generated report: it must be generated again.
    overrides.sections = state_.sections().with(type, std::move(section));
    overrides.syncStatus = QStringLiteral("pending");
    overrides.report = std::nullopt;
    overrides.reportGenerated = false;
    overrides.lastUpdated = QDateTime::currentDateTime();
    // Listeners see the edit at once, before the save has finished.
    setState(state_.copyWith(overrides));
    co_await saveToLocal();
}

QCoro::Task<void> EvaluationNotifier::updateOneMinuteReading(int score) {
    co_await updateInput(double(score));
}

QCoro::Task<void> EvaluationNotifier::updateInput(double value) {
    const EvaluationSectionDefinition& row =
        evaluationSectionDefinition(EvaluationSectionType::oneMinuteReading);
    // The bounds come from the section definition, with 0 and 200 standing in where it names none.
    const double low = row.minValue.value_or(0.0);
    const double high = row.maxValue.value_or(200.0);
    // std::clamp would let NaN through, and the cast to int below is undefined for it, so NaN
    // becomes the lower bound.
    double v = std::isnan(value) ? low : std::clamp(value, low, high);
    if (row.roundToWhole)
        v = std::round(v);
    // Only the first of at least two inputs is replaced; the others are kept and take part in the
    // total.
    QList<double> inputs = sectionOf(T::oneMinuteReading).inputs();
    while (inputs.size() < 2)
        inputs.append(0.0);
    inputs[0] = v;
    EvaluationSectionData section(T::oneMinuteReading, inputs, calculateSectionTotal(inputs), true);
    // The path is chosen from the value after rounding: 37.5 on a section that rounds becomes 38
    // and gives scientific, 37 gives basicSkills.
    auto step =
        _updateSection(T::oneMinuteReading, std::move(section),
                       {.path = v >= 38 ? EvaluationPath::scientific : EvaluationPath::basicSkills,
                        .oneMinuteReadingScore = int(v)});
    co_await std::move(step);
}

// The limits are inclusive upper ends of bands 1 to 3, and a total above the last one is band 4.
// In a senior grade 13 is band 2 and 14 is band 3; in the other grades 5 is band 1 and 14 is band
// 4.
int EvaluationNotifier::formPerceptionBand(int grade, int total) {
    const std::array<int, 3> limits =
        isSeniorGrade(grade) ? std::array<int, 3>{8, 13, 20} : std::array<int, 3>{5, 9, 13};
    for (int i = 0; i < 3; ++i) {
        if (total <= limits[i])
            return i + 1;
    }
    return 4;
}

QCoro::Task<void> EvaluationNotifier::updateFormPerceptionInput(int index, int value) {
    const int grade = state_.grade();
    const QList<int> maxes = FormPerceptionEngine::chartMaxes(grade);
    // An index outside the chart ends the call without a new state, a signal or a save.
    if (index < 0 || index >= maxes.size())
        co_return;
    QList<int> list = padded(state_.formPerceptionInputs(), maxes.size());
    list[index] = std::clamp(value, 0, maxes[index]);
    const QList<int> normal = FormPerceptionEngine::normalizeInputs(list, grade);
    const int total = FormPerceptionEngine::calculateTotal(grade, normal);
    // Completion compares the number of inputs with the chart, not their values, so a 0 does not
    // leave the section open.
    auto step = _updateSection(T::formPerception,
                               EvaluationSectionData(T::formPerception, reals(normal), total,
                                                     normal.size() == maxes.size()),
                               {.formPerceptionInputs = normal,
                                .formPerceptionTotal = total,
                                .formPerceptionBand = formPerceptionBand(grade, total)});
    co_await std::move(step);
}

// The total is limited to the range for the grade and the band follows the limited value: 30 in a
// senior grade is kept as 21, band 4. A later updateFormPerceptionInput works the total out from
// the inputs again and so replaces this one.
QCoro::Task<void> EvaluationNotifier::overrideFormPerceptionTotal(int total) {
    const int grade = state_.grade();
    const int kept = clampedTotal(total, isSeniorGrade(grade) ? 21 : 14);
    auto step = _updateSection(
        T::formPerception, sectionOf(T::formPerception).copyWith(true, {}, kept),
        {.formPerceptionTotal = kept, .formPerceptionBand = formPerceptionBand(grade, kept)});
    co_await std::move(step);
}

// Takes the same steps as updateFormPerceptionInput, except that no band is worked out from the
// total.
QCoro::Task<void> EvaluationNotifier::updateSequenceInput(int index, int value) {
    const int grade = state_.grade();
    const QList<int> maxes = SequenceEngine::chartMaxes(grade);
    if (index < 0 || index >= maxes.size())
        co_return;
    QList<int> list = padded(state_.sequenceInputs(), maxes.size());
    list[index] = std::clamp(value, 0, maxes[index]);
    const QList<int> normal = SequenceEngine::normalizeInputs(list, grade);
    const int total = SequenceEngine::calculateTotal(grade, normal);
    auto step = _updateSection(
        T::sequence,
        EvaluationSectionData(T::sequence, reals(normal), total, normal.size() == maxes.size()),
        {.sequenceInputs = normal, .sequenceTotal = total, .sequenceBand = std::nullopt});
    co_await std::move(step);
}

QCoro::Task<void> EvaluationNotifier::overrideSequenceTotal(int total) {
    // The upper limit depends on the grade: 30 is kept as 24 in a senior grade and as 10 in the
    // others.
    const int kept = clampedTotal(total, isSeniorGrade(state_.grade()) ? 24 : 10);
    auto step = _updateSection(T::sequence, sectionOf(T::sequence).copyWith(true, {}, kept),
                               {.sequenceTotal = kept, .sequenceBand = std::nullopt});
    co_await std::move(step);
}

QCoro::Task<void> EvaluationNotifier::updateAuditoryInput(int index, int value) {
    // Unlike the other charts, the step maxima do not depend on the grade.
    const QList<int> maxes = AuditoryEngine::stepMaxes();
    if (index < 0 || index >= maxes.size())
        co_return;
    QList<int> list = padded(state_.auditoryInputs(), maxes.size());
    list[index] = std::clamp(value, 0, maxes[index]);
    const QList<int> normal = AuditoryEngine::normalizeInputs(list);
    const int total = AuditoryEngine::calculateTotal(normal);
    auto step = _updateSection(
        T::auditory,
        EvaluationSectionData(T::auditory, reals(normal), total, normal.size() == maxes.size()),
        {.auditoryInputs = normal, .auditoryTotal = total, .auditoryBand = std::nullopt});
    co_await std::move(step);
}

QCoro::Task<void> EvaluationNotifier::overrideAuditoryTotal(int total) {
    // One upper limit serves all grades: 40 is kept as 36, and -5 as 0.
    const int kept = clampedTotal(total, 36);
    auto step = _updateSection(T::auditory, sectionOf(T::auditory).copyWith(true, {}, kept),
                               {.auditoryTotal = kept, .auditoryBand = std::nullopt});
    co_await std::move(step);
}

QCoro::Task<void> EvaluationNotifier::updateSpacialRelationsInput(int index, int value) {
    const int grade = state_.grade();
    const QList<int> maxes = SpacialRelationsEngine::chartMaxes(grade);
    QList<int> list = padded(state_.spacialRelationsInputs(), maxes.size());
    if (index < 0 || index >= maxes.size())
        co_return;
    // Items are scored 0 or 1 whatever the chart says, so 5 becomes 1; maxes serves here for the
    // number of items.
    list[index] = std::clamp(value, 0, 1);
    const QList<int> normal = SpacialRelationsEngine::normalizeInputs(list, grade);
    const int total = SpacialRelationsEngine::calculateTotal(grade, normal);
    auto step = _updateSection(T::spacialRelations,
                               EvaluationSectionData(T::spacialRelations, reals(normal), total,
                                                     normal.size() == maxes.size()),
                               {.spacialRelationsInputs = normal,
                                .spacialRelationsTotal = total,
                                .spacialRelationsBand = std::nullopt});
    co_await std::move(step);
}

QCoro::Task<void> EvaluationNotifier::overrideSpacialRelationsTotal(int total) {
    // In a senior grade 20 is kept as 16, in the others as 10.
    const int kept = clampedTotal(total, isSeniorGrade(state_.grade()) ? 16 : 10);
    auto step =
        _updateSection(T::spacialRelations, sectionOf(T::spacialRelations).copyWith(true, {}, kept),
                       {.spacialRelationsTotal = kept, .spacialRelationsBand = std::nullopt});
    co_await std::move(step);
}

// A field not given in info keeps its stored value, so one field can be sent alone. A given but
// empty text does replace the old one and reopens the section.
QCoro::Task<void> EvaluationNotifier::updateSpellingInfo(SpellingInfo info) {
    const QString grade = info.spellingGrade.value_or(state_.spellingGrade());
    const QString term = info.spellingTerm.value_or(state_.spellingTerm());
    const std::optional<bool> wilkins = info.wilkinsTest ? info.wilkinsTest : state_.wilkinsTest();
    // The answers are coded as numbers: 1 or 0 for text present or blank, and for the test 0
    // unanswered, 1 yes, 2 no.
    const QList<double> inputs{grade.trimmed().isEmpty() ? 0.0 : 1.0,
                               term.trimmed().isEmpty() ? 0.0 : 1.0,
                               !wilkins ? 0.0 : (*wilkins ? 1.0 : 2.0)};
    // This asks whether wilkins holds an answer, not whether the answer is yes. Grade "4", term
    // "2" and a no give inputs 1, 1, 2 and a completed section.
    const bool completed = !grade.trimmed().isEmpty() && !term.trimmed().isEmpty() && wilkins;
    auto step =
        _updateSection(T::spelling, EvaluationSectionData(T::spelling, inputs, 0.0, completed),
                       {.spellingGrade = grade, .spellingTerm = term, .wilkinsTest = wilkins});
    co_await std::move(step);
}

namespace {

// The match is exact: "R" is 1, "L" is 2, and a missing or different text is 0.
double sideCode(const std::optional<QString>& side) {
    if (side == std::optional<QString>(QStringLiteral("R")))
        return 1.0;
    if (side == std::optional<QString>(QStringLiteral("L")))
        return 2.0;
    return 0.0;
}

double yesNoCode(std::optional<bool> value) {
    return !value ? 0.0 : (*value ? 1.0 : 2.0);
}

// The cross value is tested for presence, so a no counts as set, while a note of blanks does not.
bool allSet(const std::optional<QString>& eye, const std::optional<QString>& ear,
            const std::optional<QString>& hand, std::optional<bool> cross, const QString& note) {
    return eye && ear && hand && cross && !note.trimmed().isEmpty();
}

} // namespace

// An empty selection means unchanged, so this method can replace a stored choice but not clear it.
QCoro::Task<void> EvaluationNotifier::updateDominanceSelections(DominanceSelections selections) {
    const auto eye = selections.dominantEye ? selections.dominantEye : state_.dominantEye();
    const auto ear = selections.dominantEar ? selections.dominantEar : state_.dominantEar();
    const auto hand = selections.dominantHand ? selections.dominantHand : state_.dominantHand();
    const auto cross =
        selections.crossDominance ? selections.crossDominance : state_.crossDominance();
    const QList<double> inputs{sideCode(eye), sideCode(ear), sideCode(hand), yesNoCode(cross)};
    // The note is edited apart from the selections, so completion takes it from the state.
    // updateEyeMovementNote does the reverse, and whichever edit supplies the last missing part
    // completes the section.
    auto step = _updateSection(
        T::dominanceEyeMovement,
        EvaluationSectionData(T::dominanceEyeMovement, inputs, 0.0,
                              allSet(eye, ear, hand, cross, state_.eyeMovementNote())),
        {.dominantEye = eye, .dominantEar = ear, .dominantHand = hand, .crossDominance = cross});
    co_await std::move(step);
}

QCoro::Task<void> EvaluationNotifier::updateEyeMovementNote(QString note) {
    // The side codes stored earlier are carried over, since a note has no number among the inputs.
    // Blanking the note makes the section incomplete again.
    const EvaluationSectionData section = sectionOf(T::dominanceEyeMovement);
    const bool completed = allSet(state_.dominantEye(), state_.dominantEar(), state_.dominantHand(),
                                  state_.crossDominance(), note);
    auto step = _updateSection(
        T::dominanceEyeMovement,
        EvaluationSectionData(T::dominanceEyeMovement, section.inputs(), 0.0, completed),
        {.eyeMovementNote = note});
    co_await std::move(step);
}

QCoro::Task<void> EvaluationNotifier::updateReadingResult(ReadingEvaluationResult result) {
    const QList<double> inputs{result.speedWpm, result.comprehensionPercentage};
    // The section total is the plain sum of both results: speed 120 and comprehension 80 give 200.
    // The three session fields are the ones ReadingReportInfo reads as tested values.
    auto step = _updateSection(
        T::reading,
        EvaluationSectionData(T::reading, inputs, result.speedWpm + result.comprehensionPercentage,
                              true),
        {.gradedReadingSpeed = result.speedWpm,
         .comprehensionScore = result.comprehensionPercentage,
         .readingLevelUsed = result.levelUsed});
    co_await std::move(step);
}

// This passes through _updateSection like an edit, so a generated report has to be generated again
// even though no input changed.
QCoro::Task<void> EvaluationNotifier::markSectionCompleted(EvaluationSectionType type) {
    auto step = _updateSection(type, sectionOf(type).copyWith(true), {});
    co_await std::move(step);
}

// Sets the state directly instead of through _updateSection, so a profile change does not mark the
// report as not generated.
QCoro::Task<void> EvaluationNotifier::setStudentProfile(AppLanguage language, int readingLevelUsed,
                                                        QString studentName) {
    setState(state_.copyWith({.studentName = studentName,
                              .language = language,
                              .readingLevelUsed = readingLevelUsed,
                              .syncStatus = QStringLiteral("pending"),
                              .lastUpdated = QDateTime::currentDateTime()}));
    co_await saveToLocal();
}

EvaluationReport EvaluationNotifier::generateReportForState() const {
    return evaluation::generateReport(state_);
}

QCoro::Task<void> EvaluationNotifier::generateReport() {
    // The qualified name is needed to reach the free function, as the member of the same name
    // would be found first.
    const EvaluationReport report = evaluation::generateReport(state_);
    setState(state_.copyWith({.syncStatus = QStringLiteral("pending"),
                              .report = report,
                              .reportGenerated = true,
                              .lastUpdated = QDateTime::currentDateTime()}));
    // Both are taken before the first wait: self turns null once the notifier is destroyed, and
    // sync keeps the service alive until its call has ended.
    QPointer<EvaluationNotifier> self(this);
    std::shared_ptr<EvaluationSyncService> sync = sync_;
    // A failed save throws here, so nothing is queued for sync, though the state already carries
    // the report.
    co_await flushToLocal();
    if (!self)
        co_return;
    auto send = sync->queueForSync(state_);
    EvaluationSession outcome = co_await std::move(send);
    if (self)
        self->setState(std::move(outcome));
}

std::optional<QString> EvaluationNotifier::syncFailure() const {
    return sync_->failureFor(state_.id());
}

// Returns true when an unfinished session was taken up, and false when a new one was started or
// the notifier has gone.
QCoro::Task<bool> EvaluationNotifier::resumeOrCreateSession() {
    QPointer<EvaluationNotifier> self(this);
    std::shared_ptr<EvaluationLocalDb> store = store_;
    const QString studentId = state_.studentId();
    std::optional<EvaluationSession> latest;
    // Carries the failure out of the handler, because co_await is not allowed inside a catch block
    // and the fallback has to wait for the store.
    std::optional<QString> unreadableId;
    try {
        auto load = store->loadLatestForStudent(studentId);
        latest = co_await std::move(load);
    } catch (const UnreadableEvaluationException& e) {
        unreadableId = e.sessionId();
    }
    if (unreadableId) {
        // A row that cannot be read must not lock the learner out: the newest readable one
        // counts as the latest, and the unreadable row stays as it is.
        debugLog(QStringLiteral("[evaluation] saved session ") + *unreadableId +
                 QStringLiteral(" could not be read; using the newest readable one"));
        auto list = store->listForStudent(studentId);
        const QList<EvaluationSession> readable = co_await std::move(list);
        // Relies on listForStudent putting the newest session first. With an empty list, latest
        // stays empty and a new session is started.
        if (!readable.isEmpty())
            latest = readable.first();
    }
    if (!self)
        co_return false;
    // A session whose report has been generated counts as finished and is not taken up again.
    if (latest && !latest->reportGenerated()) {
        self->setState(*latest);
        co_return true;
    }
    co_await self->initializeNewSession(self->state_.grade(), studentId);
    co_return false;
}

// An id must lead to a stored session or the call throws. An empty id asks for the learner's
// latest one, and if there is none the current state is kept and saved. Unlike
// resumeOrCreateSession, this also opens sessions with a generated report.
QCoro::Task<void> EvaluationNotifier::loadExistingSession(QString sessionId) {
    QPointer<EvaluationNotifier> self(this);
    std::shared_ptr<EvaluationLocalDb> store = store_;
    std::optional<EvaluationSession> found;
    if (!sessionId.isEmpty()) {
        auto load = store->loadSession(sessionId);
        found = co_await std::move(load);
    } else {
        auto load = store->loadLatestForStudent(state_.studentId());
        found = co_await std::move(load);
    }
    // Has to precede the uses of self below, since the notifier may have been destroyed during the
    // load.
    if (!self)
        co_return;
    if (found) {
        self->setState(*found);
        co_return;
    }
    if (!sessionId.isEmpty())
        throw TessalyException(QStringLiteral("The selected evaluation could not be found."));
    co_await self->saveToLocal();
}

QCoro::Task<void> EvaluationNotifier::initializeNewSession(int grade, QString studentId,
                                                           AppLanguage language,
                                                           QString studentName) {
    // The start time is kept among the extra info under a key that manualKeys does not list, so
    // updatedManualValues carries it over unchanged.
    const EvaluationSession fresh =
        EvaluationSession::initial(freshId(), studentId, grade, language, studentName)
            .copyWith({.infoExtras =
                           TextMap{{QStringLiteral("_tessaly_started_at"),
                                    QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}}});
    setState(fresh);
    // The state is already replaced here, so listeners see the new session even if storing it
    // fails; the failure then reaches the caller as an exception.
    co_await flushToLocal();
}

} // namespace tessaly::evaluation
