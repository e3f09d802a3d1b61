#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tessaly::family {

// One assignable game and the levels this account may give it.
struct LearningAssignmentActivity {
    QString gameId;
    QList<int> levels;
};

// One assignment of the "learning-assignments-v1" list, as far as it can be read.
struct LearningAssignment {
    QString id;
    QString title;
    QString message;
    QString centreName;
    QString assignedBy; // empty when the sender is not named
    QString gameId;
    std::optional<int> difficulty;
    QString language;
    std::optional<double> targetRounds;
    std::optional<double> completedRounds;
    QString status;
    std::optional<QString> dueAt;

    bool completed() const { return status == QLatin1String("completed"); }
    bool open() const { return status == QLatin1String("assigned"); }
};

struct LearningAssignmentsDocument {
    QList<LearningAssignment> items;
    bool canAssign = false;
    bool shared = true;
    bool hasMore = false;
    QList<LearningAssignmentActivity> activities;

    // A read answer; none when its version or its item list is wrong. Items that are not
    // objects are skipped, and so are activities without a game.
    static std::optional<LearningAssignmentsDocument> fromText(const QByteArray& text);
};

// A create or cancel command. Its JSON text is fixed when it is made, so a saved command is sent
// again byte for byte with the requestId of its first attempt.
class LearningAssignmentCommand {
public:
    struct Create {
        QString title;
        QString message;
        QString gameId;
        int difficulty = 1;
        QString language = QStringLiteral("en");
        int targetRounds = 1;
        std::optional<QDateTime> dueAt; // sent as UTC with milliseconds and "Z"
    };
    static LearningAssignmentCommand create(const QString& requestId, const Create& fields);
    static LearningAssignmentCommand cancel(const QString& requestId, const QString& assignmentId);
    // A stored command; none when the text is not a JSON object.
    static std::optional<LearningAssignmentCommand> fromText(const QByteArray& text);

    const QByteArray& text() const { return text_; }
    const QString& kind() const { return kind_; }
    const QString& requestId() const { return requestId_; }
    const QString& assignmentId() const { return assignmentId_; }

    bool operator==(const LearningAssignmentCommand& other) const { return text_ == other.text_; }

private:
    QByteArray text_;
    QString kind_;
    QString requestId_;
    QString assignmentId_;
};

// A random version-4 UUID without braces.
QString newAssignmentRequestId();

// The end of a picked day (23:59 local time).
QDateTime assignmentDueAt(const QDate& day);
// "2026-03-31T21:59:00.000Z"
QString assignmentUtcText(const QDateTime& moment);

// True when this build can play the assignment: a built-in game that is enabled, not planned and
// not a check, whose practice steps hold the level, in "en" or "af".
bool installedAssignment(const QString& gameId, std::optional<int> difficulty,
                         const QString& language);

// The assignments paths: the parent's below the player's learning path on "/families", the
// child's own on "/player", and the staff's by the learner's slug on "/app/arcade". Every id is
// one path segment; a blank id throws InvalidRequestException.
QString assignmentsFamilyPath(const QString& familyId, const QString& playerId);
QString assignmentsChildPath();
QString assignmentsStaffPath(const QString& studentSlug);
// An assignment's results document below an assignments path.
QString assignmentResultsPath(const QString& assignmentsPath, const QString& assignmentId);

} // namespace tessaly::family
