#pragma once

#include "app/features/family_core/learning_documents.h"

#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly::family {

struct KidLearningShelfInputs {
    // The learning object of the Zovu home, else of the child's home; none when neither has one.
    std::optional<LearningHomeObject> learning;
    std::function<void()> onSeeAllPacks;
    std::function<void()> onSeeAllChecks;
    std::function<void(QString kind, QString id)> onOpenContent; // kind "pack" or "check"
    std::function<void(QString gameId, int band, QString language)> onPlayPick;
};

// What a grown-up prepared for the child on its home: the saved practice picks, then the first
// three Skill Packs and checks that were turned on, each with a way to start it, and "See all"
// towards the full lists. Draws what its host already holds; asks for nothing.
class KidLearningShelf : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownPerKind = 3;

    explicit KidLearningShelf(KidLearningShelfInputs inputs, QWidget* parent = nullptr);

private:
    void build();
    void addPicks(QVBoxLayout* column);
    void addKind(QVBoxLayout* column, const QString& kind);

    KidLearningShelfInputs inputs_;
    bool afrikaans_ = false;
    QWidget* content_ = nullptr;
};

} // namespace tessaly::family
