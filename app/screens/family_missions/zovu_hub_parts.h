#pragma once

#include "app/features/family_missions/zovu_hub_model.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace tessaly::family {

class ZovuHub;

// The pieces the hub's pages share: one mission, reward or request, and the sheets behind them.
// Each reads the hub's controller when it is built.

// A heading, a muted line and a button in the hub's look.
QWidget* zovuHeading(const QString& text, int size = 27);
QWidget* zovuMuted(const QString& text, int size = 14);
QPushButton* zovuButton(const QString& name, const QString& text, bool filled,
                        std::function<void()> onTap, bool enabled = true);
// A page's tile: a card with a title, a line, an accent and the family glyph `glyph` (its
// picture's name) in the accent, named `name`.
QWidget* zovuTile(const QString& name, const QString& title, const QString& subtitle,
                  std::function<void()> onTap, QRgb accent, const QString& glyph = {});

// The amount, a space and the label; "—" for no amount.
QWidget* zovuStarPill(std::optional<qint64> amount, const QString& label = QStringLiteral("Raviz"));
// "Checking your <section>… You can keep exploring." while loading, else "Connect to see your
// confirmed <section>.".
QWidget* zovuUnconfirmed(ZovuHub& hub, const QString& section);

QString zovuMissionStatus(ZovuHub& hub, const ZovuMission& mission);
QWidget* zovuCompletionSummary(ZovuHub& hub, const ZovuMission& mission);
std::vector<QWidget*> zovuMissionActions(ZovuHub& hub, const ZovuMission& mission,
                                         bool detail = false);
QWidget* zovuMissionCard(ZovuHub& hub, const ZovuMission& mission);
void zovuMissionDetail(ZovuHub& hub, const ZovuMission& mission);

QWidget* zovuRewardCard(ZovuHub& hub, const ZovuReward& reward);
QWidget* zovuRedemptionCard(ZovuHub& hub, const ZovuRedemption& redemption);
// The "Earlier player rewards" list.
std::vector<QWidget*> zovuGalaxy(ZovuHub& hub);

QWidget* zovuHistoryRow(const ZovuHistoryMoment& moment);
void zovuHistory(ZovuHub& hub);
void zovuWorldsHelp(ZovuHub& hub);

} // namespace tessaly::family
