#include "app/screens/family_kid_mode/kid_launch_overlay.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/family_kid_mode/kid_launch_scene.h"
#include "app/screens/family_kid_mode/kid_rocket_launch.h"
#include "app/services/scope_changes.h"
#include "app/ui/route_close.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tessaly::family {
namespace {

// The enter or return scene as a page: it fades in over a still of the page it covers, and the
// back key cannot leave it.
class KidLaunchPage : public QWidget, public app::RouteCloseGuard {
public:
    KidLaunchPage(KidRocketLaunch* scene, QPixmap under, bool fade) : under_(std::move(under)) {
        setObjectName(QStringLiteral("kid-launch-page"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scene);
        if (!fade || under_.isNull())
            return;
        auto* effect = new QGraphicsOpacityEffect(scene);
        effect->setOpacity(0);
        scene->setGraphicsEffect(effect);
        auto* fadeIn = new QVariantAnimation(this);
        fadeIn->setStartValue(0.0);
        fadeIn->setEndValue(1.0);
        fadeIn->setDuration(kid_launch_timing::kSceneFadeInMs);
        QPointer<KidRocketLaunch> s(scene);
        // Tied to the effect: the card or scene it sits on may go before the animation ends.
        connect(fadeIn, &QVariantAnimation::valueChanged, effect,
                [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
        connect(fadeIn, &QVariantAnimation::finished, this, [this, s] {
            if (s)
                s->setGraphicsEffect(nullptr); // the scene paints straight to the window again
            under_ = QPixmap();
        });
        fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    }

    bool routeMayClose() override { return false; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (under_.isNull())
            return;
        QPainter p(this);
        p.drawPixmap(rect(), under_);
    }
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }

private:
    QPixmap under_;
};

// A full-window layer above everything in the window, following its size.
class KidWindowLayer : public QWidget {
public:
    explicit KidWindowLayer(QWidget* host) : QWidget(host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
};

class KidMissionEntry : public KidWindowLayer {
public:
    KidMissionEntry(QWidget* window, KidRocketLaunch* scene) : KidWindowLayer(window) {
        setObjectName(QStringLiteral("kid-mission-launch"));
        setAttribute(Qt::WA_NoMousePropagation);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scene);
    }
};

// The scene taken from its page, fading out above the navigator so the page beneath fades in.
class KidFadeLayer : public KidWindowLayer {
public:
    KidFadeLayer(QWidget* host, KidRocketLaunch* scene) : KidWindowLayer(host) {
        setObjectName(QStringLiteral("kid-mode-fade-in"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        scene->setGraphicsEffect(nullptr); // its page's own fade-in stops with the page
        scene->setParent(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scene);
        scene->show();
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(1);
        setGraphicsEffect(effect);
        auto* fade = new QVariantAnimation(this);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setDuration(kid_launch_timing::kHomeFadeInMs);
        // Tied to the effect: the card or scene it sits on may go before the animation ends.
        connect(fade, &QVariantAnimation::valueChanged, effect,
                [effect](const QVariant& v) { effect->setOpacity(v.toDouble()); });
        connect(fade, &QVariantAnimation::finished, this, [this] {
            hide();
            deleteLater();
        });
        fade->start();
    }
};

} // namespace

KidLaunchOverlay::KidLaunchOverlay(app::Navigator* navigator, bool reduceMotion, bool returning)
    : navigator_(navigator), ready_(std::make_unique<KidLaunchSignal>()),
      reduceMotion_(reduceMotion), returning_(returning) {}

KidLaunchOverlay::~KidLaunchOverlay() {
    // The scene may still be torn down on this turn: the signal goes a turn later.
    if (ready_)
        ready_.release()->deleteLater();
}

std::shared_ptr<KidLaunchOverlay> KidLaunchOverlay::show(app::Navigator* navigator,
                                                         const QString& childName,
                                                         bool reduceMotion, bool returning) {
    std::shared_ptr<KidLaunchOverlay> overlay(
        new KidLaunchOverlay(navigator, reduceMotion, returning));
    if (!navigator) {
        overlay->closed_ = true;
        return overlay;
    }
    QPixmap under;
    if (!reduceMotion)
        if (QWidget* current = navigator->currentPage(); current && current->isVisible())
            under = current->grab();
    KidRocketLaunchOptions options;
    options.childName = childName;
    options.reduceMotion = reduceMotion;
    options.returning = returning;
    KidLaunchOverlay* self = overlay.get();
    overlay->route_ = navigator->push(
        [self, options, under, reduceMotion] {
            auto* scene = new KidRocketLaunch(self->ready_.get(), options);
            self->scene_ = scene;
            auto* page = new KidLaunchPage(scene, under, !reduceMotion);
            self->page_ = page;
            return page;
        },
        returning ? kParentReturnPage : kKidLaunchPage);
    if (!overlay->route_.pushed())
        overlay->closed_ = true;
    return overlay;
}

bool KidLaunchOverlay::closeTimerActive() const {
    return closeTimer_ && closeTimer_->isActive();
}

void KidLaunchOverlay::complete() {
    if (closed_)
        return;
    ready_->set(true);
    if (closeTimer_)
        return; // already launching
    closeTimer_ = std::make_unique<QTimer>();
    closeTimer_->setSingleShot(true);
    closeTimer_->setInterval(reduceMotion_ ? 0 : kid_launch_timing::kCloseAfterMs);
    std::weak_ptr<KidLaunchOverlay> weak = weak_from_this();
    QObject::connect(closeTimer_.get(), &QTimer::timeout, [weak] {
        if (auto overlay = weak.lock())
            overlay->close();
    });
    // The timer fires even when the caller lets go of its handle first.
    keepAlive_ = shared_from_this();
    closeTimer_->start();
}

void KidLaunchOverlay::close() {
    if (closed_)
        return;
    closed_ = true;
    // Released at the end of this call, not in the middle of it.
    const std::shared_ptr<KidLaunchOverlay> self = std::move(keepAlive_);
    if (closeTimer_)
        closeTimer_->stop();
    if (!navigator_ || !page_ || route_.finished())
        return; // the navigator or another navigation removed it already
    if (navigator_->currentPage() == page_)
        navigator_->pop();
    // A page pushed over the scene keeps it until that page goes: the navigator removes only
    // its top page, and closing must not touch the pages of others.
}

std::shared_ptr<KidMissionLaunch> KidMissionLaunch::show(QWidget* context, const QString& label) {
    std::shared_ptr<KidMissionLaunch> launch(new KidMissionLaunch);
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        launch->closed_ = true;
        return launch;
    }
    launch->ready_ = std::make_unique<KidLaunchSignal>();
    KidRocketLaunchOptions options;
    options.label = label;
    options.reduceMotion = platform::reduceMotion();
    auto* scene = new KidRocketLaunch(launch->ready_.get(), options);
    auto* entry = new KidMissionEntry(window, scene);
    launch->scene_ = scene;
    launch->entry_ = entry;
    std::weak_ptr<KidMissionLaunch> weak = launch;
    // Never across a change of the signed-in scope.
    launch->revision_ = QObject::connect(&SessionScopeChanges::instance(),
                                         &SessionScopeChanges::revisionChanged, entry, [weak] {
                                             if (auto self = weak.lock())
                                                 self->close();
                                         });
    entry->show();
    entry->raise();
    scene->setFocus(Qt::OtherFocusReason);
    return launch;
}

KidMissionLaunch::~KidMissionLaunch() {
    close();
}

void KidMissionLaunch::close() {
    if (closed_)
        return;
    closed_ = true;
    QObject::disconnect(revision_);
    if (entry_) {
        entry_->hide();
        entry_->deleteLater();
    }
    if (ready_)
        ready_.release()->deleteLater();
}

QWidget* kidModeFadeIn(app::Navigator* navigator, KidRocketLaunch* scene, bool reduceMotion) {
    if (reduceMotion || !navigator || !scene || !scene->isVisible())
        return nullptr;
    auto* layer = new KidFadeLayer(navigator, scene);
    layer->show();
    layer->raise();
    return layer;
}

} // namespace tessaly::family
