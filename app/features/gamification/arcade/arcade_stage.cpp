/*
 * Moves between the three forms of a stage, its level and stage pair, its ordinal and its text
 * key, and steps to the following stage; ordinals run through the three stages of one level before
 * the next level starts.
 */
#include "app/features/gamification/arcade/arcade_stage.h"

#include "app/config/build_settings.h"
#include "app/features/gamification/arcade/arcade_errors.h"

namespace tessaly::arcade {

QString arcadeStagePolicyFingerprint() {
    return QString::fromLatin1(config::build::kArcadeStagePolicyFingerprint);
}

std::optional<ArcadeStage> ArcadeStage::next() const {
    // Validity is tested too because an invalid pair can have a low ordinal: level 0, stage 3
    // gives 0.
    if (!valid() || ordinal() >= 15)
        return std::nullopt;
    return fromOrdinal(ordinal() + 1);
}

ArcadeStage ArcadeStage::fromOrdinal(int ordinal) {
    if (ordinal < 1 || ordinal > 15)
        throw ArcadeArgumentError(QStringLiteral("Invalid stage ordinal: ") +
                                  QString::number(ordinal));
    // Counting from zero splits the ordinal: 7 gives 6 / 3 + 1 = level 3 and 6 % 3 + 1 = stage 1.
    return ArcadeStage{(ordinal - 1) / 3 + 1, (ordinal - 1) % 3 + 1};
}

std::optional<ArcadeStage> ArcadeStage::fromKey(const QString& key) {
    if (key.size() != 3 || key[1] != u':' || key[0] < u'1' || key[0] > u'5' || key[2] < u'1' ||
        key[2] > u'3')
        return std::nullopt;
    return ArcadeStage{key[0].unicode() - u'0', key[2].unicode() - u'0'};
}

} // namespace tessaly::arcade
