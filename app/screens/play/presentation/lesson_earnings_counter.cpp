/*
 * Reads a learner's lesson totals through a supplied coroutine and writes them into a row of
 * labels. Construction, setInputs() and a progress change of the same learner each call refresh(),
 * which raises generation_ and starts a detached load(). When its read ends, load() drops the
 * result if generation_ has moved on; otherwise it updates totals_ and unavailable_, from which
 * render() sets the labels.
 */
#include "app/screens/play/presentation/lesson_earnings_counter.h"

#include "app/core/detach.h"
#include "app/features/gamification/progress_changes.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/section_reward_burst.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaly::play {

namespace {

QLabel* line(QWidget* parent, const char* colour, bool bold) {
    auto* label = new QLabel(parent);
    label->setFont(lessonFont(QStringLiteral("Sen"), 14, bold ? QFont::Bold : QFont::Normal));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return label;
}

} // namespace

LessonEarningsCounter::LessonEarningsCounter(QString studentSlug, QString sessionId,
                                             TotalsReader rewards, QWidget* parent)
    : QWidget(parent), slug_(std::move(studentSlug)), sessionId_(std::move(sessionId)),
      rewards_(std::move(rewards)) {
    setObjectName(QStringLiteral("lessonEarningsCounter"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    auto* row = new QWidget(this);
    auto* flow = new FlowLayout(14, 4, Qt::AlignHCenter, row);
    heading_ = line(row, "rgba(255, 255, 255, 178)", false);
    heading_->setText(QStringLiteral("Earned this lesson"));
    settled_ = line(row, "#5EE6B5", true);
    settledRazur_ = line(row, "#FFD94A", true);
    pending_ = line(row, "rgba(255, 255, 255, 178)", false);
    for (QLabel* l : {heading_, settled_, settledRazur_, pending_})
        flow->addWidget(l);
    outer->addWidget(row);
    subscription_ =
        connect(&gamification::ProgressChanges::instance(), &gamification::ProgressChanges::changed,
                this, [this](const QString& slug) {
                    // Compared with the current slug_ when the signal arrives, so setInputs()
                    // needs no new connection.
                    if (slug == slug_)
                        refresh();
                });
    render();
    refresh();
}

LessonEarningsCounter::~LessonEarningsCounter() {
    disconnect(subscription_);
}

void LessonEarningsCounter::setInputs(QString studentSlug, QString sessionId,
                                      TotalsReader rewards) {
    // A new source is always different: the hub hands its coordinator once.
    slug_ = std::move(studentSlug);
    sessionId_ = std::move(sessionId);
    rewards_ = std::move(rewards);
    // Cleared before render(), so the former learner's figures do not stay up while the new ones
    // load. The refresh() below also outdates a load still running for the old inputs.
    totals_ = gamification::LessonRewardTotals::zero;
    unavailable_ = false;
    render();
    refresh();
}

void LessonEarningsCounter::refresh() {
    // If loads 4 and 5 overlap and 4 ends last, it finds generation_ at 5 and changes nothing.
    const int generation = ++generation_;
    async::detach(QStringLiteral("lesson.earnings"), load(generation));
}

async::OwnedTask LessonEarningsCounter::load(int generation) {
    // Without a reader the labels keep what render() last gave them.
    if (!rewards_)
        co_return;
    bool failed = false;
    gamification::LessonRewardTotals totals;
    try {
        auto read = rewards_(slug_, sessionId_);
        totals = co_await std::move(read);
    } catch (...) {
        // Only noted here, so that the generation check also covers failures: an outdated one must
        // not hide newer totals.
        failed = true;
    }
    if (generation != generation_)
        co_return;
    if (failed) {
        // totals_ keeps its last good value; render() just hides it until a later load succeeds.
        unavailable_ = true;
    } else {
        totals_ = totals;
        unavailable_ = false;
    }
    render();
}

QString LessonEarningsCounter::text() const {
    QStringList parts{heading_->text()};
    // isHidden() tells a label's own state, not whether it is on screen, so the text is right
    // before the counter itself is shown.
    for (const QLabel* l : {settled_, settledRazur_, pending_})
        if (!l->isHidden() && !l->text().isEmpty())
            parts << l->text();
    return parts.join(QLatin1Char(' '));
}

void LessonEarningsCounter::render() {
    if (unavailable_) {
        settled_->hide();
        settledRazur_->hide();
        pending_->setText(QStringLiteral("Totals temporarily unavailable"));
        pending_->show();
    } else {
        settled_->setText(QString::number(totals_.xp) + QStringLiteral(" XP"));
        settledRazur_->setText(totals_.razurLabel() + QStringLiteral(" Razur"));
        settled_->show();
        settledRazur_->show();
        // With 2 unsettled sections and 15 pending XP the label gives the estimate, "+15 XP" and
        // the Razur; with 2 unsettled and no pending amounts it reads "2 pending".
        if (totals_.unsettled > 0) {
            pending_->setText(
                totals_.pendingXp > 0 || totals_.pendingRazurUnits > 0
                    ? QString(QStringLiteral("Estimated pending: +") +
                              QString::number(totals_.pendingXp) + QStringLiteral(" XP · +") +
                              totals_.pendingRazurLabel() + QStringLiteral(" Razur"))
                    : QString(QString::number(totals_.unsettled) + QStringLiteral(" pending")));
            pending_->show();
        } else {
            pending_->clear();
            pending_->hide();
        }
    }
    // Set last, since text() reads the labels changed above.
    setAccessibleName(text());
}

} // namespace tessaly::play
