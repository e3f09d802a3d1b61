#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QPainter;
class QVariantAnimation;

namespace tessaly::family {

// A boolean that can be listened to: true means launch now.
class KidLaunchSignal : public QObject {
    Q_OBJECT
public:
    explicit KidLaunchSignal(bool value = false, QObject* parent = nullptr)
        : QObject(parent), value_(value) {}
    bool value() const { return value_; }
    void set(bool value);

Q_SIGNALS:
    void changed(bool value);

private:
    bool value_;
};

// One frame of the rocket on its sky. `burn` and `flight` are the two clocks, 0 to 1 (flight
// before its easing); both count as 0 with reduced motion.
struct KidRocketFrame {
    double burn = 0;
    double flight = 0;
    bool reduceMotion = false;
    bool returning = false;
    bool mission = false; // a label is set: the warp sky
    bool compact = false; // content in the lower part: a smaller rocket higher up

    bool operator==(const KidRocketFrame&) const = default;
};

class KidRocketPainter {
public:
    explicit KidRocketPainter(KidRocketFrame frame) : frame_(frame) {}
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const KidRocketPainter& previous) const {
        return !(frame_ == previous.frame_);
    }
    const KidRocketFrame& frame() const { return frame_; }

private:
    KidRocketFrame frame_;
};

struct KidRocketLaunchOptions {
    QString childName;            // the entry captions' name; empty when unused
    std::optional<QString> label; // what is launched ("your lesson"): the mission captions
    bool reduceMotion = false;
    bool returning = false;
    // Shown in the lower part of the screen instead of the caption; taken over by the scene.
    QWidget* child = nullptr;
};

// The full-screen rocket scene: the night sky with its rocket, and a caption (or compact
// content). Blocks every press on what lies beneath. Its clocks run only while something moves,
// so an idle scene with reduced motion repaints nothing.
class KidRocketLaunch : public QWidget {
    Q_OBJECT
public:
    // `ready` may be null: the rocket never launches.
    KidRocketLaunch(KidLaunchSignal* ready, KidRocketLaunchOptions options,
                    QWidget* parent = nullptr);
    ~KidRocketLaunch() override;

    // The back key may leave only a mission or compact scene, never the enter and return scenes.
    bool allowsBack() const;
    bool launched() const { return launched_; }
    // The clocks as the painter sees them.
    KidRocketFrame frame() const;
    // Whether a clock is running (the scene repaints itself).
    bool ticking() const;
    QString captionTitle() const;
    QString captionLine() const;
    QWidget* content() const { return child_; }
    // Paints so far, for tests that a motionless scene stays still.
    int paintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void start();
    void launch();
    void updateCaption();
    // The content or the caption within the scene's rectangle; its layout calls it.
    void place(const QRect& area);
    QVariantAnimation* burnClock();
    QVariantAnimation* flightClock();

    QPointer<KidLaunchSignal> ready_;
    KidRocketLaunchOptions options_;
    QWidget* child_ = nullptr;
    QWidget* caption_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* line_ = nullptr;
    QVariantAnimation* burn_ = nullptr;
    QVariantAnimation* flight_ = nullptr;
    bool started_ = false;
    bool launched_ = false;
    bool followsLanguage_ = false;
    int paints_ = 0;
};

} // namespace tessaly::family
