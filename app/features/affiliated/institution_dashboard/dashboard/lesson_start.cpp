/*
 * Plays a lesson for one learner and, when it was a class catch-up, records that it was done.
 * startLessonForStudent merges the saved row with the given one, turns the result into a lesson
 * configuration and awaits the play hook; a completed catch-up then goes to completeClassCatchup.
 * That method prepares an outbox row, stages it along with the local table change, updates the
 * cached workflow rows and finally tries to send. The functions in lessons compute these values
 * from their arguments alone, while LessonStarter does the waiting and watches whether the
 * dashboard is still open.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/lesson_start.h"

#include "app/core/detach.h"
#include "app/core/json_numbers.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/db_helper.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/roster/centre_learner_loader.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_staging.h"

#include <QPointer>
#include <cmath>
#include <stdexcept>

namespace tessaly::institution {

namespace lessons {

namespace {

const QString kCenter = QStringLiteral("center");

// Falls back only when the value is unset and, unlike nonBlankOr, does not trim. A null fallback
// is deliberate input: the configuration then has the key with an empty value.
QVariant textOr(const QVariantMap& map, const char* key, const QVariant& fallback) {
    const QVariant v = map.value(QLatin1String(key));
    return isSet(v) ? QVariant(v.toString()) : fallback;
}

QString nonBlankOr(const QVariantMap& map, std::initializer_list<const char*> keys,
                   const QString& fallback) {
    for (const char* key : keys) {
        const QString text = trimmedText(map.value(QLatin1String(key)));
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

// A stored 0 is a value and is kept; the fallback applies only when nothing can be read as a
// number.
qint64 intOr(const QVariantMap& map, const char* key, qint64 fallback) {
    return asInt(map.value(QLatin1String(key))).value_or(fallback);
}

// Missing and unrecognised values both read as false.
bool flagOf(const QVariantMap& map, const char* key) {
    return dashboard::coerceBool(map.value(QLatin1String(key))).value_or(false);
}

} // namespace

// The settings for which playableStudent lets the saved row win over the given one. A setting not
// listed here keeps whatever mergeStudentRows made of it. Some keys, such as "online_columns", are
// not read by lessonConfigForStudent, but still travel in its "student" entry.
const QStringList& savedLessonSettingKeys() {
    static const QStringList keys{
        QStringLiteral("narration_enabled"),
        QStringLiteral("narration_language"),
        QStringLiteral("preferred_wpm"),
        QStringLiteral("learning_language"),
        QStringLiteral("online_language"),
        QStringLiteral("online_level"),
        QStringLiteral("online_story"),
        QStringLiteral("online_story_label"),
        QStringLiteral("online_reading_speed"),
        QStringLiteral("online_reading_method"),
        QStringLiteral("tested_reading_speed"),
        QStringLiteral("online_spelling_speed"),
        QStringLiteral("online_percep_reading"),
        QStringLiteral("online_percep_reading_speed"),
        QStringLiteral("online_percep_reading_method"),
        QStringLiteral("online_percep_spelling"),
        QStringLiteral("online_percep_spelling_speed"),
        QStringLiteral("online_percep_spelling_adv"),
        QStringLiteral("online_percep_spelling_adv_speed"),
        QStringLiteral("online_ticket_group"),
        QStringLiteral("online_ticket_speed"),
        QStringLiteral("online_ticket_type"),
        QStringLiteral("online_ticket_selected"),
        QStringLiteral("online_lesson_sections"),
        QStringLiteral("online_columns"),
        QStringLiteral("online_percep_columns"),
    };
    return keys;
}

// Accepts integers, reals and numeric text, since the same field may arrive in different types.
// Nothing is guessed for the rest: blank text and text such as "abc" give no value, and the caller
// chooses the default.
std::optional<qint64> asInt(const QVariant& value) {
    if (isIntegerValue(value))
        return value.toLongLong();
    if (isRealValue(value)) {
        return json::roundedWhole<qint64>(value.toDouble());
    }
    const QString text = trimmedText(value);
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Whole-number text is tried before real text because a double cannot hold each large integer:
    // "9007199254740993" read as a double would become 9007199254740992.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.toDouble(&ok);
    if (ok)
        return json::roundedWhole<qint64>(real);
    return std::nullopt;
}

// Merges the two rows first and then lays the saved lesson settings over the result, so a list row
// loaded earlier cannot bring back old settings. With "online_level" saved as "3" and given as
// "1", the lesson gets "3". Without a saved row the given one is used as it is.
QVariantMap playableStudent(const std::optional<QVariantMap>& saved, const QVariantMap& given,
                            const QString& slug) {
    QVariantMap learner = given;
    if (saved) {
        learner = dashboard::mergeStudentRows(*saved, given);
        for (const QString& key : savedLessonSettingKeys()) {
            const QVariant value = saved->value(key);
            if (!isSet(value))
                continue;
            // Blank saved text does not erase what the merge produced. The test is limited to
            // strings, so a set number or flag is copied whatever its value.
            const bool text = value.typeId() == QMetaType::QString;
            if (!text || !value.toString().trimmed().isEmpty())
                learner.insert(key, value);
        }
    }
    // Written last, so the learner keeps the slug the lesson was started with, whatever either row
    // contains.
    learner.insert(QStringLiteral("slug"), slug);
    return learner;
}

// Gathers the learner's settings under the names the lesson uses and supplies a default where one
// is missing, so a learner without any settings still gets English, level "1", mode "full" and a
// spelling time of 500.
QVariantMap lessonConfigForStudent(const QVariantMap& learner, const QString& franchiseId,
                                   bool onlineAccess) {
    QVariantMap c;
    c.insert(QStringLiteral("student"), learner);
    c.insert(
        QStringLiteral("language"),
        nonBlankOr(learner, {"learning_language", "online_language"}, QStringLiteral("English")));
    c.insert(QStringLiteral("level"), nonBlankOr(learner, {"online_level"}, QStringLiteral("1")));
    const QString story = trimmedText(learner.value(QStringLiteral("online_story")));
    c.insert(QStringLiteral("story"), story);
    // Without a label the story value itself is shown.
    c.insert(QStringLiteral("storyLabel"), nonBlankOr(learner, {"online_story_label"}, story));
    const QString mode = nonBlankOr(learner, {"online_reading_method"}, QStringLiteral("full"));
    // The same mode goes in under three names, which must stay equal; change them together.
    c.insert(QStringLiteral("mode"), mode);
    c.insert(QStringLiteral("readingMode"), mode);
    c.insert(QStringLiteral("reading_mode"), mode);
    // Kept in a variable because it is also the default for the perceptual reading speed below:
    // with 95 here and no value there, both are 95.
    const qint64 reading = intOr(learner, "online_reading_speed", 0);
    c.insert(QStringLiteral("readingWpm"), reading);
    c.insert(QStringLiteral("spellingMs"), intOr(learner, "online_spelling_speed", 500));
    c.insert(QStringLiteral("perceptReadingStory"),
             textOr(learner, "online_percep_reading", QVariant()));
    c.insert(QStringLiteral("perceptReadingWpm"),
             intOr(learner, "online_percep_reading_speed", reading));
    c.insert(QStringLiteral("perceptSpellingStory"),
             textOr(learner, "online_percep_spelling", QVariant()));
    c.insert(QStringLiteral("perceptSpellingMs"),
             intOr(learner, "online_percep_spelling_speed", 250));
    c.insert(QStringLiteral("perceptSpellingAdvStory"),
             textOr(learner, "online_percep_spelling_adv", QVariant()));
    c.insert(QStringLiteral("perceptSpellingAdvMs"),
             intOr(learner, "online_percep_spelling_adv_speed", 50));
    c.insert(QStringLiteral("ticketGroup"),
             textOr(learner, "online_ticket_group", QStringLiteral("1")));
    c.insert(QStringLiteral("ticketSpeedMs"), intOr(learner, "online_ticket_speed", 2000));
    c.insert(QStringLiteral("ticketMode"),
             textOr(learner, "online_ticket_type", QStringLiteral("words")));
    c.insert(QStringLiteral("ticketSelected"), flagOf(learner, "online_ticket_selected"));
    const QVariant sections = learner.value(QStringLiteral("online_lesson_sections"));
    // Added only when set, so the absence of the key tells the lesson that no sections were
    // chosen. The same holds for "isOnline" further down, which is either true or not there.
    if (isSet(sections))
        c.insert(QStringLiteral("lessonSections"), sections);
    c.insert(QStringLiteral("narrationEnabled"), flagOf(learner, "narration_enabled"));
    c.insert(QStringLiteral("narrationLanguage"),
             textOr(learner, "narration_language", QVariant()));
    c.insert(QStringLiteral("preferredWpm"), intOr(learner, "preferred_wpm", 120));
    c.insert(QStringLiteral("franchiseId"), franchiseId);
    if (onlineAccess)
        c.insert(QStringLiteral("isOnline"), true);
    return c;
}

QVariantMap lessonRouteArguments(const QString& slug, const QString& sessionId,
                                 const QString& franchiseId, const QVariantMap& config) {
    QVariantMap a{{QStringLiteral("slug"), slug},
                  {QStringLiteral("sessionId"), sessionId},
                  {QStringLiteral("franchiseId"), franchiseId},
                  {QStringLiteral("isDoAtHome"), false},
                  {QStringLiteral("lessonOverrides"), config}};
    // Trimming serves only to test for blank text; the argument receives the label exactly as the
    // configuration has it.
    const QString label = trimmedText(config.value(QStringLiteral("storyLabel")));
    if (!label.isEmpty())
        a.insert(QStringLiteral("storyLabel"), config.value(QStringLiteral("storyLabel")));
    return a;
}

// The learner's own access flag comes first and can only refuse. Outside guardian mode it settles
// the matter. In guardian mode a selected slug decides alone, ignoring case, so "S12" matches
// "s12"; only without a selection is the row's own selection flag asked, and a row without that
// flag counts as allowed.
bool studentHasOnlineAccess(const QVariantMap& learner, bool guardianMode,
                            const std::optional<QString>& guardianSelectedSlug) {
    if (!dashboard::coerceBool(learner.value(QStringLiteral("online_access"))).value_or(false))
        return false;
    if (!guardianMode)
        return true;
    const QString slug = dashboard::studentSlug(learner);
    // Without a slug the learner cannot be compared with the guardian's selection, so access is
    // refused.
    if (slug.isEmpty())
        return false;
    const QString chosen = guardianSelectedSlug.value_or(QString()).trimmed();
    if (!chosen.isEmpty())
        return chosen.compare(slug, Qt::CaseInsensitive) == 0;
    return dashboard::guardianSelectionFlag(learner, slug).value_or(true);
}

// Tries both keys of the learner row before it looks at the lesson row, so an id on the learner
// wins even under the second key.
QString catchupAssignmentIdForStudent(const QVariantMap& lesson, const QVariantMap& learner) {
    for (const QVariantMap* map : {&learner, &lesson}) {
        for (const char* key : {"catchup_assignment_id", "assignmentId"}) {
            const QString id = trimmedText(map->value(QLatin1String(key)));
            if (!id.isEmpty())
                return id;
        }
    }
    return {};
}

// Slug, target and day must always agree; slot and local id narrow the match only when the
// completion has them. With the slot "08:15" a request at "09:00" is refused, while an empty slot
// accepts both.
bool completionMatches(const ClassCompletion& c, const QVariantMap& request) {
    if (variantText(request.value(QStringLiteral("student_slug"))) != c.slug ||
        variantText(request.value(QStringLiteral("target"))) != kCenter ||
        variantText(request.value(QStringLiteral("day"))) != c.day)
        return false;
    if (!c.slot.isEmpty() && variantText(request.value(QStringLiteral("slot"))) != c.slot)
        return false;
    // Two optionals are compared: a request whose id cannot be read yields an empty one, which
    // differs from a present local id and so is refused.
    if (c.localId && asInt(request.value(QStringLiteral("id"))) != c.localId)
        return false;
    return true;
}

Json completionPayload(const ClassCompletion& c) {
    return Json{{"assignmentId", json::str(c.assignmentId)},
                {"day", json::str(c.day)},
                {"slot", json::str(c.slot)},
                {"target", "center"},
                {"studentSlug", json::str(c.slug)},
                {"result", Json{{"studentSlug", json::str(c.slug)}}}};
}

// A completion without an assignment id is named by slug, day and slot, for example
// "s12|<day>|08:15". Repeating the same completion therefore gives the same id.
QString completionEntityId(const ClassCompletion& c) {
    if (!c.assignmentId.isEmpty())
        return c.assignmentId;
    return c.slug + u'|' + c.day + u'|' + c.slot;
}

// Marks each matching row and returns the others unchanged and in order. Applying it twice with
// the same completion gives the same rows.
QList<Json> completedWorkflowRows(QList<Json> rows, const ClassCompletion& c) {
    for (Json& row : rows) {
        if (!row.is_object())
            continue;
        // The emptiness tests matter: without them a completion lacking a key or an assignment id
        // would match rows in which that field is blank too. Either identifier alone is enough.
        const bool byKey =
            !c.workflowKey.isEmpty() && catchup::fieldText(row, "workflow_key") == c.workflowKey;
        const bool byRemote =
            !c.assignmentId.isEmpty() && catchup::fieldText(row, "remote_id") == c.assignmentId;
        if (byKey || byRemote) {
            row["status"] = "completed";
            row["completed_at"] = json::str(c.completedAt);
        }
    }
    return rows;
}

} // namespace lessons

LessonStarter::LessonStarter(InstitutionDashboardController& dashboard,
                             std::shared_ptr<const CentreDayServices> services,
                             CentreDayHooks hooks)
    : QObject(&dashboard), dashboard_(dashboard), services_(std::move(services)),
      hooks_(std::move(hooks)) {
    // completeClassCatchup uses the outbox without testing it again, so a starter without one must
    // not come into being.
    if (!services_ || !services_->outbox || !services_->preferences || !services_->resolveSyncScope)
        throw std::invalid_argument("LessonStarter needs its services");
}

// After the lookup only values in the coroutine's own frame are used, so it is left to the caller
// to check whether the starter still exists.
QCoro::Task<QVariantMap> LessonStarter::resolvePlayableStudent(QString slug, QVariantMap learner) {
    auto lookup = dashboard_.facade().getStudentByNumber(slug);
    const std::optional<QVariantMap> saved = co_await std::move(lookup);
    QVariantMap out = lessons::playableStudent(saved, learner, slug);
    co_return out;
}

bool LessonStarter::studentHasOnlineAccess(const QVariantMap& learner) const {
    const InstitutionDashboardState& s = dashboard_.state();
    return lessons::studentHasOnlineAccess(learner, s.guardianMode, s.guardianSelectedSlug);
}

// Plays first and records afterwards: a lesson that was not completed changes nothing and reloads
// nothing. An empty slug or a missing play hook ends the call without a message.
QCoro::Task<void> LessonStarter::startLessonForStudent(QString slug, QVariantMap learner,
                                                       bool fromCatchup) {
    if (slug.isEmpty() || !hooks_.playLesson)
        co_return;
    QPointer<InstitutionDashboardController> alive(&dashboard_);
    QPointer<LessonStarter> self(this);
    // Copied into the frame so that the callable, and whatever it captured, lives until the lesson
    // ends, even if the starter and its hooks are destroyed meanwhile.
    const auto play = hooks_.playLesson;
    auto resolve = resolvePlayableStudent(slug, learner);
    const QVariantMap student = co_await std::move(resolve);
    if (!self || !alive || !alive->mounted())
        co_return;
    const QString centre = alive->args().franchiseId;
    // The session id is the current time in milliseconds since the epoch, taken after the learner
    // was resolved.
    const QString sessionId = QString::number(alive->now().toMSecsSinceEpoch());
    const QVariantMap config =
        lessons::lessonConfigForStudent(student, centre, studentHasOnlineAccess(student));
    auto lesson = play(lessons::lessonRouteArguments(slug, sessionId, centre, config));
    const bool completed = co_await std::move(lesson);
    if (!completed || !self || !alive || !alive->mounted())
        co_return;

    const InstitutionDashboardState& s = alive->state();
    // The row's own target comes first; the dashboard's table by slug fills in when the row has
    // none. For a target other than "center" nothing is recorded here and only the learner list is
    // reloaded.
    QString target = trimmedText(learner.value(QStringLiteral("catchup_target")));
    if (target.isEmpty())
        target = s.catchupTargetBySlug.value(slug);
    if (fromCatchup && target == QLatin1String("center")) {
        lessons::ClassCompletion c;
        c.franchiseId = centre;
        c.slug = slug;
        c.day = trimmedText(learner.value(QStringLiteral("catchup_day")));
        // Falls back to the day selected when the lesson ends, not when it began, because the
        // state is read after the wait.
        if (c.day.isEmpty())
            c.day = dashboard::isoDate(s.selectedDay.toLocalTime().date());
        // The resolved student takes the learner's place in this call, so its ids are tried first
        // and those of the given row second.
        c.assignmentId = lessons::catchupAssignmentIdForStudent(learner, student);
        c.slot = variantText(learner.value(QStringLiteral("catchup_slot")));
        const QVariant localId = learner.value(QStringLiteral("catchup_local_id"));
        // An id that cannot be read as a number leaves localId empty, and completionMatches then
        // does without it.
        if (isSet(localId))
            c.localId = lessons::asInt(localId);
        c.workflowKey = variantText(learner.value(QStringLiteral("workflow_key")));
        c.completedAt = db::formatLocalTimestamp(alive->now());
        // Set only when the call returns without an exception. A false result still goes on to the
        // reload below; just an exception leads to the failure message.
        bool recorded = false;
        try {
            auto complete = completeClassCatchup(c);
            co_await std::move(complete);
            recorded = true;
        } catch (...) {
            debugLog(QStringLiteral("[institution] catch-up completion failed: ") +
                     logErrorText(std::current_exception()));
        }
        // Tested before the outcome is looked at, because the message needs the dashboard too.
        if (!self || !alive || !alive->mounted())
            co_return;
        if (!recorded) {
            alive->showSnackBar(alive->text(QStringLiteral("day.lesson.completeFailed")));
            co_return;
        }
        // The catch-ups are reloaded before the learners, one after the other. From here the
        // starter itself is no longer used, so only the dashboard is tested.
        auto reload = alive->loadCatchups(true);
        co_await std::move(reload);
        if (!alive || !alive->mounted())
            co_return;
    }
    auto students = alive->loadStudentsByFranchise();
    co_await std::move(students);
}

// The steps depend on their order: the outbox row is ready before the write, the cached rows
// change only after the write has succeeded, and sending comes last. An exception from preparing
// or writing leaves the cache untouched and reaches the caller.
QCoro::Task<bool> LessonStarter::completeClassCatchup(lessons::ClassCompletion c) {
    QPointer<InstitutionDashboardController> alive(&dashboard_);
    // Keeps the services object alive across the waits, even if the starter is destroyed in the
    // meantime.
    const std::shared_ptr<const CentreDayServices> services = services_;
    sync::NodeSyncService* outbox = services->outbox;
    // Without an assignment id there is no remote assignment to name, so the local kind of
    // operation is staged.
    const QString op =
        c.assignmentId.isEmpty() ? sync::ops::kCatchupCompleteLocal : sync::ops::kCatchupComplete;
    // The scope is resolved before the write: nothing may be awaited inside it.
    auto prepare =
        outbox->prepareRow(lessons::completionEntityId(c), QStringLiteral("catchup_assignment"), op,
                           lessons::completionPayload(c));
    const sync::OutboxRow row = co_await std::move(prepare);
    // Capturing by reference works because the completion lives in this coroutine's frame, which
    // stays suspended until the write has ended.
    auto write = dashboard_.facade().stageCatchupChange(
        [&](const db::WriteTx& tx) {
            // The query narrows by centre only; the finer choice is left to completionMatches,
            // which compares values as text and treats an empty slot as open.
            const db::SqlRows requests = tx.select(
                QStringLiteral("SELECT * FROM catchup_requests WHERE franchise_id = ? ORDER BY day "
                               "ASC, slot ASC, id ASC"),
                {c.franchiseId});
            const QString now = db::formatLocalTimestamp(QDateTime::currentDateTime());
            int matched = 0;
            for (const db::SqlRow& request : requests) {
                if (!lessons::completionMatches(c, request))
                    continue;
                ++matched;
                // More than one request may match, for instance when the slot is empty, and each
                // is updated by its own id. The completion time is the one taken when the lesson
                // ended, while updated_at is the time of this write.
                tx.exec(QStringLiteral("UPDATE catchup_requests SET status = 'completed', "
                                       "updated_at = ?, completed_at = ? WHERE id = ? AND "
                                       "franchise_id = ?"),
                        {now, c.completedAt, request.value(QStringLiteral("id")), c.franchiseId});
            }
            // With an assignment id the change counts even if no local request matched, as the id
            // is enough to identify it. Without one, at least one local row must have been
            // completed.
            return !c.assignmentId.isEmpty() || matched > 0;
        },
        row);
    const std::optional<sync::StagedRow> staged = co_await std::move(write);

    auto opening = report_cards::ReportCardCache::forStudent(
        catchup::institutionScope(c.franchiseId), services->sections, services->resolveSyncScope);
    const report_cards::ReportCardCache cache = co_await std::move(opening);
    // Captures a copy of the completion, so the callback does not depend on this frame. The cached
    // rows are updated even when nothing was staged.
    auto update = cache.update(catchup::kWorkflowSection, [c](QList<Json> rows) {
        return lessons::completedWorkflowRows(std::move(rows), c);
    });
    co_await std::move(update);
    // Done after the cache update, so that what is read anew finds the completed rows.
    if (alive && alive->mounted())
        alive->invalidateCatchupTabProviders(true);
    // Nothing was staged, so there is nothing to send.
    if (!staged)
        co_return false;
    // A failed send is logged and does not change the result, which reports that the completion
    // was stored and not that it arrived.
    try {
        auto send = outbox->sendStaged(*staged);
        co_await std::move(send);
    } catch (...) {
        // The row is committed; a later drain sends it.
        debugLog(QStringLiteral("[institution] catch-up completion send failed: ") +
                 logErrorText(std::current_exception()));
    }
    // The drain needs the facade, so the dashboard must still exist, but it need not be mounted.
    // Detached, so the caller does not wait for other pending rows.
    if (alive)
        async::detach(QStringLiteral("dashboard.drain"), alive->facade().drainPending());
    co_return true;
}

} // namespace tessaly::institution
