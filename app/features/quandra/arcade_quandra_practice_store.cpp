#include "app/features/quandra/arcade_quandra_practice_store.h"

#include "app/features/gamification/arcade/arcade_errors.h"

#include <QCryptographicHash>

namespace tessaly::quandra {

ArcadeQuandraPracticeStore::ArcadeQuandraPracticeStore(arcade::ArcadePlatformStore journal,
                                                       QString stageOrSourceKey,
                                                       QString selectionKey)
    : journal_(std::move(journal)) {
    if (stageOrSourceKey.isEmpty() || selectionKey.isEmpty())
        throw arcade::ArcadeArgumentError(QStringLiteral("Invalid word game practice."));
    id_ = checkpointIdFor(journal_.ownerScope(), journal_.playerSlug(), stageOrSourceKey,
                          selectionKey);
}

QString ArcadeQuandraPracticeStore::checkpointIdFor(const QString& journalScope,
                                                    const QString& playerSlug,
                                                    const QString& stageOrSourceKey,
                                                    const QString& selectionKey) {
    const Json parts = Json::array({json::toStd(journalScope), json::toStd(playerSlug),
                                    json::toStd(stageOrSourceKey), json::toStd(selectionKey)});
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(parts.dump()),
                                                       QCryptographicHash::Sha256)
                                  .toHex();
    return QStringLiteral("quandra_") + QString::fromLatin1(digest.left(64));
}

QCoro::Task<Json> ArcadeQuandraPracticeStore::read() {
    auto load = journal_.factoryCheckpoint(id_);
    const std::optional<Json> stored = co_await std::move(load);
    co_return stored && stored->is_object() ? *stored : Json::object();
}

QCoro::Task<Json> ArcadeQuandraPracticeStore::update(std::function<Json(const Json&)> change) {
    arcade::ArcadePlatformStore::CheckpointUpdate apply =
        [change](std::optional<Json> stored) -> QCoro::Task<Json> {
        const Json before = stored && stored->is_object() ? *stored : Json::object();
        co_return change(before);
    };
    auto write = journal_.updateFactoryCheckpoint(id_, std::move(apply));
    Json out = co_await std::move(write);
    co_return out;
}

} // namespace tessaly::quandra
