#pragma once

#include "app/core/json.h"
#include "app/core/screen_keys.h"
#include "app/widgets/player_portrait.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace tessaly::family {

// What the learning-worlds page shows of one learner: the learner's row on the device and the
// player home the back-end answered (none when it could not be read, with the reason).
struct FamilyWorldsSample {
    QString slug;
    QString name;
    std::optional<int> schoolGrade;
    std::optional<Json> home;
    QString problem;
};

inline constexpr ui::ScreenArgumentKey<FamilyWorldsSample> kFamilyWorldsSample{
    "familyWorldsSample"};
inline const QString kFamilyWorldsPage = QStringLiteral("FamilyWorldsPage");

// One page with a child's Kid Mode home, the child's world bubble and the home lesson card, for
// trying them out before the Kid Mode home hosts them. Its entries open their screens by name;
// "Play lesson" opens "/play" with the assignment as the play hub reads it.
class FamilyWorldsPage : public QWidget {
    Q_OBJECT
public:
    FamilyWorldsPage(FamilyWorldsSample sample, widgets::LearnerComponentServices services,
                     QWidget* parent = nullptr);

private:
    // Built again whenever the interface language changes.
    void build();

    FamilyWorldsSample sample_;
    widgets::LearnerComponentServices services_;
    QWidget* shell_ = nullptr;
};

} // namespace tessaly::family
