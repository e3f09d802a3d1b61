#pragma once

#include "app/core/screen_keys.h"
#include "app/features/gamification/arcade/checks/arcade_saved_check.h"

#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::arcade {

class ArcadeRevision;

using ArcadePlayAction = std::function<void(const ArcadeGameDefinition&)>;

// The saved checks of a player in one language, newest first: at most 12 panels, each with
// its title, date line, first three skill values and "Results & next steps", which opens the
// check's detail page for the revision of the moment.
class ArcadeAssessmentHistory : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShown = 12;

    // Without a revision the session scope revision is followed.
    ArcadeAssessmentHistory(QList<QuickReadingCheckResult> readingChecks,
                            QList<ArcadeAssessmentResult> results, QString language,
                            ArcadePlayAction onPlay, ArcadeRevision* scopeRevision = nullptr,
                            QWidget* parent = nullptr);

    const QList<ArcadeSavedCheck>& history() const { return history_; }
    // Opens the detail page of the shown check at the place.
    void openDetail(int index);

private:
    QList<ArcadeSavedCheck> history_;
    ArcadePlayAction onPlay_;
    QPointer<ArcadeRevision> revision_;
};

// The detail page of one saved check, as the history opens it.
struct ArcadeCheckDetailArgs {
    ArcadeSavedCheck check;
    std::optional<ArcadeSavedCheck> previous;
    ArcadePlayAction onPlay;
    QPointer<ArcadeRevision> scopeRevision;
    int revision = 0;
    // The look of the page that opened it, so the detail reads as part of the same place.
    std::optional<QFont> font;
    std::optional<QPalette> palette;
};
inline constexpr ui::ScreenArgumentKey<ArcadeCheckDetailArgs> kArcadeCheckDetail{"arcadeCheck"};

// "Look what you discovered!": the modules' skill values with the changes since the previous
// comparable check, strengths, what to keep exploring, the reading section of a reading check
// and two games to try next.
class ArcadeCheckDetail : public QWidget {
    Q_OBJECT
public:
    ArcadeCheckDetail(ArcadeSavedCheck check, std::optional<ArcadeSavedCheck> previous,
                      ArcadePlayAction onPlay, QWidget* parent = nullptr);

    // Closes the page, then plays the game.
    void playNext(const ArcadeGameDefinition& game);

private:
    ArcadePlayAction onPlay_;
};

// The pushed-only detail page, inside the scope guard of its revision.
void registerArcadeCheckDetailScreen(ui::ScreenRegistry& registry);

} // namespace tessaly::arcade
