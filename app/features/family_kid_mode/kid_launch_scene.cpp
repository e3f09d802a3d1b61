/*
 * Supplies the words, layout offset and options that lead into Kid Mode and back, as plain
 * functions without state. The caption depends on the label first, then on the direction, then on
 * readiness. A learning intent is packed into the home's options as a typed value plus flat text
 * keys, and is read back from the typed value alone.
 */
#include "app/features/family_kid_mode/kid_launch_scene.h"

#include <algorithm>

namespace tessaly::family {

KidLaunchCaption kidLaunchCaption(const QString& childName, const std::optional<QString>& label,
                                  bool returning, bool ready) {
    // The label is tested before `returning` and `ready`, so neither flag can change a labelled
    // launch.
    if (label)
        return {QStringLiteral("Blast off!"), QStringLiteral("Launching %1…"), *label};
    if (returning)
        return ready ? KidLaunchCaption{QStringLiteral("Welcome back!"),
                                        QStringLiteral("Your space is ready"),
                                        {}}
                     : KidLaunchCaption{QStringLiteral("Returning to Parent Mode"),
                                        QStringLiteral("Flying back to your space…"),
                                        {}};
    return ready ? KidLaunchCaption{QStringLiteral("Blast off!"),
                                    QStringLiteral("Opening %1’s space"), childName}
                 : KidLaunchCaption{QStringLiteral("Play as kid"),
                                    QStringLiteral("Getting %1’s space ready…"), childName};
}

int kidLaunchCompactTop(int height) {
    // Height 560 gives 40 and is raised to 70, 640 gives 120 and stays, 800 gives 280 and is cut
    // to 190.
    return std::clamp(height - 520, 70, 190);
}

QString kidModeIntentTarget(ChildLearningDestination target) {
    switch (target) {
    case ChildLearningDestination::lesson:
        return QStringLiteral("lesson");
    case ChildLearningDestination::game:
        return QStringLiteral("game");
    case ChildLearningDestination::pack:
        return QStringLiteral("pack");
    case ChildLearningDestination::check:
        return QStringLiteral("check");
    case ChildLearningDestination::store:
        return QStringLiteral("store");
    case ChildLearningDestination::arcade:
        return QStringLiteral("arcade");
    }
    // Reached only by a value outside the named destinations; the switch has no default.
    return QStringLiteral("lesson");
}

QVariantMap kidModeHomeOptions(const QString& familyId, const QString& playerId,
                               const QString& childName,
                               const std::optional<ChildLearningIntent>& intent) {
    QVariantMap options{{QStringLiteral("familyId"), familyId},
                        {QStringLiteral("playerId"), playerId},
                        {QStringLiteral("name"), childName}};
    if (!intent)
        return options;
    options.insert(kKidHomeIntentKey, QVariant::fromValue(*intent));
    // The same intent in the home's flat keys, for a reader of the plain options.
    options.insert(QStringLiteral("target"), kidModeIntentTarget(intent->target));
    // An optional field that is not set leaves its key out, so a reader sees an absent key and not
    // an empty text.
    if (intent->assignmentId)
        options.insert(QStringLiteral("assignmentId"), *intent->assignmentId);
    if (intent->gameId)
        options.insert(QStringLiteral("gameId"), *intent->gameId);
    if (intent->language)
        options.insert(QStringLiteral("language"), *intent->language);
    if (intent->difficulty)
        options.insert(QStringLiteral("difficulty"), *intent->difficulty);
    return options;
}

std::optional<ChildLearningIntent> kidModeHomeIntent(const QVariantMap& options) {
    const QVariant value = options.value(kKidHomeIntentKey);
    // The stored type must match exactly, since QVariant could otherwise hand back a default-built
    // intent. A missing key gives an invalid variant and so ends here too.
    if (value.metaType() != QMetaType::fromType<ChildLearningIntent>())
        return std::nullopt;
    return value.value<ChildLearningIntent>();
}

} // namespace tessaly::family
