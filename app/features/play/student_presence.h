#pragma once

#include "app/api/node_api_client.h"
#include "app/core/json.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::presence {

// The application's lifecycle as presence sees it: a visible window, active or not, is resumed.
enum class LifecycleState { Resumed, Inactive, Hidden, Paused };

LifecycleState lifecycleOf(Qt::ApplicationState state);

// Tells the gateway every 30 seconds that a learner is active in a lesson, for one screen
// session. Pings go one at a time in request order and only while the account that started
// them is still the current one; their failures are swallowed.
class StudentPresence : public QObject {
    Q_OBJECT
public:
    struct Deps {
        QString activity; // "lesson" from the play hub
        api::NodeApiClient::Options client;
        // The current sync scope; none while nobody is signed in or credentials are changing.
        std::function<std::optional<QString>()> syncScope;
        std::chrono::milliseconds interval = std::chrono::seconds(30);
    };

    // Sends nothing yet. Refuses a missing scope function (std::invalid_argument).
    explicit StudentPresence(Deps deps, QObject* parent = nullptr);
    ~StudentPresence() override;

    void start(const QString& studentSlug);
    void didChangeAppLifecycleState(LifecycleState state);
    // Stops pinging and sends a final inactive ping.
    void dispose();

    const QString& sessionId() const { return sessionId_; }
    bool timerActive() const { return timer_.isActive(); }

private:
    struct Shared;

    void send(bool active);

    std::shared_ptr<Shared> shared_;
    QString activity_;
    QString sessionId_;
    QString slug_;
    std::optional<QString> scope_;
    std::chrono::milliseconds interval_;
    QTimer timer_;
    bool observing_ = false;
};

// Whether any presence row names one of the learner's ids and has not expired by now.
bool studentIsOnline(const QList<Json>& rows, const QStringList& ids,
                     const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace tessaly::presence
