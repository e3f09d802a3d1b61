#pragma once

#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/models/arcade_assessment_result.h"
#include "app/features/gamification/arcade/platform/models/arcade_game_session.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tessaly::arcade {

// Rows of one member as last read or written: the stored bytes and what the strict reader made
// of them. Reading is a pure function of the bytes, so a row whose bytes are unchanged reads as
// before without its reader running again; any other row is read afresh.
template <class T> struct ArcadeParsedMember {
    struct Item {
        QByteArray body;
        T value;
    };
    QHash<QString, Item> items; // by entry key
};

struct ArcadeJournals::ParsedRows {
    // By document key, 0x1F and member.
    QHash<QString, ArcadeParsedMember<ArcadeGameSession>> sessions;
    QHash<QString, ArcadeParsedMember<QuickReadingCheckResult>> readingChecks;
    QHash<QString, ArcadeParsedMember<ArcadeAssessmentResult>> checks;
};

} // namespace tessaly::arcade
