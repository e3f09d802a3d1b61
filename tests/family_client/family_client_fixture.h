/*
 * Connects a family client to a local fake HTTP server and lets a test steer it through a few
 * members. The callbacks built by options() read scope, bearer and shortenedTo at the moment they
 * are called, so a test may change them between two requests of one repository. failureOf() then
 * runs a request to its end and turns a FamilyRequestException into values a test can compare.
 */
#pragma once

#include "app/api/session_links.h"
#include "app/features/family_core/family_repository.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/process_state.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tessaly::test {

// Told of every answer; keeps the process-wide validity gate out of these tests.
class SilentGate : public api::SessionGateLink {
public:
    QCoro::Task<void> observe(int, QString) override { co_return; }
    QCoro::Task<void> confirmRejection(QString) override { co_return; }
    QCoro::Task<bool> secondarySessionEndedRequiresLogin() override { co_return false; }
};

inline QCoro::Task<std::optional<QString>> answerText(std::optional<QString> text) {
    co_return text;
}

// A family client against the fake server, with a scope and a bearer the test sets.
class FamilyClientTest : public ProcessStateFixture {
protected:
    FakeHttpServer server;
    std::optional<QString> scope = QStringLiteral(R"(["parent-1","tenant-a","centre-a"])");
    std::optional<QString> bearer = QStringLiteral("parent.bearer.token");
    QList<std::chrono::milliseconds> chosenTimeouts;
    // Unset, the client's own choice stands. Set to 150ms, a choice of 15s is still recorded as
    // 15s, but 150ms is what the client gets back.
    std::optional<std::chrono::milliseconds> shortenedTo;

    family::FamilyRepositoryOptions options(const QString& basePath = QStringLiteral("/families")) {
        family::FamilyRepositoryOptions o;
        o.basePath = basePath;
        // This callback and those below capture the fixture, so nothing may call them once the
        // fixture is gone.
        o.scope = [this] { return answerText(scope); };
        o.token = [this] { return answerText(bearer); };
        o.gate = std::make_shared<SilentGate>();
        o.gatewayBaseUrl = [this]() -> QString { return server.baseUrl() + QStringLiteral("/v1"); };
        o.timeout = [this](std::chrono::milliseconds chosen) {
            chosenTimeouts.append(chosen);
            return shortenedTo.value_or(chosen);
        };
        return o;
    }

    // The message of the FamilyRequestException a task ends with; "" when it succeeds or
    // fails otherwise.
    template <class T>
    QString failureOf(QCoro::Task<T> task, std::optional<int>* status = nullptr,
                      std::optional<QString>* code = nullptr, bool* routeUnavailable = nullptr) {
        try {
            runTask(std::move(task));
        } catch (const family::FamilyRequestException& e) {
            // The outputs are written only for this exception; on any other ending they keep what
            // the caller put in them.
            if (status)
                *status = e.status();
            if (code)
                *code = e.code();
            if (routeUnavailable)
                *routeUnavailable = e.routeUnavailable();
            return e.message();
        } catch (...) {
            // A failure of another type gives this marker, so a comparison of messages tells it
            // from success, which gives an empty text.
            return QStringLiteral("<other failure>");
        }
        return QString();
    }
};

} // namespace tessaly::test
