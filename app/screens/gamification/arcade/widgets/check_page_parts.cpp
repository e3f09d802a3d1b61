/*
 * Builds the shared parts of the check pages: a frame with a back button, a title and a scrolling
 * column, plus text labels, skill rows and the question asked before leaving an unsaved result.
 * The frame is built once, and its body is swapped through setBody() or setBare(), which share one
 * slot at the top of the column. The leave question is a modal layer over the page, and
 * confirmLeavingUnsaved() opens it and turns its answer into a bool. Both the dialog and the skill
 * rows take their text from checkText().
 */
#include "app/screens/gamification/arcade/widgets/check_page_parts.h"

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::arcade {

namespace {

// The leave question over a check page: staying is answer 0, leaving 1.
class CheckLeaveLayer : public support::ModalLayer {
public:
    CheckLeaveLayer(QWidget* page, bool afrikaans) : ModalLayer(page, layerOptions()) {
        // Hides QObject::tr() inside this constructor: the wording follows the afrikaans flag, not
        // an installed Qt translator.
        const auto tr = [afrikaans](const char* en, const char* af) {
            return QString::fromUtf8(afrikaans ? af : en);
        };
        panel_ = new SpacePanel(24, std::nullopt, std::nullopt, this);
        panel_->setObjectName(QStringLiteral("checkLeaveDialog"));
        auto* box = new QVBoxLayout(panel_);
        box->setSpacing(14);
        box->addWidget(
            checkText(tr("Leave this check?", "Verlaat hierdie toets?"), 22, panel_, true));
        box->addWidget(checkText(tr("Your result has not been saved. Stay to retry saving it.",
                                    "Jou uitslag is nie gestoor nie. Bly om dit weer te probeer "
                                    "stoor."),
                                 15, panel_, false, QStringLiteral("#D5DFEF")));
        auto* row = new QHBoxLayout;
        // The handlers capture the layer itself. The buttons sit in its panel and are destroyed
        // with it, so they cannot fire after it is gone.
        auto* stay = new SpaceButton(
            tr("Stay", "Bly"), [this] { finish(0); }, QString(), QColor::fromRgba(space::kGold), 15,
            panel_);
        stay->setObjectName(QStringLiteral("checkStay"));
        auto* leave = new SpaceButton(
            tr("Leave", "Verlaat"), [this] { finish(1); }, QString(), QColor::fromRgb(0xB7A0FF), 15,
            panel_);
        leave->setObjectName(QStringLiteral("checkLeave"));
        row->addWidget(stay);
        row->addWidget(leave);
        box->addLayout(row);
    }

protected:
    void placeContent() override {
        // The width is settled first because the texts wrap and the height depends on it. A layer
        // 400 wide gives 360, one 1000 wide gives the full 460. heightForWidth() is not positive
        // when the layout has no such dependence, and then the size hint serves.
        const int w = std::min(460, width() - 40);
        const int h =
            panel_->heightForWidth(w) > 0 ? panel_->heightForWidth(w) : panel_->sizeHint().height();
        panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }
    bool onContent(const QPoint& point) const override {
        // The panel is a direct child, so its geometry is in the layer's coordinates and the point
        // has to be as well.
        return panel_->geometry().contains(point);
    }

private:
    // Static because it runs while the base class is being constructed, before panel_ or any other
    // member exists.
    static support::ModalLayerOptions layerOptions() {
        support::ModalLayerOptions o;
        o.barrier = QColor(8, 10, 30, 170);
        o.barrierDismisses = true;
        o.escapeDismisses = true;
        return o;
    }
    SpacePanel* panel_;
};

} // namespace

CheckPageFrame::CheckPageFrame(const QString& backLabel, std::function<void()> onBack, int maxWidth,
                               QWidget* parent)
    : QWidget(parent) {
    backdrop_ = new SpaceBackdrop(DodarAderur::defaultAppearance(), nullptr, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop_);
    auto* page = new QVBoxLayout(backdrop_->content());
    page->setContentsMargins(20, 12, 20, 12);
    page->setSpacing(10);
    auto* bar = new QHBoxLayout;
    back_ = new SpaceIconButton(QStringLiteral("←"), backLabel, std::move(onBack),
                                backdrop_->content());
    back_->setObjectName(QStringLiteral("checkPageBack"));
    // The arrow alone tells a screen reader nothing, so the label is given as the spoken name.
    back_->setAccessibleName(backLabel);
    bar->addWidget(back_);
    title_ = checkText(QString(), 20, backdrop_->content(), true);
    title_->setObjectName(QStringLiteral("checkPageTitle"));
    bar->addWidget(title_, 1);
    page->addLayout(bar);

    auto* scroll = new QScrollArea(backdrop_->content());
    // Lets the lane follow the viewport's width, so texts wrap to it; this matters because the
    // horizontal bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches through the viewport to the lane; without it an opaque
    // background could cover the backdrop.
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"
                                         "QScrollArea>QWidget>QWidget{background:transparent;}"));
    auto* lane = new QWidget;
    lane->setAttribute(Qt::WA_TranslucentBackground);
    auto* laneBox = new QHBoxLayout(lane);
    laneBox->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(lane);
    column->setAttribute(Qt::WA_TranslucentBackground);
    column->setMaximumWidth(maxWidth);
    holder_ = new QVBoxLayout(column);
    holder_->setContentsMargins(0, 0, 0, 0);
    // This stretch stays last and takes the spare height, keeping a short body at the top.
    // setBare() relies on it by inserting at index 0.
    holder_->addStretch(1);
    laneBox->addStretch(1);
    // The column takes nearly all the width until it meets maxWidth, and the two stretches share
    // the rest. With maxWidth 700, a lane of 1000 leaves about 150 on each side.
    laneBox->addWidget(column, 100);
    laneBox->addStretch(1);
    scroll->setWidget(lane);
    page->addWidget(scroll, 1);
}

void CheckPageFrame::setTitle(const QString& title) {
    title_->setText(title);
}

void CheckPageFrame::setBackEnabled(bool enabled) {
    back_->setEnabled(enabled);
}

void CheckPageFrame::setBody(QWidget* body) {
    // The panel, not the body, becomes body_, so the next swap deletes both together. It gets its
    // parent when setBare() puts it in the layout.
    auto* panel = new SpacePanel(22, std::nullopt, std::nullopt);
    panel->setObjectName(QStringLiteral("checkPanel"));
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(body);
    setBare(panel);
}

void CheckPageFrame::setBare(QWidget* body) {
    // The old body is hidden at once so it takes no room beside the new one, and deleted later
    // because the swap may come from a button inside it. The new body must therefore be a
    // different widget from the current one.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    holder_->insertWidget(0, body_);
}

QLabel* checkText(const QString& text, int size, QWidget* parent, bool bold, const QString& colour,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    // Names and figures are shown as written, even if they contain characters that look like
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3")
                             .arg(colour)
                             .arg(size)
                             .arg(bold ? QStringLiteral("font-weight:800;") : QString()));
    return label;
}

// The figure is ready-made text and is not checked against share, so the caller keeps the two in
// agreement.
QWidget* checkSkillRow(const QString& name, const QString& figure, double share, QWidget* parent,
                       const QString& accessibleName) {
    auto* row = new QWidget(parent);
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(row);
    box->setContentsMargins(0, 2, 0, 2);
    box->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->addWidget(checkText(name, 15, row, true), 1);
    line->addWidget(checkText(figure, 15, row, true, QStringLiteral("#FFD782"), Qt::AlignRight));
    box->addLayout(line);
    auto* bar = new QProgressBar(row);
    bar->setRange(0, 1000);
    // A range of 1000 gives steps of a tenth of a percent: a share of 0.4567 becomes 457, and 1.3
    // is held at 1000.
    bar->setValue(int(std::lround(std::clamp(share, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setAccessibleName(accessibleName.isEmpty() ? name + u' ' + figure : accessibleName);
    bar->setStyleSheet(
        QStringLiteral("QProgressBar{background:#3A365F;border:none;border-radius:4px;}"
                       "QProgressBar::chunk{background:#8CDFF7;border-radius:4px;}"));
    box->addWidget(bar);
    return row;
}

QCoro::Task<bool> confirmLeavingUnsaved(QWidget* page, bool afrikaans) {
    auto* layer = new CheckLeaveLayer(page, afrikaans);
    layer->setObjectName(QStringLiteral("checkLeaveConfirmation"));
    layer->open();
    auto answered = support::ModalLayer::wait(layer->state());
    // The page may go away while this is suspended, so nothing after this point touches page or
    // layer.
    const std::optional<int> answer = co_await std::move(answered);
    // An empty answer is not equal to 1, so it counts as staying, just like answer 0; only the
    // Leave button's answer gives true.
    co_return answer == 1;
}

} // namespace tessaly::arcade
