#pragma once

#include "tests/support/evaluation_server/evaluation_server.h"
#include "tests/support/fake_http_server.h"

#include <QString>
#include <functional>

namespace tessaly::test {

// The gateway's assessment endpoints on 127.0.0.1 over FakeHttpServer: the remote evaluations
// live in the EvaluationServer, a request without a bearer is refused with 401, and every
// request is recorded with its bearer. Other answers are scripted through http().queue.
class FakeEvaluationService {
public:
    FakeEvaluationService();

    // The gateway origin to point the client at.
    QString origin() const { return http_.baseUrl(); }
    evaluations::EvaluationServer& server() { return server_; }
    FakeHttpServer& http() { return http_; }
    // Runs when a publish or replace arrives, before it is answered (to look at the saved row).
    void onSend(std::function<void(const RecordedRequest&)> hook) { onSend_ = std::move(hook); }

    // The bearer a request carried, without "Bearer "; empty when none.
    static QString bearerOf(const RecordedRequest& request);

private:
    FakeHttpServer http_;
    evaluations::EvaluationServer server_;
    std::function<void(const RecordedRequest&)> onSend_;
};

} // namespace tessaly::test
