#pragma once

#include "app/core/json.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/support/copy_lookup.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace tessaly::screens {
class CatchupWorkflowProviders;
}
namespace tessaly::widgets {
class DashboardPageControls;
class DashboardSectionIntro;
} // namespace tessaly::widgets

namespace tessaly::institution {

class InstitutionLabelChip;

// A learner's record by slug, as the dashboard holds it.
using LearnersBySlug = QHash<QString, QVariantMap>;

// A workflow row with its learner's record under it: what the cards hold and the callbacks get.
QVariantMap enrichCatchupRow(const Json& row, const LearnersBySlug& learners);

struct CatchupBoardLists {
    QList<QVariantMap> toDoHome, toDoClass, doneHome, doneClass;
};
// The rows of the four cards, enriched and sorted; other targets and statuses are left out.
CatchupBoardLists splitCatchupRows(const QList<Json>& rows, const LearnersBySlug& learners);

// A row's identity for selection: workflow_key, else slug, else studentNumber, trimmed.
QString catchupSelectionKey(const QVariantMap& row);
// The search matches the name, slug, number, title or slot (a plain substring, any case).
bool catchupRowMatches(const QVariantMap& row, const QString& search);
// The stored page kept within the pages the matches fill (15 a page).
int catchupShownPage(int storedPage, int matches);
inline constexpr int kCatchupPageSize = 15;

// "Completed: 2025-03-04 • +12 XP • +1.5 Razur" and the like.
QString catchupDetailLine(const QVariantMap& row, bool completed, const support::CopyLookup& copy);

// The guided tour's targets on the board.
struct CatchupBoardKeys {
    std::optional<onboarding::TargetKey> panel, homeCard, classCard, completedHomeCard,
        completedClassCard, startLesson, completedRow, viewResults, viewAdjust, clearFromList;
};

// One card of the board: its rows with search, selection, bulk removal and pages of 15.
class InstitutionCatchupSectionCard : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget*(const QVariantMap& row, bool selected,
                                              std::function<void()> toggle)>;
    struct Inputs {
        QString title;
        QString subtitle;
        QList<QVariantMap> rows;
        std::function<void()> onRefresh;
        std::function<QCoro::Task<void>(QList<QVariantMap>)> onRemoveRows;
        RowBuilder rowBuilder;
        std::optional<onboarding::TargetKey> cardKey;
        QString emptyLabel;
        QString removeLabel;
    };
    explicit InstitutionCatchupSectionCard(Inputs inputs, QWidget* parent = nullptr);

    // New arguments: keys that no longer belong to a row leave the selection; search and page
    // stay.
    void setInputs(Inputs inputs);
    // Builds, hidden and out of the column, the rows that the page of these inputs would show
    // and no row built before is; setInputs takes them. Stops once `turn` has run `budgetMs`;
    // true when none is left to build.
    bool prepareRows(const Inputs& next, const QElapsedTimer& turn, int budgetMs);

    const QSet<QString>& selection() const { return selected_; }
    const QString& searchText() const { return search_; }
    int storedPage() const { return page_; }
    int shownPage() const;
    bool busy() const { return busy_; }
    QList<QVariantMap> matches() const;
    // The row widgets of the page shown.
    const QList<QWidget*>& shownRows() const { return shownRows_; }
    QLineEdit* _sectionSearchController();
    QWidget* removeChip() const { return removeChip_; }
    QString countText() const;
    bool isEmptyCard() const { return in_.rows.isEmpty(); }

    void setSearch(const QString& text);
    void selectAllMatches();
    void clearSelection();
    void toggle(const QString& key);
    void setPage(int page);
    // The remove chip's action.
    async::OwnedTask removeSelected();
    void dashboardLookChanged() override;

signals:
    void rendered();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildFrame();
    void render();
    void renderChips();
    // A row no page holds any more: deleted in a later turn than the one that let it go.
    void dropLater(QWidget* row);
    void dropSome();

    Inputs in_;
    QSet<QString> selected_;
    QString search_;
    int page_ = 0;
    bool busy_ = false;
    QColor accent_;
    QString icon_;
    bool frameEmpty_ = false;
    bool framed_ = false;
    bool frameAfrikaans_ = false;
    QVBoxLayout* root_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* countHolder_ = nullptr;
    QPointer<QLineEdit> searchField_;
    QToolButton* clearSearch_ = nullptr;
    QWidget* chips_ = nullptr;
    QWidget* removeChip_ = nullptr;
    QWidget* body_ = nullptr;
    InstitutionLabelChip* countChip_ = nullptr;
    QLabel* noMatch_ = nullptr;
    // The page's rows; hidden as one while nothing matches, so they keep their laid-out sizes.
    QWidget* pageRows_ = nullptr;
    // The controls of a list longer than a page, kept and moved to the range shown.
    widgets::DashboardPageControls* controls_ = nullptr;
    QList<QWidget*> shownRows_;
    // Rows built before, by key, reused while their row and selection are the same.
    struct BuiltRow {
        QVariantMap row;
        bool selected = false;
        QPointer<QWidget> widget;
        quint64 used = 0;
    };
    QHash<QString, BuiltRow> built_;
    // Rows built ahead for the next inputs, kept apart while the rows they replace are shown.
    QHash<QString, BuiltRow> prepared_;
    quint64 renders_ = 0;
    QList<QPointer<QWidget>> dropping_;
    static constexpr int kDropAfterMs = 20;
};

// The pull-to-refresh list that holds the intro and the cards.
class InstitutionCatchupPanel : public LazyWidgetList {
    Q_OBJECT
public:
    InstitutionCatchupPanel(std::function<QCoro::Task<void>()> onRefresh, QList<QWidget*> children,
                            std::optional<onboarding::TargetKey> listKey,
                            ListScrollController* scrollController, QWidget* parent = nullptr);
};

// Every outstanding and completed catch-up lesson of the centre on one board, split into home
// and class. Keeps no state of its own; the cards keep theirs while the board lives.
class InstitutionCatchupBoard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        report_cards::RowsSection section;
        ListScrollController* scrollController = nullptr;
        LearnersBySlug studentsBySlug;
        // force is true unless told otherwise.
        std::function<void(bool force)> onRefresh;
        std::function<QCoro::Task<void>(QVariantMap)> onStartClassLesson;
        std::function<void(QString)> onOpenReport;
        std::function<QCoro::Task<void>(QString)> onOpenStudentDashboard;
        std::function<QCoro::Task<void>(QList<QVariantMap>)> onRemoveLessons;
        CatchupBoardKeys keys;
    };
    InstitutionCatchupBoard(const widgets::LearnerComponentServices& services, Inputs inputs,
                            QWidget* parent = nullptr);

    // A new emission: the lists and the intro are made again; cards keep their state.
    void setInputs(Inputs inputs);
    // The same in turns of a few milliseconds each, the page shown as it was until then: the
    // rows the cards' pages need are built hidden first, then the intro and each card take a
    // turn of their own. A later emission replaces one still on its way.
    void setInputsInTurns(Inputs inputs);
    // An emission given in turns is not shown whole yet.
    bool applying() const { return pending_.has_value(); }

    const CatchupBoardLists& lists() const { return lists_; }
    widgets::DashboardSectionIntro* intro() const { return intro_; }
    InstitutionCatchupPanel* panel() const { return panel_; }
    // The cards in order: to do at home, to do in class, completed at home, completed in class.
    const QList<InstitutionCatchupSectionCard*>& cards() const { return cards_; }
    QString statusText() const;
    // Places the list down to the card that holds the target (a card not reached yet is not in
    // it) and scrolls it into view; false when no card holds it.
    bool placeCardOf(const QWidget* target);

protected:
    // Built before it stood in a language's scope: built again in the scope's language.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildRow(const QVariantMap& row, bool completed, bool selected,
                      std::function<void()> toggle);
    QList<InstitutionCatchupSectionCard::Inputs> cardInputs(const support::CopyLookup& copy,
                                                            const CatchupBoardLists& lists);
    void rebuildIntro();
    void applyTurn(quint64 generation);
    void nextTurn();
    bool afrikaans() const;

    widgets::LearnerComponentServices services_;
    Inputs in_;
    CatchupBoardLists lists_;
    QWidget* introHolder_ = nullptr;
    widgets::DashboardSectionIntro* intro_ = nullptr;
    InstitutionCatchupPanel* panel_ = nullptr;
    QList<InstitutionCatchupSectionCard*> cards_;
    bool builtAfrikaans_ = false;
    // An emission on its way in turns: its lists and cards' inputs, and how far it has come.
    std::optional<Inputs> pending_;
    CatchupBoardLists pendingLists_;
    QList<InstitutionCatchupSectionCard::Inputs> pendingCards_;
    int pendingStep_ = 0;
    quint64 pendingGeneration_ = 0;
    QTimer* turnTimer_ = nullptr;
};

// The catch-up tab's gate: watches the centre's workflow only while the tab can be seen (its
// tab selected, its page on top with nothing over it, the application active, no scope change
// under way) and shows the board the screen builds from it.
class CentreCatchupSection : public QWidget {
    Q_OBJECT
public:
    // The board's inputs for a workflow section; the section itself is filled in.
    using BoardBuilder =
        std::function<InstitutionCatchupBoard::Inputs(const report_cards::RowsSection& section)>;

    CentreCatchupSection(screens::CatchupWorkflowProviders* providers,
                         widgets::LearnerComponentServices services, QString franchiseId,
                         bool active, BoardBuilder boardBuilder, QWidget* parent = nullptr);
    ~CentreCatchupSection() override;

    void setActive(bool active);
    bool active() const { return active_; }
    // Whether the gate lets the board show now.
    bool shown() const;
    bool watching() const { return watch_ != nullptr; }
    InstitutionCatchupBoard* board() const { return board_; }
    // Checks the gate again (the route, the application state or the scope moved).
    void reevaluate();
    // Where the application's state is read; the platform's unless a test gives another.
    void setApplicationState(std::function<Qt::ApplicationState()> state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool routeIsCurrent() const;
    void showSection(const report_cards::RowsSection& section);
    void attachToWindow();

    screens::CatchupWorkflowProviders* providers_;
    widgets::LearnerComponentServices services_;
    QString franchiseId_;
    bool active_;
    BoardBuilder builder_;
    std::function<Qt::ApplicationState()> applicationState_;
    std::unique_ptr<class CatchupWatchHolder> watch_;
    QPointer<InstitutionCatchupBoard> board_;
    QPointer<QWidget> window_;
    bool blocked_ = false;
    QVBoxLayout* box_;
    QMetaObject::Connection navigatorConnection_;
    QMetaObject::Connection scopeConnection_;
    QMetaObject::Connection stateConnection_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tessaly::institution
