#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessaly::arcade {

enum class ArcadeAssessmentFamily {
    reading,
    memory,
    attention,
    processing,
    maths,
    language,
    visual,
    auditory,
    schoolReadiness
};

QString arcadeAssessmentFamilyLabel(ArcadeAssessmentFamily family);

// A built-in check: its protocol and the games of its modules, one module each.
struct ArcadeAssessmentDefinition {
    QString id;
    QString title;
    QString description;
    QString protocolVersion;
    ArcadeAssessmentFamily family = ArcadeAssessmentFamily::reading;
    QStringList modules;   // game ids, in module order
    QStringList languages; // "en" and "af"
    bool enabled = false;
    bool planned = false;
    int lowestDifficulty = 1;
    int highestDifficulty = 5;
    int trialsPerModule = 8;

    bool isBattery() const { return !modules.isEmpty(); }
    bool playable() const { return enabled && !planned; }
};

// The ten built-in checks, in their catalogue order.
class ArcadeAssessmentRepository {
public:
    static const QList<ArcadeAssessmentDefinition>& all();
    // The check with exactly this id, or nullptr.
    static const ArcadeAssessmentDefinition* byId(const QString& id);
};

} // namespace tessaly::arcade
