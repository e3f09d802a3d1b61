/*
 * Runs loading, commands and paging as coroutines over one JSON document, from which the getters
 * read presets, messages and the cursor. load, send and loadMore share a pattern: take a new
 * generation number, set busy_, emit changed, await the request, and write the result if current()
 * still holds. A command waits in pending_ until the server accepts or refuses it, so a retry
 * carries the same requestId. A scope change or dispose() closes the client and makes runs still
 * waiting fail current(), after which they leave the state alone.
 */
#include "app/features/family_engagement/family_engagement_state.h"

#include "app/api/path_segment.h"
#include "app/core/detach.h"
#include "app/features/family_core/family_repository.h"
#include "app/services/scope_changes.h"

#include <QUuid>

namespace tessaly::family {
namespace {

// A value that is no string, or an empty one, counts as absent, so callers can chain fallbacks:
// {"text": "", "title": "Hi"} ends at "Hi".
std::optional<QString> engagementText(const Json& object, const char* key) {
    const Json& value = json::member(object, key);
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        return std::nullopt;
    return json::toQString(value);
}

// The server refused the command: it will not act on this request id, so it is dropped.
bool engagementRefused(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const FamilyRequestException& e) {
        // 404 gives true and the command is dropped; 503, or an error without a status, gives
        // false and it stays for retry(), since the server may have acted on it.
        return e.status() && *e.status() < 500;
    } catch (...) {
        return false;
    }
}

} // namespace

// input_ is declared before api_, so it is initialised first and its repository can be moved out
// here. Afterwards input().repository is null; the client is reached through api().
FamilyEngagementState::FamilyEngagementState(FamilyEngagementInput input, QObject* parent)
    : QObject(parent), input_(std::move(input)), api_(std::move(input_.repository)) {}

FamilyEngagementState::~FamilyEngagementState() {
    dispose();
}

QString FamilyEngagementState::pathFor(bool childView, const QString& familyId,
                                       const QString& playerId) {
    if (childView)
        return QStringLiteral("/family");
    // Ids "f1" and "p2" give "/f1/players/p2/engagement".
    return u'/' + api::pathSegment(familyId) + QStringLiteral("/players/") +
           api::pathSegment(playerId) + QStringLiteral("/engagement");
}

Json FamilyEngagementState::withRequestId(const Json& command) {
    Json pending = Json::object();
    pending["requestId"] = json::str(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // A "requestId" already in the command is skipped, or it would overwrite the new one.
    for (auto it = command.begin(); it != command.end(); ++it)
        if (it.key() != "requestId")
            pending[it.key()] = it.value();
    return pending;
}

EngagementMessage FamilyEngagementState::messageOf(const Json& message) {
    EngagementMessage m;
    const Json& id = json::member(message, "id");
    // A numeric id such as 42 becomes "42", and null becomes an empty string.
    m.id = id.is_string() ? json::toQString(id)
                          : (id.is_null() ? QString() : QString::fromStdString(id.dump()));
    const std::optional<QString> text = engagementText(message, "text");
    // With "text" present, title and body are both that text. {"title": "Hi", "description": "Well
    // done"} gives title "Hi" and body "Well done".
    const std::optional<QString> title = text ? text : engagementText(message, "title");
    m.title = title.value_or(engagement_text::kCardFallbackTitle);
    m.untitled = !title;
    m.body = text.value_or(engagementText(message, "description").value_or(QString()));
    m.read = json::present(message, "readAt");
    return m;
}

Json FamilyEngagementState::capabilities() const {
    const Json& caps = json::member(data_, "capabilities");
    return caps.is_object() ? caps : Json::object();
}

bool FamilyEngagementState::offersPresets() const {
    // Compares with the JSON value true, so a missing key, 1 or the string "true" offers no
    // presets.
    return !input_.childView && json::member(capabilities(), "familyMessages") == Json(true);
}

QList<EngagementPreset> FamilyEngagementState::presets() const {
    QList<EngagementPreset> out;
    const Json& presets = json::member(data_, "presets");
    if (!presets.is_object())
        return out;
    for (auto it = presets.begin(); it != presets.end(); ++it)
        if (it.value().is_string())
            out.append({QString::fromStdString(it.key()), json::toQString(it.value())});
    return out;
}

QList<EngagementMessage> FamilyEngagementState::messages() const {
    // Made once per document: every render asks for them, and the list is shared, not copied.
    if (messages_)
        return *messages_;
    QList<EngagementMessage> out;
    const Json& items = json::member(json::member(data_, "messages"), "items");
    if (items.is_array()) {
        out.reserve(qsizetype(items.size()));
        for (const Json& item : items)
            if (item.is_object())
                out.append(messageOf(item));
    }
    // An empty result is remembered too. The list holds until setData or loadMore resets it.
    messages_ = out;
    return out;
}

void FamilyEngagementState::setData(Json data) {
    data_ = std::move(data);
    messages_.reset();
}

// False while there is no list at all, as before the first load or after a failed one, so a page
// can tell "no messages" from "not loaded".
bool FamilyEngagementState::messagesEmpty() const {
    const Json& items = json::member(json::member(data_, "messages"), "items");
    return items.is_array() && items.empty();
}

std::optional<QString> FamilyEngagementState::messagesCursor() const {
    return engagementText(json::member(data_, "messages"), "nextCursor");
}

// Creates the client on first use. close() leaves the pointer set, so the guards at the start of
// load, send and loadMore are what keep later runs off a closed client.
FamilyRepository& FamilyEngagementState::api() {
    if (!api_) {
        FamilyRepositoryOptions o;
        o.basePath = input_.childView ? QStringLiteral("/player") : QStringLiteral("/families");
        api_ = std::make_shared<FamilyRepository>(std::move(o));
    }
    return *api_;
}

// disposed_ is tested as well because dispose() does not raise generation_.
bool FamilyEngagementState::current(int generation) const {
    return !disposed_ && !accountChanged_ && generation == generation_;
}

QString FamilyEngagementState::failureText(std::exception_ptr error) const {
    try {
        std::rethrow_exception(error);
    } catch (const FamilyRequestException& e) {
        return e.message();
    } catch (...) {
        return engagement_text::kUnreadable;
    }
}

void FamilyEngagementState::start() {
    if (disposed_)
        return;
    // Connected before the load begins, so a scope change during that load is noticed.
    listening_ = connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged,
                         this, [this](int) { scopeChanged(); });
    refresh();
}

void FamilyEngagementState::refresh() {
    async::detach(QStringLiteral("family-engagement.load"), load());
}

void FamilyEngagementState::sendPreset(const QString& presetId) {
    async::detach(QStringLiteral("family-engagement.send"),
                  send(Json{{"kind", "message_send"}, {"preset", json::toStd(presetId)}}));
}

void FamilyEngagementState::markRead(const QString& messageId) {
    async::detach(QStringLiteral("family-engagement.send"),
                  send(Json{{"kind", "message_read"}, {"messageId", json::toStd(messageId)}}));
}

void FamilyEngagementState::retry() {
    // send() takes its own copy of the command, so resetting pending_ during the wait does not
    // affect it.
    if (pending_)
        async::detach(QStringLiteral("family-engagement.send"), send(*pending_));
}

void FamilyEngagementState::more(const QString& section) {
    async::detach(QStringLiteral("family-engagement.more"), loadMore(section));
}

// Does not test busy_, so a refresh overtakes a running action: if send runs as generation 3 and
// load takes 4, send finds current(3) false when it resumes and leaves, with pending_ kept if its
// post was still open.
async::OwnedTask FamilyEngagementState::load() {
    if (accountChanged_ || disposed_)
        co_return;
    const int generation = ++generation_;
    busy_ = true;
    error_.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        const QString path = pathFor(input_.childView, input_.familyId, input_.playerId);
        auto get = api().request(path);
        Json answer = co_await std::move(get);
        if (current(generation))
            setData(std::move(answer));
    } catch (...) {
        failure = std::current_exception();
    }
    // An overtaken run must not clear busy_ either, because the newer run now owns it.
    if (!current(generation))
        co_return;
    if (failure) {
        // The page shows no messages until a refresh succeeds.
        setData(Json::object());
        error_ = failureText(failure);
    }
    busy_ = false;
    Q_EMIT changed();
}

async::OwnedTask FamilyEngagementState::send(Json command) {
    // busy_ starts true, so no command goes out before the first load has finished.
    if (accountChanged_ || busy_ || disposed_)
        co_return;
    const int generation = ++generation_;
    // While one command's outcome is unknown, only that very object is sent again.
    if (!pending_)
        pending_ = withRequestId(command);
    // A copy, because pending_ is reset before "kind" is read below, and a scope change may clear
    // it during the wait.
    const Json sent = *pending_;
    busy_ = true;
    error_.reset();
    notice_.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        const QString path = pathFor(input_.childView, input_.familyId, input_.playerId);
        auto post = api().request(path + QStringLiteral("/commands"), std::nullopt, sent);
        co_await std::move(post);
        if (!current(generation))
            co_return;
        // Cleared before the document is read again: the command is accepted, and a failure of
        // that read must not leave it to be retried.
        pending_.reset();
        notice_ = json::member(sent, "kind") == Json("message_send") ? engagement_text::kSent
                                                                     : engagement_text::kSaved;
        // The old document no longer reflects the command, so it is emptied until the new one
        // arrives; if that read fails, it stays empty.
        setData(Json::object());
        Q_EMIT changed();
        auto get = api().request(path);
        Json answer = co_await std::move(get);
        if (current(generation))
            setData(std::move(answer));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(generation))
        co_return;
    if (failure) {
        // Matters when the post itself failed. If the later read failed, pending_ is already
        // empty.
        if (engagementRefused(failure))
            pending_.reset();
        error_ = failureText(failure);
    }
    busy_ = false;
    Q_EMIT changed();
}

async::OwnedTask FamilyEngagementState::loadMore(QString section) {
    if (busy_ || accountChanged_ || disposed_)
        co_return;
    // The section name is both a key of the document and the last part of the path. Without a
    // cursor there is no further page and nothing changes.
    const std::optional<QString> cursor =
        engagementText(json::member(data_, json::toStd(section).c_str()), "nextCursor");
    if (!cursor)
        co_return;
    const int generation = ++generation_;
    busy_ = true;
    // A failure of an earlier page says nothing about this one.
    error_.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        const QString path = pathFor(input_.childView, input_.familyId, input_.playerId);
        auto get = api().request(path + u'/' + section, cursor);
        const Json answer = co_await std::move(get);
        const Json& added = json::member(answer, "items");
        // Thrown before the document is touched, so the messages already shown survive a malformed
        // page.
        if (!added.is_array())
            throw FamilyFormatError(QStringLiteral("engagement page without items"));
        if (current(generation)) {
            const std::string key = json::toStd(section);
            const Json& old = json::member(json::member(data_, key.c_str()), "items");
            Json items = old.is_array() ? old : Json::array();
            for (const Json& item : added)
                items.push_back(item);
            // The section is rebuilt from these two keys. 20 old and 5 new items give 25, and an
            // answer without "nextCursor" leaves none, so the next more() returns at once.
            Json replaced{{"items", std::move(items)}};
            const Json& next = json::member(answer, "nextCursor");
            if (!next.is_null())
                replaced["nextCursor"] = next;
            data_[key] = std::move(replaced);
            // data_ was changed in place here, not through setData, so the cached list has to be
            // dropped by hand.
            messages_.reset();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current(generation))
        co_return;
    if (failure)
        error_ = failureText(failure);
    busy_ = false;
    Q_EMIT changed();
}

void FamilyEngagementState::scopeChanged() {
    // Raised before the client is closed, so a run that resumes because of the closing already
    // finds itself stale.
    ++generation_;
    if (api_)
        api_->close();
    if (disposed_)
        return;
    // Never set back: from here on load, send and loadMore return at once.
    accountChanged_ = true;
    busy_ = false;
    setData(Json::object());
    pending_.reset();
    error_ = engagement_text::kAccountChanged;
    notice_.reset();
    Q_EMIT changed();
}

void FamilyEngagementState::dispose() {
    if (disposed_)
        return;
    // Set before the client is closed, so current() is already false for runs still waiting. The
    // early return above makes a second call, such as the destructor's, harmless.
    disposed_ = true;
    disconnect(listening_);
    if (api_)
        api_->close();
}

} // namespace tessaly::family
