/*
 * Drives a learning page from one JSON document held in data_: the constructor fills it from the
 * presentation cache, load() replaces it from the repository, and the getters parse it afresh on
 * each call. Parent commands overlay their answer on that document, and a child's round ends in a
 * reload. Each coroutine checks after a wait that the controller still exists and its session
 * scope still holds before it writes state. loading_, busy_ and error_ gate what may start next,
 * and changed() tells the view to read again.
 */
#include "app/features/family_learning/learning_hub.h"

#include "app/core/json.h"
#include "app/core/log.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_core/learning_paths.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/services/scope_changes.h"

#include <QPointer>

namespace tessaly::family {

namespace {

// Strict reading: a missing document, a missing member or a value of another type is false, so the
// number 1 does not grant canManage.
bool learningHubBool(const std::optional<Json>& data, const char* key) {
    if (!data)
        return false;
    const Json& v = json::member(*data, key);
    return v.is_boolean() && v.get<bool>();
}

// 401, 403 and a 404 other than a missing route: the learner is not this account's to see.
bool learningHubRefusal(const FamilyRequestException& e) {
    // A 500 or a missing route is no refusal, so neither sets refused_.
    const auto s = e.status();
    return (s == 401 || s == 403 || s == 404) && !e.routeUnavailable();
}

} // namespace

LearningHubController::LearningHubController(LearningHubSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), revision_(SessionScopeChanges::revision()) {
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) { invalidate(); });
    // The cached document can be shown at once, while loading_ stays true until the first load
    // ends; commands and rounds are held back until then.
    data_ = ZovuPresentationCache::read(cacheKey());
}

LearningHubController::~LearningHubController() {
    // Only a hub that owns the repository closes it; one handed in for sharing stays open for its
    // other users.
    if (settings_.ownsRepository && settings_.repository)
        settings_.repository->close();
}

QString LearningHubController::cacheKey() const {
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // With base path "/b", path "p", section "packs" and parentView set, the key is
    // "learning:/b:p:packs:true:false". Whatever changes the document must be part of the key, or
    // one view would show another's copy.
    QString key = QStringLiteral("learning:") +
                  (settings_.repository ? settings_.repository->basePath() : QString()) + u':' +
                  settings_.path + u':' + settings_.section + u':' + flag(settings_.parentView) +
                  u':' + flag(settings_.centreView);
    if (settings_.childView)
        key += QStringLiteral(":child:") + settings_.playerId.value_or(QString());
    return key;
}

bool LearningHubController::catalogueMode() const {
    return settings_.section == u"packs" || settings_.section == u"checks";
}

bool LearningHubController::current() const {
    // The flag is a latch that invalidate() sets once; the second check also catches a scope that
    // has moved on before the signal was handled.
    return !accountChanged_ && sessionScopeStillHolds(revision_, currentSessionScopeState());
}

QList<LearningCatalogueEntry> LearningHubController::bundledCatalogue() {
    QList<LearningCatalogueEntry> out;
    for (const arcade::SkillPackDefinition& pack : arcade::skillPacks())
        out.append({pack.id, QStringLiteral("pack"), pack.title});
    for (const arcade::ArcadeGameDefinition& check : arcade::ArcadeCatalogueFilters::assessments())
        if (check.playable())
            out.append({check.id, QStringLiteral("check"), check.title});
    return out;
}

QList<LearningCatalogueEntry> LearningHubController::catalogue() const {
    // An empty array still counts as the document's own catalogue and shows nothing; only a
    // missing or wrongly typed member brings in the built-in list.
    if (data_ && json::member(*data_, "catalogue").is_array())
        return learningDocumentFromJson(*data_).catalogue;
    return bundledCatalogue();
}

QStringList LearningHubController::activated() const {
    return data_ ? learningDocumentFromJson(*data_).activated : QStringList();
}

bool LearningHubController::canManage() const {
    return learningHubBool(data_, "canManage");
}

LearningResultsDocument LearningHubController::results() const {
    return learningResultsFromJson(data_ ? *data_ : Json::object());
}

std::optional<QString> LearningHubController::learnerId() const {
    return data_ ? json::asString(json::member(*data_, "learnerId")) : std::nullopt;
}

std::optional<QString> LearningHubController::centreId() const {
    if (!data_ || !json::member(*data_, "centreId").is_string())
        return std::nullopt;
    return json::asString(json::member(*data_, "centreId"));
}

bool LearningHubController::centreSharing() const {
    return learningHubBool(data_, "centreSharing");
}

bool LearningHubController::shared() const {
    return learningHubBool(data_, "shared");
}

QList<LearningLeaderboardEntry> LearningHubController::leaderboard() const {
    return data_ ? learningLeaderboardFromJson(*data_) : QList<LearningLeaderboardEntry>();
}

void LearningHubController::invalidate() {
    // Later revisions change nothing more, so listeners hear of the loss of scope once.
    if (accountChanged_)
        return;
    accountChanged_ = true;
    data_.reset();
    error_.reset();
    loading_ = false;
    Q_EMIT changed();
}

void LearningHubController::refuse() {
    data_.reset();
    // The cached copy goes too, else the next hub with this key would show a document the account
    // was refused.
    ZovuPresentationCache::forget(cacheKey());
    refused_ = true;
}

void LearningHubController::failLoad(std::exception_ptr error) {
    try {
        // Rethrowing is how the stored exception gets its type back for the handlers below.
        std::rethrow_exception(error);
    } catch (const FamilyRequestException& e) {
        if (e.routeUnavailable()) {
            // Without the document, catalogue() falls back to the built-in list, which is what the
            // message promises the reader can browse.
            data_.reset();
            ZovuPresentationCache::forget(cacheKey());
            error_ = learning_hub_text::kRouteMissing;
        } else if (learningHubRefusal(e)) {
            refuse();
            error_ = e.message();
        } else {
            // data_ is left alone here, so a passing failure keeps the last document on show
            // beside the message.
            error_ = learning_hub_text::kReadFailed;
        }
    } catch (...) {
        error_ = learning_hub_text::kReadFailed;
    }
}

QCoro::Task<void> LearningHubController::load() {
    // One load at a time: a second call returns at once and does not wait for the first. inFlight_
    // is separate from loading_, which is true before any load has begun.
    if (!current() || inFlight_ || !settings_.repository)
        co_return;
    QPointer<LearningHubController> self(this);
    inFlight_ = true;
    loading_ = true;
    // A fresh load is what clears an earlier error, and with it the bar on commands and rounds.
    error_.reset();
    Q_EMIT changed();
    const QString path = settings_.section == u"insights" ? learningResultsPath(settings_.path)
                         : settings_.section == u"leaderboard"
                             ? learningLeaderboardPath(settings_.path)
                             : settings_.path;
    std::exception_ptr failed;
    std::optional<Json> answer;
    try {
        auto asking = settings_.repository->request(path);
        Json got = co_await std::move(asking);
        // The controller may be destroyed during the wait, so no member may be touched before this
        // check.
        if (!self)
            co_return;
        // A child's answer is checked before it can reach data_ or the cache. A playerId that is
        // text must match the settings; the mismatch is raised as a 403 so that failLoad() treats
        // it as a refusal and drops the cached copy.
        if (settings_.childView) {
            if (!json::member(got, "items").is_array())
                throw FamilyFormatError(QStringLiteral("learning results: items is no list"));
            const std::optional<QString> player = json::asString(json::member(got, "playerId"));
            if (json::member(got, "playerId").is_string() && player != settings_.playerId)
                throw FamilyRequestException(learning_hub_text::kOtherPlayer, 403);
        }
        answer = std::move(got);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self)
        co_return;
    // An answer or failure that arrives after the scope ended is dropped, so one account's
    // document never lands in another's session.
    if (current()) {
        if (answer) {
            data_ = answer;
            ZovuPresentationCache::remember(cacheKey(), *answer);
            refused_ = false;
        } else if (failed) {
            qCWarning(lcApp) << "[learning.hub] load failed";
            failLoad(failed);
        }
    }
    inFlight_ = false;
    if (current())
        loading_ = false;
    Q_EMIT changed();
}

QCoro::Task<void> LearningHubController::setActive(QString contentId, bool active) {
    auto sending = command(learningActivationCommand(contentId, active));
    co_await std::move(sending);
}

QCoro::Task<void> LearningHubController::setCentreSharing(bool enabled) {
    auto sending = command(learningSharingCommand(enabled));
    co_await std::move(sending);
}

QCoro::Task<void> LearningHubController::command(Json body) {
    // Commands need a settled page: a finished load, no error on show, no other command or round
    // running, and a document that grants canManage in the parent view.
    if (!current() || loading_ || error_ || busy_ || !settings_.parentView || !canManage() ||
        !settings_.repository)
        co_return;
    QPointer<LearningHubController> self(this);
    // Forgotten before sending, because once the command is out the cached copy may be stale even
    // if no answer comes back. The next successful load fills the cache again.
    ZovuPresentationCache::forget(cacheKey());
    busy_ = true;
    Q_EMIT changed();
    std::exception_ptr failed;
    std::optional<Json> answer;
    try {
        auto posting =
            settings_.repository->request(learningCommandsPath(settings_.path), std::nullopt, body);
        answer = co_await std::move(posting);
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self || !current())
        co_return;
    if (answer) {
        // load() does not look at busy_, so a load during the wait may have dropped the document;
        // the answer is then laid over an empty object.
        data_ = learningOverlay(data_ ? *data_ : Json::object(), *answer);
    } else {
        // A request error shows its own message, and a refusal also drops the document. Other
        // failures leave the outcome unknown, so the text says only that the change was not
        // confirmed.
        try {
            std::rethrow_exception(failed);
        } catch (const FamilyRequestException& e) {
            error_ = e.message();
            if (learningHubRefusal(e))
                refuse();
        } catch (...) {
            error_ = learning_hub_text::kNotConfirmed;
        }
    }
    busy_ = false;
    Q_EMIT changed();
}

QCoro::Task<void>
LearningHubController::playChildRound(LearningResultRow row,
                                      std::function<QCoro::Task<void>(LearningResultRow)> play) {
    if (!current() || loading_ || busy_ || error_ || !play)
        co_return;
    QPointer<LearningHubController> self(this);
    // Stays set through the reload below, so no command or second round starts from results the
    // round has just made old.
    busy_ = true;
    Q_EMIT changed();
    bool failed = false;
    try {
        auto playing = play(std::move(row));
        co_await std::move(playing);
    } catch (...) {
        failed = true;
    }
    if (!self || !current())
        co_return;
    if (failed) {
        error_ = learning_hub_text::kRoundFailed;
    } else {
        // A failed reload sets error_ itself; kRoundFailed is kept for a round that threw.
        auto loading = load();
        co_await std::move(loading);
        if (!self || !current())
            co_return;
    }
    busy_ = false;
    Q_EMIT changed();
}

} // namespace tessaly::family
