#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/dashboard/learners_tab.h"
#include "app/ui/target_key.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <deque>
#include <memory>
#include <optional>

class QLineEdit;

namespace tessaly::widgets {
struct LearnerComponentServices;
}

namespace tessaly::institution {

class InstitutionStudentsPanel;
class ListScrollController;

// The guided tour's targets on the Students tab; only the first tile carries the tile's.
struct StudentsTourKeys {
    onboarding::TargetKey search, records, tile, dashboard, evaluate, remove, play;
};

// The frosted card one learner tile lies on: a soft, blurred pane drawn from a picture kept per
// size and look, so a tile repaints alone and never lays the card out again.
class StudentTileCard : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    // The controls the guided tour points at while the card is the first of the list.
    struct TourTargets {
        QPointer<QWidget> actions, dashboard, evaluate, remove, play;
    };

    explicit StudentTileCard(QWidget* tile, QWidget* parent = nullptr);
    QWidget* tile() const { return tile_; }
    TourTargets& tourTargets() { return targets_; }
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* tile_;
    TourTargets targets_;
};

// The Students tab: the learners panel over the learners tab's cells, one lazily built tile per
// learner with its summary, badges, presence and actions. Built again when the list, the
// loading mark or what a tile shows changes, and only while it can be seen. A tile shown before
// with the same contents is taken again rather than built: its avatar and rewards are read
// from the device once, not at every keystroke of a search.
class InstitutionStudentsTab : public QWidget {
    Q_OBJECT
public:
    InstitutionStudentsTab(InstitutionDashboardController& controller,
                           std::shared_ptr<const widgets::LearnerComponentServices> learners,
                           StudentsTourKeys keys, QWidget* parent = nullptr);
    ~InstitutionStudentsTab() override;

    InstitutionStudentsPanel* panel() const { return panel_; }
    QLineEdit* searchField() const { return field_; }
    const QList<db::LearnerRow>& shownRows() const { return rows_; }
    const StudentsTourKeys& tourKeys() const { return keys_; }
    int builds() const { return builds_; }
    // Tiles built so far, and tiles kept for a later build.
    int tilesBuilt() const { return tilesBuilt_; }
    int tilesKept() const { return int(kept_.size()); }

    // Builds the panel again now.
    void rebuild();
    // Once, on the next turn of the event loop; while hidden, when next shown.
    void scheduleRebuild();

signals:
    void rebuilt();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct KeptTile {
        QPointer<StudentTileCard> card;
        int usedInBuild = 0;
    };

    QWidget* buildTile(int index);
    QWidget* buildActions(const StudentTileModel& tile, StudentTileCard::TourTargets& targets);
    QByteArray tileSignature(const StudentTileModel& tile);
    // The shown panel hidden and kept a few builds with its tiles; older ones let go.
    void retirePanel();
    // The hidden tiles of the shown list not placed for a few builds let go.
    void dropUnusedTiles();

    InstitutionDashboardController& controller_;
    std::shared_ptr<const widgets::LearnerComponentServices> learners_;
    StudentsTourKeys keys_;
    QLineEdit* field_;
    ListScrollController* scroll_;
    QPointer<InstitutionStudentsPanel> panel_;
    QList<db::LearnerRow> rows_;
    LivePresence presence_;
    LearnerSummaryWords words_;
    bool afrikaans_ = false;
    bool queued_ = false;
    bool dirty_ = true;
    int builds_ = 0;
    int tilesBuilt_ = 0;
    struct RetiredPanel {
        QPointer<InstitutionStudentsPanel> panel;
        int build = 0;
    };
    std::deque<RetiredPanel> retired_;
    // What the shown panel was built with beside its learners.
    bool builtLoading_ = false;
    std::optional<QString> builtNotice_;
    bool builtAdmin_ = false;
    QHash<QByteArray, KeptTile> kept_;
    int filteredListener_ = -1;
    int loadingListener_ = -1;
    int queryListener_ = -1;
};

} // namespace tessaly::institution
