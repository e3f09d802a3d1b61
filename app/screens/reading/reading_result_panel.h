#pragma once

#include "app/features/gamification/rewards/section_reward_feedback.h"

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace tessaly::reading {

// A small icon drawn from one glyph, for the activity buttons.
QIcon glyphIcon(const QString& glyph, const QColor& colour);

struct ResultActionSpec {
    QString label;
    QIcon icon;
    bool secondary = false;
    std::function<QCoro::Task<void>()> onPressed;
    QString objectName;
};

// What the reading activities show when they end, as the lesson result panel draws it.
struct ResultPanelSpec {
    QString title;
    std::optional<QString> headline;
    std::optional<QString> message;
    std::optional<QString> metricValue;
    std::optional<QString> metricLabel;
    std::optional<int> correct;
    std::optional<int> total;
    QWidget* details = nullptr;
    QList<ResultActionSpec> actions;
    std::optional<gamification::SectionRewardFeedback> rewardFeedback;
    bool afrikaans = false;
};

QWidget* buildResultPanel(ResultPanelSpec spec);

// An action that does its work at once, for a button that waits for a task.
QCoro::Task<void> runNow(std::function<void()> step);

} // namespace tessaly::reading
