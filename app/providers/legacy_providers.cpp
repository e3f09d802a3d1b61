#include "app/providers/legacy_providers.h"

#include "app/auth/token_store.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/db_helper/db_helper.h"

#include <stdexcept>

namespace tessaly::providers {
namespace {

// Each holds the notifier while its work runs on by itself.
QCoro::Task<void> hydrateInBackground(std::shared_ptr<SessionNotifier> notifier) {
    co_await notifier->hydrate();
}

QCoro::Task<void> logoutInBackground(std::shared_ptr<SessionNotifier> notifier) {
    co_await notifier->logout();
}

// What the learner list was made from: a change of any of them is a new list.
QStringList sessionKey(const SessionData& s) {
    return {s.isLoaded ? QStringLiteral("loaded") : QString(),
            s.isAuthenticated ? QStringLiteral("signed-in") : QString(), s.role, s.franchiseId,
            s.userSlug};
}

QCoro::Task<QList<api::StudentDto>> fetchStudents(std::shared_ptr<api::StudentsApi> api,
                                                  SessionData session,
                                                  std::function<db::DBHelper&()> database) {
    if (!session.isLoaded || !session.isAuthenticated)
        co_return QList<api::StudentDto>{};
    auto fetch =
        api->fetchStudentsForRole(session.franchiseId, session.role.toLower(), session.userSlug);
    const api::StudentFetchResult result = co_await std::move(fetch);
    if (result.students.isEmpty())
        co_return QList<api::StudentDto>{};
    const QString centre =
        session.franchiseId.isEmpty() ? QStringLiteral("-1") : session.franchiseId;
    db::DBHelper& local = database();
    for (const api::StudentDto& learner : result.students) {
        auto store = local.upsertStudentFromApi(db::variantMapFromJson(learner.toJson()), centre);
        co_await std::move(store);
    }
    co_return result.students;
}

} // namespace

struct LegacyProviders::StudentsState {
    std::shared_ptr<SessionNotifier> notifier;
    std::shared_ptr<api::StudentsApi> api;
    QStringList key;
    async::SharedInFlight<QList<api::StudentDto>> fetch;
    std::optional<QList<api::StudentDto>> value;
};

LegacyProviders::LegacyProviders(Inputs inputs) : inputs_(std::move(inputs)) {
    if (!inputs_.apiBaseUrl || !inputs_.config || !inputs_.links || !inputs_.session ||
        !inputs_.toLoginRoute || !inputs_.database)
        throw std::invalid_argument("LegacyProviders needs every input");
}

QString LegacyProviders::apiBaseUrl() const {
    return inputs_.apiBaseUrl();
}

std::shared_ptr<TokenStore> LegacyProviders::tokenStore() {
    if (!tokens_)
        tokens_ = std::make_shared<TokenStore>();
    return tokens_;
}

void LegacyProviders::replaceTokenStore(std::shared_ptr<TokenStore> store) {
    tokens_ = std::move(store);
}

std::shared_ptr<api::ApiClient> LegacyProviders::apiClient() {
    const QString base = apiBaseUrl();
    auto tokens = tokenStore();
    if (!client_ || base != clientBase_ || tokens != clientTokens_) {
        api::ApiClient::Options o;
        o.config = inputs_.config();
        o.links = inputs_.links();
        std::weak_ptr<bool> alive = alive_;
        o.onUnauthorized = [this, alive] {
            if (alive.lock())
                onUnauthorized();
        };
        client_ = std::make_shared<api::ApiClient>(base, o);
        clientBase_ = base;
        clientTokens_ = tokens;
    }
    return client_;
}

std::shared_ptr<api::AuthApi> LegacyProviders::authApi() {
    auto client = apiClient();
    if (!auth_ || authClient_ != client) {
        auth_ = std::make_shared<api::AuthApi>(client, inputs_.links().tokens);
        authClient_ = client;
    }
    return auth_;
}

std::shared_ptr<api::StudentsApi> LegacyProviders::studentsApi() {
    auto client = apiClient();
    if (!students_ || studentsClient_ != client) {
        students_ = std::make_shared<api::StudentsApi>(
            client, api::StudentsApi::Options{inputs_.config(), inputs_.links(), {}});
        studentsClient_ = client;
    }
    return students_;
}

std::shared_ptr<SessionNotifier> LegacyProviders::sessionNotifier() {
    auto auth = authApi();
    if (!notifier_ || notifierAuth_ != auth) {
        SessionNotifier::Dependencies deps = inputs_.session();
        deps.storage = std::make_shared<SessionStorage>();
        notifier_ = std::make_shared<SessionNotifier>(std::move(deps));
        notifierAuth_ = auth;
        async::detach(QStringLiteral("session hydrate"), hydrateInBackground(notifier_));
    }
    return notifier_;
}

QCoro::Task<QList<api::StudentDto>> LegacyProviders::students() {
    auto notifier = sessionNotifier();
    auto api = studentsApi();
    const SessionData session = notifier->state();
    const QStringList key = sessionKey(session);
    if (!studentList_ || studentList_->notifier != notifier || studentList_->api != api ||
        studentList_->key != key) {
        studentList_ = std::make_shared<StudentsState>();
        studentList_->notifier = notifier;
        studentList_->api = api;
        studentList_->key = key;
    }
    // The state outlives this provider's next rebuild while its fetch runs.
    const std::shared_ptr<StudentsState> state = studentList_;
    if (state->value) {
        QList<api::StudentDto> kept = *state->value;
        co_return kept;
    }
    auto database = inputs_.database;
    auto run = state->fetch.run(
        [state, api, session, database] { return fetchStudents(api, session, database); });
    QList<api::StudentDto> list = co_await std::move(run);
    state->value = list;
    co_return list;
}

void LegacyProviders::invalidateStudents() {
    studentList_.reset();
}

void LegacyProviders::onUnauthorized() {
    async::detach(QStringLiteral("session logout"), logoutInBackground(sessionNotifier()));
    inputs_.toLoginRoute();
}

} // namespace tessaly::providers
