/*
 * Builds the page around a stage game: a top bar with the way back, the stage heading and its
 * bars, a source line, and an area that holds the game. The completion notifier decides whether a
 * result is on view. When it changes, showCompletion() removes a result that no longer fits and
 * lays a new one over the area. That result is a child of the area but not in its layout, so the
 * event filter keeps the two the same size.
 */
#include "app/screens/gamification/arcade/widgets/arcade_stage_frame.h"

#include "app/screens/gamification/arcade/arcade_stage_result.h"
#include "app/ui/navigator.h"
#include "app/ui/route_close.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::arcade {

namespace {

// The three small bars of a stage's place in its level.
class StageBars : public QWidget {
public:
    StageBars(int lit, QWidget* parent) : QWidget(parent), lit_(lit) { setFixedSize(78, 12); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int k = 1; k <= 3; ++k) {
            // k counts from 1, so a lit_ of 2 lights the first two bars, and 0 lights none.
            p.setBrush(k <= lit_ ? QColor(0x72, 0xF2, 0xCE) : QColor(0x34, 0x41, 0x5F));
            // The bars start at 0, 26 and 52 and are 22 wide, so the last one ends at 74, inside
            // the fixed width of 78.
            p.drawRoundedRect(QRectF((k - 1) * 26, 3.5, 22, 5), 2.5, 2.5);
        }
    }

private:
    int lit_;
};

// A grid of four squares: the way back to the levels.
class GridButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, underMouse() ? 40 : 18));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        p.setBrush(QColor(0xDC, 0xE3, 0xFF));
        const QPointF c = QRectF(rect()).center();
        // i % 2 is the column and i / 2 the row. Two squares of 8 at a step of 10 span 18, so
        // starting 9 before the centre keeps the grid centred.
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(c.x() - 9 + (i % 2) * 10, c.y() - 9 + (i / 2) * 10, 8, 8), 2,
                              2);
    }
};

} // namespace

ArcadeStageFrame::ArcadeStageFrame(ArcadeStage stage, QWidget* child,
                                   ArcadeStageCompletionNotifier* completion, Chosen onStageChosen,
                                   QString language, QString sourceLabel, QWidget* parent)
    : QWidget(parent), stage_(stage), completion_(completion),
      onStageChosen_(std::move(onStageChosen)), language_(std::move(language)) {
    setObjectName(QStringLiteral("arcade-stage-frame"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#arcade-stage-frame{background:#0B1025;}"));
    const bool af = language_ == QLatin1String("af");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 4);
    row->setSpacing(12);
    auto* back = new GridButton(bar);
    back->setObjectName(QStringLiteral("arcade-stage-back"));
    back->setFixedSize(44, 44);
    back->setCursor(Qt::PointingHandCursor);
    back->setToolTip(af ? QStringLiteral("Terug na vlakke") : QStringLiteral("Back to levels"));
    back->setAccessibleName(back->toolTip());
    // The navigator is looked up at the click, so the frame may be placed under it after
    // construction. Without one the click does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this))
            app::requestRouteClose(*nav);
    });
    row->addWidget(back);
    heading_ = new QLabel(heading(), bar);
    heading_->setStyleSheet(
        QStringLiteral("color:#FFFFFF;font-size:16px;font-weight:800;letter-spacing:1px;"));
    row->addWidget(heading_);
    row->addWidget(new StageBars(stage_.stage, bar));
    row->addStretch(1);
    v->addWidget(bar);
    source_ = new QLabel(sourceLabel, this);
    source_->setObjectName(QStringLiteral("arcade-content-source"));
    source_->setStyleSheet(QStringLiteral("color:#8C96B5;font-size:12px;padding:0 16px 8px 16px;"));
    v->addWidget(source_);
    area_ = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(area_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    // The child may be null, which leaves the area empty. Otherwise the layout makes it a child of
    // area_, which then owns it.
    child_ = child;
    if (child_)
        areaLayout->addWidget(child_);
    v->addWidget(area_, 1);
    area_->installEventFilter(this);
    if (completion_)
        connect(completion_, &ArcadeStageCompletionNotifier::changed, this,
                &ArcadeStageFrame::showCompletion);
    // The notifier may already hold a completion whose signal came before the connection above, so
    // the state is read once here.
    showCompletion();
}

QString ArcadeStageFrame::heading() const {
    const bool af = language_ == QLatin1String("af");
    return (af ? QStringLiteral("VLAK ") : QStringLiteral("LEVEL ")) +
           QString::number(stage_.level) + QStringLiteral("  /  ") +
           (af ? QStringLiteral("FASE ") : QStringLiteral("STAGE ")) +
           QString::number(stage_.stage);
}

QString ArcadeStageFrame::sourceLabel() const {
    return source_->text();
}

void ArcadeStageFrame::showCompletion() {
    const std::optional<ArcadeStageCompletion> c =
        completion_ ? completion_->value() : std::optional<ArcadeStageCompletion>();
    // A repeated signal with the same id keeps the result on view. Otherwise it is hidden at once
    // but deleted later, because the change may come from a click inside that result.
    if (result_ && (!c || c->id != result_->id())) {
        result_->deleteLater();
        result_->hide();
        result_ = nullptr;
    }
    if (!c || result_)
        return;
    result_ = new ArcadeStageResultView(stage_, *c, onStageChosen_, language_, area_);
    result_->setGeometry(area_->rect());
    result_->show();
    result_->raise();
}

// The event is only watched and then passed on, so the area still handles its own resize and lays
// out the game.
bool ArcadeStageFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize && result_)
        result_->setGeometry(area_->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly::arcade
