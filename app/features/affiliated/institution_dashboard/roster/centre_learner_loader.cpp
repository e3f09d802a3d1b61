/*
 * Builds the dashboard's learner list from gateway, device and session data, and keeps the
 * selected day's attendance responses. loadStudentsByFranchise raises the generation, settles on a
 * session, fetches from the gateway and merges in the device rows; without a session it reads the
 * centre roster, and after a failure it turns to the device alone. A load hands back an outcome
 * for its caller to apply, whereas AttendanceResponses stores its own result and calls changed.
 * The coroutines hold the shared State, so they can finish after their owner is gone, and they
 * check that they are still wanted before publishing.
 */
#include "app/features/affiliated/institution_dashboard/roster/centre_learner_loader.h"

#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"

#include <stdexcept>

namespace tessaly::institution::dashboard {

namespace {

// Just an invalid variant, as a missing map key gives, and a nullptr count as absent. An empty
// string does not, so callers that care about blanks test for them separately.
bool isAbsent(const QVariant& v) {
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

QString absentOrText(const QVariant& v) {
    return isAbsent(v) ? QString() : v.toString();
}

// The learner key in lower case ("slug", else "student_slug", else "studentNumber").
QString keyOf(const QVariantMap& row) {
    // The first key that is present decides, even when its text is blank, so a row with slug " "
    // and a studentNumber gives an empty key. slugOrNumber differs in that it passes over a blank
    // slug.
    for (const char* key : {"slug", "student_slug", "studentNumber"}) {
        const QVariant v = row.value(QString::fromLatin1(key));
        if (!isAbsent(v))
            return v.toString().trimmed().toLower();
    }
    return {};
}

// "slug", else "studentNumber", trimmed and lower case.
QString slugOrNumber(const QVariantMap& row) {
    QString slug = absentOrText(row.value(QStringLiteral("slug"))).trimmed();
    if (slug.isEmpty())
        slug = absentOrText(row.value(QStringLiteral("studentNumber"))).trimmed();
    return slug.toLower();
}

// Keys read as a yes or no about the row's own learner. The order matters: the first one that
// coerceBool can read settles the answer in guardianSelectionFlag.
const QStringList& selectionFlagKeys() {
    static const QStringList keys{
        QStringLiteral("online_selected"),         QStringLiteral("online_selected_flag"),
        QStringLiteral("is_online_selected"),      QStringLiteral("selected_online"),
        QStringLiteral("online_is_selected"),      QStringLiteral("guardian_online_selected"),
        QStringLiteral("guardian_selected_online")};
    return keys;
}

// Keys that may hold either a flag or the chosen learner's slug. Both guardian readers try the
// flag reading first and take the value as a name only when that fails.
const QStringList& selectedLearnerKeys() {
    static const QStringList keys{
        QStringLiteral("online_selected_student"), QStringLiteral("online_selected_student_slug"),
        QStringLiteral("selected_online_student"), QStringLiteral("selected_online_student_slug"),
        QStringLiteral("selected_student_slug"),   QStringLiteral("guardian_selected_student")};
    return keys;
}

QList<QVariantMap> copies(const db::SqlRows& rows) {
    return QList<QVariantMap>(rows.begin(), rows.end());
}

} // namespace

// Settings for which a blank from the gateway must not wipe out a device value. mergeStudentRows
// gives this protection to these keys alone; for other keys the gateway's value stands, blank or
// null included.
const QStringList& lessonSettingKeys() {
    static const QStringList keys{QStringLiteral("avatar"),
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
                                  QStringLiteral("online_columns"),
                                  QStringLiteral("online_percep_columns")};
    return keys;
}

// Lays the gateway row over the device row, then puts back device values for lesson settings the
// gateway left blank. With preferred_wpm "120" on the device, a gateway value of " " leaves "120",
// while "90" from the gateway gives "90".
QVariantMap mergeStudentRows(const QVariantMap& deviceRow, const QVariantMap& gatewayRow) {
    QVariantMap merged = deviceRow;
    for (auto it = gatewayRow.constBegin(); it != gatewayRow.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    const auto isText = [](const QVariant& v) {
        return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
    };
    for (const QString& key : lessonSettingKeys()) {
        const QVariant gateway = gatewayRow.value(key);
        // Only text can be blank here, so a 0 or a false from the gateway counts as a real setting
        // and is kept.
        const bool gatewayHas = gatewayRow.contains(key) && !isAbsent(gateway) &&
                                !(isText(gateway) && gateway.toString().trimmed().isEmpty());
        if (gatewayHas)
            continue;
        const auto device = deviceRow.constFind(key);
        if (device == deviceRow.constEnd() || isAbsent(device.value()))
            continue;
        if (!isText(device.value()) || !device.value().toString().trimmed().isEmpty())
            merged.insert(key, device.value());
    }
    return merged;
}

// Answers whether the row marks the learner with this slug as the guardian's choice. An empty
// result means that no key gave an answer, which is not the same as false. Plain flags are tried
// before the keys that may name a learner.
std::optional<bool> guardianSelectionFlag(const QVariantMap& row, const QString& slug) {
    for (const QString& key : selectionFlagKeys()) {
        if (!row.contains(key))
            continue;
        if (const std::optional<bool> flag = coerceBool(row.value(key)))
            return flag;
    }
    for (const QString& key : selectedLearnerKeys()) {
        if (!row.contains(key))
            continue;
        const QVariant value = row.value(key);
        if (const std::optional<bool> flag = coerceBool(value))
            return flag;
        const QString named = absentOrText(value).trimmed();
        // A name settles the question both ways and ends the search: "ann-1" against the slug
        // "Ann-1" gives true, against "bob-2" false. With an empty slug there is nothing to
        // compare, so the next key is tried.
        if (!named.isEmpty() && !slug.isEmpty())
            return named.toLower() == slug.toLower();
    }
    return std::nullopt;
}

// Returns the slug trimmed but in its own letter case, so callers must fold case before comparing.
// A value read as true points to the row's own learner, by student_slug and then slug; one read as
// false moves the search on to the next key.
std::optional<QString> guardianSelectedSlugFromRow(const QVariantMap& row) {
    for (const QString& key : selectedLearnerKeys()) {
        const QVariant value = row.value(key);
        if (isAbsent(value))
            continue;
        const std::optional<bool> flag = coerceBool(value);
        if (!flag) {
            const QString named = value.toString().trimmed();
            if (!named.isEmpty())
                return named;
            continue;
        }
        if (*flag) {
            QString own = absentOrText(row.value(QStringLiteral("student_slug"))).trimmed();
            if (own.isEmpty())
                own = absentOrText(row.value(QStringLiteral("slug"))).trimmed();
            if (!own.isEmpty())
                return own;
        }
    }
    return std::nullopt;
}

// Keeps the input order. An empty query matches each row, since every string contains the empty
// one, and the query is not trimmed, so a trailing space has to match too.
QList<QVariantMap> filterStudents(const QList<QVariantMap>& rows, const QString& query,
                                  const QString& mode, const QHash<QString, QString>& targets) {
    const QString needle = query.toLower();
    QList<QVariantMap> out;
    for (const QVariantMap& row : rows) {
        const bool matches =
            absentOrText(row.value(QStringLiteral("name"))).toLower().contains(needle) ||
            absentOrText(row.value(QStringLiteral("slug"))).toLower().contains(needle);
        if (!matches)
            continue;
        if (mode != QLatin1String("all")) {
            // A missing key and an empty target both come back as an empty string, so either one
            // drops the row in all modes but "all". A mode that is none of the three named here
            // keeps each learner with some target.
            const QString target = targets.value(rosterStudentKey(row));
            if (target.isEmpty())
                continue;
            if (mode == QLatin1String("catchup_center") && target != QLatin1String("center"))
                continue;
            if (mode == QLatin1String("catchup_home") && target != QLatin1String("home"))
                continue;
        }
        out << row;
    }
    return out;
}

struct CentreLearnerLoader::State {
    Deps deps;
    QString franchiseId;
    // Raised only by loadStudentsByFranchise. The other loads read it and so belong to whichever
    // generation is current when they start.
    int generation = 0;

    // False once the screen is no longer shown or a newer load has begun. It has to be asked again
    // after an await, because both can change while the coroutine is suspended.
    bool current(int g) const { return deps.shown() && generation == g; }
};

CentreLearnerLoader::CentreLearnerLoader(Deps deps, QString franchiseId)
    : s_(std::make_shared<State>()) {
    // Checked once here so that the coroutines can call each dependency without testing it for
    // empty first.
    if (!deps.storedSession || !deps.appSession || !deps.listStudents || !deps.studentsBySlugs ||
        !deps.studentsForFranchise || !deps.storeStudentsForFranchise || !deps.debugDumpStudent ||
        !deps.listFreshParents || !deps.shown)
        throw std::invalid_argument("CentreLearnerLoader needs every dependency");
    s_->deps = std::move(deps);
    s_->franchiseId = std::move(franchiseId);
}

CentreLearnerLoader::~CentreLearnerLoader() = default;

int CentreLearnerLoader::generation() const {
    return s_->generation;
}

namespace {

// Step 4: the signed-in session as session data when nothing is stored.
SessionData fromAppSession(const AppSession& app, const QString& franchiseId) {
    SessionData d;
    d.isLoaded = true;
    d.isAuthenticated = true;
    d.role = toString(app.role());
    // The app session's own centre comes first and the loader's franchise id fills in when that is
    // missing or blank.
    d.franchiseId = app.centreId().value_or(QString()).trimmed();
    if (d.franchiseId.isEmpty())
        d.franchiseId = franchiseId;
    // A guardian is known by the guardian id; the user id stands in when there is none.
    d.userSlug = app.guardianId().value_or(QString());
    if (d.userSlug.isEmpty())
        d.userSlug = app.userId();
    d.franchiseName = app.displayName();
    d.displayName = app.displayName();
    d.guardianId = app.guardianId().value_or(QString());
    d.studentSlugs = app.studentSlugs();
    if (app.bootstrap())
        d.linkedStudents = app.bootstrap()->linkedStudents;
    return d;
}

QCoro::Task<LearnerLoadOutcome> centreRosterLoad(std::shared_ptr<CentreLearnerLoader::State> s,
                                                 QString franchiseId) {
    // Taken before the first await, so a loadStudentsByFranchise begun during the read makes this
    // result stale.
    const int g = s->generation;
    LearnerLoadOutcome outcome;
    outcome.generation = g;
    try {
        auto read = s->deps.studentsForFranchise(franchiseId);
        const db::SqlRows rows = co_await std::move(read);
        if (!s->current(g))
            co_return outcome;
        LearnerList list;
        list.students = copies(rows);
        list.source = LearnerList::Source::CentreRoster;
        list.hydratePlacements = false;
        outcome.published = std::move(list);
        outcome.stopLoading = true;
    } catch (...) {
        debugLog(QStringLiteral("❌ Failed to load franchise cache students: ") +
                 logErrorText(std::current_exception()));
        // A failed read publishes no list, unlike deviceOnlyLoad, which publishes an empty one. A
        // stale load must not ask for loading to stop, as a newer load may still be running.
        outcome.stopLoading = s->current(g);
    }
    co_return outcome;
}

QCoro::Task<LearnerLoadOutcome> deviceOnlyLoad(std::shared_ptr<CentreLearnerLoader::State> s,
                                               SessionData session) {
    const int g = s->generation;
    const QString role = session.role.toLower();
    LearnerLoadOutcome outcome;
    outcome.generation = g;
    try {
        // The first non-empty id wins: the app session's centre, the loader's franchise id, the
        // given session's centre, and at last "-1", so the read never gets an empty id.
        QString centre;
        if (const std::optional<AppSession> app = s->deps.appSession())
            centre = app->centreId().value_or(QString()).trimmed();
        if (centre.isEmpty())
            centre = s->franchiseId.trimmed();
        if (centre.isEmpty())
            centre = session.franchiseId;
        if (centre.isEmpty())
            centre = QStringLiteral("-1");
        auto read = s->deps.studentsForFranchise(centre);
        const db::SqlRows rows = co_await std::move(read);
        if (!s->current(g))
            co_return outcome;
        LearnerList list;
        list.guardianMode = role == QLatin1String("guardian");
        // Here the verdict rests on the device rows alone; the online path judges by what the
        // gateway returned.
        list.guardianHasNoLinkedStudents = list.guardianMode && rows.isEmpty();
        list.notice = kOfflineStudentsNotice;
        list.students = copies(rows);
        list.source = LearnerList::Source::DeviceOnly;
        outcome.published = std::move(list);
        outcome.stopLoading = true;
    } catch (...) {
        debugLog(QStringLiteral("❌ Failed to load local students: ") +
                 logErrorText(std::current_exception()));
        // Publishing an empty list lets the screen leave its loading state with a definite result.
        // Placements are not hydrated, as there are no rows to hydrate.
        if (s->current(g)) {
            LearnerList empty;
            empty.source = LearnerList::Source::DeviceOnly;
            empty.hydratePlacements = false;
            outcome.published = std::move(empty);
            outcome.stopLoading = true;
        }
    }
    co_return outcome;
}

} // namespace

QCoro::Task<LearnerLoadOutcome> CentreLearnerLoader::loadStudentsByFranchise() {
    const std::shared_ptr<State> s = s_;
    // Starting a load makes each earlier one stale. If load 1 is suspended when load 2 begins, the
    // generation becomes 2, and load 1 later returns its outcome marked 1 with no list in it.
    const int g = ++s->generation;
    LearnerLoadOutcome outcome;
    outcome.generation = g;

    auto stored = s->deps.storedSession();
    SessionData session = co_await std::move(stored);
    const std::optional<AppSession> app = s->deps.appSession();
    // The stored session has precedence; the app session is used only when the stored one is not
    // authenticated and the app one is.
    if (!session.isAuthenticated && app && app->isAuthenticated()) {
        session = fromAppSession(*app, s->franchiseId);
        debugLog(QStringLiteral("🧭 institution dashboard using runtime session fallback role=") +
                 session.role + QStringLiteral(" tenant=") + session.franchiseId);
    }
    if (!s->current(g))
        co_return outcome;
    if (!session.isAuthenticated) {
        debugLog(QStringLiteral("📦 institution dashboard session not ready yet; using local cache "
                                "for franchise=") +
                 s->franchiseId);
        // No await lies between the check above and this call, so the roster read runs under the
        // same generation as this load.
        auto cached = centreRosterLoad(s, s->franchiseId);
        co_return co_await std::move(cached);
    }

    // C++ does not allow co_await inside a catch handler, so the handler only records the failure
    // and the fallback is awaited after it.
    bool failed = false;
    try {
        const QString role = session.role.toLower();
        const bool guardian = role == QLatin1String("guardian");
        // Stays unset rather than holding an empty string when the app session has no active
        // tenant.
        std::optional<QString> tenant;
        if (app && app->activeTenantId() && !app->activeTenantId()->isEmpty())
            tenant = *app->activeTenantId();

        auto fetch = s->deps.listStudents(tenant, s->franchiseId);
        const QList<api::StudentDto> fetched = co_await std::move(fetch);
        api::StudentFetchResult result;
        result.students = fetched;
        if (guardian)
            result.guardianStudents = fetched;

        // Lower-case slug -> row, in the order each key was first seen.
        QStringList order;
        QHash<QString, QVariantMap> index;
        std::optional<QString> selected;
        for (const api::StudentDto& dto : fetched) {
            const QString slug = dto.slug.trimmed();
            if (slug.isEmpty())
                continue;
            const QVariantMap row = json::toVariantMap(dto.toJson());
            const QString key = slug.toLower();
            if (!index.contains(key))
                order << key;
            // A repeated slug replaces the row but keeps its first place. "Ann" followed by "ann"
            // gives one entry at the position of "Ann" with the data of "ann".
            index.insert(key, row);
            if (guardian) {
                // The first row to name a choice sets it, but a row flagged as chosen overrides
                // that, so among several flagged rows the last one wins.
                if (!selected)
                    selected = guardianSelectedSlugFromRow(row);
                if (guardianSelectionFlag(row, slug).value_or(false))
                    selected = slug;
            }
        }

        QStringList slugs;
        for (const api::StudentDto& dto : fetched) {
            if (!dto.slug.isEmpty())
                slugs << dto.slug;
        }
        db::SqlRows deviceRows;
        if (!slugs.isEmpty() && (guardian || !index.isEmpty())) {
            auto device = s->deps.studentsBySlugs(slugs);
            deviceRows = co_await std::move(device);
        }

        QList<QVariantMap> list;
        if (!index.isEmpty()) {
            if (deviceRows.isEmpty()) {
                for (const QString& key : order)
                    list << index.value(key);
            } else {
                // Device rows set the order and gateway rows without a device match follow in
                // gateway order. With a, b, c from the gateway and c, a on the device, the list is
                // c, a, b. A device row whose key the gateway did not send is kept as it is.
                QSet<QString> matched;
                for (const QVariantMap& device : deviceRows) {
                    const QString key = keyOf(device);
                    const auto gateway = index.constFind(key);
                    // Device rows of case twins are one learner, as their gateway rows are.
                    if (gateway != index.constEnd() && matched.contains(key))
                        continue;
                    if (gateway != index.constEnd()) {
                        list << mergeStudentRows(device, gateway.value());
                        matched.insert(key);
                    } else {
                        list << device;
                    }
                }
                for (const QString& key : order) {
                    if (!matched.contains(key))
                        list << index.value(key);
                }
            }
        }

        // Only for roles other than guardian: a guardian's empty list stays empty. The loader's
        // franchise id is tried before the session's, and the first one with rows ends the search.
        if (!guardian && list.isEmpty()) {
            QStringList ids{s->franchiseId};
            const QString sessionCentre = session.franchiseId.trimmed();
            if (!sessionCentre.isEmpty() && sessionCentre != s->franchiseId)
                ids << sessionCentre;
            for (const QString& id : ids) {
                if (id.isEmpty())
                    continue;
                auto kept = s->deps.storeStudentsForFranchise(id);
                const db::SqlRows rows = co_await std::move(kept);
                if (!rows.isEmpty()) {
                    list = copies(rows);
                    debugLog(
                        QStringLiteral("📦 Institution dashboard local fallback franchise_id=") +
                        id + QStringLiteral(" count=") + QString::number(rows.size()));
                    break;
                }
            }
        }

        QSet<QString> known;
        for (const api::StudentDto& dto : fetched) {
            const QString slug = dto.slug.trimmed().toLower();
            if (!slug.isEmpty())
                known.insert(slug);
        }
        // Set ahead of the remaining awaits, so the gateway's slugs reach the caller even if the
        // load turns stale or fails from here on.
        outcome.knownStudentSlugs = known;
        QSet<QString> listed;
        for (const QVariantMap& row : list) {
            const QString slug = slugOrNumber(row);
            if (!slug.isEmpty())
                listed.insert(slug);
        }
        // Slugs the gateway sent that no row of the final list carries, each taken once in lower
        // case. They are only logged and dumped; the list itself does not change.
        QStringList missing;
        for (const api::StudentDto& dto : fetched) {
            const QString slug = dto.slug.trimmed().toLower();
            if (!slug.isEmpty() && !listed.contains(slug) && !missing.contains(slug))
                missing << slug;
        }
        if (!missing.isEmpty()) {
            debugLog(QStringLiteral("⚠️ ") + QString::number(missing.size()) +
                     QStringLiteral(" gateway students missing locally: ") +
                     missing.mid(0, 5).join(QStringLiteral(", ")));
            for (const QString& slug : missing) {
                auto dump = s->deps.debugDumpStudent(slug);
                co_await std::move(dump);
            }
        }

        // The awaits above may have outlasted this load. A stale one still returns, with its known
        // slugs but without a list.
        if (s->current(g)) {
            LearnerList published;
            published.students = list;
            published.guardianMode = guardian;
            published.guardianSelectedSlug = guardian ? selected : std::nullopt;
            published.guardianHasNoLinkedStudents = guardian && result.guardianStudents.isEmpty();
            published.showFranchiseAdminView = guardian && result.usedFranchiseFallback;
            if (published.guardianHasNoLinkedStudents)
                published.notice = kGuardianNoLinkedNotice;
            published.source = LearnerList::Source::Online;
            // Asks for refreshHomeLessonEligibility to follow for roles other than guardian.
            published.refreshEligibility = !guardian;
            if (guardian && selected && !selected->isEmpty())
                debugLog(QStringLiteral("🎯 Guardian selected student: ") + *selected);
            outcome.published = std::move(published);
            outcome.stopLoading = true;
        }
    } catch (...) {
        debugLog(QStringLiteral("❌ Failed to load students from API: ") +
                 logErrorText(std::current_exception()));
        failed = true;
    }
    // After a failure the fallback is skipped if a newer load has started, since that one will
    // bring its own result. Whether the screen is still shown is checked within deviceOnlyLoad.
    if (!failed || s->generation != g)
        co_return outcome;
    auto local = deviceOnlyLoad(s, session);
    LearnerLoadOutcome fallback = co_await std::move(local);
    // The fallback builds a new outcome, so slugs learned before the failure must be carried over
    // or they would be lost.
    fallback.knownStudentSlugs = outcome.knownStudentSlugs;
    co_return fallback;
}

// Does not raise the generation, so it leaves a running load valid, and a later
// loadStudentsByFranchise makes this one stale.
QCoro::Task<LearnerLoadOutcome> CentreLearnerLoader::loadStudentsFromLocal(SessionData session) {
    return deviceOnlyLoad(s_, std::move(session));
}

QCoro::Task<LearnerLoadOutcome>
CentreLearnerLoader::loadStudentsFromFranchiseCache(QString franchiseId) {
    return centreRosterLoad(s_, std::move(franchiseId));
}

QCoro::Task<std::optional<QSet<QString>>>
CentreLearnerLoader::refreshHomeLessonEligibility(int generation) {
    // The generation to pass is that of the outcome which asked for the refresh. No value means
    // that the parents could not be read or the load is stale, whereas an empty set means that
    // they were read and no learner qualifies.
    const std::shared_ptr<State> s = s_;
    QList<repositories::GatewayParent> parents;
    try {
        auto list = s->deps.listFreshParents();
        parents = co_await std::move(list);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!s->current(generation))
        co_return std::nullopt;
    const QStringList slugs = repositories::signedInLinkedStudentSlugs(parents);
    std::optional<QSet<QString>> eligible = QSet<QString>(slugs.begin(), slugs.end());
    co_return eligible;
}

struct AttendanceResponses::State {
    Deps deps;
    QList<schedule::AttendanceResponse> responses;
    bool loading = false;
    // The scope the held responses belong to. refresh clears them as soon as it resolves a
    // different one, so responses of two scopes are never mixed.
    std::optional<QString> scope;
};

AttendanceResponses::AttendanceResponses(Deps deps) : s_(std::make_shared<State>()) {
    if (!deps.resolveSyncScope || !deps.scheduleRequests || !deps.selectedDayIso || !deps.shown ||
        !deps.changed)
        throw std::invalid_argument("AttendanceResponses needs every dependency");
    s_->deps = std::move(deps);
}

AttendanceResponses::~AttendanceResponses() = default;

const QList<schedule::AttendanceResponse>& AttendanceResponses::responses() const {
    return s_->responses;
}

bool AttendanceResponses::loading() const {
    return s_->loading;
}

const std::optional<QString>& AttendanceResponses::scope() const {
    return s_->scope;
}

QCoro::Task<void> AttendanceResponses::refresh() {
    const std::shared_ptr<State> s = s_;
    // One refresh at a time: a call made while another is under way returns at once and is not
    // queued.
    if (s->loading)
        co_return;
    s->loading = true;
    // Remembered so that the answer can be matched against the day selected when it arrives.
    const QString day = s->deps.selectedDayIso();
    try {
        auto resolve = s->deps.resolveSyncScope();
        const std::optional<QString> scope = co_await std::move(resolve);
        if (!s->deps.shown()) {
            s->loading = false;
            co_return;
        }
        // The old responses go before the request is sent, so they are not on display under the
        // new scope while it runs or if it fails.
        if (scope != s->scope) {
            s->responses.clear();
            s->scope = scope;
            s->deps.changed();
        }
        auto ask = s->deps.scheduleRequests(day);
        const QList<Json> rows = co_await std::move(ask);
        // The scope is resolved a second time because it may have changed during the request. Rows
        // are kept only if the scope, the day and the shown state all still hold; if the day moved
        // from Monday to Tuesday meanwhile, Monday's rows are dropped.
        auto again = s->deps.resolveSyncScope();
        const std::optional<QString> now = co_await std::move(again);
        if (s->deps.shown() && s->deps.selectedDayIso() == day && now == scope) {
            // Parsed into a separate list first, so a row that throws leaves the earlier responses
            // whole.
            QList<schedule::AttendanceResponse> read;
            for (const Json& row : rows)
                read << schedule::AttendanceResponse::fromJson(row);
            s->responses = std::move(read);
            s->deps.changed();
        }
    } catch (...) {
        debugLog(QStringLiteral("[attendance] retaining last saved parent responses: ") +
                 logErrorText(std::current_exception()));
    }
    // Reached after success and after a caught failure alike; the early return above resets the
    // flag itself. Were it left set, each later refresh would return at once.
    s->loading = false;
}

} // namespace tessaly::institution::dashboard
