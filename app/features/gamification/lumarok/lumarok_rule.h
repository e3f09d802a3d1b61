#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::gamification {

// One discovery along the learner's XP: read strictly, and kept as the whole object it was read
// from, so encoding it again gives back what the service sent.
class LumarokRule {
public:
    static inline const QString kInvalid = QStringLiteral("Invalid Lumarok discovery.");

    // Fails with RewardFormatError(kInvalid).
    static LumarokRule fromJson(const Json& object);

    QString id() const;
    int order() const;
    std::optional<QString> worldId() const;
    QString title() const;
    QString description() const;
    QString popupTitle() const;
    QString popupMessage() const;
    std::optional<QString> characterId() const;
    std::optional<QString> artwork() const;
    bool active() const;
    // The kept object; "xp", "rewardId", "rewardType" and "celebrate" are read from it by key.
    const Json& json() const { return *object_; }

private:
    explicit LumarokRule(std::shared_ptr<const Json> object) : object_(std::move(object)) {}
    std::optional<QString> optionalText(const char* key) const;
    std::shared_ptr<const Json> object_;
};

struct LumarokUnlock {
    LumarokRule rule;
    bool seen = false;
};

} // namespace tessaly::gamification
