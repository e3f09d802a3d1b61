#pragma once

#include "app/core/screen_keys.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/family_repository.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

// What the hub is opened with, fixed for its life.
struct FamilyHubInput {
    std::optional<FamilySummary> family; // what the caller shows: the first selection
    QList<FamilyPlayer> players;         // that family's players as the caller knows them
    std::function<void()> onChanged;     // after each creation or link, while the scope holds
};

// What "FamilyHubScreen" is pushed with: the caller's family and players and its change
// callback. Without it the hub opens with no family. Declared here so that a page of another
// folder opens the hub by name without its header.
inline constexpr ui::ScreenArgumentKey<FamilyHubInput> kFamilyHubArguments{"familyHub"};

// The candidates of the open link dialog: the first page and whatever "More Players" added.
class FamilyLinkChoice : public QObject {
    Q_OBJECT
public:
    FamilyLinkChoice(QList<FamilyLinkCandidate> candidates, std::optional<QString> cursor,
                     int generation);

    const QList<FamilyLinkCandidate>& candidates() const { return candidates_; }
    const std::optional<QString>& cursor() const { return cursor_; }
    bool loadingMore() const { return loadingMore_; }
    // The hub action the dialog belongs to.
    int generation() const { return generation_; }
    bool closing() const { return closing_; }

    void append(const FamilyPage<FamilyLinkCandidate>& page);
    void setLoadingMore(bool loading);
    // Asks the dialog to close without a choice.
    void requestClose();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    QList<FamilyLinkCandidate> candidates_;
    std::optional<QString> cursor_;
    int generation_ = 0;
    bool loadingMore_ = false;
    bool closing_ = false;
};

// The family hub's state: the account's families, the selected family's members, creating the
// first family and linking an existing learner or player. Every action takes the next
// generation and lands only while that generation is current; a change of the signed-in scope
// closes the client, forgets everything and ends in a final "account changed" state.
class FamilyHubController : public QObject {
    Q_OBJECT
public:
    // Shows the link dialog over `choice` and yields the candidate chosen, none on cancel.
    using Chooser = std::function<QCoro::Task<std::optional<FamilyLinkCandidate>>(
        std::shared_ptr<FamilyLinkChoice> choice)>;

    explicit FamilyHubController(FamilyHubInput input, FamilyRepositoryOptions repository = {},
                                 QObject* parent = nullptr);
    ~FamilyHubController() override;

    void setChooser(Chooser chooser);
    // Listens to the scope, takes the handed family while the scope is settled, then loads.
    void start();

    const QList<FamilySummary>& families() const;
    const std::optional<FamilySummary>& family() const;
    const QList<FamilyPlayer>& players() const;
    const std::optional<QString>& familiesCursor() const;
    const std::optional<QString>& playersCursor() const;
    // The English text of the pause panel (a family client text or the hub's own).
    const std::optional<QString>& error() const;
    bool busy() const;
    bool enabled() const;
    bool accountChanged() const;
    int generation() const;
    std::shared_ptr<FamilyLinkChoice> linkDialog() const;
    // Whether "Link an existing child" is offered.
    bool canLink() const;

    // Each starts a new action, which supersedes the running one.
    void load();
    void select(const FamilySummary& family);
    void moreFamilies();
    void moreMembers();
    void create();
    void link();
    // "More Players" of the open link dialog.
    void moreCandidates();
    void dispose();

    struct State;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::family
