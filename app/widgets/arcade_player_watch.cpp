/*
 * Holds one registration with the arcade cloud service for as long as the conditions for it last.
 * Show, hide, scope, application-state and setter changes lead to reconsider(), which compares the
 * wanted key with the held one and starts or ends a registration. Starting is asynchronous, so the
 * shared state carries a generation number: endRegistration() raises it, and an answer bearing an
 * older number is handed straight back.
 */
#include "app/widgets/arcade_player_watch.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/services/scope_changes.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::arcade {

namespace {

bool scopeSteady() {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// An inactive application still counts as resumed, so losing the focus to another window keeps the
// registration.
bool resumed() {
    const auto state = QGuiApplication::applicationState();
    return state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended;
}

// Holds the registration's shared state, never the watch: an answer that comes after the watch
// went or moved on is unregistered at once.
QCoro::Task<void> registerPlayer(QPointer<ArcadeCloudService> cloud, QString slug,
                                 quint64 generation, std::function<bool(quint64)> current,
                                 std::function<void(std::function<void()>)> keepCallback) {
    if (!cloud)
        co_return;
    // The arguments are held by value because the timer callback that starts this has returned
    // before the answer arrives. The service may go during that wait, hence the second check of
    // cloud further down.
    auto watch = cloud->watchPlayer(slug);
    std::function<void()> unregister = co_await std::move(watch);
    // Started at generation 4, then hidden so that the state moves to 5: the answer for 4 fails
    // here and is unregistered.
    if (!current(generation)) {
        unregister();
        co_return;
    }
    keepCallback(std::move(unregister));
    if (cloud)
        async::detach(QStringLiteral("arcade-cloud.refresh"), cloud->refreshPlayer(slug));
}

} // namespace

ArcadePlayerWatch::ArcadePlayerWatch(ArcadeCloudService* cloud, QString slug, QWidget* child,
                                     bool enabled, QWidget* parent)
    : QWidget(parent), cloud_(cloud), slug_(slug.trimmed()), enabled_(enabled) {
    if (!cloud)
        throw TessalyException(QStringLiteral("The player watch needs the arcade cloud service."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this, [this] {
        endRegistration();
        reconsider();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] {
        if (!resumed())
            endRegistration();
        reconsider();
    });
}

ArcadePlayerWatch::~ArcadePlayerWatch() {
    endRegistration();
}

// False while an answer is still awaited; key_ is set well before that.
bool ArcadePlayerWatch::registered() const {
    return static_cast<bool>(state_->unregister);
}

void ArcadePlayerWatch::setSlug(QString slug) {
    slug = slug.trimmed();
    if (slug == slug_)
        return;
    endRegistration();
    slug_ = slug;
    reconsider();
}

void ArcadePlayerWatch::setWatching(bool enabled) {
    if (enabled == enabled_)
        return;
    endRegistration();
    enabled_ = enabled;
    reconsider();
}

void ArcadePlayerWatch::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reconsider();
}

void ArcadePlayerWatch::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Decided after the frame: a watch hidden and shown again at once, as when the list around it
    // is laid out anew, keeps its registration instead of ending it and starting another.
    if (recheckPending_ || (!key_ && !state_->unregister))
        return;
    // One check serves several hides in the same frame.
    recheckPending_ = true;
    QTimer::singleShot(0, this, [this] {
        recheckPending_ = false;
        reconsider();
    });
}

void ArcadePlayerWatch::reconsider() {
    const bool should = enabled_ && scopeSteady() && isVisible() && resumed();
    if (!should) {
        if (key_ || state_->unregister)
            endRegistration();
        return;
    }
    const QString key = QString::number(SessionScopeChanges::revision()) + QLatin1Char(':') + slug_;
    // An equal key, such as "7:chess", means this registration is held or already on its way, so
    // repeated calls do nothing.
    if (key_ == key)
        return;
    // Must come before the next two lines: it clears key_ and raises the generation that the new
    // start has to carry.
    endRegistration();
    key_ = key;
    const quint64 generation = state_->generation;
    QPointer<ArcadePlayerWatch> self(this);
    // After the frame, so a watch that is built and hidden at once registers nothing.
    QTimer::singleShot(0, this, [self, generation] {
        if (!self || !self->isVisible() || self->state_->generation != generation)
            return;
        // Held weakly, so that a pending answer does not keep the state alive; once the watch is
        // gone, lock() fails and the answer counts as outdated.
        std::weak_ptr<Registration> weak = self->state_;
        async::detach(QStringLiteral("arcade-cloud.watch"),
                      registerPlayer(
                          self->cloud_, self->slug_, generation,
                          [weak](quint64 g) {
                              const auto s = weak.lock();
                              return s && s->generation == g;
                          },
                          [weak](std::function<void()> unregister) {
                              if (const auto s = weak.lock())
                                  s->unregister = std::move(unregister);
                          }));
    });
}

void ArcadePlayerWatch::endRegistration() {
    ++state_->generation;
    if (state_->unregister) {
        // Moved out and cleared before the call, so a call that leads back here finds nothing to
        // unregister a second time.
        const auto unregister = std::move(state_->unregister);
        state_->unregister = {};
        unregister();
    }
    key_.reset();
}

} // namespace tessaly::arcade
