#pragma once

#include "app/ui/rewards_copy.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::gamification {

// Two pieces side by side, each half as wide, from 560 logical pixels on; stacked below that.
class GuideResponsivePair : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySide = 560;
    GuideResponsivePair(QWidget* first, QWidget* second, QWidget* parent = nullptr);
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* layout_;
};

// The rewards guide: what XP and Razur are, how lessons and games earn them, and a page for the
// grown-ups (a centre's staff, or a parent). Its example wallet is a demonstration with fixed
// numbers; the guide holds no learner's data and changes nothing.
class LumarokRewardsGuide : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;
    static constexpr int kMaxHeight = 860;
    static constexpr int kHeroSideBySide = 480;

    LumarokRewardsGuide(RewardsCopy copy, bool forCentre, QWidget* parent = nullptr);

    int page() const { return page_; }
    int exampleStep() const { return step_; }
    void selectPage(int page);
    // The example wallet's figures at a step: XP, Razur and the message key.
    static int exampleXp(int step);
    static int exampleRazur(int step);
    static QString exampleMessageKey(int step);
    QScrollArea* body() const { return scroll_; }
    // Whether the hero's picture stands to the right of its texts.
    bool heroSideBySide() const;

signals:
    void closeRequested();

private:
    void buildPage();
    QWidget* rewardsPage();
    QWidget* earningPage();
    QWidget* audiencePage();
    QWidget* hero();
    QWidget* example();
    void setStep(int step);
    QString t(const char* key) const;

    RewardsCopy copy_;
    bool forCentre_;
    int page_ = 0;
    int step_ = 0;
    QList<QPushButton*> chips_;
    QScrollArea* scroll_ = nullptr;
    QBoxLayout* heroLayout_ = nullptr;
    QWidget* heroPanel_ = nullptr;
    QLabel* xpAmount_ = nullptr;
    QLabel* razurAmount_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* balances_ = nullptr;
    QPushButton* earn_ = nullptr;
    QPushButton* spend_ = nullptr;
    QPushButton* reset_ = nullptr;
};

// Opens the guide as a modal dialog over the context's window (transparent background, a 12
// logical pixel margin, the guide at most 900 by 860) and completes when it closes.
QCoro::Task<void> showLumarokRewardsGuide(QWidget* context, bool forCentre = false);

} // namespace tessaly::gamification
