#pragma once

#include "app/screens/family_kid_mode/kid_rocket_launch.h"
#include "app/ui/navigator.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QTimer;

namespace tessaly::family {

class KidLaunchSignal;

// The rocket scene as a page of its own while Kid Mode is entered ("/family/kid-launch") or left
// ("/family/parent-return"). The page cannot be left with the back key. Hold the handle until
// the switch has ended; every call after close() does nothing.
class KidLaunchOverlay : public std::enable_shared_from_this<KidLaunchOverlay> {
public:
    // Pushes the scene onto the navigator and returns at once. A null navigator gives a closed
    // handle.
    static std::shared_ptr<KidLaunchOverlay> show(app::Navigator* navigator,
                                                  const QString& childName, bool reduceMotion,
                                                  bool returning = false);
    ~KidLaunchOverlay();
    KidLaunchOverlay(const KidLaunchOverlay&) = delete;
    KidLaunchOverlay& operator=(const KidLaunchOverlay&) = delete;

    // The rocket takes off and the page goes 400 ms later (at once with reduced motion).
    void complete();
    // Removes the page when it is still on its navigator; touches no other page.
    void close();

    bool closed() const { return closed_; }
    bool returning() const { return returning_; }
    // The scene while its page exists.
    KidRocketLaunch* scene() const { return scene_; }
    QWidget* page() const { return page_; }
    bool closeTimerActive() const;

private:
    KidLaunchOverlay(app::Navigator* navigator, bool reduceMotion, bool returning);

    QPointer<app::Navigator> navigator_;
    QPointer<QWidget> page_;
    QPointer<KidRocketLaunch> scene_;
    app::RouteHandle route_;
    std::unique_ptr<KidLaunchSignal> ready_;
    std::unique_ptr<QTimer> closeTimer_;
    std::shared_ptr<KidLaunchOverlay> keepAlive_; // while the close timer runs
    bool reduceMotion_;
    bool returning_;
    bool closed_ = false;
};

// The rocket scene over the whole window while a child's lesson or mission starts. It idles (it
// never launches) and goes on close() or when the signed-in scope changes, whichever is first.
class KidMissionLaunch {
public:
    // `label` is shown as given ("Launching " + label + "…"); pass it in the page's language.
    static std::shared_ptr<KidMissionLaunch> show(QWidget* context, const QString& label);
    ~KidMissionLaunch();
    KidMissionLaunch(const KidMissionLaunch&) = delete;
    KidMissionLaunch& operator=(const KidMissionLaunch&) = delete;

    void close();
    bool closed() const { return closed_; }
    KidRocketLaunch* scene() const { return scene_; }

private:
    KidMissionLaunch() = default;

    QPointer<QWidget> entry_;
    QPointer<KidRocketLaunch> scene_;
    std::unique_ptr<KidLaunchSignal> ready_;
    QMetaObject::Connection revision_;
    bool closed_ = false;
};

// The page that replaces every page appearing over the scene: the live scene leaves its page
// for a layer above the navigator and fades out there over 400 ms, so a rocket launched now is
// seen flying while the new page comes in. Call it before the replacement and raise the layer it
// returns after it. Nothing (null) with reduced motion.
QWidget* kidModeFadeIn(app::Navigator* navigator, KidRocketLaunch* scene, bool reduceMotion);

} // namespace tessaly::family
