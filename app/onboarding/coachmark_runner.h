#pragma once

#include "app/ui/target_key.h"
#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QProgressBar;

namespace tessaly::onboarding {

// One coach mark: the control it explains (none for a free-standing card) and its texts.
struct CoachmarkStep {
    std::optional<TargetKey> target;
    QString body;
    std::optional<QString> title; // "Let’s explore" when absent
    std::optional<QString> source;
    std::optional<QString> tip;
    QString missingText; // shown when the step has a target that is not visible
    // Runs before the step shows: switch a tab, expand a section, scroll a lazy list.
    std::function<QCoro::Task<void>()> prepare;
};

enum class CoachmarkResult { next = 0, back = 1, exit = 2 };

struct CoachmarkInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double keyboard = 0;
};

// Where the card goes: its left, top and width, and its height as the most it may take.
struct CoachmarkPlacement {
    QRectF card;
    std::optional<QRectF> visibleTarget; // the spotlight's target; none: no hole
    bool showMissing = false;
};

// The card's place for an overlay of this size, a pure rule: beside the target when there is
// room, else below or above it, else at the bottom; centred without a visible target.
CoachmarkPlacement placeCoachmark(QSizeF overlay, CoachmarkInsets insets,
                                  std::optional<QRectF> target, bool hasTargetKey);

// The target's rectangle in the coordinates of its window: only for a shown control with a
// size, and only its part that the enclosing widgets do not clip away.
std::optional<QRectF> targetRectInWindow(const TargetKey& key);

// Waits for the end of the current frame: queued layouts and repaints run first.
QCoro::Task<void> nextFrame();

// The dimmed layer of one step: the spotlight, the card and the invisible box over the target.
class CoachmarkOverlay : public support::ModalLayer {
    Q_OBJECT
public:
    static constexpr QRgb kScrim = 0xCC091126;
    static constexpr QRgb kStroke = 0xFF8CF1DD;
    static constexpr double kHoleGrowth = 5;
    static constexpr double kHoleRadius = 14;
    static constexpr double kStrokeWidth = 3;

    CoachmarkOverlay(QWidget* page, const CoachmarkStep& step, int index, int count);

    const CoachmarkPlacement& placement() const { return placement_; }
    int spotlightPaints() const { return paints_; }
    // Looks at the target again; repaints only when its visible rectangle changed.
    void refreshTarget();

protected:
    void placeContent() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool onContent(const QPoint& point) const override;

private:
    int copyHeightFor(int cardWidth) const;

    std::optional<TargetKey> target_;
    bool hasKey_;
    CoachmarkPlacement placement_;
    std::optional<QRectF> lastTarget_;
    QWidget* card_ = nullptr;
    QWidget* header_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QScrollArea* copyArea_ = nullptr;
    QWidget* copy_ = nullptr;
    QWidget* buttons_ = nullptr;
    QLabel* missing_ = nullptr;
    QWidget* highlight_ = nullptr;
    int paints_ = 0;
};

class CoachmarkRunner {
public:
    // True when the user pressed Finish on the last step, and at once for no steps; false when
    // the user exited or the page behind context went away.
    static QCoro::Task<bool> runSequence(QWidget* context, std::vector<CoachmarkStep> steps);

    // Scrolls a list that builds its rows only as they come into view until the key is bound:
    // from the top, in jumps of 80 % of the viewport (at least 100 pixels), at most 40 of them.
    static QCoro::Task<void> revealLazyTarget(TargetKey key, QScrollArea* list);

    // Scrolls every scroll area around the target so that it sits at 12 % of the viewport.
    static QCoro::Task<void> revealTarget(TargetKey key, bool reduceMotion);
};

// A reveal action over the list a page shows now (none: nothing to scroll): what the lesson
// page and the dashboards hand to their guides.
std::function<QCoro::Task<void>(TargetKey)> revealInList(std::function<QScrollArea*()> currentList);

} // namespace tessaly::onboarding
