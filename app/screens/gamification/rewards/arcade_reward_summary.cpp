/*
 * Shows what an arcade round earned: a burst for a positive reward and, below it, a strip with an
 * icon and one line of text. setInputs() is the single way in, also for the constructor; it
 * decides whether the feedback must be made again and then calls render(), which brings the
 * widgets in line with inputs_ and feedback_. An award counts as confirmed only when both the XP
 * and the Razur amount are present, and feedback_ holds a value only in that case. celebrated_
 * remembers round keys for the life of the widget.
 */
#include "app/screens/gamification/rewards/arcade_reward_summary.h"

#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/section_reward_burst.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaly::gamification {

namespace {

// The literals hold UTF-8 characters such as the middle dot, hence fromUtf8. English comes first
// in the arguments, Afrikaans second.
QString pick(bool afrikaans, const char* en, const char* af) {
    return afrikaans ? QString::fromUtf8(af) : QString::fromUtf8(en);
}

} // namespace

ArcadeRewardSummary::ArcadeRewardSummary(Inputs inputs, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("arcadeRewardSummary"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    status_ = new QWidget(this);
    status_->setObjectName(QStringLiteral("arcadeRewardStatus"));
    auto* row = new QHBoxLayout(status_);
    row->setContentsMargins(14, 10, 14, 10);
    iconLabel_ = new QLabel(status_);
    iconLabel_->setFont(play::lessonFont(QStringLiteral("Sen"), 18, QFont::Bold));
    line_ = new QLabel(status_);
    line_->setWordWrap(true);
    line_->setFont(play::lessonFont(QStringLiteral("Sen"), 14));
    row->addWidget(iconLabel_);
    row->addWidget(line_, 1);
    status_->setStyleSheet(QStringLiteral(
        "#arcadeRewardStatus { background: rgba(255, 255, 255, 20); border-radius: 14px; } "
        "QLabel { color: white; background: transparent; }"));
    // The strip may not grow beyond its preferred height; the stretch below takes the spare room.
    status_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout_->addWidget(status_);
    layout_->addStretch(1);
    // Must stay last, because render() writes to the layout and labels made above.
    setInputs(std::move(inputs));
}

// One positive amount is enough: 10 XP with 0 Razur counts as awarded, while a confirmed 0 and 0
// does not.
bool ArcadeRewardSummary::awarded() const {
    return feedback_ && (feedback_->xpAwarded() > 0 || feedback_->rudovIzuzoveDaded() > 0);
}

void ArcadeRewardSummary::setInputs(Inputs inputs) {
    // Compared before inputs_ is overwritten. Without feedback, as on the first call or while
    // unconfirmed, it is always worked out again, so a pending round turns into an award once both
    // amounts arrive.
    const bool remake = !feedback_ || inputs.roundKey != inputs_.roundKey ||
                        inputs.xp != inputs_.xp || inputs.razurUnits != inputs_.razurUnits;
    inputs_ = std::move(inputs);
    if (remake) {
        const bool confirmed = inputs_.xp && inputs_.razurUnits;
        if (confirmed) {
            bool celebrate = false;
            // A round key celebrates once. If its amounts later change from 10 to 15 XP, new
            // feedback is made with celebrate false. A confirmed zero is not recorded, so a later
            // positive amount for that key can still celebrate.
            if ((*inputs_.xp > 0 || *inputs_.razurUnits > 0) &&
                !celebrated_.contains(inputs_.roundKey)) {
                celebrate = true;
                celebrated_.insert(inputs_.roundKey);
            }
            feedback_ = SectionRewardFeedback::earned(QString(), *inputs_.xp, *inputs_.razurUnits,
                                                      celebrate);
        } else {
            feedback_.reset();
        }
    }
    // Runs even when the feedback is kept, since the reason, notice, pending flag or language may
    // have changed alone.
    render();
}

QString ArcadeRewardSummary::statusLine() const {
    const bool af = inputs_.afrikaans;
    const bool confirmed = inputs_.xp && inputs_.razurUnits;
    if (!confirmed) {
        // While unconfirmed, pending outranks a notice, and the practice text is the last resort.
        if (inputs_.isPending)
            return pick(af,
                        "Reward confirmation pending. Your saved round will retry when connected.",
                        "Beloning wag op bevestiging. Jou gestoorde rondte probeer weer wanneer "
                        "jy verbind is.");
        if (inputs_.notice)
            return *inputs_.notice;
        return pick(af, "Practice saved · no Razur or XP awarded for this round.",
                    "Oefening gestoor · geen Razur of XP vir hierdie rondte toegeken nie.");
    }
    // Reasons matter only after confirmation. A missing or unknown one matches no test below and
    // ends at the general confirmed line.
    const QString reason = inputs_.reason.value_or(QString());
    if (reason == QLatin1String("capped"))
        return pick(af, "Razur allowance reached. Any XP shown above still counts.",
                    "Razur-limiet bereik. Enige XP hier bo tel steeds.");
    if (reason == QLatin1String("stage_already_rewarded"))
        return pick(af, "This stage already earned its reward. Keep practising!",
                    "Hierdie fase het reeds sy beloning verdien. Hou aan oefen!");
    if (reason == QLatin1String("content_already_rewarded_today"))
        return pick(af, "This activity already earned its reward today. Keep practising!",
                    "Hierdie aktiwiteit het vandag reeds sy beloning verdien. Hou aan oefen!");
    if (reason == QLatin1String("completion_already_processed"))
        return pick(af, "This result was already counted. No extra reward was added.",
                    "Hierdie uitslag is reeds getel. Geen ekstra beloning is bygevoeg nie.");
    if (reason == QLatin1String("unreviewed_loss") ||
        reason == QLatin1String("incomplete_or_abandoned"))
        return pick(af, "Practice saved. This round did not qualify for Razur or XP.",
                    "Oefening gestoor. Hierdie rondte het nie vir Razur of XP gekwalifiseer nie.");
    return pick(af, "Reward confirmed and saved.", "Beloning bevestig en gestoor.");
}

void ArcadeRewardSummary::render() {
    const bool confirmed = inputs_.xp && inputs_.razurUnits;
    if (awarded()) {
        if (!burst_) {
            burst_ = new play::SectionRewardBurst(*feedback_, inputs_.afrikaans, this);
            layout_->insertWidget(0, burst_);
        } else {
            burst_->setFeedback(*feedback_);
        }
    } else if (burst_) {
        // Deletion waits for the event loop; clearing the pointer now makes the next award build a
        // new burst.
        burst_->deleteLater();
        burst_ = nullptr;
    }
    // The pending flag counts only while unconfirmed. A confirmed reward of nothing gets the
    // information sign.
    icon_ = !confirmed && inputs_.isPending ? Icon::cloudUpload
            : awarded()                     ? Icon::verified
                                            : Icon::info;
    // Cloud with an upward arrow, a check in a badge, an information sign.
    iconLabel_->setText(icon_ == Icon::cloudUpload ? QStringLiteral("☁↑")
                        : icon_ == Icon::verified  ? QStringLiteral("✔")
                                                   : QStringLiteral("ℹ"));
    line_->setText(statusLine());
    status_->setAccessibleName(statusLine());
}

} // namespace tessaly::gamification
