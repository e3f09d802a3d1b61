#pragma once

#include <QString>
#include <optional>

namespace tessaly::family {

// What the mission wording reads of a mission's activity.
struct ZovuMissionActivity {
    std::optional<QString> kind; // "home", "lesson", "arcade", "arcade_practice", or another
    std::optional<QString>
        game;         // the arcade game of a practice activity; "quandra" is the word game
    QString band;     // the practice level, as the server wrote it
    QString language; // "af" for Afrikaans, anything else English
    std::optional<int> minimumAccuracyPercent;
};

// What the mission wording reads of a mission row of the Zovu home.
struct ZovuMissionFacts {
    std::optional<ZovuMissionActivity> activity; // none: the mission has no activity
    QString verification;                        // "parent_review" or "server_completion"
    QString status;              // "PENDING", "APPROVED", "CANCELLED", "EXPIRED", ...
    std::optional<qint64> stars; // the Raviz it pays; none: not confirmed; 0: practice only
};

// The words the family pages show about one mission, in English or Afrikaans. The texts are the
// mission's own, not passed through the family copy table.
class ZovuMissionCopy {
public:
    ZovuMissionCopy(ZovuMissionFacts mission, bool afrikaans);

    const ZovuMissionFacts& mission() const { return mission_; }
    bool afrikaans() const { return afrikaans_; }

    // The activity's kind; none without an activity.
    std::optional<QString> kind() const;
    bool parentReview() const;
    bool appCheck() const;
    // A task at home; a mission without an activity is one when a parent reviews it.
    bool homeTask() const;
    // One game, level and language.
    bool targeted() const;
    // The practice game's title; "Arcade practice" (in either language) when the game is unknown.
    QString gameName() const;
    // The kind line of a card.
    QString type() const;
    // What a practice activity asks for.
    QString goal() const;
    // The label of the button that starts the mission.
    QString start() const;
    // Who checks the mission.
    QString checker() const;
    // The Raviz amount as cards show it.
    QString reward() const;
    // The instruction sentence, worded for the child in the child's view.
    QString instructions(bool forChild) const;

private:
    bool is(const char* kind) const;
    bool paid() const;
    QString afrikaansInstructions(bool forChild) const;

    ZovuMissionFacts mission_;
    ZovuMissionActivity activity_; // the mission's, or an empty one
    bool afrikaans_ = false;
};

} // namespace tessaly::family
