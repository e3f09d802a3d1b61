#pragma once

#include "app/core/screen_keys.h"
#include "app/features/family_engagement/family_engagement_state.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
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
    // Cards are built from the top, a batch at a time (a first screenful to start with), as the
    // list scrolls within a quarter of a screen of the first card not yet built; the rest of the
    // list keeps an estimated height.
    int cardsBuilt() const { return cardsBuilt_; }

    static constexpr int kCardBatch = 8;

private:
    // Coalesces the changes of one turn of the event loop into one render, which runs where no
    // button of the page is being clicked.
    void scheduleRender();
    // Makes again only the parts whose content changed; what only follows whether a command
    // may start (or whether the page is busy) is updated in place.
    void render();
    QWidget* buildTop();
    // The pause, notice and preset chips under the child's line, made afresh in place.
    void buildTopNotes(QWidget* top, QVBoxLayout* column, int index);
    QLabel* busyLine(QWidget* top) const;
    void followBusy();
    QWidget* buildBottom();
    void buildList();
    void replace(QPointer<QWidget>& part, QWidget* with, int index);
    void fitWidth(QWidget* part) const;
    void addCards(int upTo);
    // A card's details, made in `place` when it first opens: its message, and "Got it" for an
    // unread one on the child's side.
    QWidget* cardDetails(QWidget* place, const QString& body, const QString& id, bool gotIt);
    // The height of the cards not yet built, from the average of those laid out.
    void placeRest();
    void followScrollBar(int rows);
    void scrolled(int value);
    QStringList topShape() const;
    QStringList topNotesShape() const;
    QStringList bottomShape() const;
    QString t(const QString& english) const;

    FamilyEngagementState* state_ = nullptr;
    ZovuCardGroup* group_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // The body stays; its three parts are made afresh only as what they show changes.
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> top_;
    QPointer<QWidget> list_;
    QPointer<QWidget> bottom_;
    QPointer<QVBoxLayout> cards_;
    // Stands in for the cards not yet built.
    QPointer<QWidget> rest_;
    QStringList topShape_;
    QStringList topNotesShape_;
    QList<QPointer<QWidget>> topNotes_;
    QStringList bottomShape_;
    QPointer<QVBoxLayout> topColumn_;
    QPointer<QLabel> busyLine_;
    QList<QPointer<QPushButton>> chips_;
    QList<QPointer<QPushButton>> gotIt_;
    QPointer<QPushButton> more_;
    QPointer<QPushButton> retry_;
    QPointer<QPushButton> refresh_;
    QList<EngagementMessage> shown_;
    QIcon heart_;
    QIcon chipHeart_;
    bool cardsAfrikaans_ = false;
    bool cardsChanged_ = false;
    bool renderQueued_ = false;
    int cardsBuilt_ = 0;
    int cardsWanted_ = kCardBatch;
    int cardHeight_ = 0;  // the average closed card, once laid out
    int measuredFor_ = 0; // the number of cards that average is of
    bool fillQueued_ = false;
    bool afrikaans_ = false;
};

} // namespace tessaly::family
