/*
 * Keeps a child's calendar usable offline: a JSON document of entries and a queue of unsent
 * commands live in memory, are saved together in one preferences record and are merged for
 * display. open() settles the owner, loads the record, then starts refresh() and retry(). A
 * refresh lays pages into the document under a generation number; acknowledge() folds a sent
 * command in and raises that number, so a running refresh stops writing. Owner and scope are
 * checked again after awaits, because a change of account closes the store.
 */
#include "app/features/family_calendar/shared_calendar_store.h"

#include "app/core/detach.h"
#include "app/core/preferences.h"
#include "app/features/family_calendar/calendar_dates.h"
#include "app/features/family_calendar/calendar_entry_json.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "app/features/family_calendar/calendar_recent.h"
#include "app/services/scope_changes.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <coroutine>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace tessaly::family {

namespace {

const QString kTooLong =
    QStringLiteral("Calendar is taking too long. Saved items remain visible. Try again.");
const QString kOffline = QStringLiteral("Offline · showing your saved calendar.");
const QString kUnfinished = QStringLiteral("Calendar could not finish refreshing. Please retry.");
const QString kShorter = QStringLiteral("Choose a shorter calendar range.");
const QString kSavedOnDevice =
    QStringLiteral("Saved on this device · will retry when you reconnect.");
const QString kCouldNotSave = QStringLiteral("Could not save Calendar on this device.");

// A failure of the device's record that is no family request.
class CalendarStoreError : public TessalyException {
public:
    explicit CalendarStoreError(QString text) : TessalyException(std::move(text)) {}
};

// Reads ids, days and kinds alike: a string as it is, a whole number as its digits, anything else
// as empty text. An id sent as 7 therefore equals one sent as "7", and a missing field compares
// like an empty one.
QString calendarText(const Json& object, const char* key) {
    const Json& value = json::member(object, key);
    if (value.is_string())
        return json::toQString(value);
    if (const auto n = json::asWhole<qint64>(value))
        return QString::number(*n);
    return {};
}

QString newRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Settles once: with the first of the page's answer or the deadline.
struct CalendarPageRace {
    std::optional<Json> answer;
    std::exception_ptr error;
    bool timedOut = false;
    bool settled = false;
    std::coroutine_handle<> waiter;

    void settle() {
        // The loser of the race ends here: a late answer is still stored, but wakes nobody.
        if (settled)
            return;
        settled = true;
        // The handle is taken out before it is resumed, so it cannot be resumed twice. It is empty
        // when the answer came before requestPage() began to wait.
        if (auto next = std::exchange(waiter, {}))
            next.resume();
    }
};

// Holds the race by shared pointer, so the race outlives the wait whichever side finishes last. An
// answer that is already there skips the suspension.
struct CalendarPageWait {
    std::shared_ptr<CalendarPageRace> race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
    void await_resume() const noexcept {}
};

// Both arguments are taken by value because this coroutine may outlive requestPage() after a
// timeout. A failure is stored in the race, not thrown, so the waiting side can raise it in its
// own context.
QCoro::Task<void> runCalendarPage(std::shared_ptr<CalendarPageRace> race, QCoro::Task<Json> page) {
    try {
        Json answer = co_await std::move(page);
        race->answer = std::move(answer);
    } catch (...) {
        race->error = std::current_exception();
    }
    race->settle();
}

// These statuses put the fault on the command itself, so it waits for the user's review and the
// pass goes on with the next one. A 503 or a missing status gives false: the command stays ready
// to send and the pass stops.
bool reviewStatus(const std::optional<int>& status) {
    return status && (*status == 400 || *status == 409 || *status == 422);
}

} // namespace

// One running refresh; every caller that joined it waits for its end.
struct SharedCalendarStore::RefreshRun {
    bool done = false;
    QList<std::coroutine_handle<>> waiters;

    void finish() {
        // Set before anyone is woken, so a resumed caller that looks at this run sees it finished
        // and does not wait on it again.
        done = true;
        // The list is moved out first, because resumed code may run at once and must not change
        // the list being walked.
        const auto waiting = std::exchange(waiters, {});
        for (auto handle : waiting)
            handle.resume();
    }
    struct Wait {
        std::shared_ptr<RefreshRun> run;
        bool await_ready() const noexcept { return run->done; }
        void await_suspend(std::coroutine_handle<> handle) { run->waiters.append(handle); }
        void await_resume() const noexcept {}
    };
};

// Carries the end of one section read as a value, so both sections can be awaited before either
// failure is acted on.
struct SharedCalendarStore::SectionOutcome {
    bool unsupported = false;
    std::exception_ptr error;
};

Json CalendarCommand::toJson() const {
    Json row = Json::object();
    row["path"] = json::str(path);
    row["body"] = body;
    // Optional fields are written just when they are set; fromJson() reads their absence as no
    // error and no review.
    if (error)
        row["error"] = json::str(*error);
    if (needsReview)
        row["needsReview"] = true;
    return row;
}

// Reads a stored command leniently: a missing or empty path keeps the one the type starts with,
// and a body that is no object becomes an empty object. One damaged field thus does not cost the
// rest of the queue.
CalendarCommand CalendarCommand::fromJson(const Json& row) {
    CalendarCommand command;
    const Json& path = json::member(row, "path");
    if (path.is_string() && !json::toQString(path).isEmpty())
        command.path = json::toQString(path);
    const Json& body = json::member(row, "body");
    command.body = body.is_object() ? body : Json::object();
    const Json& error = json::member(row, "error");
    if (error.is_string())
        command.error = json::toQString(error);
    // Needs a literal true; a 1 or the text "true" counts as false.
    command.needsReview = json::member(row, "needsReview") == Json(true);
    return command;
}

// The identity of a queued command: retry() finds and removes a sent command by this text, and
// queue() uses it to spare the one being sent. It is empty when the body has no requestId.
QString CalendarCommand::requestId() const {
    return calendarText(body, "requestId");
}

std::shared_ptr<SharedCalendarStore>
SharedCalendarStore::create(std::unique_ptr<CalendarClient> client,
                            SharedCalendarStoreOptions options) {
    if (!client)
        throw std::invalid_argument("the calendar needs its family client");
    // The coroutines call shared_from_this(), which needs an owning shared_ptr, so instances are
    // handed out in one from the start.
    return std::shared_ptr<SharedCalendarStore>(
        new SharedCalendarStore(std::move(client), std::move(options)));
}

SharedCalendarStore::SharedCalendarStore(std::unique_ptr<CalendarClient> client,
                                         SharedCalendarStoreOptions options)
    : client_(std::move(client)), options_(std::move(options)) {
    if (!options_.ownerKey)
        options_.ownerKey = [] { return currentCalendarOwnerKey(); };
    if (!options_.preferences)
        options_.preferences = &Preferences::instance();
    if (!options_.now)
        options_.now = [] { return QDateTime::currentDateTime(); };
    from_ = to_ = now();
    // Ties the store to the scope it was made in: available() compares the live revision with this
    // one.
    scopeRevision_ = SessionScopeChanges::revision();
    scopeConnection_ =
        connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
                [this](int) { invalidate(); });
}

SharedCalendarStore::~SharedCalendarStore() {
    disconnect(scopeConnection_);
}

void SharedCalendarStore::invalidateRecent() {
    invalidateCalendarRecent();
}

int SharedCalendarStore::recentRevision() {
    return calendarRecentRevision();
}

QDateTime SharedCalendarStore::now() const {
    return options_.now();
}

QString SharedCalendarStore::basePath() const {
    return client_->basePath();
}

// The owner key is JSON text itself and is escaped as one string inside this array, so its commas
// and quotes cannot blur the borders. Without an owner the first element is null. The range is not
// part of the key but is stored in the copy, so a newer range overwrites the older one.
QString SharedCalendarStore::recentKey() const {
    Json key = Json::array();
    key.push_back(ownerKey_ ? json::str(*ownerKey_) : Json());
    key.push_back(json::str(basePath()));
    key.push_back("/calendar");
    return QStringLiteral("calendar:") + QString::fromUtf8(json::dump(key));
}

// The gate for showing, sending and storing. It looks at flags and revisions without an await, so
// it can be asked after each suspension; check() adds the slower comparison of owners.
bool SharedCalendarStore::available() const {
    return !disposed_ && !closed_ && !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending() &&
           SessionScopeChanges::revision() == scopeRevision_;
}

// Adds to available() that no newer refresh and no acknowledged command has come since the given
// generation was taken.
bool SharedCalendarStore::current(int generation) const {
    return available() && generation == generation_;
}

bool SharedCalendarStore::passMayGoOn() const {
    return !pending_.isEmpty() && available();
}

void SharedCalendarStore::notifyChanged() {
    if (!disposed_)
        emit changed();
}

// Moves the range without loading anything. A running refresh keeps the days it was started with,
// since it carries them as arguments.
void SharedCalendarStore::setRange(QDateTime from, QDateTime to) {
    from_ = std::move(from);
    to_ = std::move(to);
}

void SharedCalendarStore::setMessage(std::optional<QString> message) {
    message_ = std::move(message);
    notifyChanged();
}

int SharedCalendarStore::rejectedCount() const {
    return int(std::count_if(pending_.begin(), pending_.end(),
                             [](const CalendarCommand& c) { return c.needsReview; }));
}

// Empties memory without writing the record, so commands waiting on the device are still there
// when their owner opens the calendar again. No method here clears closed_.
void SharedCalendarStore::invalidate() {
    closed_ = true;
    setDocument(Json::object());
    pending_.clear();
    message_ = kReopen;
    notifyChanged();
}

void SharedCalendarStore::dispose() {
    if (disposed_)
        return;
    // Set before the client is closed, so requests that fail because of the closing no longer emit
    // changed(). A second call returns above.
    disposed_ = true;
    disconnect(scopeConnection_);
    client_->close();
}

// Confirms that the calendar still belongs to the owner it was opened for, by resolving the owner
// key anew and comparing. On a mismatch it empties and closes the store, then throws an error that
// has no status. It also throws when open() has not yet settled an owner.
QCoro::Task<void> SharedCalendarStore::check() {
    // Keeps the store alive while the coroutine is suspended, even if the last outside owner lets
    // go; the other coroutines here do the same.
    auto self = shared_from_this();
    if (available() && ownerKey_) {
        auto resolve = options_.ownerKey();
        const std::optional<QString> now = co_await std::move(resolve);
        // The scope may have changed during the await, hence the second available(). ownerKey_
        // holds a value here, so a resolved nullopt counts as a mismatch.
        if (available() && now == ownerKey_)
            co_return;
    }
    if (!disposed_ && !closed_)
        invalidate();
    throw CalendarRequestError(kAccountChanged);
}

QCoro::Task<void> SharedCalendarStore::open(QDateTime from, QDateTime to) {
    auto self = shared_from_this();
    from_ = std::move(from);
    to_ = std::move(to);
    // Resolved just once: a later open() keeps the first owner, and check() compares against it.
    if (!ownerKey_ && available()) {
        auto resolve = options_.ownerKey();
        ownerKey_ = co_await std::move(resolve);
    }
    // An owner that could not be resolved makes check() throw, which is what allows *ownerKey_ to
    // be read below without a test.
    auto first = check();
    co_await std::move(first);
    auto second = check();
    co_await std::move(second);
    if (!storageKey_)
        storageKey_ = calendarStorageKey(*ownerKey_);

    setDocument(Json::object());
    pending_.clear();
    try {
        const auto stored = options_.preferences->getString(*storageKey_);
        // An owner without a record is read as an empty object, so the first use is no failure.
        const auto record = json::parse(stored.value_or(QStringLiteral("{}")).toUtf8());
        if (!record || !record->is_object())
            throw std::runtime_error("unreadable calendar record");
        const Json& data = json::member(*record, "data");
        setDocument(data.is_object() ? data : Json::object());
        for (const Json& row : calendarRows(json::member(*record, "pending")))
            pending_.append(CalendarCommand::fromJson(row));
    } catch (...) {
        // Clears both parts again, because the failure can come late: a "pending" that is no list
        // throws after the document was already set.
        setDocument(Json::object());
        pending_.clear();
    }

    // The recent copy replaces both the refresh and the sending, so it is taken only when nothing
    // waits to be sent.
    if (pending_.isEmpty()) {
        const auto copy = calendarPresentationValue(recentKey());
        if (copy && copy->is_object()) {
            const auto revision = json::asInt(json::member(*copy, "revision"));
            const QDateTime saved = QDateTime::fromString(
                json::toQString(json::member(*copy, "saved")), Qt::ISODateWithMs);
            const QDateTime moment = now();
            // Less than 30 seconds old: a copy saved at 10:00:00.000 still serves at 10:00:29.999
            // but not at 10:00:30.000. Asking for moment >= saved turns down a copy from the
            // future, as after the clock was set back.
            const bool fresh = saved.isValid() && moment >= saved && saved.msecsTo(moment) < 30000;
            if (revision && *revision == recentRevision() && fresh &&
                json::toQString(json::member(*copy, "from")) == calendarDate(from_.date()) &&
                json::toQString(json::member(*copy, "to")) == calendarDate(to_.date())) {
                const Json& data = json::member(*copy, "data");
                setDocument(data.is_object() ? data : Json::object());
                message_.reset();
                notifyChanged();
                co_return;
            }
        }
    }
    notifyChanged();
    // Both tasks are started before either is awaited, so sending does not wait for the pages. If
    // a command is accepted meanwhile, acknowledge() ends this refresh's claim on the document and
    // retry() starts a forced one.
    auto refreshing = refresh();
    auto sending = retry();
    co_await std::move(refreshing);
    co_await std::move(sending);
}

// Starts a new read of the current range, or joins the one already running for the same days. With
// force, or for other days, a new generation begins; the older run goes on but finds current()
// false and leaves the document alone.
QCoro::Task<void> SharedCalendarStore::refresh(bool force) {
    auto self = shared_from_this();
    if (!available())
        co_return;
    const QString fromDay = calendarDate(from_.date());
    const QString toDay = calendarDate(to_.date());
    const QString key = fromDay + QLatin1Char('|') + toDay;
    if (!force && run_ && rangeKey_ == key && !run_->done) {
        RefreshRun::Wait joined{run_};
        co_await joined;
        co_return;
    }
    ++generation_;
    rangeKey_ = key;
    // Dropped at the start, so a refresh that fails leaves no older copy for the next open() to
    // trust.
    dropCalendarPresentation(recentKey());
    auto run = std::make_shared<RefreshRun>();
    run_ = run;
    auto body = runRefresh(self, generation_, fromDay, toDay, run);
    // The work runs in its own task, and callers, the first one included, just wait on the run. If
    // the work ends at once, the wait below finds it done and does not suspend.
    async::detach(QStringLiteral("calendar.refresh"), std::move(body));
    RefreshRun::Wait wait{run};
    co_await wait;
}

// Turns the exceptions of readSection() into a value. Status 400 is read as a service that does
// not know the section parameter, which leads to the combined read; other failures are kept to be
// rethrown later.
QCoro::Task<SharedCalendarStore::SectionOutcome>
SharedCalendarStore::readSectionOutcome(std::shared_ptr<SharedCalendarStore> self, QString section,
                                        QString fromDay, QString toDay, int generation) {
    SectionOutcome outcome;
    try {
        auto read = readSection(section, fromDay, toDay, generation);
        co_await std::move(read);
    } catch (const CalendarRequestError& e) {
        if (e.status() == 400)
            outcome.unsupported = true;
        else
            outcome.error = std::current_exception();
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<void> SharedCalendarStore::runRefresh(std::shared_ptr<SharedCalendarStore> self,
                                                  int generation, QString fromDay, QString toDay,
                                                  std::shared_ptr<RefreshRun> run) {
    // Wakes the waiters however the body ends. Being the first local, it is destroyed last, so
    // busy flags, message and run_ are settled before a waiter resumes.
    struct Finish {
        std::shared_ptr<RefreshRun> run;
        ~Finish() { run->finish(); }
    } finish{run};

    // Taken before the first request: if anything raises the revision while pages are read, the
    // result may predate that change and is not kept as a recent copy.
    const int startRevision = recentRevision();
    teamBusy_ = learningBusy_ = true;
    message_.reset();
    notifyChanged();
    std::exception_ptr failure;
    try {
        auto owner = check();
        co_await std::move(owner);
        // The flag stays set once a section was refused, so later refreshes of this store go
        // straight to the combined read.
        if (current(generation) && !sectionsUnsupported_) {
            // Both sections are started before the first await and load side by side. Their
            // outcomes do not throw, so awaiting the first cannot abandon the second.
            auto team =
                readSectionOutcome(self, QStringLiteral("team"), fromDay, toDay, generation);
            auto learning =
                readSectionOutcome(self, QStringLiteral("learning"), fromDay, toDay, generation);
            const SectionOutcome teamDone = co_await std::move(team);
            const SectionOutcome learningDone = co_await std::move(learning);
            std::exception_ptr first;
            const std::pair<const SectionOutcome*, bool*> sections[] = {
                {&teamDone, &teamBusy_}, {&learningDone, &learningBusy_}};
            // Looks at both outcomes before raising anything; when both failed, the team error is
            // the one reported. If one section is unsupported and the other failed, the failure
            // ends this refresh and the combined read waits for the next.
            for (const auto& [outcome, busy] : sections) {
                if (outcome->unsupported)
                    sectionsUnsupported_ = true;
                else if (outcome->error && !first)
                    first = outcome->error;
                if (current(generation))
                    *busy = false;
                notifyChanged();
            }
            if (first)
                std::rethrow_exception(first);
        }
        if (current(generation) && sectionsUnsupported_) {
            teamBusy_ = learningBusy_ = true;
            notifyChanged();
            auto combined = readSection(std::nullopt, fromDay, toDay, generation);
            co_await std::move(combined);
        }
        // Kept for open() only if it stands for a complete view: still the newest run, no message
        // about missing lessons, no unsent commands, and no change since the start.
        if (current(generation) && !message_ && pending_.isEmpty() &&
            recentRevision() == startRevision) {
            Json copy = Json::object();
            copy["revision"] = startRevision;
            copy["saved"] = json::str(now().toString(Qt::ISODateWithMs));
            copy["from"] = json::str(fromDay);
            copy["to"] = json::str(toDay);
            copy["data"] = data_;
            putCalendarPresentation(recentKey(), std::move(copy));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A run that was replaced, or whose store was closed by check(), reports nothing; otherwise
    // its error would cover the newer run's state or the message that invalidate() set.
    if (failure && current(generation)) {
        // The write is postponed through this flag because co_await is not allowed inside a catch
        // handler.
        bool writeRecord = false;
        try {
            std::rethrow_exception(failure);
        } catch (const CalendarTimeout&) {
            message_ = kTooLong;
        } catch (const CalendarRequestError& e) {
            if (e.status() == 401 || e.status() == 403) {
                // Access was refused, so the saved entries go from memory and, through the write
                // below, from the device. pending_ is not touched, so the record keeps the unsent
                // commands.
                setDocument(Json::object());
                closed_ = true;
                writeRecord = true;
            }
            message_ = e.message();
        } catch (...) {
            message_ = kOffline;
        }
        if (writeRecord) {
            try {
                auto write = persist();
                co_await std::move(write);
            } catch (...) {
            }
        }
    }
    // Compares the generation alone, not current(): after a 403 the store is closed and current()
    // is false, yet the busy flags still have to go down. When acknowledge() raised the generation
    // it has lowered them itself.
    if (generation == generation_) {
        teamBusy_ = learningBusy_ = false;
        rangeKey_.reset();
        if (run_ == run)
            run_.reset();
        notifyChanged();
    }
}

// Races one page against the time left. The request is not cancelled by a timeout; it runs on in
// its detached task and its answer is dropped.
QCoro::Task<Json> SharedCalendarStore::requestPage(QString path,
                                                   std::chrono::milliseconds remaining) {
    auto race = std::make_shared<CalendarPageRace>();
    auto page = client_->request(path, std::nullopt);
    async::detach(QStringLiteral("calendar.page"), runCalendarPage(race, std::move(page)));
    // A request that finished without suspending has settled the race already and needs no timer.
    if (!race->settled) {
        // The timer holds the race by value and hangs on the application, so it may fire after
        // this coroutine has ended. settle() then does nothing.
        QTimer::singleShot(remaining, QCoreApplication::instance(), [race] {
            race->timedOut = true;
            race->settle();
        });
        CalendarPageWait wait{race};
        co_await wait;
    }
    // With neither an answer nor an error stored, it was the deadline that settled the race.
    if (race->answer) {
        Json answer = std::move(*race->answer);
        co_return answer;
    }
    if (race->error)
        std::rethrow_exception(race->error);
    throw CalendarTimeout(QStringLiteral("Calendar refresh"));
}

// Reads one section, or the whole calendar when section is empty, page by page. Each page is laid
// over the cached entries and shown at once; after the last one the list is rebuilt so that
// entries the service no longer sends disappear, and the record is written. A failure midway
// leaves the shown pages in memory, unsaved by this read.
QCoro::Task<void> SharedCalendarStore::readSection(std::optional<QString> section, QString fromDay,
                                                   QString toDay, int generation) {
    auto self = shared_from_this();
    // One deadline for all pages together: time spent on the first is missing for the next.
    const auto deadline = std::chrono::steady_clock::now() + options_.sectionDeadline;
    QList<Json> collected;
    QSet<QString> seen;
    std::optional<Json> firstPage;
    std::optional<QString> cursor;
    int pages = 0;
    do {
        // Counted in microseconds so that a last fraction of a millisecond still counts as time.
        // With 400 microseconds left the cast below gives 0 ms, which is raised to 1.
        const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining < std::chrono::microseconds(1))
            throw CalendarTimeout(QStringLiteral("Calendar refresh"));
        QString path = QStringLiteral("/calendar?fromDay=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(fromDay)) +
                       QStringLiteral("&toDay=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(toDay));
        if (section)
            path += QStringLiteral("&section=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(*section));
        // The cursor is the service's own text and may hold "&" or "=", so it is encoded like the
        // other values.
        if (cursor)
            path +=
                QStringLiteral("&after=") + QString::fromLatin1(QUrl::toPercentEncoding(*cursor));
        auto request = requestPage(
            path, std::max(std::chrono::milliseconds(1),
                           std::chrono::duration_cast<std::chrono::milliseconds>(remaining)));
        const Json page = co_await std::move(request);
        // The answer may arrive after a change of account; it must not be mixed into the document
        // before the owner is confirmed.
        auto owner = check();
        co_await std::move(owner);
        // A newer run or an acknowledged command owns the document now, so this read ends without
        // an error.
        if (!current(generation))
            co_return;
        if (!firstPage)
            firstPage = page;

        // Read from data_ anew for each page, since the other section may have added its entries
        // while this one waited.
        const QList<Json> cached = calendarRows(json::member(data_, "entries"));
        QHash<QString, Json> cachedByKey;
        for (const Json& entry : cached)
            cachedByKey.insert(calendarText(entry, "key"), entry);
        for (Json entry : calendarRows(json::member(page, "entries"))) {
            const Json& lesson = json::member(entry, "lesson");
            // Here the lesson came without its attendance part. The request type and status are
            // taken over from the cached entry of the same key, so a known response does not
            // vanish from the screen because of one partial answer.
            if (calendarText(entry, "kind") == QLatin1String("lesson") && lesson.is_object() &&
                json::member(lesson, "requestsAvailable") == Json(false)) {
                const auto twin = cachedByKey.constFind(calendarText(entry, "key"));
                if (twin != cachedByKey.constEnd() && json::member(*twin, "lesson").is_object()) {
                    const Json& saved = json::member(*twin, "lesson");
                    Json merged = lesson;
                    merged["requestType"] = json::member(saved, "requestType");
                    merged["requestStatus"] = json::member(saved, "requestStatus");
                    entry["lesson"] = std::move(merged);
                }
            }
            collected.append(std::move(entry));
        }

        // Shown at once: the cached entries with every collected page laid over them by key.
        QList<Json> shown = cached;
        // Maps a key to its place in the list. With a and b cached and a page of b and c, the new
        // b takes the old one's place and c is appended: a, b, c.
        QHash<QString, qsizetype> at;
        for (qsizetype i = 0; i < shown.size(); ++i)
            at.insert(calendarText(shown.at(i), "key"), i);
        for (const Json& entry : collected) {
            const QString key = calendarText(entry, "key");
            const auto it = at.constFind(key);
            if (it != at.constEnd()) {
                shown[*it] = entry;
            } else {
                at.insert(key, shown.size());
                shown.append(entry);
            }
        }
        Json document = data_;
        for (auto it = page.begin(); it != page.end(); ++it)
            document[it.key()] = it.value();
        Json list = Json::array();
        for (Json& entry : shown)
            list.push_back(std::move(entry));
        // Must come after the page's fields were copied, because one of them is "entries" with
        // this page's rows alone.
        document["entries"] = std::move(list);
        setDocument(std::move(document));
        notifyChanged();

        const Json& next = json::member(page, "nextCursor");
        cursor.reset();
        if (next.is_string() && !json::toQString(next).isEmpty())
            cursor = json::toQString(next);
        ++pages;
        // Counts the page just read, so exactly kMaxPages pass and one more fails, even if it
        // would have been the last.
        if (pages > kMaxPages)
            throw CalendarRequestError(kUnfinished);
        if (cursor) {
            // A cursor that comes back would lead through the same pages again without end.
            if (seen.contains(*cursor))
                throw CalendarRequestError(kUnfinished);
            seen.insert(*cursor);
        }
        // Checked after the page was shown, so what was read so far stays visible next to the
        // message.
        if (collected.size() > kMaxEntries)
            throw CalendarRequestError(kShorter);
    } while (cursor);

    if (!current(generation))
        co_return;
    const bool scheduleUnavailable = json::member(*firstPage, "scheduleUnavailable") == Json(true);
    // Starts with the cached rows this read cannot judge: other days, the other section, and
    // lessons while the schedule is unavailable. A cached row it does cover but did not receive is
    // left out. For a team read of the 1st to the 7th, a cached team row of the 3rd that is in no
    // page goes, while a learning row of the 3rd stays.
    QList<Json> kept;
    QHash<QString, qsizetype> at;
    for (const Json& entry : calendarRows(json::member(data_, "entries"))) {
        const QString day = calendarText(entry, "day");
        // Days are compared as text, which relies on a form whose text order is also the date
        // order. A row without a day sorts before the range and is kept.
        const bool outsideRange = day < fromDay || day > toDay;
        const bool learningRow = calendarText(entry, "source") == QLatin1String("learning");
        bool outsideSection = false;
        if (section == QLatin1String("learning"))
            outsideSection = !learningRow;
        else if (section == QLatin1String("team"))
            outsideSection = learningRow;
        const bool savedLesson =
            scheduleUnavailable && calendarText(entry, "kind") == QLatin1String("lesson");
        if (outsideRange || outsideSection || savedLesson) {
            at.insert(calendarText(entry, "key"), kept.size());
            kept.append(entry);
        }
    }
    bool attendanceMissing = false;
    for (const Json& entry : collected) {
        const Json& lesson = json::member(entry, "lesson");
        if (calendarText(entry, "kind") == QLatin1String("lesson") && lesson.is_object() &&
            json::member(lesson, "requestsAvailable") == Json(false))
            attendanceMissing = true;
        const QString key = calendarText(entry, "key");
        const auto it = at.constFind(key);
        if (it != at.constEnd()) {
            kept[*it] = entry;
        } else {
            at.insert(key, kept.size());
            kept.append(entry);
        }
    }
    // Fields of the first page are laid on last, so where pages disagree outside "entries" the
    // first one wins.
    Json document = data_;
    for (auto it = firstPage->begin(); it != firstPage->end(); ++it)
        document[it.key()] = it.value();
    Json list = Json::array();
    // Walks from the end, where new rows were appended, so the limit cuts the oldest kept rows
    // first: with a limit of 3, a, b, c, d becomes d, c, b. The reversed order does no harm, as
    // entryRows() sorts for display.
    for (qsizetype i = kept.size() - 1; i >= 0 && list.size() < size_t(kMaxEntries); --i)
        list.push_back(kept.at(i));
    document["entries"] = std::move(list);
    setDocument(std::move(document));
    auto write = persist();
    co_await std::move(write);
    // Asked again because the write suspended; a message of this read must not appear over a newer
    // state.
    if (current(generation)) {
        if (scheduleUnavailable)
            message_ = QStringLiteral("Lessons could not refresh. Saved lessons remain visible.");
        else if (attendanceMissing)
            message_ = QStringLiteral("Lessons are ready. Attendance responses could not refresh.");
        notifyChanged();
    }
}

Json SharedCalendarStore::recordJson() const {
    Json record = Json::object();
    const QByteArray document = json::dump(data_);
    // A document above the limit is stored as empty and can be fetched again. The commands below
    // are stored in full, as the device may hold the sole copy of them. The document in memory is
    // not changed.
    record["data"] = document.size() > kMaxRecordBytes ? Json::object() : data_;
    Json pending = Json::array();
    for (const CalendarCommand& command : pending_)
        pending.push_back(command.toJson());
    record["pending"] = std::move(pending);
    return record;
}

// Writes document and queue as one text, so the two cannot come apart on the device. Needs the
// storage key that open() sets, and throws if the write fails, which lets queue() and
// discardWhere() roll back.
QCoro::Task<void> SharedCalendarStore::persist() {
    if (!storageKey_ || !options_.preferences)
        throw std::logic_error("Open Calendar first.");
    Preferences* preferences = options_.preferences;
    const QString key = *storageKey_;
    // The text is made at the call, not when the chain reaches the job, so each job writes the
    // state its caller had just produced.
    const QString text = QString::fromUtf8(json::dump(recordJson()));
    auto job = [preferences, key, text]() -> QCoro::Task<void> {
        auto write = preferences->setValue(key, text);
        const bool written = co_await std::move(write);
        if (!written)
            throw CalendarStoreError(kCouldNotSave);
    };
    auto chained = writeChain_.run(std::move(job));
    co_await std::move(chained);
}

// Spreads one item over the days of the current range: a row for each day its timing falls on,
// under the key id:day. An item on two days of the range gives two rows with the same id and
// different keys; one with no day in it gives none. Missing timing throws.
QList<Json> SharedCalendarStore::project(const Json& item, const QString& id, bool pending,
                                         const std::optional<QString>& syncError) const {
    const Json& timing = json::member(item, "timing");
    if (!timing.is_object())
        throw std::invalid_argument("a calendar item without timing cannot be projected");
    QList<Json> rows;
    for (const QDate& date : calendarDays(from_.date(), to_.date())) {
        const QString day = calendarDate(date);
        if (!calendarOccurs(timing, day))
            continue;
        Json row = item;
        row["id"] = json::str(id);
        row["key"] = json::str(id + QLatin1Char(':') + day);
        row["day"] = json::str(day);
        row["source"] = "team";
        row["pending"] = pending;
        const Json& states = json::member(item, "states");
        row["states"] = states.is_object() ? states : Json::object();
        row["syncError"] = syncError ? json::str(*syncError) : Json();
        row["occurrence"] = calendarOccurrence(timing, day);
        rows.append(std::move(row));
    }
    return rows;
}

// Builds the rows to show: cached entries within the range, with waiting saves and deletes
// applied, sorted by day and start time. It changes neither data_ nor pending_. First the ids with
// waiting changes are gathered, then the cached rows are parted by them, then the commands are
// replayed in order.
QList<Json> SharedCalendarStore::entryRows() const {
    if (!available())
        return {};
    const QString fromDay = calendarDate(from_.date());
    const QString toDay = calendarDate(to_.date());

    // Each waiting save or delete takes every shown row of its id away; a save then adds its own
    // rows at the end, built over the first row the id had just before it. So only the last
    // command of an id leaves rows, and a cached row counts only as the base of the id's first.
    struct Waiting {
        const Json* cached = nullptr; // the first cached row shown for the id
        QList<Json> rows;             // what the commands so far left for the id
        qsizetype last = -1;          // the command that left them, which sets their place
    };
    // Keyed by the id's UTF-8 text, so a cached row's id is looked up without converting it.
    std::unordered_map<std::string, Waiting> waiting;
    // Runs parallel to pending_, one element for each command. Kinds that change no rows, such as
    // "done", get an empty text to keep the positions equal.
    std::vector<QString> commandIds;
    commandIds.reserve(size_t(pending_.size()));
    for (const CalendarCommand& command : pending_) {
        const QString kind = calendarText(command.body, "kind");
        const bool changes = kind == QLatin1String("delete") || kind == QLatin1String("save");
        commandIds.push_back(changes ? calendarText(command.body, "id") : QString());
        // All ids have to be known before the cached rows are walked, so that each row of a
        // touched id can be held back.
        if (changes)
            waiting.try_emplace(commandIds.back().toStdString());
    }
    const std::string noId;
    // Owns the digits that key points to for a numeric id, so it has to live longer than the
    // branch that fills it.
    std::string numericId;

    QList<Json> rows;
    try {
        const Json& cached = json::member(data_, "entries");
        if (!cached.is_null() && !cached.is_array())
            return {};
        if (cached.is_array()) {
            for (const Json& entry : cached) {
                if (!entry.is_object())
                    continue;
                const QString day = calendarText(entry, "day");
                // The document also keeps rows of other days, which are passed over here. A row
                // without a day compares as empty, below fromDay, and is not shown.
                if (day < fromDay || day > toDay)
                    continue;
                if (!waiting.empty()) {
                    // The same text calendarText reads: a string, an integer, else empty.
                    const Json& id = json::member(entry, "id");
                    const std::string* key = &noId;
                    if (id.is_string()) {
                        key = &id.get_ref<const std::string&>();
                    } else if (const auto n = json::asWhole<qint64>(id)) {
                        numericId = std::to_string(*n);
                        key = &numericId;
                    }
                    const auto touched = waiting.find(*key);
                    if (touched != waiting.end()) {
                        if (!touched->second.cached)
                            touched->second.cached = &entry;
                        continue;
                    }
                }
                rows.append(entry);
            }
        }
    } catch (...) {
        return {};
    }

    for (qsizetype i = 0; i < pending_.size(); ++i) {
        const CalendarCommand& command = pending_.at(i);
        const QString kind = calendarText(command.body, "kind");
        if (kind != QLatin1String("delete") && kind != QLatin1String("save"))
            continue;
        const QString& id = commandIds[size_t(i)];
        Waiting& state = waiting[id.toStdString()];
        // Picks what a save builds on. Two saves in a row: the second builds on the first's row. A
        // first save builds on the cached row. A delete followed by a save starts from an empty
        // object, since last is no longer -1 and no rows are left.
        Json item = !state.rows.isEmpty()            ? state.rows.first()
                    : state.last < 0 && state.cached ? *state.cached
                                                     : Json::object();
        state.rows.clear();
        state.last = i;
        if (kind == QLatin1String("delete"))
            continue;
        const Json& entry = json::member(command.body, "entry");
        // A save may carry just some fields; those it lacks stay as they were in the base.
        if (entry.is_object())
            for (auto it = entry.begin(); it != entry.end(); ++it)
                item[it.key()] = it.value();
        item["needsReview"] = command.needsReview;
        try {
            state.rows = project(item, id, true, command.error);
        } catch (...) {
            // An item without timing has no day to show on.
        }
    }
    // Pointers into the map are sound here: an unordered_map does not move its elements, and
    // nothing is inserted any more.
    std::vector<const Waiting*> left;
    left.reserve(size_t(waiting.size()));
    for (const auto& [key, state] : waiting)
        if (!state.rows.isEmpty())
            left.push_back(&state);
    std::sort(left.begin(), left.end(),
              [](const Waiting* a, const Waiting* b) { return a->last < b->last; });
    for (const Waiting* state : left)
        rows.append(state->rows);

    // Sorted through their order texts, so the entries themselves move only once.
    std::vector<std::pair<QString, qsizetype>> order;
    order.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        order.emplace_back(calendarText(rows.at(i), "day") + QLatin1Char(' ') +
                               calendarText(json::member(rows.at(i), "timing"), "startTime"),
                           i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Json> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once, so no row is moved from twice.
    for (const auto& [text, index] : order)
        sorted.append(std::move(rows[index]));
    return sorted;
}

// Every change of data_ in these methods goes through here. A direct write would leave
// documentRevision_ as it was, and entries() would go on returning the old rows.
void SharedCalendarStore::setDocument(Json document) {
    data_ = std::move(document);
    ++documentRevision_;
}

QList<CalendarEntry> SharedCalendarStore::entries() const {
    if (!available())
        return {};
    // The screen asks on every rebuild; the rows are read again only once what they come from
    // changed. A queue that changed no longer shares its data with the copy kept here.
    if (entriesRead_ && entriesRead_->document == documentRevision_ &&
        entriesRead_->pending.isSharedWith(pending_) && entriesRead_->from == from_.date() &&
        entriesRead_->to == to_.date())
        return entriesRead_->entries;
    QList<Json> rows = entryRows();
    QList<CalendarEntry> read;
    read.reserve(rows.size());
    for (Json& row : rows)
        read.append(CalendarEntryWire::read(std::move(row)));
    // The copy of pending_ stored here is what makes the sharing test work: while it exists, a
    // change to the queue has to detach.
    entriesRead_ = EntriesRead{documentRevision_, pending_, from_.date(), to_.date(), read};
    return read;
}

QList<CalendarPlayer> SharedCalendarStore::players() const {
    // A page may answer anything under "players": only a list of objects names players.
    const Json& players = json::member(data_, "players");
    QList<CalendarPlayer> read;
    if (!players.is_array())
        return read;
    for (const Json& player : players)
        if (player.is_object())
            read.append({json::asString(json::member(player, "playerId")).value_or(QString()),
                         json::asString(json::member(player, "displayName")).value_or(QString())});
    return read;
}

bool SharedCalendarStore::documentEmpty() const {
    return !data_.is_object() || data_.empty();
}

// Adds a command to the queue and saves it on the device before reporting success. It completes
// after that write, not after the service's answer, so the screen works offline. If the write
// fails, the queue is put back and the error passed on.
QCoro::Task<void> SharedCalendarStore::queue(Json body, QString endpoint) {
    auto self = shared_from_this();
    auto owner = check();
    co_await std::move(owner);
    const QList<CalendarCommand> before = pending_;
    // A newer reminder choice for the same occurrence replaces one that waits unsent.
    if (calendarText(body, "kind") == QLatin1String("remind")) {
        // Spared are a refused choice, which the user still has to see, and the one whose request
        // is under way, because retry() is still waiting for its answer.
        pending_.removeIf([&](const CalendarCommand& c) {
            return !c.needsReview && calendarText(c.body, "kind") == QLatin1String("remind") &&
                   calendarText(c.body, "id") == calendarText(body, "id") &&
                   calendarText(c.body, "day") == calendarText(body, "day") &&
                   c.requestId() != sendingRequestId_.value_or(QString());
        });
    }
    // Counted after the replacement above, so a full queue still accepts a new choice for a
    // reminder it already holds.
    if (pending_.size() >= kMaxPending) {
        pending_ = before;
        throw CalendarRequestError(QStringLiteral("Sync your saved tasks before adding more."));
    }
    invalidateRecent();
    CalendarCommand command;
    command.path = endpoint.isEmpty() ? QStringLiteral("/calendar/commands") : endpoint;
    command.body = std::move(body);
    // Appended before persist(), because the record is written from pending_.
    pending_.append(command);
    std::exception_ptr failed;
    try {
        auto write = persist();
        co_await std::move(write);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        pending_ = before;
        std::rethrow_exception(failed);
    }
    ++changeCount_;
    notifyChanged();
    // Does nothing when a pass is already running; that pass looks for the next command anew each
    // turn and finds this one.
    async::detach(QStringLiteral("calendar.send"), retry());
}

QCoro::Task<void> SharedCalendarStore::action(QString kind, CalendarEntry read, Json extra) {
    const Json& entry = CalendarEntryWire::row(read);
    Json body = Json::object();
    body["kind"] = json::str(kind);
    body["requestId"] = json::str(newRequestId());
    body["id"] = json::member(entry, "id");
    // Copied last, so a field in extra replaces one set above, including kind or id.
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body[it.key()] = it.value();
    auto queued = queue(std::move(body));
    co_await std::move(queued);
}

QCoro::Task<void> SharedCalendarStore::zovuAction(CalendarEntry read, QString kind,
                                                  std::optional<QString> decision) {
    const Json& entry = CalendarEntryWire::row(read);
    Json body = Json::object();
    body["kind"] = json::str(kind);
    body["requestId"] = json::str(newRequestId());
    // An entry that names no mission is its own mission, so its id is sent. commandConcerns() uses
    // the same fallback to find the command again.
    body["missionId"] = json::present(entry, "missionId") ? json::member(entry, "missionId")
                                                          : json::member(entry, "id");
    body["occurrence"] = json::member(entry, "occurrence");
    if (decision)
        body["decision"] = json::str(*decision);
    auto queued = queue(std::move(body), QStringLiteral("/zovu/commands"));
    co_await std::move(queued);
}

// Sends the queue in order, one command at a time, until it is empty, holds just refused commands,
// or a failure says that going on is pointless. With review set, refused commands get another try.
// An accepted command leads to one forced refresh at the end.
QCoro::Task<void> SharedCalendarStore::retry(bool review) {
    auto self = shared_from_this();
    // One pass at a time: two passes could pick the same command and send it twice.
    if (sending_ || !available() || pending_.isEmpty())
        co_return;
    if (review)
        for (CalendarCommand& command : pending_)
            command.needsReview = false;
    sending_ = true;
    notifyChanged();
    bool accepted = false;
    std::exception_ptr ownerFailure;
    while (passMayGoOn()) {
        try {
            auto owner = check();
            co_await std::move(owner);
        } catch (...) {
            // Held back so that sending_ is lowered before the error leaves; otherwise no later
            // pass could start.
            ownerFailure = std::current_exception();
            break;
        }
        const auto next = std::find_if(pending_.begin(), pending_.end(),
                                       [](const CalendarCommand& c) { return !c.needsReview; });
        if (next == pending_.end())
            break;
        // A copy, because the queue may change during the awaits and would leave the iterator
        // dangling.
        const CalendarCommand command = *next;
        const QString requestId = command.requestId();
        sendingRequestId_ = requestId;
        std::optional<CalendarRequestError> refused;
        bool otherFailure = false;
        try {
            auto send = client_->request(command.path, command.body);
            const Json answer = co_await std::move(send);
            // Confirms the owner after the answer, so that the change is not written into another
            // account's calendar.
            auto owner = check();
            co_await std::move(owner);
            // An accepted command may have changed what the other child screens show, so the kept
            // copy of each known player is dropped.
            for (const Json& player : calendarRows(json::member(data_, "players")))
                dropCalendarPresentation(QStringLiteral("child:player:") +
                                         calendarText(player, "playerId"));
            // No await lies between this and the removal, so the screen cannot catch the change
            // twice or not at all, and one write stores both.
            acknowledge(command.body, answer);
            pending_.removeIf([&](const CalendarCommand& c) { return c.requestId() == requestId; });
            accepted = true;
            auto write = persist();
            co_await std::move(write);
        } catch (const CalendarRequestError& e) {
            // Copied out because the handling below awaits a write, which a handler may not do.
            refused = e;
        } catch (...) {
            otherFailure = true;
        }
        sendingRequestId_.reset();
        if (otherFailure) {
            // Failures that are no request error leave unsent commands in the queue for a later
            // pass.
            message_ = kSavedOnDevice;
            break;
        }
        if (!refused)
            continue;
        if (refused->status() == 401 || refused->status() == 403) {
            // Closing makes available() false, so the block below is skipped, the device's record
            // stays as it was and the pass ends.
            closed_ = true;
            setDocument(Json::object());
        }
        bool review = false;
        if (available()) {
            // Found by request id again, since commands may have been added or removed during the
            // request.
            for (CalendarCommand& c : pending_) {
                if (c.requestId() != requestId)
                    continue;
                c.error = refused->message();
                if (reviewStatus(refused->status()))
                    c.needsReview = true;
                review = c.needsReview;
            }
            try {
                auto write = persist();
                co_await std::move(write);
            } catch (...) {
                // The record keeps its last good copy; the pass goes on in memory.
            }
        }
        message_ = refused->message();
        // With three commands waiting and a 409 for the second, the second is marked and the third
        // is sent. With a 503 the pass stops, so the third is not sent ahead of the second.
        if (!(review && available()))
            break;
    }
    sending_ = false;
    notifyChanged();
    if (ownerFailure)
        std::rethrow_exception(ownerFailure);
    // Runs even if a later command failed. Forced, because what acknowledge() wrote is a local
    // estimate that the service's rows should replace.
    if (accepted && available()) {
        auto again = refresh(true);
        co_await std::move(again);
    }
}

// Applies an accepted command to the document so that the entry does not flicker back to its old
// state before the next refresh. Saves, deletes and "done" change rows; other kinds, such as
// reminders, leave them and rely on that refresh.
void SharedCalendarStore::acknowledge(const Json& body, const Json& answer) {
    invalidateRecent();
    ++changeCount_;
    QList<Json> rows = calendarRows(json::member(data_, "entries"));
    const QString kind = calendarText(body, "kind");
    const QString id = calendarText(body, "id");
    if (kind == QLatin1String("save")) {
        const auto first = std::find_if(rows.begin(), rows.end(),
                                        [&](const Json& e) { return calendarText(e, "id") == id; });
        Json item = first != rows.end() ? *first : Json::object();
        const Json& entry = json::member(body, "entry");
        if (entry.is_object())
            for (auto it = entry.begin(); it != entry.end(); ++it)
                item[it.key()] = it.value();
        // Assumes the service counted one up: version 4 in the command gives 5, a missing one
        // gives 1. If the answer carries a version with its item, that one replaces it below.
        item["version"] = json::asInt(json::member(body, "version")).value_or(0) + 1;
        const Json& answerItem = json::member(answer, "item");
        if (calendarText(entry, "kind") == QLatin1String("player_task")) {
            const QString answered = calendarText(answerItem, "id");
            item["missionId"] = json::str(answered.isEmpty() ? id : answered);
        }
        // The service's item is trusted over the local one only if it has timing, without which
        // project() could not place it.
        if (answerItem.is_object() && json::member(answerItem, "timing").is_object())
            for (auto it = answerItem.begin(); it != answerItem.end(); ++it)
                item[it.key()] = it.value();
        // Replaces every row of the id, as a changed timing can move it to other days. The new
        // rows cover the current range.
        rows.removeIf([&](const Json& e) { return calendarText(e, "id") == id; });
        rows.append(project(item, id, false, std::nullopt));
    } else if (kind == QLatin1String("delete")) {
        rows.removeIf([&](const Json& e) { return calendarText(e, "id") == id; });
    } else if (kind == QLatin1String("done")) {
        const QString day = calendarText(body, "day");
        for (Json& e : rows) {
            if (calendarText(e, "id") != id || calendarText(e, "day") != day)
                continue;
            // Completes this one occurrence for every player listed with a text id; earlier states
            // are replaced, not merged. Other days of the same id were passed over above.
            Json states = Json::object();
            const Json& players = json::member(e, "playerIds");
            if (players.is_array())
                for (const Json& player : players) {
                    const auto name = json::asString(player);
                    if (name)
                        states[json::toStd(*name)] = "APPROVED";
                }
            e["states"] = std::move(states);
        }
    }
    Json document = data_.is_object() ? data_ : Json::object();
    Json list = Json::array();
    for (Json& e : rows)
        list.push_back(std::move(e));
    document["entries"] = std::move(list);
    setDocument(std::move(document));
    // Pages requested before the command was accepted may lack it, so the running refresh loses
    // its right to write. It then skips its own clean-up, which is why the run, its range and the
    // busy flags are reset here.
    ++generation_;
    run_.reset();
    rangeKey_.reset();
    teamBusy_ = learningBusy_ = false;
}

// Removes refused commands that match and saves the shorter queue. Commands not marked for review
// stay even if they match, so no unsent change is lost by discarding.
QCoro::Task<void>
SharedCalendarStore::discardWhere(std::function<bool(const CalendarCommand&)> match) {
    auto self = shared_from_this();
    auto owner = check();
    co_await std::move(owner);
    QList<CalendarCommand> taken;
    QList<CalendarCommand> kept;
    for (const CalendarCommand& command : pending_)
        (command.needsReview && match(command) ? taken : kept).append(command);
    pending_ = kept;
    std::exception_ptr failed;
    try {
        auto write = persist();
        co_await std::move(write);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        // Put back at the end of the present queue instead of restoring an old copy, so a command
        // queued during the write is not lost.
        pending_.append(taken);
        std::rethrow_exception(failed);
    }
    if (!taken.isEmpty())
        ++changeCount_;
    notifyChanged();
}

QCoro::Task<void> SharedCalendarStore::discardRejected(QString id) {
    // The id is captured by value, as the test is called after an await.
    auto match = [id](const CalendarCommand& c) { return calendarText(c.body, "id") == id; };
    auto discarding = discardWhere(std::move(match));
    co_await std::move(discarding);
}

namespace {

// Whether a queued command is about this occurrence of an entry.
bool commandConcerns(const CalendarCommand& c, const Json& entry) {
    const QString kind = calendarText(c.body, "kind");
    if (c.path == QLatin1String("/zovu/commands")) {
        const QString mission = json::present(entry, "missionId") ? calendarText(entry, "missionId")
                                                                  : calendarText(entry, "id");
        return calendarText(c.body, "missionId") == mission &&
               json::member(c.body, "occurrence") == json::member(entry, "occurrence");
    }
    if (calendarText(c.body, "id") != calendarText(entry, "id"))
        return false;
    return !json::present(c.body, "day") ||
           calendarText(c.body, "day") == calendarText(entry, "day") ||
           kind == QLatin1String("save") || kind == QLatin1String("delete");
}

} // namespace

QCoro::Task<void> SharedCalendarStore::discardRejectedFor(CalendarEntry entry) {
    // Holds its own copy of the entry, since the caller's row may be rebuilt while discardWhere()
    // waits.
    auto match = [entry](const CalendarCommand& c) {
        return commandConcerns(c, CalendarEntryWire::row(entry));
    };
    auto discarding = discardWhere(std::move(match));
    co_await std::move(discarding);
}

QCoro::Task<void> SharedCalendarStore::discardAllRejected() {
    auto match = [](const CalendarCommand&) { return true; };
    auto discarding = discardWhere(std::move(match));
    co_await std::move(discarding);
}

// Covers both ways of completing an entry, the calendar's and the mission's. Refused completions
// count too, as long as they are in the queue.
bool SharedCalendarStore::completionWaits(const CalendarEntry& read) const {
    const Json& entry = CalendarEntryWire::row(read);
    return std::any_of(pending_.begin(), pending_.end(), [&](const CalendarCommand& c) {
        const QString kind = calendarText(c.body, "kind");
        return (kind == QLatin1String("done") || kind == QLatin1String("mission_done")) &&
               commandConcerns(c, entry);
    });
}

// Gives the reason of the earliest refused command for this occurrence, with a general text if
// none was stored. nullopt means nothing about it awaits review.
std::optional<QString> SharedCalendarStore::rejectionFor(const CalendarEntry& read) const {
    const Json& entry = CalendarEntryWire::row(read);
    for (const CalendarCommand& c : pending_)
        if (c.needsReview && commandConcerns(c, entry))
            return c.error.value_or(QStringLiteral("The server rejected this change."));
    return std::nullopt;
}

} // namespace tessaly::family
