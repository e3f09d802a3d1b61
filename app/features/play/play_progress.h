#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::play {

// What the hub remembers of one lesson run: the done sections by progress index, the session
// id, the last completion's figures and the learner's in-lesson choices.
class PlayProgressState {
public:
    static constexpr int kSlots = 9;

    QList<bool> done;
    QString sessionId;
    qint64 lastXpEarned = 0;
    qint64 questsCompletedToday = 0;
    std::optional<qint64> practiceSpellingMs;
    std::optional<qint64> perceptSpellingAdvMs;
    std::optional<QString> perceptSpellingAdvFile; // never empty text
    // The lesson went to the centre and the record was kept (the arcade's finish): the next
    // opening starts a new session instead of resuming this one.
    bool submitted = false;

    static PlayProgressState initial(const QString& sessionId);
    // Tolerant of older and malformed records: see the field rules in the source.
    static PlayProgressState fromJson(const Json& object, const QString& fallbackSessionId);
    Json toJson() const;

    struct Changes {
        std::optional<QList<bool>> done;
        std::optional<QString> sessionId;
        std::optional<qint64> lastXpEarned;
        std::optional<qint64> questsCompletedToday;
        std::optional<qint64> practiceSpellingMs;
        std::optional<qint64> perceptSpellingAdvMs;
        std::optional<QString> perceptSpellingAdvFile;
        bool clearPerceptSpellingAdvFile = false;
        std::optional<bool> submitted;
    };
    PlayProgressState copyWith(const Changes& changes) const;

    bool operator==(const PlayProgressState&) const = default;
};

// A fresh lesson session id (a version 4 UUID, without braces).
QString newLessonSessionId();

// Holds one scope's record; every operation replaces the state and announces it.
class PlayProgressController : public QObject {
    Q_OBJECT
public:
    PlayProgressController();

    const PlayProgressState& state() const { return state_; }

    void reset();
    void hydrateFromPrefs(const Json& object);
    void setSessionId(const QString& id);
    void markDone(int index);
    void setXpEarned(qint64 xp);
    void setQuestsCompletedToday(qint64 count);
    void setPracticeSpellingMs(qint64 ms);
    void setPerceptSpellingAdvLaunchSettings(const QString& file, qint64 ms);
    void markSubmitted();

Q_SIGNALS:
    void changed();

private:
    void replace(PlayProgressState next);
    PlayProgressState state_;
};

// One controller per progress scope, made on first use and kept while the registry lives (the
// composition root keeps one for the run, so a reopened hub finds its record in memory).
class PlayProgressRegistry {
public:
    std::shared_ptr<PlayProgressController> controllerFor(const QString& scope);

private:
    QHash<QString, std::shared_ptr<PlayProgressController>> controllers_;
};

// The preferences key of a scope's record.
QString playProgressKey(const QString& scope);
// The record of the older layout, migrated or removed on loading.
inline constexpr auto kLegacyPlayProgressKey = "play_progress_unknown";

// The hub's operations on the stored record. None raises: store failures are logged.
namespace PlayProgressStore {
QCoro::Task<void> save(std::shared_ptr<Preferences> prefs, QString key,
                       std::shared_ptr<PlayProgressController> controller);
QCoro::Task<void> clear(std::shared_ptr<Preferences> prefs, QString key,
                        std::shared_ptr<PlayProgressController> controller);
// Migrates the older record for a bare-slug scope, hydrates the controller from the stored
// record and saves it back in the current layout. True when a record was hydrated; a missing
// or malformed record leaves the controller as it was.
QCoro::Task<bool> load(std::shared_ptr<Preferences> prefs, QString slug, QString scope,
                       std::shared_ptr<PlayProgressController> controller);
} // namespace PlayProgressStore

} // namespace tessaly::play
