#pragma once

#include "app/features/family_presentation/home_lesson.h"
#include "app/features/family_presentation/learning_provider.h"

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tessaly::family {

// A ready-made element a record carries (a portrait, an avatar): the screen that shows the
// record calls it for a fresh widget each build; the builder owns what it reaches.
using FamilyComponent = std::function<QWidget*()>;

enum class FamilyAttentionCategory { lesson, message, report, invoice, reward, schedule };

// "FamilyAttentionCategory." followed by the value's name.
QString familyAttentionCategoryText(FamilyAttentionCategory category);

// One update or upcoming activity for the parent.
struct FamilyAttention {
    QString id;
    QString title;
    QString detail;
    QIcon icon;
    std::function<void()> onOpen;
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> endsAt;
    std::optional<QString> timeLabel;
    bool unread = false;
    FamilyAttentionCategory category = FamilyAttentionCategory::message;
    QString worldName;
};

// The family home's "Now", "Soon" and "Updates".
struct FamilyAttentionSections {
    QList<FamilyAttention> now;
    QList<FamilyAttention> soon;
    QList<FamilyAttention> updates;

    // Ties in both sorts keep the input order, so the feed does not jump between rebuilds.
    static FamilyAttentionSections compose(const QList<FamilyAttention>& items,
                                           const QDateTime& time);
};

struct LearningWorldAction {
    FamilyComponent avatar; // shown instead of the icon when set
    QString id;
    QString title;
    QString subtitle;
    QIcon icon;
    std::function<void()> onOpen;
};

// A connected learning provider as a family screen shows it.
struct LearningWorld {
    QString key;
    QString name;
    QString logoUrl;
    FamilyComponent avatar;
    std::optional<HomeLessonCardInput> lessonCard;
    // Drawn instead of `lessonCard` when set: a card its maker keeps current as the home
    // tasks change, without the page around it being built again.
    FamilyComponent lessonCardView;
    std::optional<QString> playerName;
    QString status;
    QColor colour;
    std::optional<LearningProviderIdentity> provider;
    bool needsAttention = false;
    std::vector<LearningWorldAction> actions;
    // Writes the maker's own texts (the status, the actions' titles and subtitles) again in an
    // interface language ("en" or "af"), so a page that shows the world follows a switch;
    // none: they stay as made.
    std::function<void(LearningWorld&, const QString& language)> relabel;
};

// One child on the parent's family home.
struct FamilyChildSummary {
    QString id;
    QString name;
    QString subtitle;
    std::optional<int> schoolGrade;
    std::function<void()> onOpen;
    std::function<void()> onExploreProgress;
    std::function<void()> onSchool;
    FamilyComponent portrait;
    std::optional<LearningWorld> world;
    bool lessonReady = false;
};

// "School grade: Grade R" for 0, "School grade: Grade N" for 1 to 12, none otherwise; not
// translated.
std::optional<QString> schoolGradeLabel(std::optional<int> grade);

// Keeps one world per key, at the key's first place, holding the last world given for it.
std::vector<LearningWorld> distinctLearningWorlds(const std::vector<LearningWorld>& worlds);

// The bubble's subtitle: the provider's name (when it differs from the world's) and the status.
QString learningWorldSubtitle(const LearningWorld& world);
// The provider's name when it is not empty and differs from the world's name.
std::optional<QString> learningWorldProviderLine(const LearningWorld& world);
// The identity the world mark draws: the world's own, or one made from its name and logo.
LearningProviderIdentity learningWorldIdentity(const LearningWorld& world);

} // namespace tessaly::family
