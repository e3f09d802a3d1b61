#include "app/screens/gamification/arcade/widgets/mission_board_parts.h"

#include "app/screens/gamification/arcade/widgets/mission_option_button.h"

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>

namespace tessaly::arcade {

MissionOptionGrid::MissionOptionGrid(QList<MissionOptionButton*> buttons,
                                     std::function<int(int)> columns, QWidget* parent)
    : QWidget(parent), buttons_(std::move(buttons)), columns_(std::move(columns)) {
    setAttribute(Qt::WA_TranslucentBackground);
    for (MissionOptionButton* b : buttons_)
        b->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MissionOptionGrid::arrange(int width, bool apply) const {
    constexpr int kGap = 12;
    const int columns = std::max(1, columns_(width));
    const int cell = (width - kGap * (columns - 1)) / columns;
    int y = 0;
    for (qsizetype start = 0; start < buttons_.size(); start += columns) {
        int row = 0;
        for (qsizetype i = start; i < std::min(buttons_.size(), start + columns); ++i)
            row = std::max(row, buttons_[i]->heightForWidth(cell));
        if (apply)
            for (qsizetype i = start; i < std::min(buttons_.size(), start + columns); ++i)
                buttons_[i]->setGeometry(int(i - start) * (cell + kGap), y, cell, row);
        y += row + kGap;
    }
    return std::max(0, y - kGap);
}

int MissionOptionGrid::heightForWidth(int width) const {
    return arrange(width, false);
}

QSize MissionOptionGrid::sizeHint() const {
    const int w = std::max(width(), 320);
    return {w, arrange(w, false)};
}

QSize MissionOptionGrid::minimumSizeHint() const {
    return {120, arrange(120, false)};
}

void MissionOptionGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width(), true);
    const int h = arrange(event->size().width(), false);
    if (h != height())
        updateGeometry();
}

QProgressBar* missionBusyBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("missionBusy"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:#263750;border:none;}"
                                      "QProgressBar::chunk{background:#FFD782;}"));
    return bar;
}

QLabel* missionLabel(const QString& text, const QString& style, QWidget* parent,
                     Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setStyleSheet(style);
    return label;
}

void announce(QWidget* region, const QString& text) {
    region->setAccessibleName(text);
    QAccessibleEvent changed(region, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace tessaly::arcade
