#pragma once

#include "tools/dev_backend/dev_family_raviz.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// The demo family's team shop: GET "/v1/families/<family>/team-shop" for the guardian and
// "/v1/player/team-shop" for a paired child ("team-shop-v1", orders 10 to a page with "after"),
// and POST ".../commands" of the seven kinds; a repeated requestId gets its first answer again.
// Stock is paid from the family's one allowance and a purchase from the child's earned Raviz,
// which the missions hub reads too. Seeded for the Naidoo family; kept for the run.
class DevTeamShop {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    struct Options {
        QString familyId = QStringLiteral("family-naidoo");
        // Whether verified claims belong to the family's guardian.
        std::function<bool(const Json& claims)> ownsFamily;
        // Shared with the missions hub; one of its own when none is given.
        std::shared_ptr<DevFamilyRaviz> raviz;
    };

    explicit DevTeamShop(Options options);

    static bool handles(const QString& path);
    // claims: the verified bearer's, none without a valid one.
    Answer handle(const QString& method, const QString& path, const QUrlQuery& query,
                  const Json& body, const std::optional<Json>& claims);

    static constexpr int kOrdersPerPage = 10;

private:
    // What the shop keeps of a child's earned Raviz: reserved by waiting orders, spent here.
    struct Wallet {
        qint64 reserved = 0;
        qint64 spent = 0;
    };

    Answer read(bool parent, const QString& playerId, const QUrlQuery& query) const;
    Answer command(bool parent, const QString& playerId, const QString& playerName,
                   const Json& body);
    Answer run(bool parent, const QString& playerId, const QString& playerName, const Json& body);
    Json* item(const QString& id);
    Json* order(const QString& id);

    Options options_;
    QList<Json> items_;
    QList<Json> orders_; // newest first
    QList<Json> offers_;
    QString purchaseMode_ = QStringLiteral("review");
    QHash<QString, Wallet> wallets_;
    QHash<QString, Answer> answers_; // requestId -> first answer
    int nextId_ = 1;
};

} // namespace tessaly::devbackend
