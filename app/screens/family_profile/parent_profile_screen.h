#pragma once

#include "app/core/owned_task.h"
#include "app/core/screen_keys.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/family_repository.h"
#include "app/session/app_session.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QEvent;
class QScrollArea;
class QVariantAnimation;

namespace tessaly::family {

class ParentProfileController;

// Told the picture asset of the parent's avatar; the dashboard saves it.
using ParentAvatarChanged = std::function<QCoro::Task<void>(QString asset)>;

// The typed arguments of "ParentProfileScreen" besides its "displayName" text.
inline constexpr ui::ScreenArgumentKey<FamilySummary> kParentProfileFamily{"family"};
inline constexpr ui::ScreenArgumentKey<ParentAvatarChanged> kParentProfileAvatarChanged{
    "onAvatarChanged"};

struct ParentProfileInput {
    QString displayName;
    std::optional<FamilySummary> family;
    ParentAvatarChanged onAvatarChanged; // may be empty
    // The page's family client; defaults as the application's.
    FamilyRepositoryOptions repository;
};

// The captain picture in a circle; a new picture cross-fades over the old one.
class CaptainPortrait : public QWidget {
    Q_OBJECT
public:
    explicit CaptainPortrait(int size, QWidget* parent = nullptr);
    ~CaptainPortrait() override;
    void setPicture(const QString& asset);
    const QString& picture() const { return asset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    QString asset_;
    QImage current_;
    QImage previous_;
    double fade_ = 1.0;
    QVariantAnimation* animation_;
};

// The signed-in parent's profile: permanent parent ID, account, family and the captain avatar.
// Opened for one signed-in scope: after any change of it the page says so and nothing it
// finishes afterwards reaches the dashboard.
class ParentProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit ParentProfileScreen(ParentProfileInput input, const QString& languageCode = {},
                                 QWidget* parent = nullptr);
    ~ParentProfileScreen() override;

    ParentProfileController& controller();
    // The captured scope is still current and settled.
    bool validSession() const;
    // The profile's parentId, else the ID derived from the session's user id, else the
    // "Sign in to view your ID" text.
    QString shownParentId();
    bool canCopyParentId();
    void copyParentId();
    // A tile's tap: ignored while a request runs.
    void chooseAvatar(const QString& id);
    void refresh();

private:
    const std::optional<AppSession>& session();
    async::OwnedTask loadProfile();
    async::OwnedTask saveAvatar(QString id);
    async::OwnedTask createFamily();
    void render();
    QWidget* buildBody();
    QWidget* heading(const QString& title, QWidget* parent);
    QWidget* panel(QWidget* content, std::optional<QColor> colour, const char* name,
                   QWidget* parent);
    void notice(const QString& english);
    QString t(const QString& english) const;

    ParentProfileInput input_;
    int revision_;
    bool sessionTaken_ = false;
    std::optional<AppSession> session_;
    ParentProfileController* controller_ = nullptr;
    bool afrikaans_ = false;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<CaptainPortrait> portrait_;
};

} // namespace tessaly::family
