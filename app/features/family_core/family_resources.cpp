/*
 * Runs the family operations as free coroutines and turns their JSON answers into typed pages and
 * records. The public methods at the end are no coroutines themselves: they pass state_ and their
 * arguments to a helper and return its task, so a running operation never touches the repository
 * object. Helpers take parameters by value because a suspended coroutine outlives its caller's
 * locals. JSON requests go through familyJsonRequest and file transfers through familyExchange.
 * Lists of the wrong shape end in FamilyFormatError rather than a shortened page.
 */
#include "app/api/path_segment.h"
#include "app/features/family_core/family_client_copy.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/family_repository_internal.h"

#include <QRegularExpression>

namespace tessaly::family {

namespace {

using State = FamilyRepository::State;

// Passed directly by createFamilyHomeAccount, where the other operations take their label from
// FamilyRepository::stage.
const QString kFamilyHomeRewardsStage = QStringLiteral("family.home_rewards");

// Checks the whole list before handing it out, so a malformed third row stops readFamilyPlayers
// before it creates an account for the first. The result refers into the answer, which must stay
// alive and unchanged while the items are in use.
const Json& familyItemsOf(const Json& answer) {
    const Json& items = json::member(answer, "items");
    if (!items.is_array())
        throw FamilyFormatError(QStringLiteral("family answer: items is not a list"));
    for (const Json& item : items) {
        if (!item.is_object())
            throw FamilyFormatError(QStringLiteral("family answer: an item is not an object"));
    }
    return items;
}

// A null cursor means there is no further page. Any other value that is not text throws: a cursor
// of 7 fails the read instead of quietly ending the paging.
std::optional<QString> familyCursorOf(const Json& answer) {
    const Json& cursor = json::member(answer, "nextCursor");
    if (cursor.is_null())
        return std::nullopt;
    if (!cursor.is_string())
        throw FamilyFormatError(QStringLiteral("family answer: nextCursor is not text"));
    return json::toQString(cursor);
}

template <class T> FamilyPage<T> familyPageOf(const Json& answer) {
    FamilyPage<T> page;
    for (const Json& item : familyItemsOf(answer))
        page.items.append(T::fromJson(item));
    page.nextCursor = familyCursorOf(answer);
    return page;
}

// With no cursor, call.after stays unset and the path goes out with its own query.
FamilyCall familyPagedCall(std::optional<QString> after) {
    FamilyCall call;
    call.after = std::move(after);
    return call;
}

// The body's presence is what makes the request a POST, so even a command without data passes an
// empty object here.
FamilyCall familyPostOf(Json body) {
    FamilyCall call;
    call.body = std::move(body);
    return call;
}

// Each id is encoded as a segment of its own, which keeps the slashes of the fixed text as the
// separators.
QString familyPlayerPath(const QString& familyId, const QString& playerId) {
    return u'/' + api::pathSegment(familyId) + QStringLiteral("/players/") +
           api::pathSegment(playerId);
}

template <class T>
QCoro::Task<FamilyPage<T>> readFamilyPage(std::shared_ptr<State> s, QString path,
                                          std::optional<QString> after) {
    const QString label = FamilyRepository::stage(path, false);
    auto read = familyJsonRequest(s, path, familyPagedCall(std::move(after)), label);
    const Json answer = co_await std::move(read);
    FamilyPage<T> page = familyPageOf<T>(answer);
    co_return page;
}

QCoro::Task<void> createFamilyHomeAccount(std::shared_ptr<State> s, QString familyId,
                                          QString playerId) {
    auto create = familyJsonRequest(
        s, familyPlayerPath(familyId, playerId) + QStringLiteral("/home-rewards-v1"),
        familyPostOf(Json::object()), kFamilyHomeRewardsStage);
    co_await std::move(create);
}

// A page of three players, two without an account, costs four requests: one read, two creations in
// turn and one more read. If a creation fails, its exception ends the whole operation and no page
// is returned.
QCoro::Task<FamilyPage<FamilyPlayer>> readFamilyPlayers(std::shared_ptr<State> s, QString familyId,
                                                        std::optional<QString> after) {
    const QString path = u'/' + api::pathSegment(familyId) + QStringLiteral("/players");
    const QString label = FamilyRepository::stage(path, false);
    // The cursor is copied, not moved, because the second read must ask for the same page.
    auto first = familyJsonRequest(s, path, familyPagedCall(after), label);
    Json answer = co_await std::move(first);
    bool created = false;
    for (const Json& item : familyItemsOf(answer)) {
        if (!needsHomeRewardsAccount(item))
            continue;
        const Json& id = json::member(item, "playerId");
        if (!id.is_string())
            throw FamilyFormatError(QStringLiteral("family answer: a player without playerId"));
        auto create = createFamilyHomeAccount(s, familyId, json::toQString(id));
        co_await std::move(create);
        created = true;
    }
    // The second read waits until the loop is over, since assigning to answer would destroy the
    // items the loop walks through. Its result is not tested for missing accounts again, so the
    // operation cannot go round in circles.
    if (created) {
        auto again = familyJsonRequest(s, path, familyPagedCall(after), label);
        answer = co_await std::move(again);
    }
    FamilyPage<FamilyPlayer> page = familyPageOf<FamilyPlayer>(answer);
    co_return page;
}

// The empty path addresses the base path itself, as families() does; the body alone makes this a
// creation instead of a listing.
QCoro::Task<FamilySummary> createFamily(std::shared_ptr<State> s) {
    auto create = familyJsonRequest(s, QString(), familyPostOf(Json::object()),
                                    FamilyRepository::stage(QString(), true));
    const Json answer = co_await std::move(create);
    co_return FamilySummary::fromJson(answer);
}

QCoro::Task<void> linkCandidate(std::shared_ptr<State> s, QString familyId,
                                FamilyLinkCandidate candidate) {
    const QString path = u'/' + api::pathSegment(familyId) + QStringLiteral("/players/link");
    // candidate.source is sent as it stands, not rebuilt from the candidate's other fields.
    auto link = familyJsonRequest(s, path, familyPostOf(candidate.source),
                                  FamilyRepository::stage(path, true));
    co_await std::move(link);
}

// Follows the pattern of readFamilyPlayers for one player: one request when the account exists,
// otherwise three, with the last answer taken as it comes.
QCoro::Task<FamilyPlayer> readFamilyProgress(std::shared_ptr<State> s, QString familyId,
                                             QString playerId) {
    const QString path = familyPlayerPath(familyId, playerId) + QStringLiteral("/progress");
    const QString label = FamilyRepository::stage(path, false);
    auto first = familyJsonRequest(s, path, {}, label);
    Json answer = co_await std::move(first);
    if (needsHomeRewardsAccount(answer)) {
        auto create = createFamilyHomeAccount(s, familyId, playerId);
        co_await std::move(create);
        auto again = familyJsonRequest(s, path, {}, label);
        answer = co_await std::move(again);
    }
    co_return FamilyPlayer::fromJson(answer);
}

QCoro::Task<QByteArray> transferSchoolFile(std::shared_ptr<State> s, QString path,
                                           std::optional<QByteArray> bytes,
                                           std::optional<QString> contentType) {
    // \z matches at the very end of the text only, so a path with a newline after "/file" fails,
    // which $ would let through.
    static const QRegularExpression record(
        QStringLiteral("/school-records-v1/[0-9a-fA-F-]{36}/file\\z"));
    // The size test is strict: exactly 10485760 bytes pass and one more is refused. As this is a
    // coroutine, the exception reaches the caller when the task is awaited.
    if (!record.match(path).hasMatch() || path.contains(QLatin1String("..")) ||
        path.contains(u'?') || (bytes && bytes->size() > FamilyRepository::kSchoolFileLimit))
        throw FamilyRequestException(client_text::kInvalidSchoolFile);
    FamilyCall call;
    call.bytes = std::move(bytes);
    call.contentType = std::move(contentType);
    // Asks whether bytes were given, not whether there are any: an empty array still counts as an
    // upload.
    const QString label = FamilyRepository::stage(path, call.bytes.has_value());
    auto sent = familyExchange(s, path, std::move(call), label);
    const http::HttpResponse response = co_await std::move(sent);
    // The same limit holds for what comes back, after uploads as well as downloads. It is tested
    // once the answer has fully arrived, so it bounds what callers receive, not what is
    // transferred.
    if (response.raw.size() > FamilyRepository::kSchoolFileLimit)
        throw FamilyRequestException(client_text::kSchoolFileTooLarge);
    QByteArray body = response.raw;
    co_return body;
}

QCoro::Task<bool> readFamilyEnabled(std::shared_ptr<State> s) {
    const QString path = QStringLiteral("/capabilities");
    auto read = familyJsonRequest(s, path, {}, FamilyRepository::stage(path, false));
    const Json answer = co_await std::move(read);
    const Json& hub = json::member(answer, "familyHub");
    // The type test must come first, as get<bool> is meant for a boolean. The text "true" or the
    // number 1 gives false, while a failed request throws instead of counting as disabled.
    co_return hub.is_boolean() && hub.get<bool>();
}

} // namespace

QCoro::Task<FamilyPage<FamilySummary>> FamilyRepository::families(std::optional<QString> after) {
    return readFamilyPage<FamilySummary>(state_, QString(), std::move(after));
}

QCoro::Task<FamilyPage<FamilyLinkCandidate>>
FamilyRepository::candidates(std::optional<QString> after) {
    return readFamilyPage<FamilyLinkCandidate>(state_, QStringLiteral("/linkable-players"),
                                               std::move(after));
}

QCoro::Task<FamilyPage<FamilyPlayer>> FamilyRepository::players(QString familyId,
                                                                std::optional<QString> after) {
    return readFamilyPlayers(state_, std::move(familyId), std::move(after));
}

QCoro::Task<FamilySummary> FamilyRepository::create() {
    return createFamily(state_);
}

QCoro::Task<void> FamilyRepository::link(QString familyId, FamilyLinkCandidate candidate) {
    return linkCandidate(state_, std::move(familyId), std::move(candidate));
}

QCoro::Task<FamilyPlayer> FamilyRepository::progress(QString familyId, QString playerId) {
    return readFamilyProgress(state_, std::move(familyId), std::move(playerId));
}

QCoro::Task<QByteArray> FamilyRepository::schoolFile(QString path, std::optional<QByteArray> bytes,
                                                     std::optional<QString> contentType) {
    return transferSchoolFile(state_, std::move(path), std::move(bytes), std::move(contentType));
}

QCoro::Task<bool> FamilyRepository::enabled() {
    return readFamilyEnabled(state_);
}

} // namespace tessaly::family
