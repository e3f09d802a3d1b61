/*
 * Holds the dashboard state of one learner, fills it from the database, the settings repository
 * and the cloud, and writes edits back. build sets a first state and starts five loads; loads,
 * setters and saves then make a changed copy of state_ and give it to replaceState, which tells
 * the listeners. The student map and the selected fields describe the same choices, so a setter
 * with a column changes both in one step. The counts of running work tell startLoadsSettled when
 * loads, cloud refresh and report card snapshots have ended.
 */
#include "app/features/student_dashboard/state/student_dashboard_controller.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/next_turn.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_result_metrics.h"
#include "app/db_helper/student_rows.h"
#include "app/features/stories/centre_story_repo.h"
#include "app/features/student_sync/settings_repository.h"
#include "app/features/student_sync/student_cloud_migration_service.h"
#include "app/features/student_sync/student_report_card_sync_repository.h"
#include "app/features/student_sync/student_results_cloud_repository.h"
#include "app/utils/lesson_sections.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessaly::student_dashboard {

namespace rules = dashboard_rules;
using State = StudentDashboardState;

namespace {

// The feature names under which selected files are stored. The saving methods and
// loadSavedSelections must use the same ones, or a saved choice is not found again.
const QString kAdvFeature = QStringLiteral("percept_spelling_adv");
const QString kTicketFeature = QStringLiteral("ticket_settings");
const QString kHangmanFeature = QStringLiteral("hangman_settings");

bool isNone(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString key(const char* k) {
    return QString::fromLatin1(k);
}

// A key that is absent is read as an invalid QVariant, so it is treated like a column without a
// value.
std::optional<QString> textAt(const QVariantMap& map, const char* k) {
    return rules::textOf(map.value(key(k)));
}

// Tells numbered placeholders from real story codes: "STORY12" matches, "STORY12B" and "TOM"
// don't. normalizeStudent and applySettingsToState use it so that such a code doesn't replace a
// value already there.
bool isGenericStory(const QString& code) {
    static const QRegularExpression generic(QStringLiteral("^STORY\\d+$"));
    return generic.match(code).hasMatch();
}

// Integers stay as they are; other values by their text as a whole number.
std::optional<qint64> wholeFromText(const QVariant& v) {
    if (isNone(v) || v.typeId() == QMetaType::Bool)
        return std::nullopt;
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong)
        return v.toLongLong();
    bool ok = false;
    // Text with a fraction, such as "120.5", gives nothing here; it is not rounded.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> realFromText(const QVariant& v) {
    if (isNone(v) || v.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// The ticket choice as the integer column stores it: "1" or "0". True, "true", "yes" and
// numbers other than 0 count as chosen.
QString ticketSelectedText(const QVariant& v) {
    if (isNone(v))
        return QStringLiteral("0");
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    const QString t = v.toString().trimmed().toLower();
    if (t == u"true" || t == u"yes")
        return QStringLiteral("1");
    // Reached by numbers and by text that is neither "true" nor "yes": "2" gives "1", "0" gives
    // "0", and text that is no number counts as not chosen.
    if (const auto n = rules::toInt(v))
        return *n != 0 ? QStringLiteral("1") : QStringLiteral("0");
    return QStringLiteral("0");
}

QString sectionsJson(const QStringList& ids) {
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(json::toStd(id));
    return QString::fromUtf8(json::dump(list));
}

// Steps that may go on after their time-out or without being awaited hold their service, so
// it lives until they end.
QCoro::Task<void> reconcileHeld(std::shared_ptr<student_sync::StudentCloudMigrationService> m,
                                QString slug, QVariantMap student) {
    auto run = m->reconcileStudent(std::move(slug), std::move(student));
    co_await std::move(run);
}

QCoro::Task<db::SqlRows>
remoteResultsHeld(std::shared_ptr<student_sync::StudentResultsCloudRepository> r, QString slug) {
    auto load = r->loadRemoteResults(std::move(slug));
    db::SqlRows rows = co_await std::move(load);
    co_return rows;
}

QCoro::Task<void> snapshotHeld(std::shared_ptr<student_sync::StudentReportCardSyncRepository> cards,
                               db::SqlRows rows, QString slug) {
    auto refresh = cards->refreshSnapshotFromRows(std::move(rows), std::move(slug));
    co_await std::move(refresh);
}

} // namespace

// Splits typed text into a story code and the label to show. The label is the trimmed text; if the
// slug rules give no code, the text itself becomes one without blanks and in capitals, so "my
// story" gives "MYSTORY". Blank text gives an empty result.
StorySelectionResult parseStorySelection(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString story = db::normalizeStorySlug(trimmed);
    if (story.isEmpty())
        story = trimmed.simplified().remove(u' ').toUpper();
    return {story, trimmed};
}

StudentDashboardController::StudentDashboardController(StudentDashboardServices services)
    : services_(std::move(services)) {
    // These two are used without a check further on. The other services may be absent, and each is
    // tested before it is used.
    if (!services_.database || !services_.settings)
        throw std::invalid_argument("StudentDashboardController needs a database and settings");
}

StudentDashboardController::~StudentDashboardController() = default;

// The slug in the current map goes before the one given to build, so it follows a reloaded row. An
// empty result tells the loading and saving methods that there is no stored row to work on.
QString StudentDashboardController::slug() const {
    QString slug = textAt(state_.student, "slug").value_or(QString());
    if (slug.isEmpty())
        slug = args_.slug;
    // A learner not stored yet has a made-up slug: nothing is written for it.
    if (slug.startsWith(QStringLiteral("__new_")))
        return {};
    return slug;
}

int StudentDashboardController::listen(Listener listener) {
    const int id = ++nextListener_;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void StudentDashboardController::unlisten(int id) {
    listeners_.erase(id);
}

// Puts the new state in place before the first listener runs, so a listener that reads the
// controller sees the same state it is handed. If a listener changes the state again, that inner
// round finishes first, and the listeners left in the outer round get the newest state.
void StudentDashboardController::replaceState(State next) {
    State previous = std::move(state_);
    state_ = std::move(next);
    const auto listeners = listeners_; // a listener may unlisten
    for (const auto& [id, listener] : listeners) {
        // The loop runs over a copy, so a listener removed by an earlier one in the same round
        // must be skipped here. One added during the round is first called at the next change.
        if (listeners_.count(id))
            listener(previous, state_);
    }
}

// Returns a changed copy and leaves state_ alone. An update with an invalid QVariant stays in the
// map as a key without a value, which is how setters clear a column.
QVariantMap StudentDashboardController::withUpdates(const QVariantMap& updates) const {
    QVariantMap map = state_.student;
    for (auto it = updates.cbegin(); it != updates.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

void StudentDashboardController::updateStudent(const QVariantMap& updates) {
    State::Changes c;
    c.student = withUpdates(updates);
    replaceState(state_.copyWith(c));
}

// Joins both lists and leaves the ordering to orderedResults. loadResults passes an empty second
// list just to get stored rows into that order.
ResultRows StudentDashboardController::mergeResults(const ResultRows& a,
                                                    const ResultRows& b) const {
    ResultRows all = a;
    all.append(b);
    return db::StudentResultMetrics::orderedResults(all, slug());
}

// Brings the map given to build into the form the rest of the class expects. Older key names are
// tried in turn, and the first usable value is written under the online_ name.
QVariantMap StudentDashboardController::normalizeStudent(const QVariantMap& student) {
    QVariantMap map = student;
    // The first code that is not a numbered placeholder wins. If none is found, online_story stays
    // as it was given.
    for (const char* k : {"online_story", "story_slug", "online_story_slug", "last_story_slug"}) {
        const QString code = db::normalizeStorySlug(textAt(map, k).value_or(QString()));
        if (!code.isEmpty() && !isGenericStory(code)) {
            map.insert(key("online_story"), code);
            break;
        }
    }
    // online_story comes last, so the code, perhaps just set above, serves as the label only when
    // no real name is present.
    for (const char* k :
         {"online_story_label", "online_story_name", "story_name", "storyName", "online_story"}) {
        const auto text = textAt(map, k);
        if (text && !text->trimmed().isEmpty()) {
            map.insert(key("online_story_label"), *text);
            break;
        }
    }
    // Percept reading always ends up with one of three codes. ML51 stands unless the first code
    // found is ML52 or ML53.
    QString reading = QStringLiteral("ML51");
    for (const char* k : {"online_percep_reading", "percep_reading"}) {
        const QString code =
            db::normalizeLessonFileCode(textAt(map, k).value_or(QString()), true).toUpper();
        if (!code.isEmpty()) {
            if (code == u"ML51" || code == u"ML52" || code == u"ML53")
                reading = code;
            // The search ends at the first code found, even one outside the three. An unknown code
            // in online_percep_reading therefore gives ML51, and percep_reading is not looked at.
            break;
        }
    }
    map.insert(key("online_percep_reading"), reading);
    // Finds the first key with a usable lesson code. There is no default here, unlike for percept
    // reading, so without a code the spelling columns are left untouched.
    const auto firstCode =
        [&map](std::initializer_list<const char*> keys) -> std::optional<QString> {
        for (const char* k : keys) {
            const QString code = db::normalizeLessonFileCode(textAt(map, k).value_or(QString()));
            if (!code.isEmpty())
                return code;
        }
        return std::nullopt;
    };
    if (const auto code = firstCode({"online_percep_spelling", "percep_spelling"}))
        map.insert(key("online_percep_spelling"), *code);
    if (const auto code = firstCode({"online_percep_spelling_adv", "percep_spelling_adv"}))
        map.insert(key("online_percep_spelling_adv"), *code);
    return map;
}

// Sets the first state and starts the loads, and may be called once only. The controller must
// already be owned by a shared_ptr, because the loads call shared_from_this.
StudentDashboardState StudentDashboardController::build(StudentDashboardArgs args) {
    if (built_)
        throw std::logic_error("a dashboard controller is built once");
    built_ = true;
    args_ = std::move(args);
    // Assigned directly, not through replaceState, so listeners are not told of the first state;
    // the caller gets it as the return value.
    state_ = State::fromStudent(normalizeStudent(args_.student));
    // Saved selections, results, centre story names, settings and the one reload of the row.
    for (int which = 0; which < 5; ++which) {
        // Counted before the load starts, so startLoadsSettled can't find a count of 0 while loads
        // are still to come.
        ++loadsRunning_;
        async::detach(QStringLiteral("student.dashboard.load"), startLoad(which));
    }
    State first = state_;
    return first;
}

// Runs one of the five loads, numbered in the order named in build. Errors end here in the log, so
// one failing load does not stop the others.
QCoro::Task<void> StudentDashboardController::startLoad(int which) {
    const auto self = shared_from_this();
    // A QCoro task starts running as soon as it is called. Waiting for the next turn lets build
    // return its first state before a load changes it.
    co_await async::NextTurn{};
    try {
        switch (which) {
        case 0: {
            auto load = loadSavedSelections();
            co_await std::move(load);
            break;
        }
        case 1: {
            auto load = loadResults();
            co_await std::move(load);
            break;
        }
        case 2: {
            auto load = loadCentreStoryLabels();
            co_await std::move(load);
            break;
        }
        case 3: {
            auto load = loadSettingsFromIdentity();
            co_await std::move(load);
            break;
        }
        default: {
            auto load = refreshStudentFromDb();
            co_await std::move(load);
            break;
        }
        }
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] failed: ") +
                 logErrorText(std::current_exception()));
    }
    // Placed after the catch so that a failed load is counted down as well; otherwise
    // startLoadsSettled would wait for ever.
    --loadsRunning_;
    noteLoadEnded();
}

// Called whenever a piece of background work ends. The signal goes out each time, but the gate
// opens only when no load, cloud refresh or snapshot is left.
void StudentDashboardController::noteLoadEnded() {
    Q_EMIT loadsChanged();
    if (settled_ && loadsRunning_ == 0 && !cloudRefresh_ && snapshotsRunning_ == 0)
        settled_->open();
}

// Waits until all background work is done. The condition is tested again after each wake-up,
// because new work may have begun between the opening of the gate and this coroutine going on.
QCoro::Task<void> StudentDashboardController::startLoadsSettled() {
    const auto self = shared_from_this();
    while (loadsRunning_ > 0 || cloudRefresh_ || snapshotsRunning_ > 0) {
        // An opened gate would let the wait through at once, so a new one is made. Callers that
        // wait at the same time share the gate that is still closed.
        if (!settled_ || settled_->isOpen())
            settled_ = std::make_shared<async::Gate>();
        // The local pointer keeps this gate alive if another caller replaces settled_ during the
        // wait.
        const std::shared_ptr<async::Gate> gate = settled_;
        auto wait = gate->wait();
        co_await std::move(wait);
    }
}

// Rebuilds the state from the stored row. A learner without a slug or without a row keeps the
// present state, and errors are logged and not passed on.
QCoro::Task<void> StudentDashboardController::refreshStudentFromDb() {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    if (slug.isEmpty())
        co_return;
    try {
        auto read = services_.database->getStudentByNumber(slug);
        const std::optional<QVariantMap> row = co_await std::move(read);
        if (!row)
            co_return;
        // The new state starts from the row alone. Only the results and the facts about where the
        // settings came from are carried over; a new state field that must survive a reload has to
        // be added to this list.
        State next = State::fromStudent(*row);
        next.results = state_.results;
        next.settingsSource = state_.settingsSource;
        next.settingsFirestorePath = state_.settingsFirestorePath;
        next.localSettingsAvailable = state_.localSettingsAvailable;
        next.firestoreSettingsAvailable = state_.firestoreSettingsAvailable;
        next.gatewaySettingsAvailable = state_.gatewaySettingsAvailable;
        next.settingsCloudFailureReason = state_.settingsCloudFailureReason;
        replaceState(std::move(next));
        // Must follow the replacement, since selections that live outside the row would be lost
        // with the old state. The results carried over stay visible until loadResults has new
        // ones.
        auto selections = loadSavedSelections();
        co_await std::move(selections);
        auto results = loadResults();
        co_await std::move(results);
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] reload skipped: ") +
                 logErrorText(std::current_exception()));
    }
}

// Fills gaps in the state from the selected files stored for this learner. For the advanced
// spelling list and the ticket settings a value in the row wins over the saved file.
QCoro::Task<void> StudentDashboardController::loadSavedSelections() {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    if (slug.isEmpty())
        co_return;
    try {
        auto a = services_.database->getSelectedFile(kAdvFeature, slug);
        const auto adv = co_await std::move(a);
        auto t = services_.database->getSelectedFile(kTicketFeature, slug);
        const auto ticket = co_await std::move(t);
        auto h = services_.database->getSelectedFile(kHangmanFeature, slug);
        const auto hangman = co_await std::move(h);

        State::Changes c;
        QVariantMap updates;
        // Tested after the three reads, so a column that another load filled in the meantime is
        // respected.
        if (adv && isNone(state_.student.value(key("online_percep_spelling_adv")))) {
            const QString name = rules::textOf(adv->value(key("file_name"))).value_or(QString());
            if (!name.isEmpty()) {
                updates.insert(key("online_percep_spelling_adv"), name);
                const auto speed = wholeFromText(adv->value(key("speed_ms")));
                if (speed)
                    updates.insert(key("online_percep_spelling_adv_speed"),
                                   QString::number(*speed));
                c.selectedPerceptSpellingAdvStory = name;
                // A saved list without a readable speed keeps the present speed, and the speed
                // column is then left alone.
                c.advSpellingFlashSpeedMs = speed ? int(*speed) : state_.advSpellingFlashSpeedMs;
            }
        }
        if (ticket) {
            // The saved group is taken as stored.
            const auto group = rules::textOf(ticket->value(key("file_name")));
            if (isNone(state_.student.value(key("online_ticket_group"))) && group)
                c.selectedTicketGroup = *group;
            // Group and speed are judged separately, so a row that has just one of them still gets
            // the other from the saved file. Only the selected fields change, not the student map.
            if (isNone(state_.student.value(key("online_ticket_speed")))) {
                const QVariant speed = ticket->value(key("speed_ms"));
                if (!isNone(speed))
                    c.ticketSpeedMs = speed.toDouble();
            }
        }
        // The hangman level has no column in the row, so a saved level that isn't empty always
        // replaces the one in the state.
        if (hangman) {
            const QString level =
                rules::textOf(hangman->value(key("file_name"))).value_or(QString());
            if (!level.isEmpty())
                c.selectedHangmanLevel = level;
        }
        if (!updates.isEmpty())
            c.student = withUpdates(updates);
        // All finds go in with one change, so listeners are told once. The copy is made from the
        // state as it is now, after the waits.
        replaceState(state_.copyWith(c));
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] saved selections skipped: ") +
                 logErrorText(std::current_exception()));
    }
}

// Shows the stored results first and then starts the cloud refresh, which replaces them later with
// the merged list. Offline, the stored rows simply stay.
QCoro::Task<void> StudentDashboardController::loadResults() {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    State::Changes c;
    if (slug.isEmpty()) {
        // Without a slug there is nothing to read. An empty list is set as data so that the
        // results don't stay in the loading state.
        c.results = AsyncValue<ResultRows>::data({});
        replaceState(state_.copyWith(c));
        co_return;
    }
    try {
        auto read = services_.database->getAllResultsBySlug(slug);
        const db::SqlRows rows = co_await std::move(read);
        c.results = AsyncValue<ResultRows>::data(mergeResults(rows, {}));
        replaceState(state_.copyWith(c));
        scheduleRemoteResultsRefresh(slug, state_.student);
    } catch (...) {
        c.results = AsyncValue<ResultRows>::failed(logErrorText(std::current_exception()));
        replaceState(state_.copyWith(c));
    }
}

void StudentDashboardController::scheduleRemoteResultsRefresh(const QString& slug,
                                                              const QVariantMap& student) {
    // A refresh for the same slug is already on its way, so repeated loads don't start a second
    // one. Another slug goes ahead and takes over the marker.
    if (cloudRefresh_ && *cloudRefresh_ == slug)
        return;
    cloudRefresh_ = slug;
    // The number marks the newest refresh. It is compared at the end of refreshResultsFromCloud to
    // decide who may clear the marker.
    const int token = ++cloudRefreshToken_;
    async::detach(QStringLiteral("student.dashboard.cloud"),
                  refreshResultsFromCloud(slug, student, token));
}

// Reconciles the learner, collects cloud and home lesson rows, merges them with the stored ones
// and shows the result. The slug and map are taken by value, so they stay valid across the waits
// even if the state is replaced.
QCoro::Task<void>
StudentDashboardController::refreshResultsFromCloud(QString slug, QVariantMap student, int token) {
    const auto self = shared_from_this();
    try {
        if (services_.migration) {
            // An error or time-out here goes to the outer catch and ends the refresh, so the
            // stored results already shown stay.
            auto reconcile = async::withTimeout(reconcileHeld(services_.migration, slug, student),
                                                services_.reconcileLimit,
                                                QStringLiteral("result reconciliation"));
            co_await std::move(reconcile);
        }
        db::SqlRows cloud;
        if (services_.cloudResults) {
            try {
                // A time-out counts as no cloud rows and the merge goes on. Other errors are not
                // caught here and end the refresh.
                auto load = async::withTimeout(remoteResultsHeld(services_.cloudResults, slug),
                                               services_.cloudResultsLimit,
                                               QStringLiteral("cloud results"));
                cloud = co_await std::move(load);
            } catch (const StepTimeoutException&) {
                cloud.clear();
            }
        }
        // Read again after the reconciliation, because that step may have changed the stored rows
        // since loadResults read them.
        auto read = services_.database->getAllResultsBySlug(slug);
        const db::SqlRows local = co_await std::move(read);
        QList<QVariantMap> home;
        if (services_.homeResults) {
            try {
                auto load =
                    async::withTimeout(services_.homeResults(slug), services_.homeResultsLimit,
                                       QStringLiteral("home lesson results"));
                home = co_await std::move(load);
            } catch (const StepTimeoutException&) {
                home.clear();
            }
        }
        // Home lesson rows join the cloud rows, so mergeResults sees the stored rows first and
        // everything from outside after them.
        cloud.append(home);
        const ResultRows merged = mergeResults(local, cloud);
        State::Changes c;
        c.results = AsyncValue<ResultRows>::data(merged);
        replaceState(state_.copyWith(c));
        if (services_.reportCards)
            async::detach(QStringLiteral("student.dashboard.report.card"),
                          refreshReportCard(merged, slug));
    } catch (...) {
        debugLog(QStringLiteral("Student dashboard cloud results refresh skipped: ") +
                 logErrorText(std::current_exception()));
    }
    // Only the newest refresh clears the marker. If refresh 1 for one slug ends while refresh 2
    // for another is running, 1 differs from 2 and the marker stays, so startLoadsSettled keeps
    // waiting for the second.
    if (token == cloudRefreshToken_) {
        cloudRefresh_.reset();
        noteLoadEnded();
    }
}

QCoro::Task<void> StudentDashboardController::refreshReportCard(db::SqlRows rows, QString slug) {
    const auto self = shared_from_this();
    // The task runs up to its first wait when it is called, so this count is raised before the
    // cloud refresh clears its marker. The gate can't open in between.
    ++snapshotsRunning_;
    try {
        auto refresh = snapshotHeld(services_.reportCards, std::move(rows), std::move(slug));
        co_await std::move(refresh);
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] report card refresh skipped: ") +
                 logErrorText(std::current_exception()));
    }
    --snapshotsRunning_;
    noteLoadEnded();
}

QCoro::Task<void> StudentDashboardController::refreshResults() {
    const auto self = shared_from_this();
    auto load = loadResults();
    co_await std::move(load);
}

// Applies the settings in two rounds: the local copy first, so the dashboard has values early,
// then the refreshed settings over them. If the refresh brings no settings, the local round
// stands.
QCoro::Task<void> StudentDashboardController::loadSettingsFromIdentity() {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    services_.settings->startBackgroundSync();
    auto seed = services_.settings->loadOrSeed(slug, state_.student);
    const std::optional<repositories::StudentSettings> local = co_await std::move(seed);
    if (local) {
        applySettingsToState(db::variantMapFromJson(local->data));
        State::Changes c;
        c.settingsSource = QStringLiteral("local");
        // Settings that are empty or no JSON object don't count as available, even though a record
        // was found.
        c.localSettingsAvailable = local->data.is_object() && !local->data.empty();
        replaceState(state_.copyWith(c));
    }
    auto refresh = services_.settings->refreshFromIdentityDetailed(slug, state_.student);
    const repositories::SettingsRefreshResult result = co_await std::move(refresh);
    if (result.settings) {
        applySettingsToState(db::variantMapFromJson(result.settings->data));
        State::Changes c;
        c.settingsSource = result.source;
        c.settingsFirestorePath = result.documentPath;
        c.localSettingsAvailable = result.localAvailable;
        c.firestoreSettingsAvailable = result.firestoreAvailable;
        c.gatewaySettingsAvailable = result.gatewayAvailable;
        // The old failure reason is dropped only if the refresh reached Firestore; otherwise it
        // stays visible.
        c.clearSettingsCloudFailureReason = result.firestoreAvailable;
        State next = state_.copyWith(c);
        // An unset field in Changes means no change, so a missing path must be cleared by hand or
        // the previous one would remain.
        if (!result.documentPath)
            next.settingsFirestorePath.reset();
        replaceState(std::move(next));
    }
}

// Puts a settings map into both the student map and the selected fields, and then replaces the
// state once. Keys that are absent leave their values alone, so a partial map such as one with
// only ticket settings is fine for the columns; an empty map does nothing.
void StudentDashboardController::applySettingsToState(const QVariantMap& given) {
    if (given.isEmpty())
        return;
    // The file codes are normalized in a copy before anything is read from it, so the columns and
    // the selected fields get the same code. A value for which no code is found stays as given.
    QVariantMap s = given;
    const auto text = [&s](const char* k) { return rules::textOf(s.value(key(k))); };
    if (const auto story = text("story")) {
        const QString code = db::normalizeStorySlug(*story);
        if (!code.isEmpty() && !isGenericStory(code))
            s.insert(key("story"), code);
    }
    if (const auto file = text("percepReadingFile")) {
        const QString code = db::normalizeLessonFileCode(*file, true);
        if (!code.isEmpty())
            s.insert(key("percepReadingFile"), code);
    }
    for (const char* k : {"percepSpellingFile", "percepSpellingAdvFile"}) {
        if (const auto file = text(k)) {
            const QString code = db::normalizeLessonFileCode(*file);
            if (!code.isEmpty())
                s.insert(key(k), code);
        }
    }

    QVariantMap updates;
    // Takes one setting over to its column. An absent key leaves the column out of the updates, a
    // key without a value clears it, and asText turns numbers into text as buildUpdatePayload does
    // for speeds, so 120 becomes "120".
    const auto copy = [&s, &updates](const char* from, const char* to, bool asText) {
        if (!s.contains(key(from)))
            return;
        const QVariant v = s.value(key(from));
        if (isNone(v))
            updates.insert(key(to), QVariant());
        else
            updates.insert(key(to), asText ? QVariant(*rules::textOf(v)) : v);
    };
    copy("school_grade", "school_grade", false);
    // One setting feeds two columns, learning_language and online_language, which
    // buildUpdatePayload also writes with the same value.
    copy("language", "learning_language", false);
    copy("language", "online_language", false);
    copy("level", "online_level", false);
    copy("story", "online_story", false);
    copy("storyLabel", "online_story_label", false);
    copy("readingWpm", "online_reading_speed", true);
    copy("readingMethod", "online_reading_method", false);
    copy("spellingMs", "online_spelling_speed", true);
    copy("percepReadingFile", "online_percep_reading", false);
    copy("percepReadingSpeed", "online_percep_reading_speed", true);
    copy("percepReadingMethod", "online_percep_reading_method", false);
    copy("percepSpellingFile", "online_percep_spelling", false);
    copy("percepSpellingSpeedMs", "online_percep_spelling_speed", true);
    copy("percepSpellingAdvFile", "online_percep_spelling_adv", false);
    copy("percepSpellingAdvSpeedMs", "online_percep_spelling_adv_speed", true);
    copy("ticketGroup", "online_ticket_group", false);
    copy("ticketSpeedMs", "online_ticket_speed", true);
    copy("ticketType", "online_ticket_type", false);
    copy("ticketSelected", "online_ticket_selected", false);
    if (s.contains(key("lessonSections"))) {
        // A section list that can't be parsed is left out, so the sections already in the map
        // remain.
        if (const auto ids = play::parseLessonSections(s.value(key("lessonSections"))))
            updates.insert(key("online_lesson_sections"), sectionsJson(*ids));
    }

    State next = state_;
    const QString method = text("readingMethod").value_or(QString());
    if (!method.isEmpty())
        next.readingModeCode = method;
    // The label is worked out from the code each time, so the two can't drift apart.
    next.readingModeLabel = rules::displayFromCode(next.readingModeCode);
    // Gives the setting as a whole number, or the current value if the key is absent or
    // unreadable: "abc" with 120 selected keeps 120.
    const auto whole = [&s](const char* k, int current) {
        if (!s.contains(key(k)))
            return current;
        const auto n = wholeFromText(s.value(key(k)));
        return n ? int(*n) : current;
    };
    next.selectedReadingWpm = whole("readingWpm", next.selectedReadingWpm);
    next.selectedPerceptWpm = whole("percepReadingSpeed", next.selectedPerceptWpm);
    next.spellingFlashSpeedMs = whole("spellingMs", next.spellingFlashSpeedMs);
    next.advSpellingFlashSpeedMs = whole("percepSpellingAdvSpeedMs", next.advSpellingFlashSpeedMs);
    // Like the helper above for speeds that may have a fraction, so "12.5" is kept as 12.5.
    const auto real = [&s](const char* k, double current) {
        if (!s.contains(key(k)))
            return current;
        const QVariant v = s.value(key(k));
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            return v.toDouble();
        return realFromText(v).value_or(current);
    };
    next.perceptSpellingMs = real("percepSpellingSpeedMs", next.perceptSpellingMs);
    next.ticketSpeedMs = real("ticketSpeedMs", next.ticketSpeedMs);
    next.selectedTicketMode = rules::normalizeTicketMode(text("ticketType"));
    const auto textField = [&text](const char* k, QString& field) {
        if (const auto t = text(k))
            field = *t;
    };
    // A setting without text leaves the selected field as it is. The student map follows the other
    // rule set by copy, where an empty setting clears the column.
    const auto optionalField = [&text](const char* k, std::optional<QString>& field) {
        if (const auto t = text(k))
            field = *t;
    };
    textField("language", next.selectedLanguage);
    textField("level", next.selectedLevel);
    optionalField("story", next.selectedStory);
    optionalField("storyLabel", next.selectedStoryLabel);
    optionalField("percepReadingFile", next.selectedPerceptReadingStory);
    optionalField("percepSpellingFile", next.selectedPerceptSpellingStory);
    optionalField("percepSpellingAdvFile", next.selectedPerceptSpellingAdvStory);
    textField("ticketGroup", next.selectedTicketGroup);
    // If the settings name the key at all, its text decides the category and group, even when it
    // is empty. Only without the key are they taken from the list selected so far.
    const std::optional<QString> spellingFile = s.contains(key("percepSpellingFile"))
                                                    ? text("percepSpellingFile")
                                                    : next.selectedPerceptSpellingStory;
    next.perceptCategory = rules::derivePerceptCategory(spellingFile);
    next.perceptGroup = rules::derivePerceptGroup(spellingFile);
    next.student = withUpdates(updates);
    replaceState(std::move(next));
}

// Looks for the centre under both spellings of its key. An empty answer leaves the names already
// held in place.
QCoro::Task<void> StudentDashboardController::loadCentreStoryLabels() {
    const auto self = shared_from_this();
    QString franchise = textAt(state_.student, "franchise_id").value_or(QString());
    if (franchise.isEmpty())
        franchise = textAt(state_.student, "franchiseId").value_or(QString());
    if (franchise.isEmpty() || !services_.centreStories)
        co_return;
    try {
        auto list = services_.centreStories->listAllStoryLabels(franchise);
        const QMap<QString, QString> labels = co_await std::move(list);
        if (!labels.isEmpty()) {
            State::Changes c;
            c.centreStoryLabels = labels;
            replaceState(state_.copyWith(c));
        }
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] centre story names skipped: ") +
                 logErrorText(std::current_exception()));
    }
}

// Runs a full refresh in a fixed order. The first two steps have their own catch, so a failed
// queue or reconciliation doesn't keep the dashboard from reading what is there.
QCoro::Task<void> StudentDashboardController::refreshDashboardSync() {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    if (slug.isEmpty())
        co_return;
    try {
        auto drain = services_.settings->drainSyncQueue();
        co_await std::move(drain);
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] drain skipped: ") +
                 logErrorText(std::current_exception()));
    }
    if (services_.migration) {
        try {
            auto reconcile = services_.migration->reconcileStudent(slug);
            co_await std::move(reconcile);
        } catch (...) {
            debugLog(QStringLiteral("[student.dashboard] reconcile skipped: ") +
                     logErrorText(std::current_exception()));
        }
    }
    // The row is read after the settings step, and the centre names come last because
    // refreshStudentFromDb does not carry them over into the new state.
    auto settings = loadSettingsFromIdentity();
    co_await std::move(settings);
    auto reload = refreshStudentFromDb();
    co_await std::move(reload);
    auto results = refreshResults();
    co_await std::move(results);
    auto labels = loadCentreStoryLabels();
    co_await std::move(labels);
}

// ---- Editing ----

void StudentDashboardController::setLanguage(const QString& language) {
    State next = state_;
    // Stories and lists belong to a language, so a change sets level 1 and clears the choices in
    // the columns and in the selected fields alike. A choice left in one of them could come back
    // with the next save or reload.
    next.student = withUpdates({{key("learning_language"), language},
                                {key("online_level"), QStringLiteral("1")},
                                {key("online_story"), QVariant()},
                                {key("online_percep_reading"), QVariant()},
                                {key("online_percep_spelling"), QVariant()},
                                {key("online_percep_spelling_adv"), QVariant()}});
    next.selectedLanguage = language;
    next.selectedLevel = QStringLiteral("1");
    next.selectedStory.reset();
    next.selectedTxt.reset();
    next.selectedSpl.reset();
    next.selectedBgp.reset();
    next.selectedPerceptReadingStory.reset();
    next.selectedPerceptSpellingStory.reset();
    next.selectedPerceptSpellingAdvStory.reset();
    replaceState(std::move(next));
}

void StudentDashboardController::setLevel(const QString& level) {
    State next = state_;
    next.student = withUpdates({{key("online_level"), level}});
    next.selectedLevel = level;
    replaceState(std::move(next));
}

// Sets the story with the files that go with it. Without a label the story code serves as one;
// without a story the column is cleared, and so is the label if none is given.
void StudentDashboardController::setStorySelection(std::optional<QString> bgp,
                                                   std::optional<QString> spl,
                                                   std::optional<QString> story,
                                                   std::optional<QString> txt,
                                                   std::optional<QString> label) {
    if (!label)
        label = story;
    State next = state_;
    next.student =
        withUpdates({{key("online_story"), story ? QVariant(*story) : QVariant()},
                     {key("online_story_label"), label ? QVariant(*label) : QVariant()}});
    next.selectedStory = story;
    next.selectedStoryLabel = label;
    next.selectedTxt = txt;
    next.selectedSpl = spl;
    next.selectedBgp = bgp;
    replaceState(std::move(next));
}

void StudentDashboardController::setReadingModeLabel(const QString& label) {
    // One mode serves both reading and percept reading, so both method columns get the same code.
    const QString code = rules::codeFromDisplay(label);
    State next = state_;
    next.student = withUpdates(
        {{key("online_reading_method"), code}, {key("online_percep_reading_method"), code}});
    next.readingModeCode = code;
    next.readingModeLabel = rules::displayFromCode(code);
    replaceState(std::move(next));
}

void StudentDashboardController::setReadingWpm(int wpm) {
    const int v = std::clamp(wpm, 0, 1000);
    State next = state_;
    next.student = withUpdates({{key("online_reading_speed"), QString::number(v)}});
    next.selectedReadingWpm = v;
    // A speed of 0 means no pacing, so the mode goes to full. Negative input ends here as well,
    // since the clamp turns -5 into 0.
    if (v == 0) {
        next.readingModeCode = QStringLiteral("full");
        next.readingModeLabel = QStringLiteral("Full");
    }
    replaceState(std::move(next));
}

void StudentDashboardController::setSpellingFlashSpeed(int ms) {
    // The same bounds of 10 to 2500 ms that computeAdjustments uses for its proposals, so an
    // accepted proposal is stored unchanged.
    const int v = std::clamp(ms, 10, 2500);
    State next = state_;
    next.student = withUpdates({{key("online_spelling_speed"), QString::number(v)}});
    next.spellingFlashSpeedMs = v;
    replaceState(std::move(next));
}

void StudentDashboardController::setPerceptWpm(int wpm) {
    const int v = std::clamp(wpm, 0, 1000);
    State next = state_;
    next.student = withUpdates({{key("online_percep_reading_speed"), QString::number(v)}});
    next.selectedPerceptWpm = v;
    replaceState(std::move(next));
}

void StudentDashboardController::setPerceptReadingStory(const QString& story) {
    State next = state_;
    next.student = withUpdates({{key("online_percep_reading"), story}});
    next.selectedPerceptReadingStory = story;
    replaceState(std::move(next));
}

void StudentDashboardController::setPerceptSpellingStory(const QString& list) {
    State next = state_;
    next.student = withUpdates({{key("online_percep_spelling"), list}});
    next.selectedPerceptSpellingStory = list;
    replaceState(std::move(next));
}

void StudentDashboardController::setPerceptGroup(const QString& group) {
    State::Changes c;
    c.perceptGroup = group;
    replaceState(state_.copyWith(c));
}

void StudentDashboardController::setPerceptCategory(const QString& category) {
    State::Changes c;
    c.perceptCategory = category;
    replaceState(state_.copyWith(c));
}

void StudentDashboardController::setPerceptSpellingMs(double ms) {
    const double v = std::clamp(ms, 10.0, 2500.0);
    State next = state_;
    // A real's text keeps its decimal point: 250 is written "250.0".
    QString text = QString::number(v, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    next.student = withUpdates({{key("online_percep_spelling_speed"), text}});
    next.perceptSpellingMs = v;
    replaceState(std::move(next));
}

void StudentDashboardController::setAdvPerceptSpeed(int ms) {
    const int v = std::clamp(ms, 10, 2500);
    State next = state_;
    next.student = withUpdates({{key("online_percep_spelling_adv_speed"), QString::number(v)}});
    next.advSpellingFlashSpeedMs = v;
    replaceState(std::move(next));
}

void StudentDashboardController::setAdvPerceptStory(const QString& list) {
    State next = state_;
    next.student = withUpdates({{key("online_percep_spelling_adv"), list}});
    next.selectedPerceptSpellingAdvStory = list;
    replaceState(std::move(next));
}

void StudentDashboardController::setTicketGroup(const QString& group) {
    // Normalized once, and that value goes to both the column and the selected field.
    const QString v = rules::normalizeTicketGroup(group);
    State next = state_;
    next.student = withUpdates({{key("online_ticket_group"), v}});
    next.selectedTicketGroup = v;
    replaceState(std::move(next));
}

void StudentDashboardController::setTicketMode(const QString& mode) {
    const QString v = rules::normalizeTicketMode(mode);
    State next = state_;
    next.student = withUpdates({{key("online_ticket_type"), v}});
    next.selectedTicketMode = v;
    replaceState(std::move(next));
}

void StudentDashboardController::setTicketSpeed(double ms) {
    const double v = std::clamp(ms, 10.0, 2500.0);
    State next = state_;
    // The column gets whole milliseconds with the fraction cut off, while the state keeps it:
    // 120.7 is stored as "120" and held as 120.7.
    next.student = withUpdates({{key("online_ticket_speed"), QString::number(qint64(v))}});
    next.ticketSpeedMs = v;
    replaceState(std::move(next));
}

// This choice has no column in the student map, so it is written to the selected files at once and
// not by saveSettings. The state changes first, and the write runs on its own without holding up
// the caller.
void StudentDashboardController::setHangmanLevel(const QString& level) {
    State::Changes c;
    c.selectedHangmanLevel = level;
    replaceState(state_.copyWith(c));
    const QString slug = this->slug();
    if (level.isEmpty() || slug.isEmpty())
        return;
    async::detach(QStringLiteral("student.dashboard.hangman"),
                  services_.database->upsertSelectedFile(kHangmanFeature, level,
                                                         state_.selectedLanguage, slug));
}

// Sets the sections and the ticket flag together, so the flag always says whether the list
// contains the ticket section. Input that can't be parsed changes nothing.
void StudentDashboardController::setLessonSections(const QVariant& sections) {
    const auto ids = play::parseLessonSections(sections);
    if (!ids)
        return;
    const bool ticket = ids->contains(play::lessonSectionId(play::LessonSection::ticket));
    // The column is an integer: "1" or "0", never the text "true".
    updateStudent(
        {{key("online_lesson_sections"), sectionsJson(*ids)},
         {key("online_ticket_selected"), ticket ? QStringLiteral("1") : QStringLiteral("0")}});
}

// ---- Saving ----

QVariantMap StudentDashboardController::buildUpdatePayload(const QString& givenName) const {
    // Turns the state into the columns to be stored, without changing the state. The story comes
    // from the selected code, else from the label, else "Story 1", so the row always gets a story
    // and a label.
    const State& s = state_;
    const QString name = givenName.trimmed();
    QString story = s.selectedStory.value_or(QString()).trimmed();
    QString label = s.selectedStoryLabel.value_or(QString()).trimmed();
    if (story.isEmpty())
        story = label;
    const StorySelectionResult selection =
        parseStorySelection(story.isEmpty() ? QStringLiteral("Story 1") : story);
    // A missing label is taken from the text that was parsed, so with "TOM" selected and no label,
    // "TOM" is stored as the label too.
    if (label.isEmpty())
        label = selection.onlineStoryLabel;
    if (label.isEmpty())
        label = QStringLiteral("Story 1");
    QString code = selection.onlineStory;
    if (code.isEmpty())
        code = db::normalizeStorySlug(label);
    if (code.isEmpty())
        code = label.simplified().remove(u' ').toUpper();

    QVariantMap p;
    // A blank given name keeps the name in the map; "New Student" is used only when the map has
    // none.
    QString storedName = name;
    if (storedName.isEmpty())
        storedName = textAt(s.student, "name").value_or(QStringLiteral("New Student"));
    p.insert(key("name"), storedName);
    // A map without the centre keeps the row's centre.
    const QVariant franchise = s.student.value(key("franchise_id"));
    if (!isNone(franchise))
        p.insert(key("franchise_id"), franchise);
    p.insert(key("learning_language"), s.selectedLanguage);
    p.insert(key("online_language"), s.selectedLanguage);
    p.insert(key("online_level"), s.selectedLevel);
    const auto grade = textAt(s.student, "school_grade");
    if (grade && !grade->isEmpty())
        p.insert(key("school_grade"), *grade);
    p.insert(key("online_story"), code);
    p.insert(key("online_story_label"), label);
    p.insert(key("online_reading_speed"), QString::number(s.selectedReadingWpm));
    // The same mode code is written for reading and percept reading, in line with
    // setReadingModeLabel.
    p.insert(key("online_reading_method"), s.readingModeCode);
    p.insert(key("online_spelling_speed"), QString::number(s.spellingFlashSpeedMs));
    // An unset percept reading choice is written as no value, while unset spelling lists below are
    // written as empty text.
    p.insert(key("online_percep_reading"),
             s.selectedPerceptReadingStory ? QVariant(*s.selectedPerceptReadingStory) : QVariant());
    p.insert(key("online_percep_reading_speed"), QString::number(s.selectedPerceptWpm));
    p.insert(key("online_percep_reading_method"), s.readingModeCode);
    p.insert(key("online_percep_spelling"), s.selectedPerceptSpellingStory.value_or(QString()));
    // Rounded to the nearest whole number, so 249.6 becomes "250". The ticket speed below is cut
    // instead, which gives "249".
    p.insert(key("online_percep_spelling_speed"),
             QString::number(std::llround(s.perceptSpellingMs)));
    p.insert(key("online_percep_spelling_adv"),
             s.selectedPerceptSpellingAdvStory.value_or(QString()));
    p.insert(key("online_percep_spelling_adv_speed"), QString::number(s.advSpellingFlashSpeedMs));
    p.insert(key("online_ticket_group"), s.selectedTicketGroup);
    p.insert(key("online_ticket_speed"), QString::number(qint64(s.ticketSpeedMs)));
    p.insert(key("online_ticket_type"), s.selectedTicketMode);
    p.insert(key("online_ticket_selected"),
             ticketSelectedText(s.student.value(key("online_ticket_selected"))));
    // Sections that can't be parsed are left out of the payload, so unreadable text is not written
    // back.
    if (const auto ids = play::parseLessonSections(s.student.value(key("online_lesson_sections"))))
        p.insert(key("online_lesson_sections"), sectionsJson(*ids));
    return p;
}

namespace {

// Builds the settings to be synced from the student map with the payload laid over it, so the
// values being saved win. The lesson settings go in last and would replace a name or grade under
// the same key.
QVariantMap identitySettings(const QVariantMap& student, const QVariantMap& payload) {
    QVariantMap merged = student;
    for (auto it = payload.cbegin(); it != payload.cend(); ++it)
        merged.insert(it.key(), it.value());
    QVariantMap out;
    out.insert(key("name"), payload.value(key("name")));
    const auto grade = textAt(payload, "school_grade");
    if (grade && !grade->isEmpty())
        out.insert(key("school_grade"), *grade);
    const QVariantMap lesson = play::lessonSettingsFromStudent(merged);
    for (auto it = lesson.cbegin(); it != lesson.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace

// Records where the settings stand after a save. The local copy counts as present in either case;
// the gateway counts only if the sync went through, and the message is kept as the failure reason
// only if it did not.
void StudentDashboardController::applySaveResult(const repositories::SettingsSaveResult& r) {
    State next = state_;
    next.settingsSource = r.synced ? QStringLiteral("gateway") : QStringLiteral("local");
    next.settingsFirestorePath = r.documentPath;
    next.localSettingsAvailable = true;
    next.firestoreSettingsAvailable = false;
    next.gatewaySettingsAvailable = r.synced;
    next.settingsCloudFailureReason = r.synced ? std::nullopt : r.message;
    replaceState(std::move(next));
}

// The shared steps of both saves. The callers check that the slug isn't empty, hold the controller
// alive and catch what is thrown, so this must not be called without them.
QCoro::Task<bool> StudentDashboardController::saveSteps(QString name, bool quick) {
    const QString slug = this->slug();
    // Taken once at the start, so all stores get the same values even if the learner's settings
    // are edited during the waits.
    const QVariantMap payload = buildUpdatePayload(name);
    auto write = services_.database->saveStudentDashboardSettings(payload, slug);
    co_await std::move(write);
    // Only after the write has succeeded does the map take over the payload. The sync below reads
    // the map and needs these values in it.
    updateStudent(payload);
    const QString adv = state_.selectedPerceptSpellingAdvStory.value_or(QString());
    // The list is also kept as a selected file, which loadSavedSelections falls back to when the
    // row has no list.
    if (!adv.isEmpty()) {
        auto select = services_.database->upsertSelectedFile(
            kAdvFeature, adv, state_.selectedLanguage, slug, state_.advSpellingFlashSpeedMs);
        co_await std::move(select);
    }
    if (!quick) {
        auto dump = services_.database->debugDumpStudent(slug);
        co_await std::move(dump);
    }
    const QVariantMap identity = identitySettings(state_.student, payload);
    auto save = services_.settings->saveAndSyncDetailed(slug, db::jsonFromVariant(identity),
                                                        state_.student, !quick);
    const repositories::SettingsSaveResult result = co_await std::move(save);
    applySaveResult(result);
    // The full save reads the row back, so the state shows what was really stored, and then tells
    // the holder of the student list. The quick save skips both.
    if (!quick) {
        auto reload = refreshStudentFromDb();
        co_await std::move(reload);
        if (services_.invalidateStudents)
            services_.invalidateStudents();
    }
    co_return true;
}

// Runs the full save and reports whether it worked. Errors go to the log and give an unsuccessful
// result; a learner without a slug gets the default result and nothing is written.
QCoro::Task<SaveSettingsResult> StudentDashboardController::saveSettings(QString name) {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    if (slug.isEmpty())
        co_return SaveSettingsResult{};
    State::Changes saving;
    saving.isSaving = true;
    replaceState(state_.copyWith(saving));
    bool success = false;
    try {
        auto steps = saveSteps(name, false);
        success = co_await std::move(steps);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ Failed to save settings for ") + slug +
                 QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
    // Applied to the state as it is after the steps, so their changes are kept. It follows the
    // catch, so a failed save also ends the saving mark.
    State::Changes done;
    done.isSaving = false;
    replaceState(state_.copyWith(done));
    co_return SaveSettingsResult{success};
}

// The short form of saveSettings, with the same saving mark and error handling but without the
// dump, the reload and the notice to the student list.
QCoro::Task<bool> StudentDashboardController::saveSettingsQuick(QString name) {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    if (slug.isEmpty())
        co_return false;
    State::Changes saving;
    saving.isSaving = true;
    replaceState(state_.copyWith(saving));
    bool success = false;
    try {
        auto steps = saveSteps(name, true);
        success = co_await std::move(steps);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ Failed quick-save settings for ") + slug +
                 QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
    State::Changes done;
    done.isSaving = false;
    replaceState(state_.copyWith(done));
    co_return success;
}

// Stores just the ticket settings, in three places: the row, the synced settings and the selected
// files. A failure ends the sequence at that step, is logged and does not reach the caller.
QCoro::Task<void> StudentDashboardController::saveTicketSettings() {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    const QString group = state_.selectedTicketGroup;
    if (slug.isEmpty() || group.isEmpty())
        co_return;
    try {
        // Cut to whole milliseconds once, so the column, the settings and the selected file agree:
        // 120.7 gives 120 in all three.
        const qint64 speed = qint64(state_.ticketSpeedMs);
        const QString selected =
            ticketSelectedText(state_.student.value(key("online_ticket_selected")));
        QVariantMap columns{{key("online_ticket_group"), group},
                            {key("online_ticket_speed"), QString::number(speed)},
                            {key("online_ticket_type"), state_.selectedTicketMode},
                            {key("online_ticket_selected"), selected}};
        auto write = services_.database->saveStudentDashboardSettings(columns, slug);
        co_await std::move(write);
        // The settings hold the choice as a number, 1 or 0, where the column has text. The mode
        // goes in under two keys, of which applySettingsToState reads ticketType.
        Json settings{{"ticketGroup", json::toStd(group)},
                      {"ticketSpeedMs", speed},
                      {"ticketSelected", selected.toInt()},
                      {"ticketType", json::toStd(state_.selectedTicketMode)},
                      {"ticketMode", json::toStd(state_.selectedTicketMode)}};
        auto save = services_.settings->saveAndSyncDetailed(slug, settings, state_.student, true);
        const repositories::SettingsSaveResult result = co_await std::move(save);
        applySaveResult(result);
        // loadSavedSelections reads this entry back when the row has no ticket group or speed.
        auto select = services_.database->upsertSelectedFile(
            kTicketFeature, group, state_.selectedLanguage, slug, int(speed));
        co_await std::move(select);
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] ticket save failed: ") +
                 logErrorText(std::current_exception()));
    }
}

// Stores the advanced spelling list and its speed outside a full save, in the same three places as
// the ticket settings. Without a list or a slug it does nothing.
QCoro::Task<void> StudentDashboardController::persistAdvPercepSelection() {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    const QString list = state_.selectedPerceptSpellingAdvStory.value_or(QString());
    if (slug.isEmpty() || list.isEmpty())
        co_return;
    // The list and speed are copied before the first wait, so a change made during the save can't
    // leave the three places with different values.
    const int speed = state_.advSpellingFlashSpeedMs;
    try {
        QVariantMap columns{{key("online_percep_spelling_adv"), list},
                            {key("online_percep_spelling_adv_speed"), QString::number(speed)}};
        auto write = services_.database->saveStudentDashboardSettings(columns, slug);
        co_await std::move(write);
        Json settings{{"percepSpellingAdvFile", json::toStd(list)},
                      {"percepSpellingAdvSpeedMs", speed}};
        auto save = services_.settings->saveAndSyncDetailed(slug, settings, state_.student, true);
        const repositories::SettingsSaveResult result = co_await std::move(save);
        applySaveResult(result);
        auto select = services_.database->upsertSelectedFile(kAdvFeature, list,
                                                             state_.selectedLanguage, slug, speed);
        co_await std::move(select);
    } catch (...) {
        debugLog(QStringLiteral("[student.dashboard] sight-word save failed: ") +
                 logErrorText(std::current_exception()));
    }
}

// ---- The controllers by slug ----

StudentDashboardControllers::StudentDashboardControllers(StudentDashboardServices services)
    : services_(std::move(services)) {}

// Returns the one controller for this slug. held_ does not keep it alive: once the last user lets
// go, the next call builds a new one. While one is alive, the other values in args are not used.
std::shared_ptr<StudentDashboardController>
StudentDashboardControllers::watch(const StudentDashboardArgs& args) {
    if (auto held = held_.value(args.slug).lock())
        return held;
    // It has to be in a shared_ptr before build, since the loads started there take a shared
    // pointer to it at once.
    auto controller = std::make_shared<StudentDashboardController>(services_);
    controller->build(args);
    // Replaces an expired entry for the same slug, if there is one.
    held_.insert(args.slug, controller);
    return controller;
}

// Only looks and creates nothing: the result is null for an unknown slug and for a controller that
// has already gone.
std::shared_ptr<StudentDashboardController>
StudentDashboardControllers::find(const QString& slug) const {
    return held_.value(slug).lock();
}

} // namespace tessaly::student_dashboard
