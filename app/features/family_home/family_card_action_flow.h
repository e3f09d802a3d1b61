#pragma once

#include "app/core/json.h"
#include "app/features/family_core/child_learning_intent.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_home/family_card_targets.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::family {

// How an action key is carried out.
enum class FamilyCardGroup { kidMode, inlineTool, connect, page };
FamilyCardGroup familyCardGroup(const QString& action);

// The card action grid: two columns from a width of 600 at a text scale of at most 1.3, else
// one; tiles 12 apart.
int familyCardColumns(double width, double textScale);
double familyCardTileWidth(double width, int columns);

// The family tool an action opens.
enum class FamilyCardToolKind {
    schoolProgress,
    learningPlan,
    devices,
    practiceWorkspace,
    teamShop,
    learningHub,
    missionsHub
};

// The registered screen name of a tool.
QString familyCardToolScreen(FamilyCardToolKind kind);

// Family paths; each id is one encoded path segment, and an empty, "." or ".." id throws
// InvalidRequestException before anything is sent.
QString familyPlayerLinkPath(const QString& familyId);
QString familyPlayerProgressPath(const QString& familyId, const QString& playerId);
QString familyLearningPath(const QString& familyId, const QString& playerId);
QString familySchoolRecordsPath(const QString& familyId, const QString& playerId);
QString familyTeamShopPath(const QString& familyId);

// What the chosen tool is opened with.
struct FamilyCardTool {
    FamilyCardToolKind kind = FamilyCardToolKind::missionsHub;
    QString action;
    FamilySummary family;
    QString playerId;
    std::optional<FamilyPlayer> player; // as read by progress (school, learning plan)
    QString path;                       // records, learning or team-shop path; "" otherwise
    bool issueCode = false;             // devices: ask for a new pairing code
    bool insights = false;              // learning plan at its insights
    int workspaceTab = 0;               // practice workspace: 0 practice, 1 challenge, 2 insights
    QString hubTab;                     // missions hub: "Home" or "Missions"
    std::optional<QString> hubSection;  // "messages" or "progress"
    bool centreLearner = false;
    bool inlineTool() const;
};

// What the opener of a card action gives.
struct FamilyCardActionInput {
    QString childName;
    QString action;
    std::function<void()> centreWork; // centre learners only
    std::optional<QString> studentSlug;
    std::optional<QString> cloudId;
    // The link source map, or nothing when the child cannot be identified yet.
    std::function<QCoro::Task<std::optional<Json>>()> source;
    std::optional<FamilyCardTarget> initialTarget;
    std::function<void(const FamilyCardTarget&)> onTarget;
    std::optional<ChildLearningIntent> intent;
};

// What carrying out the action needs of its page.
struct FamilyCardActionHooks {
    FamilyRepositoryOptions repository;
    // Kid Mode on this phone; returns when it did not replace the stack (cancelled or failed).
    std::function<QCoro::Task<void>(FamilySummary family, QString playerId,
                                    std::optional<ChildLearningIntent> intent)>
        startKidMode;
    // Places the tool: inside the page for inline tools, else replacing the page. Told after the
    // client has been handed over for page tools.
    std::function<void(const FamilyCardTool& tool)> openTool;
};

namespace card_text {
inline const QString kNoSource =
    QStringLiteral("Connect and let this player sync first, then reopen their card.");
inline const QString kLessonNotStudent =
    QStringLiteral("A centre lesson is available only for a linked centre learner.");
inline const QString kNoLesson = QStringLiteral(
    "No assigned home lesson is ready. Refresh your child’s card or ask your centre.");
inline const QString kNoFamilyTools =
    QStringLiteral("Family tools are not available for this account yet.");
inline const QString kNoKidMode = QStringLiteral("Kid Mode is not available for this account.");
inline const QString kMismatchedIntent =
    QStringLiteral("Reopen the matching learning activity from this child’s card.");
inline const QString kGeneric = QStringLiteral("Connect to open this child’s Family tools.");
inline const QString kAccountChanged =
    QStringLiteral("Your account changed. Reopen the child’s card.");
} // namespace card_text

// Finds the child's family and player (remembered, chosen, created, linked) and opens the tool
// or Kid Mode. Acts only while the scope revision it was made under is current and settled; a
// scope change turns it into the account-changed error for good.
class FamilyCardActionFlow : public QObject {
    Q_OBJECT
public:
    FamilyCardActionFlow(FamilyCardActionInput input, FamilyCardActionHooks hooks,
                         QObject* parent = nullptr);
    // Closes the client unless a tool took it.
    ~FamilyCardActionFlow() override;

    const FamilyCardActionInput& input() const;
    FamilyCardGroup group() const;
    bool current() const;
    int revision() const;
    bool busy() const;
    const std::optional<QString>& error() const;
    const QList<FamilySummary>& families() const;
    const std::optional<FamilyCardTarget>& launchTarget() const;
    const std::optional<Json>& sourceMap() const;
    bool handedOff() const;
    bool accountChanged() const;

    // The client, made on first use.
    std::shared_ptr<FamilyRepository> repository();
    // Hands the client to a tool's page, which closes it from now on.
    std::shared_ptr<FamilyRepository> handOff();

    // Never fail; each stops quietly once the flow is no longer current.
    QCoro::Task<void> load();
    QCoro::Task<void> open(std::optional<FamilySummary> family);
    // Kid Mode again for the launch target (the Play tile).
    QCoro::Task<void> relaunch();

    struct State;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::family
