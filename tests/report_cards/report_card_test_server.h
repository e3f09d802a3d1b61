#pragma once

#include "app/api/node_api_client.h"
#include "app/features/report_cards/report_card_repository.h"
#include "tests/api/api_fakes.h"
#include "tests/support/report_card_server/report_card_server.h"

#include <memory>

namespace tessaly::test {

// The report card server behind the fake gateway, and the real repository over a gateway
// client whose bearer the fixture sets; managers are the bearers listed in managers.
struct ReportCardFixture : ApiFixture {
    reportcards::ReportCardServer cards;
    QStringList managers{QStringLiteral("staff.jwt")};
    std::shared_ptr<api::NodeApiClient> client;
    std::shared_ptr<report_cards::ReportCardRepository> repo;
    int delayMs = 0; // how long every answer waits

    explicit ReportCardFixture(const QString& bearer = QStringLiteral("staff.jwt")) {
        tokens->node = bearer;
        api::NodeApiClient::Options o;
        o.config = config();
        o.links = links();
        client = std::make_shared<api::NodeApiClient>(o);
        repo = std::make_shared<report_cards::ReportCardRepository>(client);
        server.fallback([this](const RecordedRequest& r) {
            const QString auth = r.header(QStringLiteral("Authorization")).value_or(QString());
            reportcards::Caller caller;
            caller.bearer = auth.startsWith(QLatin1String("Bearer ")) ? auth.mid(7) : QString();
            caller.canManage = managers.contains(caller.bearer);
            caller.name = QStringLiteral("Ms Dube");
            QList<QPair<QString, QString>> query;
            for (const auto& [k, v] : r.query.queryItems(QUrl::FullyDecoded))
                query.append({k, v});
            const reportcards::Reply reply =
                cards.handle(r.method, r.rawTarget.section(u'?', 0, 0), query, r.body, caller);
            FakeResponse out;
            out.status = reply.status;
            out.headers = reply.headers;
            out.body = reply.body;
            out.delayMs = delayMs;
            return out;
        });
    }

    // The last request the server answered, as the fake saw it.
    const RecordedRequest& last() const { return server.requests().last(); }
};

} // namespace tessaly::test
