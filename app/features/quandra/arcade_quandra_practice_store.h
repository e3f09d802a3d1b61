#pragma once

#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/quandra/quandra_progress_store.h"

#include <QString>

namespace tessaly::quandra {

// The word game's progress for one arcade launch, kept as a named checkpoint of the player's
// arcade journal: one per journal scope, player, stage (or assigned practice) and selection.
// Every read and write runs the journal's owner check, so a changed account reaches none.
class ArcadeQuandraPracticeStore : public QuandraStore {
public:
    // `stageOrSourceKey` is the stage checkpoint key of a staged launch, else the assigned
    // practice's source key; both it and `selectionKey` must be non-empty (ArcadeArgumentError
    // "Invalid word game practice.").
    ArcadeQuandraPracticeStore(arcade::ArcadePlatformStore journal, QString stageOrSourceKey,
                               QString selectionKey);

    // "quandra_" and the first 64 hexadecimal digits of the SHA-256 of [journal scope, player,
    // stage or source key, selection key] as compact JSON.
    static QString checkpointIdFor(const QString& journalScope, const QString& playerSlug,
                                   const QString& stageOrSourceKey, const QString& selectionKey);
    const QString& checkpointId() const { return id_; }

private:
    QCoro::Task<Json> read() override;
    QCoro::Task<Json> update(std::function<Json(const Json&)> change) override;

    arcade::ArcadePlatformStore journal_;
    QString id_;
};

} // namespace tessaly::quandra
