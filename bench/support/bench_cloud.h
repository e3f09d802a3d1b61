#pragma once

// What the cloud benchmarks share: a signed-in user of the local cloud server.

#include "app/cloud/cloud_identity.h"
#include "tests/support/cloud_server/cloud_server.h"

#include <QString>

namespace tessaly::bench {

class ServerIdentity : public app::cloud::CloudIdentity {
public:
    ServerIdentity(tessaly::cloud::CloudServer& s, QString uid) : s_(s), uid_(std::move(uid)) {}
    QString currentUserId() const override { return uid_; }
    QCoro::Task<QString> idToken(bool) override {
        QString t = s_.idTokenFor(uid_);
        co_return t;
    }

private:
    tessaly::cloud::CloudServer& s_;
    QString uid_;
};

} // namespace tessaly::bench
