#pragma once

#include "app/core/screen_keys.h"
#include "app/features/family/engagement/family_engagement_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::family {

class FamilyRepository;
class ZovuCardGroup;

// A family client for the page to use (and close) instead of its own.
inline constexpr ui::ScreenArgumentKey<std::shared_ptr<FamilyRepository>> kEngagementRepository{
    "repository"};

// "FamilyEngagementScreen", pushed by name: "familyId", "playerId", "playerName" (text),
// "childView" (bool) and, optionally, kEngagementRepository.
void registerFamilyEngagementScreens(ui::ScreenRegistry& registry);

// "Family encouragement": one child's messages from home. The parent sends a preset message;
// the child marks a message read with "Got it". A command whose outcome is unknown stays for
// "Retry confirmation", which sends the very same request again.
class FamilyEngagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit FamilyEngagementScreen(FamilyEngagementInput input, const QString& languageCode = {},
                                    QWidget* parent = nullptr);
    ~FamilyEngagementScreen() override;

    FamilyEngagementState* state() const { return state_; }
    ZovuCardGroup* cardGroup() const { return group_; }
    // Cards are built a screenful at a time as the list scrolls towards its end.
    int cardsBuilt() const { return cardsBuilt_; }

    static constexpr int kCardBatch = 12;

private:
    // Coalesces the changes of one turn of the event loop into one render, which runs where no
    // button of the page is being clicked.
    void scheduleRender();
    void render();
    QWidget* buildTop();
    QWidget* buildList();
    QWidget* buildBottom();
    void replace(QPointer<QWidget>& part, QWidget* with, int index);
    void addCards(int upTo);
    void scrolled(int value);
    QString t(const QString& english) const;

    FamilyEngagementState* state_ = nullptr;
    ZovuCardGroup* group_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // The body stays; its three parts are made afresh as the state changes. The message cards
    // stay while the messages, their language and the page's state are the same.
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> top_;
    QPointer<QWidget> list_;
    QPointer<QWidget> bottom_;
    QPointer<QVBoxLayout> cards_;
    QList<EngagementMessage> shown_;
    bool cardsAfrikaans_ = false;
    bool cardsChanged_ = false;
    bool renderQueued_ = false;
    int cardsBuilt_ = 0;
    int cardsWanted_ = kCardBatch;
    bool afrikaans_ = false;
};

} // namespace tessaly::family
