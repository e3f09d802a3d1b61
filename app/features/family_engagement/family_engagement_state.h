#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tessaly::family {

class FamilyRepository;

// The texts the state gives: English keys of the "family_engagement" table. A family request
// failure gives the family client's own text instead.
namespace engagement_text {
inline const QString kSent = QStringLiteral("Encouragement sent. A little love goes a long way!");
inline const QString kSaved = QStringLiteral("Saved successfully.");
inline const QString kAccountChanged = QStringLiteral("Your account changed. Reopen Family.");
// Any failure that is no family request failure (an answer of the wrong shape, a bad id).
inline const QString kUnreadable =
    QStringLiteral("Family encouragement could not refresh. Please try again.");
inline const QString kCardFallbackTitle = QStringLiteral("Family encouragement");
} // namespace engagement_text

// Opening parameters of the page, fixed for its life.
struct FamilyEngagementInput {
    QString familyId;   // the parent's side
    QString playerId;   // the parent's side
    QString playerName; // shown on the parent's side
    bool childView = false;
    // Used (and closed) instead of a new client over "/player" or "/families".
    std::shared_ptr<FamilyRepository> repository;
};

struct EngagementPreset {
    QString id;
    QString label; // as the server sent it
};

// One message as a card shows it.
struct EngagementMessage {
    QString id;
    QString title; // "text", else "title", else the fallback title
    QString body;  // "text", else "description", else empty
    bool read = false;
    bool untitled = false; // the title is the fallback, a text of the page's own

    friend bool operator==(const EngagementMessage&, const EngagementMessage&) = default;
};

// The encouragement page's state: loads one child's engagement document, sends one command at
// a time ("message_send" from the parent, "message_read" from the child) under a request id
// that a retry sends again unchanged, and pages the messages. Every action runs under a new
// generation and lands only while that generation is current; a change of the signed-in scope
// ends the state for good. UI thread only.
class FamilyEngagementState : public QObject {
    Q_OBJECT
public:
    explicit FamilyEngagementState(FamilyEngagementInput input, QObject* parent = nullptr);
    ~FamilyEngagementState() override;

    // "/family" on the child's side, else "/<family>/players/<player>/engagement", each id one
    // encoded segment; throws InvalidRequestException for an empty, "." or ".." id.
    static QString pathFor(bool childView, const QString& familyId, const QString& playerId);
    // The pending command made from a command's keys: "requestId" (a new UUID v4) first.
    static Json withRequestId(const Json& command);
    static EngagementMessage messageOf(const Json& message);

    const FamilyEngagementInput& input() const { return input_; }
    bool childView() const { return input_.childView; }
    const Json& data() const { return data_; }
    const std::optional<Json>& pending() const { return pending_; }
    const std::optional<QString>& notice() const { return notice_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }
    bool accountChanged() const { return accountChanged_; }
    int generation() const { return generation_; }

    // Views of the document.
    Json capabilities() const;
    // The preset chips: only on the parent's side and with "familyMessages" true.
    bool offersPresets() const;
    QList<EngagementPreset> presets() const;
    QList<EngagementMessage> messages() const;
    // "messages"."items" is a list and empty.
    bool messagesEmpty() const;
    std::optional<QString> messagesCursor() const;
    // A new command may start (chips, "Got it", "More messages").
    bool canStartCommand() const { return !busy_ && !pending_ && !accountChanged_; }

    // Listens to the scope revision and loads.
    void start();
    void refresh();
    void sendPreset(const QString& presetId);
    void markRead(const QString& messageId);
    // Sends the pending command again, unchanged.
    void retry();
    void more(const QString& section = QStringLiteral("messages"));
    // Stops listening and closes the client.
    void dispose();

    async::OwnedTask load();
    async::OwnedTask send(Json command);
    async::OwnedTask loadMore(QString section);

Q_SIGNALS:
    void changed();

private:
    FamilyRepository& api();
    bool current(int generation) const;
    void scopeChanged();
    QString failureText(std::exception_ptr error) const;
    // Every change of the document goes through here, so the messages made of it are made anew.
    void setData(Json data);

    FamilyEngagementInput input_;
    std::shared_ptr<FamilyRepository> api_;
    Json data_ = Json::object();
    mutable std::optional<QList<EngagementMessage>> messages_;
    std::optional<Json> pending_;
    std::optional<QString> notice_;
    std::optional<QString> error_;
    bool busy_ = true;
    bool accountChanged_ = false;
    bool disposed_ = false;
    int generation_ = 0;
    QMetaObject::Connection listening_;
};

} // namespace tessaly::family
