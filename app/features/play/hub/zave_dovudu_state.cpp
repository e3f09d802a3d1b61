/*
 * Runs one learner's lesson hub: it settles who the learner is and what the lesson holds, opens
 * the activity that was tapped, and saves each finished section with its reward. Start-up layers
 * route arguments, the learner row, overrides and stored progress into settings_, and a detached
 * refresh then brings in newer settings, story files and narration. A tap runs through startStep,
 * which prepares the reward session, launches the screen and passes a finished section to
 * saveSectionReward. Waits can outlast the screen or the signed-in account, so mounted_ and the
 * gateway's scope key are read again after many of them before state is changed.
 */
#include "app/features/play/hub/zave_dovudu_state.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/http/http_types.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/core/variant_kind.h"
#include "app/features/gamification/arcade/arcade_cloud_session.h"
#include "app/features/gamification/rewards/lesson_reward_failures.h"
#include "app/features/gamification/rewards/section_arguments.h"
#include "app/features/stories/word_loader.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>
#include <stdexcept>

namespace tessaly::play {

namespace {

using gamification::LessonRewardSession;
using gamification::SectionRewardFeedback;

// Gives nullopt when isSet rejects the value, so callers can tell a missing key from a given one
// and leave an earlier setting alone. Other values go through toString, so a number 7 comes back
// as the text "7".
std::optional<QString> textAt(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(s(key));
    if (!isSet(v))
        return std::nullopt;
    return v.toString();
}

// The first key with a set value wins, so the order of the list at a call site is the order of
// precedence between spellings.
std::optional<QString> firstTextAt(const QVariantMap& map,
                                   std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (auto v = textAt(map, key))
            return v;
    }
    return std::nullopt;
}

// Strict on purpose of type: only a real bool counts. The text "true" or the number 1 reads as
// false here, unlike QVariant::toBool.
bool flagAt(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(s(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Route arguments of any key type: a map with text keys is all Qt can carry here.
std::optional<QVariantMap> asMap(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    // A hash is copied entry by entry into a map, so callers handle one container type whichever
    // one the route carried.
    if (v.typeId() == QMetaType::QVariantHash) {
        QVariantMap m;
        const QVariantHash h = v.toHash();
        for (auto it = h.cbegin(); it != h.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    }
    // A null, a list or a plain value gives nullopt, which callers treat differently from an empty
    // map.
    return std::nullopt;
}

// Reads the answer of screens that may return either a bare bool or a map with a "completed" bool.
// A null answer, or a map holding the number 1 under "completed", counts as not completed.
bool completedMapForm(const QVariant& answer) {
    if (answer.typeId() == QMetaType::Bool)
        return answer.toBool();
    if (auto map = asMap(answer))
        return flagAt(*map, "completed");
    return false;
}

// For screens whose answer is a bare bool. A map saying completed = true is false here, so
// openNamed has to pick the reader that fits the route.
bool completedTrueOnly(const QVariant& answer) {
    return answer.typeId() == QMetaType::Bool && answer.toBool();
}

// Builds the key of sectionRewardFeedback_. The parts are dumped as a JSON array so that they
// cannot run together: owner "a" with slug "bc" and owner "ab" with slug "c" give different keys.
// The owner is part of it, so two accounts on one device never share a running claim.
QString claimKeyOf(const QString& owner, const QString& slug, const QString& sessionId,
                   const QString& section) {
    Json list = Json::array(
        {json::toStd(owner), json::toStd(slug), json::toStd(sessionId), json::toStd(section)});
    return QString::fromUtf8(json::dump(list));
}

// Accepts only text that parses to a JSON object. An unset receipt, malformed text or a JSON list
// gives nullopt, and saveSectionReward then goes on to look at the settled value of the row.
std::optional<Json> receiptOf(const QVariant& receipt) {
    if (!isSet(receipt))
        return std::nullopt;
    auto parsed = json::parse(receipt.toString().toUtf8());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

// What the learner keeps under a name beside its columns: a spelling the store reads for a
// column, or a value the column's type cannot hold.
QVariant keptBeside(const db::LearnerRow& learner, const char* key) {
    return learner.extra.value(s(key));
}

// The learner's slug, else its other spelling, else its number: the first given, even empty.
std::optional<QString> givenLearnerKey(const db::LearnerRow& learner) {
    if (learner.slug.isSet())
        return *learner.slug.value;
    if (auto v = textAt(learner.extra, "student_slug"))
        return v;
    if (learner.studentNumber.isSet())
        return *learner.studentNumber.value;
    return std::nullopt;
}

// Returns a pointer into the list that was passed, or nullptr when no row names the module. The
// pointer is good only while that list lives unchanged, so callers keep the list in a local beside
// it. With duplicates the first row is used.
const QVariantMap* rowOf(const QList<QVariantMap>& rows, const QString& module) {
    for (const QVariantMap& row : rows) {
        if (row.value(s("module")).toString() == module)
            return &row;
    }
    return nullptr;
}

// Indexed in openNamed by the numeric value of LessonSection, so these nine entries must stay in
// the order of that enum. A section added to the enum without an entry here would read past the
// end of the array.
const char* kFailureNotices[] = {
    "", // eyes: no notice of its own
    "Percept Reading screen not found.",
    "Percept Spelling screen not found.",
    "",
    "Spelling screen not found.",
    "Ticket screen not found.",
    "Reading screen not found.",
    "Spelling screen not found.",
    "K.I.T.O.s (Sight Words) screen not found.",
};

} // namespace

// Copies the opener's options without judging them. Optional fields keep the difference between
// absent and given, which initFromArgs needs for its fallbacks, while a missing learnerKey simply
// becomes an empty string.
ZaveDovuduOpening ZaveDovuduOpening::fromRouteOptions(const QVariantMap& o) {
    ZaveDovuduOpening opening;
    opening.studentSlug = o.value(s("learnerKey")).toString();
    opening.sessionId = textAt(o, "sessionId");
    opening.franchiseId = textAt(o, "franchiseId");
    opening.isDoAtHome = o.value(s("homeLesson")).toBool();
    opening.assignmentDay = textAt(o, "assignmentDay");
    opening.assignmentSlot = textAt(o, "assignmentSlot");
    opening.storyLabel = textAt(o, "storyLabel");
    // The field stays unset unless a map was given. Even an empty map sets it, and initFromArgs
    // takes its mere presence as a sign of an online lesson.
    if (auto overrides = asMap(o.value(s("lessonOverrides"))))
        opening.lessonOverrides = *overrides;
    opening.routeArguments = o.value(s("routeArguments"));
    return opening;
}

ZaveDovuduState::ZaveDovuduState(ZaveDovuduOpening opening, Deps deps)
    : opening_(std::move(opening)), deps_(std::move(deps)) {
    // Later code uses these six links without a null check, so a missing one is refused here. The
    // test reads deps_, because the parameter deps has already been moved from.
    if (!deps_.gateway || !deps_.rewards || !deps_.host || !deps_.preferences || !deps_.progress ||
        !deps_.completion)
        throw std::invalid_argument("ZaveDovuduState needs its gateway, rewards, host, "
                                    "preferences, progress registry and completion links");
    lessonStartedAt_ = now();
}

ZaveDovuduState::~ZaveDovuduState() = default;

// May be called more than once; only the first call ends presence. The object can live on after
// this, as running coroutines still hold it, and mounted_ is what tells them to leave the screen
// and the state alone.
void ZaveDovuduState::dispose() {
    if (!mounted_)
        return;
    mounted_ = false;
    deps_.gateway->disposePresence();
}

void ZaveDovuduState::applicationStateChanged(Qt::ApplicationState state) {
    appResumed_ = state == Qt::ApplicationActive;
    deps_.gateway->lifecycleChanged(state);
    // Sound needs all three: the app in front, no activity open and no finish under way. startStep
    // uses appResumed_ when it turns sound back on, so leaving the app during an activity is still
    // respected afterwards.
    deps_.host->setAudioActive(appResumed_ && !launching_ && !finishing_);
    Q_EMIT changed();
}

// ---- getters ----

QString ZaveDovuduState::progressSlug() const {
    // The fallback text keeps the progress key from having an empty slug. This is not the same
    // lookup as resolvedStudentSlug: nothing is trimmed, and the other spelling and the number are
    // not tried. A learner with only the number 42 and no opening slug is "unknown" here but "42"
    // there.
    const QString slug = db::LearnerRow::text(student_.slug);
    if (!slug.isEmpty())
        return slug;
    if (!opening_.studentSlug.isEmpty())
        return opening_.studentSlug;
    return s("unknown");
}

QString ZaveDovuduState::progressScope() const {
    // Slug, assignment and section list together pick the progress record. Changing any of them
    // can therefore point the hub at another record, which is why start-up settles them before
    // loading and why a settings merge carries the progress across.
    return playProgressScope(progressSlug(), settings_.assignmentId.value_or(QString()),
                             lessonSections_);
}

QString ZaveDovuduState::progressKey() const {
    return playProgressKey(progressScope());
}

// Takes the first name that is not blank and trims it. A slug of two spaces is skipped and the
// next candidate is tried. The result can still be empty when nothing names the learner, so
// callers that need a slug test for that.
QString ZaveDovuduState::resolvedStudentSlug() const {
    for (const QString& v :
         {db::LearnerRow::text(student_.slug), keptBeside(student_, "student_slug").toString(),
          db::LearnerRow::text(student_.studentNumber)}) {
        if (!v.trimmed().isEmpty())
            return v.trimmed();
    }
    return opening_.studentSlug.trimmed();
}

QList<LessonSection> ZaveDovuduState::resolvedSections() const {
    // A list that was never parsed is passed as a null QVariant, so the resolver can tell it from
    // a parsed list that is empty. The ticket choice takes part as well, so changing it may change
    // the sections.
    return resolveLessonSections(lessonSections_ ? QVariant(*lessonSections_) : QVariant(),
                                 settings_.ticketSelected);
}

// Keeps the order of the resolved sections. startStep uses this list to see whether a tapped
// activity still belongs to the lesson after a refresh.
QList<int> ZaveDovuduState::requiredProgressIndices() const {
    QList<int> out;
    for (const LessonSection section : resolvedSections())
        out.append(lessonSectionProgressIndex(section));
    return out;
}

std::shared_ptr<PlayProgressController> ZaveDovuduState::progressCtrl() const {
    // Looked up by the current scope on each call and not cached in the hub, so a caller gets the
    // right record after the assignment or section list changes.
    return deps_.progress->controllerFor(progressScope());
}

QCoro::Task<void> ZaveDovuduState::saveProgress() {
    // This local pointer keeps the hub alive while the coroutine is suspended; without it a resume
    // could run on a destroyed object. It is the same in the other coroutine methods, and it
    // requires the hub to be owned by a shared_ptr, since shared_from_this throws otherwise.
    auto keep = shared_from_this();
    // Key and controller are both worked out before the first wait, so they belong to the same
    // scope even if the settings change while the save runs.
    auto save = PlayProgressStore::save(deps_.preferences, progressKey(), progressCtrl());
    co_await std::move(save);
}

std::optional<QVariantMap> ZaveDovuduState::routeMap() const {
    return asMap(opening_.routeArguments);
}

// ---- start-up ----

QCoro::Task<void> ZaveDovuduState::initFromArgs() {
    auto keep = shared_from_this();
    if (initialised_)
        co_return;
    // Set before the first co_await, so a second call made during start-up returns at once and
    // does not load everything twice. That second call does not wait for the first one to finish.
    initialised_ = true;

    const std::optional<QVariantMap> args = routeMap();
    // The opening gives the lowest layer. Route arguments and then overrides are laid over it
    // below, each replacing a field only where it has a value of its own.
    settings_.isDoAtHome = opening_.isDoAtHome;
    settings_.franchiseId = opening_.franchiseId;
    settings_.assignmentDay = opening_.assignmentDay;
    settings_.assignmentSlot = opening_.assignmentSlot;
    settings_.assignmentId = opening_.assignmentId;

    std::optional<db::LearnerRow> candidate;
    QString slug = opening_.studentSlug;
    // Runs twice: now, because the franchise is needed to store the learner, and again after the
    // lesson settings have been applied, so that the route's context has the later word. The home
    // flag is only ever switched on here; an argument of false cannot clear one that the opening
    // set.
    const auto readContext = [this](const QVariantMap& a) {
        settings_.isDoAtHome =
            settings_.isDoAtHome || flagAt(a, "isDoAtHome") || flagAt(a, "doAtHome");
        if (auto v = textAt(a, "franchiseId"))
            settings_.franchiseId = v;
        if (auto v = textAt(a, "assignmentDay"))
            settings_.assignmentDay = v;
        if (auto v = textAt(a, "assignmentSlot"))
            settings_.assignmentSlot = v;
    };
    if (args) {
        readContext(*args);
        // The assignment id may come under several names. With homeTaskId "h1" and assignmentId
        // "a9" both given, "h1" is used.
        if (auto v = firstTextAt(*args, {"homeTaskId", "taskId", "assignmentId"}))
            settings_.assignmentId = v;
        if (auto v = textAt(*args, "storyLabel"))
            settings_.storyLabel = v;
        if (auto student = asMap(args->value(s("student"))))
            candidate = db::LearnerRow::fromRow(*student);
        // This slug serves the gateway lookup below, which is used only when no learner row came
        // with the route or the overrides. Without any of the three names the opening's slug
        // stands.
        slug = firstTextAt(*args, {"student_slug", "slug", "studentNumber"})
                   .value_or(opening_.studentSlug);
    } else {
        // The opening's label counts only when there is no argument map at all. A map without
        // storyLabel leaves the label as it was.
        settings_.storyLabel = opening_.storyLabel;
    }
    const QVariantMap overrides = opening_.lessonOverrides.value_or(QVariantMap());
    if (opening_.lessonOverrides) {
        // Read after the route arguments, so an id in the overrides replaces theirs. A plain "id"
        // is accepted here as well, as the last choice.
        if (auto v = firstTextAt(overrides, {"homeTaskId", "taskId", "assignmentId", "id"}))
            settings_.assignmentId = v;
        if (!candidate) {
            if (auto student = asMap(overrides.value(s("student"))))
                candidate = db::LearnerRow::fromRow(*student);
        }
    }
    // The lookup is the last resort, tried when neither source handed over a learner. A failed
    // read is only logged: start-up goes on and ends in the notice for a missing learner.
    if (!candidate && !slug.trimmed().isEmpty()) {
        try {
            auto read = deps_.gateway->studentsBySlug(slug);
            const QList<db::LearnerRow> rows = co_await std::move(read);
            if (!rows.isEmpty())
                candidate = rows.first();
        } catch (...) {
            debugLog(s("Failed to load student by slug: ") +
                     logErrorText(std::current_exception()));
        }
    }
    std::optional<db::LearnerRow> learner;
    if (candidate) {
        // A learner row that cannot be stored or read back leaves the device without the
        // learner: the hub says so instead of waiting for ever.
        try {
            auto ensure = ensureLocalStudent(*candidate);
            learner = co_await std::move(ensure);
            if (!learner)
                learner = candidate;
        } catch (...) {
            debugLog(s("Failed to save student locally: ") +
                     logErrorText(std::current_exception()));
        }
    }
    // The screen may have closed during the reads above, and nothing below may then start presence
    // or show a notice.
    if (!mounted_)
        co_return;
    // loading_ is cleared on this path too; otherwise the screen would stay in its loading state
    // after the notice.
    if (!learner) {
        debugLog(s("ZaveDovudu: no local data for student ") + slug);
        deps_.host->notice(kStudentMissing);
        loading_ = false;
        Q_EMIT changed();
        co_return;
    }
    student_ = *learner;
    // Presence needs the resolved slug, so it can start only once student_ is filled.
    deps_.gateway->startPresence(resolvedStudentSlug());
    // The learner's own franchise fills a gap and never replaces one given by the opening or the
    // route.
    if (!settings_.franchiseId) {
        if (student_.franchiseId.isSet())
            settings_.franchiseId = *student_.franchiseId.value;
    }

    // One sign is enough. A home lesson is treated as online even when the learner row does not
    // grant online access, and so is any opening that carries overrides.
    const bool online =
        (args &&
         (flagAt(*args, "isOnline") || flagAt(*args, "onlineOnly") || flagAt(*args, "online"))) ||
        settings_.isDoAtHome || opening_.lessonOverrides.has_value() ||
        playTruthy(student_.onlineAccess.isSet() ? QVariant(*student_.onlineAccess.value)
                                                 : keptBeside(student_, "online_access"));
    if (online)
        applyOnlineLessonSettings(settings_, student_);
    else
        applyOfflineLessonSettings(settings_, student_, args);

    // Files picked on this device apply to ordinary hub lessons only; a home lesson skips them.
    if (!settings_.isHomeLesson() && !resolvedStudentSlug().isEmpty()) {
        auto files = applySelectedFiles();
        co_await std::move(files);
        if (!mounted_)
            co_return;
    }
    // Overrides go in before the sections are parsed because they are applied to student_ as well
    // as to settings_, and reparseSections reads the section list from student_.
    applyOverrides();
    reparseSections();

    QString sessionId = opening_.sessionId.value_or(QString());
    if (args) {
        readContext(*args);
        // An id in the route arguments beats the one of the opening. It is still only a proposal:
        // the stored record decides below whether it is taken.
        sessionId = firstTextAt(*args, {"session_id", "sessionId"})
                        .value_or(opening_.sessionId.value_or(QString()));
    }
    // Applied again because readContext has just written to settings_, and the overrides are meant
    // to stay on top.
    applyOverrides();
    // The stored record is read first: a record with a finished section keeps its session id,
    // so an opener's fresh id never wipes sections done before a restart. A record kept after
    // its lesson was submitted is over: this opening is a new lesson under the opener's id.
    const auto controller = progressCtrl();
    // The load has to wait until here, as the scope is built from the slug, the assignment id and
    // the parsed sections. The controller is held in a local so that load, reset and session id
    // all act on the same record.
    auto load =
        PlayProgressStore::load(deps_.preferences, progressSlug(), progressScope(), controller);
    co_await std::move(load);
    if (!mounted_)
        co_return;
    bool renewed = false;
    if (controller->state().submitted) {
        controller->reset();
        renewed = true;
    }
    // Worked out after the reset above, so sections finished in a submitted lesson do not hold
    // back the new session id.
    const bool anyDone = std::any_of(controller->state().done.cbegin(),
                                     controller->state().done.cend(), [](bool d) { return d; });
    // With a stored id "A" and an opener's id "B", "A" stays as soon as one section is done; with
    // none done, "B" replaces it and is saved. A blank opener's id never replaces anything.
    if (!sessionId.trimmed().isEmpty() && !anyDone && controller->state().sessionId != sessionId) {
        controller->setSessionId(sessionId);
        renewed = true;
    }
    if (renewed) {
        auto save = saveProgress();
        co_await std::move(save);
        if (!mounted_)
            co_return;
    }
    // Restored in-lesson choices yield to the overrides; a stored time counts only above 0.
    if (auto ms = controller->state().practiceSpellingMs; ms && *ms > 0)
        settings_.practiceSpellingMs = *ms;
    if (auto ms = controller->state().perceptSpellingAdvMs; ms && *ms > 0)
        settings_.perceptSpellingAdvMs = *ms;
    if (auto file = controller->state().perceptSpellingAdvFile)
        settings_.perceptSpellingAdvFile = *file;
    applyOverrides();

    // Detached, so the hub can be used with the settings held on the device while the refresh is
    // still running.
    async::detach(s("ZaveDovudu.launchRefresh"), refreshLaunchDataInBackground());
    loading_ = false;
    Q_EMIT changed();

    // Begun after loading_ is cleared, so slow recovery does not hold up the screen. The start-up
    // coroutine itself ends only when recovery has ended.
    auto recover = deps_.rewards->recover(resolvedStudentSlug());
    try {
        co_await std::move(recover);
    } catch (...) {
        // Recovery is retried after every drain; a failure here changes nothing for the hub.
    }
}

QCoro::Task<std::optional<db::LearnerRow>>
ZaveDovuduState::ensureLocalStudent(db::LearnerRow learner) {
    auto keep = shared_from_this();
    // Uses the key as given, without trimming. With no key there is nothing to store the learner
    // under, so the row goes back as it came.
    const QString slug = givenLearnerKey(learner).value_or(QString());
    if (slug.isEmpty())
        co_return learner;
    // The franchise comes from the settings, then the row's column, then its other spelling. An
    // empty text counts as none at every step, and none at all is passed to the gateway as
    // nullopt.
    std::optional<QString> franchise = settings_.franchiseId;
    if (!franchise || franchise->isEmpty()) {
        franchise = learner.franchiseId.isSet() ? std::optional(*learner.franchiseId.value)
                                                : textAt(learner.extra, "franchiseId");
    }
    if (franchise && franchise->isEmpty())
        franchise.reset();
    auto save = deps_.gateway->saveAndReadStudent(learner, franchise);
    const std::optional<db::LearnerRow> row = co_await std::move(save);
    // A row equal to a default one holds nothing, so it is treated like no row and the learner as
    // handed over is used.
    if (!row || *row == db::LearnerRow())
        co_return learner;
    // The learner as handed wins over the stored row, key by key; what only one has is kept.
    QVariantMap merged = row->toRow();
    const QVariantMap given = learner.toRow();
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        merged.insert(it.key(), it.value());
    std::optional<db::LearnerRow> out = db::LearnerRow::fromRow(merged);
    co_return out;
}

void ZaveDovuduState::applyOverrides() {
    // Called after each layer that may have written over the settings, so running it repeatedly is
    // normal. Without overrides an empty map is passed, which spares the callers a check.
    applyLessonOverrides(settings_, student_, opening_.lessonOverrides.value_or(QVariantMap()),
                         deps_.gateway->centreStoryRoot());
}

void ZaveDovuduState::reparseSections() {
    // Sections parsed from a list stay beside the text column, under its name.
    QVariant stored = student_.onlineLessonSections.isSet()
                          ? QVariant(*student_.onlineLessonSections.value)
                          : keptBeside(student_, "online_lesson_sections");
    // The older name is looked at only when neither the column nor the value kept beside it is
    // set.
    if (!isSet(stored))
        stored = keptBeside(student_, "lessonSections");
    // resolvedSections and the progress scope both read lessonSections_, so this has to run after
    // any change to the section list in student_.
    lessonSections_ = parseLessonSections(stored);
}

QCoro::Task<void> ZaveDovuduState::applySelectedFiles() {
    auto keep = shared_from_this();
    // Both selections are read before either is applied. If the second read fails, the settings
    // stay wholly as they were instead of half changed. Failure is logged and start-up continues.
    try {
        const QString slug = resolvedStudentSlug();
        auto sight = deps_.gateway->selectedFile(s("percept_spelling_adv"), slug);
        const auto sightWords = co_await std::move(sight);
        auto tickets = deps_.gateway->selectedFile(s("ticket_settings"), slug);
        const auto ticket = co_await std::move(tickets);
        play::applySelectedFiles(settings_, student_, sightWords, ticket);
    } catch (...) {
        debugLog(s("ZaveDovudu selected files skipped: ") + logErrorText(std::current_exception()));
    }
}

// ---- background refresh ----

QCoro::Task<void> ZaveDovuduState::refreshLaunchDataInBackground() {
    auto keep = shared_from_this();
    const QString slug = resolvedStudentSlug();
    try {
        // Settings come first, under a time limit, because the story lookup that follows uses the
        // story, level and language they may change. On a timeout or an error the hub keeps the
        // settings it has and still goes on to the optional part.
        auto merge = async::withTimeout(mergeFirestoreStudentSettings(slug), deps_.refreshLimit,
                                        s("launch refresh"));
        co_await std::move(merge);
        if (mounted_)
            Q_EMIT changed();
    } catch (const StepTimeoutException&) {
        debugLog(s("ZaveDovudu launch refresh timed out; using local lesson settings."));
    } catch (...) {
        debugLog(s("ZaveDovudu launch refresh skipped: ") + logErrorText(std::current_exception()));
    }
    if (!mounted_)
        co_return;
    // Raised before the optional work begins, so a launch that looks from now on will wait for it.
    // runOptionalLaunchRefresh lowers it again.
    optionalRefreshRunning_ = true;
    auto optional = runOptionalLaunchRefresh();
    co_await std::move(optional);
}

QCoro::Task<void> ZaveDovuduState::runOptionalLaunchRefresh() {
    auto keep = shared_from_this();
    const QString slug = resolvedStudentSlug();
    // Both tasks are created before the first co_await, and a QCoro task starts running when it is
    // called, so they overlap instead of queuing. Each has its own time limit and its own catch,
    // so a failed story lookup does not lose the narration.
    auto story =
        async::withTimeout(resolveCentreStoryFiles(), deps_.refreshLimit, s("centre story"));
    auto narration =
        async::withTimeout(loadNarrationSettings(slug), deps_.refreshLimit, s("narration"));
    try {
        co_await std::move(story);
        if (mounted_)
            Q_EMIT changed();
    } catch (...) {
        debugLog(s("[play-hub] centre story refresh failed: ") +
                 logErrorText(std::current_exception()));
    }
    try {
        co_await std::move(narration);
        if (mounted_)
            Q_EMIT changed();
    } catch (...) {
        debugLog(s("[play-hub] narration refresh failed: ") +
                 logErrorText(std::current_exception()));
    }
    // The flag must fall before the signal goes out: the waiting loop tests the flag again when
    // the signal wakes it, and would otherwise wait for a signal that has already passed. Both
    // steps above catch everything, so this point is reached after a failure too.
    optionalRefreshRunning_ = false;
    Q_EMIT optionalRefreshEnded();
}

QCoro::Task<void> ZaveDovuduState::awaitOptionalLaunchRefresh() {
    auto keep = shared_from_this();
    // A loop and not a single wait, because another refresh may have raised the flag again by the
    // time this resumes. With no refresh running it returns at once.
    while (optionalRefreshRunning_)
        co_await qCoro(this, &ZaveDovuduState::optionalRefreshEnded);
}

// Says whether the lesson settings may still be replaced. Once a reward session exists or is being
// prepared they must hold still, since prepareLessonReward compares the session's manifest with
// one built from them. Practice mode or a single finished section also freezes them.
bool ZaveDovuduState::mergeIsSafe() const {
    if (!mounted_ || preparingReward_ || rewardSession_ || practiceOnly_)
        return false;
    for (bool done : progressRead().done) {
        if (done)
            return false;
    }
    return true;
}

QCoro::Task<void> ZaveDovuduState::mergeFirestoreStudentSettings(QString slug) {
    auto keep = shared_from_this();
    if (settings_.isHomeLesson() || !mergeIsSafe() || slug.trimmed().isEmpty())
        co_return;
    // Each merge takes a new number, and an older one drops its result. If merge 1 is still
    // loading when merge 2 starts, merge 1 later finds 2 in the member and leaves without writing.
    const int generation = ++settingsRefreshGeneration_;
    auto readKey = deps_.gateway->currentScopeKey();
    const std::optional<QString> startKey = co_await std::move(readKey);
    auto load = deps_.gateway->loadStudentSettings(slug.trimmed());
    const std::optional<QVariantMap> loaded = co_await std::move(load);
    if (!loaded || loaded->isEmpty())
        co_return;
    auto readAgain = deps_.gateway->currentScopeKey();
    const std::optional<QString> nowKey = co_await std::move(readAgain);
    // All conditions are tested again after the waits: the account may have changed, a newer merge
    // may have begun, or the learner may have started the lesson meanwhile.
    if (nowKey != startKey || generation != settingsRefreshGeneration_ || !mergeIsSafe())
        co_return;

    // Only these names are taken from the loaded settings; anything else in them, such as an
    // identity field, is ignored. Many settings appear under two spellings, and both are listed. A
    // new setting has to be added here to reach the hub by this path.
    static const char* const kMergedKeys[] = {"learning_language",
                                              "online_language",
                                              "language",
                                              "online_level",
                                              "level",
                                              "online_story",
                                              "story",
                                              "online_story_label",
                                              "storyLabel",
                                              "online_reading_speed",
                                              "readingWpm",
                                              "online_reading_method",
                                              "readingMethod",
                                              "online_spelling_speed",
                                              "spellingMs",
                                              "online_percep_reading",
                                              "percepReadingFile",
                                              "online_percep_reading_speed",
                                              "percepReadingSpeed",
                                              "online_percep_reading_method",
                                              "percepReadingMethod",
                                              "online_percep_spelling",
                                              "percepSpellingFile",
                                              "online_percep_spelling_speed",
                                              "percepSpellingSpeedMs",
                                              "online_percep_spelling_adv",
                                              "percepSpellingAdvFile",
                                              "online_percep_spelling_adv_speed",
                                              "percepSpellingAdvSpeedMs",
                                              "online_ticket_group",
                                              "ticketGroup",
                                              "online_ticket_speed",
                                              "ticketSpeedMs",
                                              "online_ticket_type",
                                              "ticketType",
                                              "ticketMode",
                                              "online_ticket_selected",
                                              "ticketSelected",
                                              "lessonSections",
                                              "online_lesson_sections",
                                              "online_columns",
                                              "online_percep_columns",
                                              "narration_enabled",
                                              "narrationEnabled",
                                              "narration_language",
                                              "narrationLanguage",
                                              "preferred_wpm",
                                              "preferredWpm",
                                              "selectedFiles",
                                              "currentStats"};
    QVariantMap copy = student_.toRow();
    for (const char* key : kMergedKeys) {
        const QVariant v = loaded->value(s(key));
        if (!isSet(v))
            continue;
        // Blank text and empty maps are skipped so that they cannot clear a value the learner
        // already has. With "level" given as two spaces, the present level stays.
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            continue;
        if (v.typeId() == QMetaType::QVariantMap && v.toMap().isEmpty())
            continue;
        copy.insert(s(key), v);
    }
    // Runs after the loop so that the parsed list replaces the raw value copied there. When the
    // value cannot be parsed, whatever the loop copied is left in place.
    QVariant sections = loaded->value(s("lessonSections"));
    if (!isSet(sections))
        sections = loaded->value(s("online_lesson_sections"));
    if (auto parsed = parseLessonSections(sections))
        copy.insert(s("online_lesson_sections"), *parsed);

    // Taken before student_ changes. progressRead follows the scope, and the scope follows the
    // section list, so reading it after reparseSections could return the record of another scope.
    const PlayProgressState kept = progressRead();
    student_ = db::LearnerRow::fromRow(copy);
    applyOnlineLessonSettings(settings_, student_);
    applyOverrides();
    reparseSections();
    // A changed section list is a new scope: the progress goes with it.
    progressCtrl()->hydrateFromPrefs(kept.toJson());
}

QCoro::Task<void> ZaveDovuduState::resolveCentreStoryFiles() {
    auto keep = shared_from_this();
    const QString story = settings_.story.value_or(QString());
    if (story.isEmpty())
        co_return;
    // The first franchise that is not empty is used: settings, then opening, then learner row.
    // Without one there is no centre to ask, and the method ends quietly.
    QString franchise = settings_.franchiseId.value_or(QString());
    if (franchise.isEmpty())
        franchise = opening_.franchiseId.value_or(QString());
    if (franchise.isEmpty())
        franchise = db::LearnerRow::text(student_.franchiseId);
    if (franchise.isEmpty())
        co_return;
    // Story and level are plain text from the settings, so names that isSafeLessonAssetName
    // rejects are logged and not passed on to the gateway.
    if (!isSafeLessonAssetName(story) || !isSafeLessonAssetName(settings_.level)) {
        debugLog(s("ZaveDovudu refused the story name ") + story);
        co_return;
    }
    try {
        auto load =
            deps_.gateway->centreStory(franchise, settings_.language, settings_.level, story);
        const auto found = co_await std::move(load);
        if (!found || !mounted_)
            co_return;
        // Each path and the label are filled only where they are missing, so files named by an
        // earlier source are kept and the lookup merely completes them.
        if (!settings_.txtPath)
            settings_.txtPath = found->txtPath;
        if (!settings_.bgpPath)
            settings_.bgpPath = found->bgpPath;
        if (!settings_.splPath && found->splPath)
            settings_.splPath = found->splPath;
        const QString name = found->meta.name.trimmed();
        if ((!settings_.storyLabel || settings_.storyLabel->isEmpty()) && !name.isEmpty())
            settings_.storyLabel = name;
        debugLog(s("ZaveDovudu centre story files: txt=%1 bgp=%2 spl=%3")
                     .arg(settings_.txtPath.value_or(QString()),
                          settings_.bgpPath.value_or(QString()),
                          settings_.splPath.value_or(QString())));
    } catch (...) {
        debugLog(s("ZaveDovudu centre story skipped: ") + logErrorText(std::current_exception()));
    }
}

QCoro::Task<void> ZaveDovuduState::loadNarrationSettings(QString slug) {
    auto keep = shared_from_this();
    NarrationBase base;
    // A home lesson keeps the default base and does not ask the gateway; its narration is settled
    // from the settings, the learner row and the overrides alone.
    if (!settings_.isHomeLesson()) {
        auto read = deps_.gateway->narrationSettings(slug);
        base = co_await std::move(read);
    }
    if (!mounted_)
        co_return;
    applyNarrationSettings(settings_, student_, opening_.lessonOverrides.value_or(QVariantMap()),
                           base);
}

// ---- section rewards ----

Json ZaveDovuduState::rewardManifest() const {
    // Describes the lesson for the reward session. Manifests are compared by their dumped text, so
    // anything that varies without meaning must be evened out here: the sections are sorted, which
    // makes ticket before reading equal to reading before ticket.
    QStringList sections;
    for (const LessonSection section : resolvedSections())
        sections.append(lessonSectionId(section));
    sections.sort();
    bool ok = false;
    // The level is trimmed and read as a number, so " 3 " gives 3, while text that is not a number
    // gives 0.
    const qint64 level = settings_.level.trimmed().toLongLong(&ok);
    const bool random = settings_.ticketGroup.toLower().contains(s("random"));
    // The "DA1" defaults for the two spelling lists are the same ones openNamed uses, so the
    // manifest names the list that will be opened. Change them together. Every ticket group with
    // "random" in its name, in any case, is entered as one fixed value.
    return gamification::lessonRewardManifest(
        settings_.language, ok ? level : 0, settings_.perceptReadingStory.value_or(s("ML51")),
        settings_.perceptSpellingAdvFile.value_or(s("DA1")),
        settings_.perceptSpellingFile.value_or(s("DA1")), sections,
        settings_.story.value_or(QString()), random ? s("6") : settings_.ticketGroup);
}

QCoro::Task<QString> ZaveDovuduState::ensureSessionId() {
    auto keep = shared_from_this();
    // A stored id that is not blank is reused, so all sections of one lesson share it. A new id is
    // saved before it is handed out, so a restart finds the same session.
    const QString current = progressRead().sessionId.trimmed();
    if (!current.isEmpty())
        co_return current;
    const QString fresh = newLessonSessionId();
    progressCtrl()->setSessionId(fresh);
    auto save = saveProgress();
    co_await std::move(save);
    co_return fresh;
}

void ZaveDovuduState::offerPracticeLesson(const QString& message,
                                          const std::optional<QString>& scopeKey) {
    if (!mounted_)
        return;
    // The host keeps the callback for as long as the offer is shown, so it holds the hub weakly
    // and an open offer does not keep a closed hub alive.
    std::weak_ptr<ZaveDovuduState> weak = weak_from_this();
    deps_.host->practiceOffer(message, [weak, scopeKey] {
        auto self = weak.lock();
        if (!self)
            return;
        // The coroutine lambda captures nothing and takes the hub and key as parameters.
        // Parameters are copied into the coroutine frame, whereas captures would vanish with the
        // lambda object at the first suspension.
        auto choose = [](std::shared_ptr<ZaveDovuduState> hub,
                         std::optional<QString> offeredKey) -> QCoro::Task<void> {
            auto read = hub->deps_.gateway->currentScopeKey();
            const std::optional<QString> now = co_await std::move(read);
            // The offer may be accepted long after it was made. It is dropped if the account
            // differs, the hub has closed, a reward session now exists or an activity is already
            // starting.
            if (now != offeredKey || !hub->mounted_ || hub->rewardSession_ ||
                hub->preparingReward_ || hub->launching_ || hub->finishing_)
                co_return;
            // From here prepareLessonReward lets activities start without a session, and
            // saveSectionReward then saves them as practice only.
            hub->practiceOnly_ = true;
            hub->rewardNotice_ = kPracticeSelected;
            Q_EMIT hub->changed();
            hub->deps_.host->notice(s("Practice selected. Tap your activity to start."));
        };
        async::detach(s("ZaveDovudu.practice"), choose(self, scopeKey));
    });
}

QCoro::Task<bool> ZaveDovuduState::prepareLessonReward() {
    auto keep = shared_from_this();
    // Answers whether an activity may start. True does not promise rewards: without a slug, an
    // account state or a session the lesson is simply played without them. False stops the launch,
    // and the learner taps again to retry.
    const QString slug = resolvedStudentSlug();
    if (slug.isEmpty())
        co_return true;
    auto readKey = deps_.gateway->currentScopeKey();
    const std::optional<QString> startKey = co_await std::move(readKey);
    std::exception_ptr failure;
    bool answer = false;
    try {
        auto readState = deps_.rewards->accountState(slug);
        const auto state = co_await std::move(readState);
        if (!state) {
            preparingReward_ = false;
            co_return true;
        }
        if (state->scopeMismatch) {
            deps_.host->notice(s("Refresh this learner’s rewards account before continuing."));
            co_return false;
        }
        // Tested after the scope mismatch, so practice does not get round that notice, and before
        // the snapshot checks, which matter only for earning.
        if (practiceOnly_)
            co_return true;
        if (!state->snapshot) {
            offerPracticeLesson(s("Your rewards account is still loading. Refresh it, then tap the "
                                  "activity again."),
                                startKey);
            co_return false;
        }
        // Every resolved section is one of the nine known ones by construction.
        if (!state->snapshot->canEarn() && !rewardSession_) {
            // Reached only while no session exists. A lesson that already has one may go on when
            // earning is paused.
            offerPracticeLesson(s("Reward earning is currently paused."), startKey);
            co_return false;
        }
        // Set after the rewards side reported a changed assignment. The next tap starts one more
        // refresh and clears the flag, so a single report does not cause a refresh on each tap.
        if (launchRefreshStale_) {
            launchRefreshStale_ = false;
            async::detach(s("ZaveDovudu.launchRefresh"), refreshLaunchDataInBackground());
        }
        auto readAgain = deps_.gateway->currentScopeKey();
        const std::optional<QString> nowKey = co_await std::move(readAgain);
        if (!mounted_ || nowKey != startKey)
            co_return false;
        const Json manifest = rewardManifest();
        if (!rewardSession_) {
            // Blocks mergeIsSafe while the session is being made, so a background merge cannot
            // change the settings after the manifest was built from them.
            preparingReward_ = true;
            auto ensure = ensureSessionId();
            const QString sessionId = co_await std::move(ensure);
            // Tells prepare whether any section was already finished before this session was
            // created, as happens after a restart in the middle of a lesson.
            bool began = false;
            for (bool d : progressRead().done)
                began = began || d;
            std::optional<QString> assignment;
            // The id is dereferenced without a check, so isHomeLesson() must imply that an
            // assignment id is set.
            if (settings_.isHomeLesson())
                assignment = settings_.assignmentId->trimmed();
            auto prepare = deps_.rewards->prepare(slug, sessionId, assignment, manifest, began);
            rewardSession_ = co_await std::move(prepare);
            preparingReward_ = false;
            // No session is not an error: the notice changes and the activity still starts,
            // without a reward.
            if (!rewardSession_) {
                rewardNotice_ = kPracticeBeforeSession;
                Q_EMIT changed();
            } else if (json::dump(rewardSession_->manifest()) != json::dump(manifest)) {
                // Thrown so that it reaches the catch below and passes through the same account
                // check and failure text as other errors.
                throw TessalyException(s("The lesson changed while starting."));
            }
            const bool shown = mounted_;
            co_return shown;
        }
        // An existing session is reused only for the same owner and an identical manifest; a
        // changed level, story or section list ends in the error below.
        if (rewardSession_->ownerScope() == startKey.value_or(QString()) &&
            json::dump(rewardSession_->manifest()) == json::dump(manifest))
            co_return true;
        throw TessalyException(s("The lesson changed while starting."));
    } catch (...) {
        // The exception is only stored here, because C++ does not allow co_await inside a catch
        // handler and the account has to be read again before the failure is explained.
        failure = std::current_exception();
    }
    preparingReward_ = false;
    auto readLast = deps_.gateway->currentScopeKey();
    const std::optional<QString> lastKey = co_await std::move(readLast);
    // An account change outranks the stored failure, whose text would speak about the previous
    // account.
    if (lastKey != startKey) {
        deps_.host->notice(kAccountChangedReopen);
        co_return false;
    }
    std::optional<QString> code;
    bool connection = false;
    try {
        // Thrown again just to sort it by type: connection trouble, a cloud error with a code, or
        // anything else. Nothing leaves this block.
        std::rethrow_exception(failure);
    } catch (const StepTimeoutException&) {
        connection = true;
    } catch (const arcade::ArcadeCloudNetworkError&) {
        connection = true;
    } catch (const http::HttpError&) {
        connection = true;
    } catch (const arcade::ArcadeCloudException& e) {
        code = e.code();
    } catch (...) {
        // Any other failure takes the general text.
    }
    const QString text = gamification::lessonStartFailure(failure);
    if (code == s("REWARDS_CONTENT_UNAVAILABLE")) {
        debugLog(s("Lesson reward start: ") + text);
        offerPracticeLesson(s("This lesson includes content not approved for rewards yet "
                              "(REWARDS_CONTENT_UNAVAILABLE)."),
                            startKey);
        co_return false;
    }
    debugLog(s("Lesson reward start: ") + text);
    // Without a session this means the settings held here are behind. The flag makes the next tap
    // refresh them.
    if (code == s("REWARDS_ASSIGNMENT_CHANGED") && !rewardSession_) {
        launchRefreshStale_ = true;
        deps_.host->notice(
            s("Your lesson settings are still syncing. Tap the activity again to retry."));
        co_return false;
    }
    // With a session in place no practice offer is made, since accepting it would be refused by
    // the check in offerPracticeLesson.
    if (rewardSession_) {
        deps_.host->notice(text);
        co_return false;
    }
    if (connection) {
        offerPracticeLesson(s("Rewards could not connect. Tap the activity again to retry."),
                            startKey);
        co_return false;
    }
    offerPracticeLesson(text + s(" Tap the activity again to retry."), startKey);
    co_return answer;
}

SectionRewardFeedback ZaveDovuduState::sectionReceiptStatus(const Json& receipt, bool celebrate) {
    // Numbers missing from the receipt count as 0, so a receipt always yields a complete message.
    // For xpAwarded 10 and the reason "capped" the text contains "+10 XP" and ends with the limit
    // note; reasons other than the two below add nothing.
    const qint64 xp = json::readInt(receipt, {"xpAwarded"}).value_or(0);
    const qint64 units = json::readInt(receipt, {"rudovIzuzoveDaded"}).value_or(0);
    const QString reason = json::readString(receipt, {"reason"}).value_or(QString());
    QString suffix;
    if (reason == s("capped"))
        suffix = s(" · Razur limit reached");
    else if (reason == s("content_already_rewarded_today"))
        suffix = s(" · Already rewarded today");
    const QString message = s("Section completed · Original result saved · +") +
                            QString::number(xp) + s(" XP · +") + gamification::razurText(units) +
                            s(" Razur") + suffix;
    return SectionRewardFeedback::earned(message, xp, units, celebrate);
}

QCoro::Task<void> ZaveDovuduState::markDoneAndSave(int index) {
    auto keep = shared_from_this();
    // A closed hub marks nothing. Otherwise the screen is told before the save, so the tick shows
    // at once, and a failed save is passed on to the caller.
    if (!mounted_)
        co_return;
    progressCtrl()->markDone(index);
    Q_EMIT changed();
    auto save = saveProgress();
    co_await std::move(save);
}

QCoro::Task<SectionRewardFeedback> ZaveDovuduState::saveSectionReward(QString sectionId) {
    auto keep = shared_from_this();
    // The order matters: the section is recorded for the reward session, then marked done, and
    // only then claimed. If recording throws, the section stays undone and can be played again.
    const auto section = lessonSectionFromId(sectionId);
    if (!section)
        throw TessalyException(s("Unknown lesson section."));
    const QString slug = resolvedStudentSlug();
    // A copy, so every step below speaks about the same session even if the member changes during
    // a wait.
    const std::optional<LessonRewardSession> session = rewardSession_;
    bool celebrate = false;
    // Captures the session by reference, which works because each task it makes is awaited in this
    // method before the local goes out of scope.
    const auto checkScope = [this, &session]() -> QCoro::Task<void> {
        auto read = deps_.gateway->currentScopeKey();
        const std::optional<QString> now = co_await std::move(read);
        if (now.value_or(QString()) != session->ownerScope())
            throw TessalyException(s("Your account changed."));
    };
    if (session) {
        auto check = checkScope();
        co_await std::move(check);
        auto read = deps_.rewards->sectionRows(session->ownerScope(), slug, session->sessionId());
        const QList<QVariantMap> rows = co_await std::move(read);
        // Read before recordSection adds the row: no row yet means this is the first completion,
        // and only that one celebrates.
        celebrate = rowOf(rows, sectionId) == nullptr;
        auto record = deps_.rewards->recordSection(session->ownerScope(), slug,
                                                   session->sessionId(), sectionId);
        co_await std::move(record);
        auto again = checkScope();
        co_await std::move(again);
    }
    auto mark = markDoneAndSave(lessonSectionProgressIndex(*section));
    co_await std::move(mark);
    if (!session)
        co_return SectionRewardFeedback(s("Section saved · Practice only; rewards unavailable."));

    auto check = checkScope();
    co_await std::move(check);
    // A screen may save its section through completionFor and startStep then saves it again, so a
    // second call for the same section is normal. While the first claim is running, its feedback
    // is returned and no second claim is made.
    const QString claimKey =
        claimKeyOf(session->ownerScope(), slug, session->sessionId(), sectionId);
    if (auto it = sectionRewardFeedback_.constFind(claimKey); it != sectionRewardFeedback_.cend()) {
        SectionRewardFeedback running = it.value();
        co_return running;
    }
    auto read = deps_.rewards->sectionRows(session->ownerScope(), slug, session->sessionId());
    const QList<QVariantMap> rows = co_await std::move(read);
    const QVariantMap* row = rowOf(rows, sectionId);
    // An earlier result ends the matter: a stored receipt is shown as earned, and a settled value
    // of -1 as no reward. Any other row goes on to a claim.
    if (row) {
        if (auto receipt = receiptOf(row->value(s("receipt"))))
            co_return sectionReceiptStatus(*receipt);
        if (row->value(s("settled")).toInt() == -1)
            co_return SectionRewardFeedback(
                s("Section saved · Rewards unavailable for this session."));
    }
    // An assessable section without an assessment in a locally prepared session is still handed to
    // completeSection, but no estimate is shown for it.
    if (session->isLocallyPrepared() && gamification::isAssessableLessonModule(sectionId) &&
        !session->assessment(sectionId)) {
        auto decline = deps_.rewards->completeSection(slug, *session, sectionId);
        co_await std::move(decline);
        co_return SectionRewardFeedback(
            s("Section saved · This content needs review before rewards can be confirmed."));
    }
    auto estimate = deps_.rewards->pendingEstimate(slug, *session, sectionId);
    const gamification::PendingLessonEstimate pending = co_await std::move(estimate);
    // The learner sees the estimate at once, while the confirmation travels inside the feedback.
    // confirmSectionReward takes its arguments by value because it goes on after this frame has
    // ended.
    SectionRewardFeedback feedback = SectionRewardFeedback::pending(
        s("Saved on this device · Syncs automatically"), pending.xp, pending.razurUnits, celebrate,
        confirmSectionReward(slug, *session, sectionId, claimKey, celebrate));
    sectionRewardFeedback_.insert(claimKey, feedback);
    co_return feedback;
}

QCoro::Task<SectionRewardFeedback>
ZaveDovuduState::confirmSectionReward(QString slug, LessonRewardSession session, QString sectionId,
                                      QString claimKey, bool celebrate) {
    // Turns a pending estimate into its outcome: a receipt, a refusal, or, when there is neither,
    // the estimate again without a further confirmation attached. The account is read after the
    // waits so that no result is shown to another one.
    auto keep = shared_from_this();
    std::exception_ptr failure;
    std::optional<SectionRewardFeedback> outcome;
    try {
        auto claim = deps_.rewards->completeSection(slug, session, sectionId);
        const auto result = co_await std::move(claim);
        auto readKey = deps_.gateway->currentScopeKey();
        const std::optional<QString> now = co_await std::move(readKey);
        if (now.value_or(QString()) != session.ownerScope())
            throw TessalyException(s("Your account changed."));
        if (result) {
            outcome = sectionReceiptStatus(result->receipt(), celebrate);
        } else {
            auto read = deps_.rewards->sectionRows(session.ownerScope(), slug, session.sessionId());
            const QList<QVariantMap> rows = co_await std::move(read);
            auto readAgain = deps_.gateway->currentScopeKey();
            const std::optional<QString> still = co_await std::move(readAgain);
            if (still.value_or(QString()) != session.ownerScope())
                throw TessalyException(s("Your account changed."));
            const QVariantMap* row = rowOf(rows, sectionId);
            if (row && row->value(s("settled")).toInt() == -1) {
                outcome =
                    SectionRewardFeedback(s("Section saved · This reward could not be confirmed."));
            } else {
                auto estimate = deps_.rewards->pendingEstimate(slug, session, sectionId);
                const auto pending = co_await std::move(estimate);
                outcome =
                    SectionRewardFeedback::pending(s("Saved on this device · Syncs automatically"),
                                                   pending.xp, pending.razurUnits);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Removed on success and on failure alike, so a later call for this section looks at the rows
    // afresh and may claim again.
    sectionRewardFeedback_.remove(claimKey);
    if (failure)
        std::rethrow_exception(failure);
    // Every branch of the try sets outcome, so it has a value whenever no failure was stored.
    SectionRewardFeedback done = *outcome;
    co_return done;
}

// ---- launchers ----

QVariantMap ZaveDovuduState::commonArguments(const QString& sessionId) const {
    return {{s("student"), student_.toRow()},
            {s("student_slug"), resolvedStudentSlug()},
            {s("language"), settings_.language},
            {s("level"), settings_.level},
            {s("story"), settings_.story ? QVariant(*settings_.story) : QVariant()},
            {s("storyLabel"), displayStory()},
            {s("session_id"), sessionId}};
}

namespace {
// Runs in its own frame, holding copies of what it uses: the callable may go before it ends.
QCoro::Task<SectionRewardFeedback> completeOn(std::weak_ptr<ZaveDovuduState> weak,
                                              QString sectionId) {
    // The locked pointer keeps the hub alive until the save has ended. If the hub is already gone,
    // the screen gets an exception instead of a result.
    auto hub = weak.lock();
    if (!hub)
        throw TessalyException(s("The lesson was closed."));
    auto save = hub->saveSectionReward(sectionId);
    SectionRewardFeedback feedback = co_await std::move(save);
    co_return feedback;
}
} // namespace

SectionCompletion ZaveDovuduState::completionFor(const QString& sectionId) {
    // Weak, because the callback travels in route arguments and would otherwise keep the hub alive
    // for as long as the screen does.
    std::weak_ptr<ZaveDovuduState> weak = weak_from_this();
    return [weak, sectionId] { return completeOn(weak, sectionId); };
}

std::optional<RewardAttemptHandle> ZaveDovuduState::attemptFor(const QString& module) {
    // No attempt without a session or without an assessment for the module. The attempt carries
    // the completion callback itself, so a screen that gets one needs no separate callback.
    if (!rewardSession_ || !rewardSession_->assessment(module))
        return std::nullopt;
    return deps_.rewards->attempt(*rewardSession_, resolvedStudentSlug(), module,
                                  completionFor(module));
}

void ZaveDovuduState::keepReviewDetails(const QVariant& answer) {
    const auto map = asMap(answer);
    if (!map)
        return;
    // The section name is read from the answer, not from the activity that was opened, so the
    // reading screen can deliver comprehension details. A later answer for the same section
    // replaces the earlier one.
    const QString section = map->value(s("section")).toString();
    if (section == s("spelling") || section == s("comprehension"))
        reviewDetails_.insert(section, *map);
}

QCoro::Task<void> ZaveDovuduState::startStep(int progressIndex) {
    auto keep = shared_from_this();
    if (launching_ || finishing_)
        co_return;
    // Set before the first wait, so a second tap is turned away by the check above while this one
    // is still preparing.
    launching_ = true;
    Q_EMIT changed();
    deps_.host->cue(s("launch"));
    deps_.host->setAudioActive(false);
    bool completed = false;
    std::exception_ptr failure;
    try {
        std::optional<LessonSection> section;
        // Finds the section from its progress index. An index that belongs to none launches
        // nothing, and the state is restored below.
        for (const LessonSection candidate : allLessonSections()) {
            if (lessonSectionProgressIndex(candidate) == progressIndex)
                section = candidate;
        }
        if (mounted_ && section) {
            auto prepare = prepareLessonReward();
            const bool ready = co_await std::move(prepare);
            bool go = ready && mounted_;
            const QString id = lessonSectionId(*section);
            if (go && (id == s("spelling") || id == s("reading") || id == s("writing") ||
                       id == s("practice_spelling"))) {
                // These sections can depend on files or narration that the optional refresh fills
                // in, so it is allowed to finish first. The account is read on both sides of that
                // wait, since it may be long enough for someone to switch.
                auto before = deps_.gateway->currentScopeKey();
                const auto first = co_await std::move(before);
                auto wait = awaitOptionalLaunchRefresh();
                co_await std::move(wait);
                auto after = deps_.gateway->currentScopeKey();
                const auto second = co_await std::move(after);
                if (!mounted_)
                    co_return;
                if (first != second) {
                    deps_.host->notice(kAccountChangedReopen);
                    go = false;
                }
            }
            // The refresh may have changed the section list, and an activity that has dropped out
            // of the lesson must not open.
            if (go && !requiredProgressIndices().contains(progressIndex)) {
                deps_.host->notice(kSettingsRefreshed);
                go = false;
            }
            if (go) {
                auto run = launch(*section);
                completed = co_await std::move(run);
                if (completed && mounted_) {
                    // Also runs when the screen has saved the section itself; the existing row or
                    // running claim keeps that from counting twice. For ticket and practice
                    // spelling it also marks the progress, which openNamed leaves alone.
                    auto save = saveSectionReward(id);
                    co_await std::move(save);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Restores the hub after success, refusal or failure alike. A closed hub is left as it is.
    if (mounted_) {
        launching_ = false;
        Q_EMIT changed();
        deps_.host->setAudioActive(appResumed_);
        if (completed)
            deps_.host->cue(s("complete"));
        // The section stays undone, so the learner can play it again; they are told why.
        if (failure)
            deps_.host->notice(userErrorText(failure));
    }
    // Passed on only after the state is restored, so the hub can be used again whatever the caller
    // does with the error.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<bool> ZaveDovuduState::launch(LessonSection section) {
    auto keep = shared_from_this();
    switch (section) {
    case LessonSection::eyes: {
        auto run = openEyeKinetics();
        co_return co_await std::move(run);
    }
    case LessonSection::writing: {
        auto run = openWritingWordsPrompt();
        co_return co_await std::move(run);
    }
    case LessonSection::practice: {
        auto run = openPracticeSpelling();
        co_return co_await std::move(run);
    }
    case LessonSection::kito: {
        auto run = openSightWordsAdjustAndStart();
        co_return co_await std::move(run);
    }
    // The cases above need their own prompt or their own host call first; the remaining sections
    // only need arguments and a route.
    default: {
        auto run = openNamed(section);
        co_return co_await std::move(run);
    }
    }
}

QCoro::Task<bool> ZaveDovuduState::openNamed(LessonSection section) {
    auto keep = shared_from_this();
    const int index = lessonSectionProgressIndex(section);
    const QString notice = s(kFailureNotices[static_cast<int>(section)]);
    try {
        if (section != LessonSection::perceptReading && section != LessonSection::practice) {
            // startStep has already prepared the session, but account or settings may have changed
            // since, and the writing prompt opens spelling directly through this method. A repeat
            // with nothing changed just confirms the session.
            auto prepare = prepareLessonReward();
            const bool ready = co_await std::move(prepare);
            if (!ready)
                co_return false;
        }
        QString sessionId;
        // Practice spelling runs outside the session, so no id is created for it.
        if (section != LessonSection::practice) {
            auto ensure = ensureSessionId();
            sessionId = co_await std::move(ensure);
        }
        if (!mounted_)
            co_return false;
        QVariantMap a = commonArguments(sessionId);
        QString route;
        bool trueOnly = false;
        const auto putAttempt = [this, &a](const QString& module) {
            if (auto attempt = attemptFor(module))
                ui::putScreenArgument(a, gamification::kRewardAttemptArgument, *attempt);
        };
        switch (section) {
        case LessonSection::perceptReading: {
            route = s("/perceptReading");
            // The section's own story is used first, then the lesson's story, then empty text.
            const QString title =
                settings_.perceptReadingStory.value_or(settings_.story.value_or(QString()));
            a.insert(s("readingWpm"), settings_.perceptReadingWpm);
            a.insert(s("wpm"), settings_.perceptReadingWpm);
            a.insert(s("ms"), settings_.perceptReadingWpm > 0 ? 1 : 0);
            a.insert(s("mode"), s("full"));
            a.insert(s("story"), title);
            a.insert(s("story_name"), title);
            a.insert(s("title"), title);
            a.insert(s("storyLabel"), settings_.perceptReadingStory.value_or(displayStory()));
            ui::putScreenArgument(a, gamification::kSectionCompletedArgument,
                                  completionFor(s("perceptual_reading")));
            break;
        }
        case LessonSection::perceptSpelling: {
            route = s("/perceptSpelling");
            trueOnly = true;
            const QString file = settings_.perceptSpellingFile.value_or(s("DA1"));
            a.insert(s("story"), file);
            a.insert(s("storyLabel"), file);
            a.insert(s("spellingMs"), settings_.perceptSpellingMs);
            putAttempt(s("perceptual_spelling"));
            break;
        }
        case LessonSection::spelling:
        case LessonSection::practice: {
            route = s("/spelling");
            const bool practice = section == LessonSection::practice;
            if (!practice && rewardSession_) {
                const auto assessment = rewardSession_->assessment(s("spelling"));
                const QString spl = settings_.splPath.value_or(QString());
                // The reward session names the spelling file it was assessed on. If another file
                // is selected, the words would not match that assessment, so the activity does not
                // open. With no file selected the check is passed over.
                if (assessment && !spl.isEmpty() &&
                    spl != json::readString(*assessment, {"assetPath"}).value_or(QString())) {
                    deps_.host->notice(s("The selected spelling file differs from this reward "
                                         "lesson. Refresh its settings."));
                    co_return false;
                }
            }
            a.insert(s("readingWpm"), settings_.readingWpm);
            a.insert(s("spellingMs"),
                     practice ? settings_.practiceSpellingMs : settings_.spellingMs);
            a.insert(s("splPath"), settings_.splPath ? QVariant(*settings_.splPath) : QVariant());
            if (practice) {
                // The learner's slug and the session id are taken out again, so the spelling
                // screen does not receive them for a practice run.
                a.remove(s("student_slug"));
                a.insert(s("session_id"), QVariant());
                a.insert(s("practice"), true);
                ui::putScreenArgument(a, gamification::kSectionCompletedArgument,
                                      completionFor(s("practice_spelling")));
            } else if (auto attempt = attemptFor(s("spelling"))) {
                // Either the attempt or the bare callback is passed, never both, because the
                // attempt already holds the same callback.
                ui::putScreenArgument(a, gamification::kRewardAttemptArgument, *attempt);
            } else {
                ui::putScreenArgument(a, gamification::kSectionCompletedArgument,
                                      completionFor(s("spelling")));
            }
            break;
        }
        case LessonSection::ticket: {
            route = s("/ticket");
            // Replaces the common arguments instead of adding to them, so story, label and level
            // are not sent to the ticket screen.
            a = {{s("group"), settings_.ticketGroup},
                 {s("ticketMs"), settings_.ticketSpeedMs},
                 {s("mode"), settings_.ticketType},
                 {s("student"), student_.toRow()},
                 {s("student_slug"), resolvedStudentSlug()},
                 {s("session_id"), sessionId},
                 {s("language"), settings_.language}};
            putAttempt(s("ticket"));
            break;
        }
        case LessonSection::reading: {
            route = s("/reading");
            // The same mode is sent under three spellings.
            for (const char* key : {"mode", "readingMode", "reading_mode"})
                a.insert(s(key), settings_.readingMode);
            a.insert(s("readingWpm"), settings_.readingWpm);
            putAttempt(s("reading"));
            a.insert(s("txtPath"), settings_.txtPath ? QVariant(*settings_.txtPath) : QVariant());
            a.insert(s("bgpPath"), settings_.bgpPath ? QVariant(*settings_.bgpPath) : QVariant());
            break;
        }
        case LessonSection::kito: {
            route = s("/perceptSpellingAdvanced");
            trueOnly = true;
            const QString file = settings_.perceptSpellingAdvFile.value_or(s("DA1"));
            a.insert(s("story"), file);
            a.insert(s("storyLabel"), file);
            a.insert(s("spellingMs"), settings_.perceptSpellingAdvMs);
            putAttempt(s("perceptual_spelling_adv"));
            break;
        }
        default:
            co_return false;
        }
        auto push = deps_.host->pushRoute(route, a);
        const QVariant answer = co_await std::move(push);
        // The reader must match what the route returns: the two percept spelling screens answer
        // with a bare bool, the others may also answer with a map.
        const bool completed = trueOnly ? completedTrueOnly(answer) : completedMapForm(answer);
        if (section == LessonSection::spelling || section == LessonSection::reading)
            keepReviewDetails(answer);
        // Ticket and practice are left for saveSectionReward to mark. For the others this mark
        // also covers spelling opened from the writing prompt, where startStep goes on to handle
        // writing and not spelling.
        if (completed && section != LessonSection::ticket && section != LessonSection::practice) {
            auto mark = markDoneAndSave(index);
            co_await std::move(mark);
        }
        co_return completed;
    } catch (...) {
        // Errors end here as a notice and the answer false, so startStep sees an unfinished
        // activity and not an exception.
        debugLog(s("ZaveDovudu launch failed: ") + logErrorText(std::current_exception()));
        if (mounted_)
            deps_.host->notice(notice);
        co_return false;
    }
}

QCoro::Task<bool> ZaveDovuduState::openEyeKinetics() {
    auto keep = shared_from_this();
    // Unlike openNamed this neither marks progress nor catches errors: saveSectionReward does the
    // marking, and startStep reports a failure.
    auto ensure = ensureSessionId();
    const QString sessionId = co_await std::move(ensure);
    if (!mounted_)
        co_return false;
    const QVariantMap a{{s("student_slug"), resolvedStudentSlug()},
                        {s("story"), settings_.story.value_or(QString())},
                        {s("storyLabel"), displayStory()},
                        {s("session_id"), sessionId}};
    auto open = deps_.host->openEyeKinetics(a, completionFor(s("eye_kinetics")));
    const QVariant answer = co_await std::move(open);
    co_return completedTrueOnly(answer);
}

QString ZaveDovuduState::resolveSpellingAssetPath() const {
    // For language "Afrikaans", level "3" and story "hond.spl" the ending is cut, giving
    // "assets/VLAK3/HOND.SPL"; another language gives "assets/LEVEL3/HOND.SPL". Cutting first
    // keeps the ending from being doubled.
    QString story = settings_.story.value_or(QString());
    if (story.endsWith(s(".SPL"), Qt::CaseInsensitive))
        story.chop(4);
    const QString folder =
        settings_.language.toLower().startsWith(s("afr")) ? s("VLAK") : s("LEVEL");
    return s("assets/") + folder + settings_.level + QLatin1Char('/') + story.toUpper() + s(".SPL");
}

QCoro::Task<QStringList> ZaveDovuduState::loadSpellingWords() {
    auto keep = shared_from_this();
    // Tries the selected file, then the bundled asset, then its lower-case ending. The first
    // source that can be read decides, even if it yields no words. When all fail the result is an
    // empty list and no exception, so the writing prompt still opens.
    const QString spl = settings_.splPath.value_or(QString());
    if (!spl.isEmpty()) {
        try {
            auto read = deps_.gateway->readFile(spl);
            const QString text = co_await std::move(read);
            co_return spelling::parseSplWords(text);
        } catch (...) {
            debugLog(s("⚠️ Could not read spelling file ") + spl + s(": ") +
                     logErrorText(std::current_exception()));
        }
    }
    const QString path = resolveSpellingAssetPath();
    // Tested before any asset is read, because story and level become part of the path. The path
    // built above is used only for the log in this case.
    if (!isSafeLessonAssetName(settings_.story.value_or(QString())) ||
        !isSafeLessonAssetName(settings_.level)) {
        debugLog(s("Could not load spelling words from ") + path + s(": unsafe story or level"));
        co_return QStringList();
    }
    try {
        auto read = deps_.gateway->readAsset(path);
        const QString text = co_await std::move(read);
        co_return spelling::parseSplWords(text);
    } catch (...) {
        // The lower-case name is tried next.
    }
    // Only the ending changes, as the replacement is case-sensitive: "assets/VLAK3/HOND.SPL"
    // becomes "assets/VLAK3/HOND.spl".
    const QString lower = QString(path).replace(s(".SPL"), s(".spl"));
    try {
        auto read = deps_.gateway->readAsset(lower);
        const QString text = co_await std::move(read);
        co_return spelling::parseSplWords(text);
    } catch (...) {
        debugLog(s("Could not load spelling words from ") + lower + s(": ") +
                 logErrorText(std::current_exception()));
    }
    co_return QStringList();
}

QCoro::Task<bool> ZaveDovuduState::openWritingWordsPrompt() {
    auto keep = shared_from_this();
    auto ensure = ensureSessionId();
    const QString sessionId = co_await std::move(ensure);
    auto load = loadSpellingWords();
    const QStringList words = co_await std::move(load);
    if (!mounted_)
        co_return false;
    // Spelling is offered only when it is part of this lesson.
    const bool offerSpelling =
        requiredProgressIndices().contains(lessonSectionProgressIndex(LessonSection::spelling));
    auto prompt =
        deps_.host->writingPrompt(s("Write your words — ") + displayStory(), words, offerSpelling);
    const PlayHubHost::WritingChoice choice = co_await std::move(prompt);
    // Going to spelling leaves writing unfinished: the answer of the spelling screen is not used,
    // and the method returns false just below.
    if (choice == PlayHubHost::WritingChoice::OpenSpelling && mounted_) {
        auto spelling = openNamed(LessonSection::spelling);
        co_await std::move(spelling);
    }
    if (choice != PlayHubHost::WritingChoice::Completed)
        co_return false;
    const QVariantMap row{{s("student_slug"), resolvedStudentSlug()},
                          {s("type"), s("write_words_done")},
                          {s("story"), settings_.story.value_or(QString())},
                          {s("story_label"), displayStory()},
                          {s("date_taken"), QDateTime::currentDateTime().toString(Qt::ISODate)},
                          {s("score"), 1.0},
                          {s("session_id"), sessionId},
                          {s("total_questions"), 0},
                          {s("correct_answers"), 0}};
    // The result row is a record on the side. If it cannot be written, the failure is logged and
    // the section is still saved.
    try {
        auto write = deps_.gateway->replaceResultForSession({s("write_words_done")}, row);
        co_await std::move(write);
    } catch (...) {
        debugLog(s("Failed to log write_words_done: ") + logErrorText(std::current_exception()));
    }
    // Saved here and not left to startStep, because the result dialog needs the feedback. The
    // later call from startStep finds the section already recorded.
    auto save = saveSectionReward(s("writing"));
    const SectionRewardFeedback feedback = co_await std::move(save);
    if (mounted_) {
        auto result = deps_.host->writingResult(feedback, static_cast<int>(words.size()));
        co_await std::move(result);
    }
    co_return true;
}

QCoro::Task<bool> ZaveDovuduState::openPracticeSpelling() {
    auto keep = shared_from_this();
    if (!settings_.isHomeLesson()) {
        // The clamp shapes only the value the dialog starts with: a stored 5000 is shown as 2500
        // and a 0 as 10. A home lesson skips the question and uses its given speed.
        auto ask =
            deps_.host->practiceSpeed(std::clamp<qint64>(settings_.practiceSpellingMs, 10, 2500));
        const std::optional<qint64> chosen = co_await std::move(ask);
        if (!chosen || !mounted_)
            co_return false;
        settings_.practiceSpellingMs = *chosen;
        // Kept with the progress, so initFromArgs can restore the chosen speed after a restart.
        progressCtrl()->setPracticeSpellingMs(*chosen);
        auto save = saveProgress();
        co_await std::move(save);
    }
    auto run = openNamed(LessonSection::practice);
    co_return co_await std::move(run);
}

QCoro::Task<bool> ZaveDovuduState::openSightWordsAdjustAndStart() {
    auto keep = shared_from_this();
    if (!settings_.isHomeLesson()) {
        auto lists = deps_.gateway->sightWordLists(settings_.language);
        const QStringList found = co_await std::move(lists);
        QStringList choices;
        // Trims each name and drops blanks and repeats. The comparison is case-sensitive, so "da1"
        // and "DA1" would both stay.
        const auto add = [&choices](const QString& name) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty() && !choices.contains(trimmed))
                choices.append(trimmed);
        };
        for (const QString& name : found)
            add(name);
        add(settings_.perceptSpellingAdvFile.value_or(QString()));
        // The language's default list is always added, which guarantees that choices is not empty
        // and that first() below has an element to return.
        add(settings_.language.toLower() == s("afrikaans") ? s("DA1") : s("DE1"));
        std::sort(choices.begin(), choices.end(),
                  [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
        const QString current = settings_.perceptSpellingAdvFile.value_or(QString()).trimmed();
        const QString selected = choices.contains(current) ? current : choices.first();
        if (!mounted_)
            co_return false;
        auto ask = deps_.host->sightWordsSetup(
            choices, selected, std::clamp<qint64>(settings_.perceptSpellingAdvMs, 10, 2500));
        const auto chosen = co_await std::move(ask);
        // Closing the setup returns before anything is stored, so settings and progress keep their
        // earlier values.
        if (!chosen)
            co_return false;
        auto persist = persistKitoLaunchSettings(chosen->file, chosen->ms);
        co_await std::move(persist);
        if (!mounted_)
            co_return false;
    }
    auto run = openNamed(LessonSection::kito);
    co_return co_await std::move(run);
}

QCoro::Task<void> ZaveDovuduState::persistKitoLaunchSettings(QString file, qint64 ms) {
    auto keep = shared_from_this();
    // The choice goes to the running settings and the progress record first, so it holds for this
    // lesson whatever happens to the stored selection below.
    settings_.perceptSpellingAdvFile = file;
    settings_.perceptSpellingAdvMs = ms;
    progressCtrl()->setPerceptSpellingAdvLaunchSettings(file, ms);
    auto save = saveProgress();
    co_await std::move(save);
    const QString slug = resolvedStudentSlug();
    // The stored selection is kept per learner, so without a slug it is left out.
    if (slug.isEmpty())
        co_return;
    try {
        // Uses the same type name that applySelectedFiles reads at start-up, so the choice comes
        // back in later hub lessons. A failure is logged and the activity still opens with the
        // values set above.
        auto store = deps_.gateway->upsertSelectedFile(s("percept_spelling_adv"), file,
                                                       settings_.language, slug, ms);
        co_await std::move(store);
    } catch (...) {
        debugLog(s("Failed to persist K.I.T.O.s selection locally: ") +
                 logErrorText(std::current_exception()));
    }
}

} // namespace tessaly::play
