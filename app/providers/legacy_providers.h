#pragma once

#include "app/api/api_client.h"
#include "app/api/auth_api.h"
#include "app/api/students_api.h"
#include "app/session/session_notifier.h"

#include <QString>
#include <functional>
#include <memory>

namespace tessaly {
class TokenStore;
}
namespace tessaly::db {
class DBHelper;
}

namespace tessaly::providers {

// The legacy centre back-end's shared objects: one of each, made on first use and rebuilt when
// what they are built from changes (the base URL, the token store, the login API).
class LegacyProviders {
public:
    struct Inputs {
        std::function<QString()> apiBaseUrl;                    // required
        std::function<api::BackendConfig()> config;             // required
        std::function<api::SessionLinks()> links;               // required
        std::function<SessionNotifier::Dependencies()> session; // required (its storage is new)
        // The shell's way back to "/apiLogin" with an emptied stack.
        std::function<void()> toLoginRoute; // required
        // Where the learner list is stored.
        std::function<db::DBHelper&()> database; // required
    };

    explicit LegacyProviders(Inputs inputs);

    QString apiBaseUrl() const;
    std::shared_ptr<TokenStore> tokenStore();
    std::shared_ptr<api::ApiClient> apiClient();
    std::shared_ptr<api::AuthApi> authApi();
    std::shared_ptr<api::StudentsApi> studentsApi();
    // Hydrates on creation without waiting.
    std::shared_ptr<SessionNotifier> sessionNotifier();
    // The signed-in session's learners by role, each stored locally under the centre slug (or
    // "-1" without one); empty unless signed in. Readers share one fetch and its answer until
    // the session notifier, its session or the learners API changes, or invalidateStudents().
    // A failed fetch or write fails the readers and is not kept.
    QCoro::Task<QList<api::StudentDto>> students();
    void invalidateStudents();
    // A fresh token store: the clients rebuild with it.
    void replaceTokenStore(std::shared_ptr<TokenStore> store);

    // The API client's reaction to a refused legacy session.
    void onUnauthorized();

private:
    Inputs inputs_;
    std::shared_ptr<TokenStore> tokens_;
    QString clientBase_;
    std::shared_ptr<TokenStore> clientTokens_;
    std::shared_ptr<api::ApiClient> client_;
    std::shared_ptr<api::ApiClient> authClient_;
    std::shared_ptr<api::AuthApi> auth_;
    std::shared_ptr<api::ApiClient> studentsClient_;
    std::shared_ptr<api::StudentsApi> students_;
    std::shared_ptr<api::AuthApi> notifierAuth_;
    std::shared_ptr<SessionNotifier> notifier_;
    struct StudentsState;
    std::shared_ptr<StudentsState> studentList_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tessaly::providers
