/*
 * Builds the dialog that explains the rewards: a fixed header, three tab chips and a scrolling
 * body. selectPage() stores the tab and has buildPage() make its content from scratch, so widget
 * pointers into a page hold only while that page is up. The rewards page contains a small worked
 * example whose step lives in the guide itself and so survives a change of tab. setStep() turns
 * that step into figures, a message and the buttons on offer. showLumarokRewardsGuide() puts the
 * guide into a modal layer and waits for that layer to end.
 */
#include "app/screens/gamification/lumarok/lumarok_rewards_guide.h"

#include "app/screens/gamification/lumarok/lumarok_dialog_layer.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/utils/student_asset_utils.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace tessaly::gamification {

using namespace lumarok_look;

namespace {

const QColor kPanel(0x17, 0x22, 0x44);
const QColor kMuted(0xB8, 0xC4, 0xE0);
const QColor kMint(0x5E, 0xE6, 0xB5);
const QColor kRose(0xFF, 0x9E, 0xB5);
const QColor kLilac(0xC4, 0xB0, 0xFF);

// Paths are relative to the bundle folder. A file that is missing or can't be read gives a null
// pixmap, not an error, which is why HeroPanel tests for it before scaling.
QPixmap asset(const QString& path) {
    return QPixmap(QDir(utils::AssetManifestCache::bundleFolder()).filePath(path));
}

QLabel* heading(const QString& text, bool small, QWidget* parent) {
    auto* l = label(text, displayFont(small ? 19 : 26), Qt::white, parent);
    l->setWordWrap(true);
    return l;
}

QLabel* bodyText(const QString& text, QWidget* parent) {
    auto* l = label(text, bodyFont(14), kMuted, parent);
    l->setWordWrap(true);
    return l;
}

QPixmap iconPixmap(Icon icon, int size, const QColor& colour) {
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, so it must be cleared before the icon is painted over
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintIcon(p, icon, QRectF(0, 0, size, size), colour);
    return pixmap;
}

// A card of the guide: an icon in its accent, a title and a body.
QFrame* guideCard(Icon icon, const QColor& accent, const QString& title, const QString& body,
                  QWidget* parent) {
    // The style below selects by this name. A bare QFrame rule would also give the labels inside a
    // background and a border, because QLabel is a QFrame.
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("guideCard"));
    card->setStyleSheet(QStringLiteral("QFrame#guideCard { background: %1; border-radius: 18px; "
                                       "border: 1px solid rgba(255,255,255,0.08); }")
                            .arg(kPanel.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(new IconView(icon, 28, accent, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* t = label(title, bodyFont(16, QFont::Bold), Qt::white, card);
    t->setWordWrap(true);
    texts->addWidget(t);
    texts->addWidget(bodyText(body, card));
    // Cards side by side share a height; their titles stay level at the top.
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return card;
}

// The hero's darkened backdrop.
class HeroPanel : public QFrame {
public:
    explicit HeroPanel(QWidget* parent) : QFrame(parent) {
        backdrop_ = asset(QStringLiteral("assets/images/arcade/space_garden.png"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), 22, 22);
        // Everything painted after this is cut to the rounded outline, so the picture and the veil
        // both get round corners.
        p.setClipPath(outline);
        if (!backdrop_.isNull()) {
            // The picture covers the whole panel and keeps its proportions; what sticks out is cut
            // off evenly. A 400 by 200 picture in a 600 by 200 panel grows to 600 by 300 and is
            // drawn at y = (200 - 300) / 2 = -50.
            const QPixmap scaled =
                backdrop_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        }
        // The veil is drawn even without a picture, so the white heading has a dark ground in both
        // cases.
        p.fillRect(rect(), QColor(8, 12, 30, 150));
    }

private:
    QPixmap backdrop_;
};

// A copy text as a button shows it: a lone "&" would be read as a shortcut mark.
QString buttonText(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QPushButton* exampleButton(const QString& text, Icon icon, bool filled, QWidget* parent) {
    auto* b = new QPushButton(buttonText(text), parent);
    // The icon is a finished pixmap that the style sheet can't recolour, so its colour is picked
    // here to match the text: navy on the gold button, cyan on the transparent one.
    b->setIcon(QIcon(iconPixmap(icon, 18, filled ? kNavy : kCyan)));
    b->setMinimumHeight(40);
    b->setFont(bodyFont(14, QFont::Bold));
    b->setStyleSheet(filled ? QStringLiteral("QPushButton { background: #FFD782; color: #101A34; "
                                             "border-radius: 20px; padding: 0 18px; }")
                            : QStringLiteral("QPushButton { background: transparent; color: "
                                             "#8EE6F3; border: none; padding: 0 12px; }"));
    return b;
}

} // namespace

GuideResponsivePair::GuideResponsivePair(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent) {
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    // The pair takes over both widgets, so callers may pass them without a parent. It starts
    // stacked, and resizeEvent() picks the direction once a width is known.
    first->setParent(this);
    second->setParent(this);
    // Equal stretch factors share the space evenly between the two when they stand side by side.
    layout_->addWidget(first, 1);
    layout_->addWidget(second, 1);
}

bool GuideResponsivePair::sideBySide() const {
    return layout_->direction() == QBoxLayout::LeftToRight;
}

void GuideResponsivePair::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width comes from the event and the limit itself already counts as wide. The direction is
    // set only when it changes, which spares the layout needless work during a drag.
    const auto direction =
        event->size().width() >= kSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (layout_->direction() != direction)
        layout_->setDirection(direction);
}

// The example has three steps: 0 is the start, 1 is after earning and 2 is after spending. XP goes
// 100, 120, 120 and Razur goes 80, 100, 70. Earning adds 20 to both, while spending takes 30 Razur
// and leaves XP alone, so the two functions have to be changed together.
int LumarokRewardsGuide::exampleXp(int step) {
    return step == 0 ? 100 : 120;
}

int LumarokRewardsGuide::exampleRazur(int step) {
    return step == 0 ? 80 : step == 1 ? 100 : 70;
}

// The texts behind these keys go with the figures of the same step; a step other than 0 or 1 is
// treated as spent, as in exampleRazur().
QString LumarokRewardsGuide::exampleMessageKey(int step) {
    return step == 0   ? QStringLiteral("guide.exampleStart")
           : step == 1 ? QStringLiteral("guide.exampleEarned")
                       : QStringLiteral("guide.exampleSpent");
}

QString LumarokRewardsGuide::t(const char* key) const {
    return copy_.text(QString::fromLatin1(key));
}

LumarokRewardsGuide::LumarokRewardsGuide(RewardsCopy copy, bool forCentre, QWidget* parent)
    : QFrame(parent), copy_(copy), forCentre_(forCentre) {
    setObjectName(QStringLiteral("lumarokRewardsGuide"));
    setMaximumSize(kMaxWidth, kMaxHeight);
    setStyleSheet(QStringLiteral("#lumarokRewardsGuide { background: %1; border-radius: 26px; "
                                 "border: 1px solid rgba(142,230,243,0.25); }")
                      .arg(kNavy.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(new IconView(Icon::sparkle, 24, kGold, this));
    auto* title = label(t("guide.title"), displayFont(22), Qt::white, this);
    title->setObjectName(QStringLiteral("guideTitle"));
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("guideClose"));
    close->setToolTip(t("guide.close"));
    // The button shows only an icon, so this name is what a screen reader has to announce.
    close->setAccessibleName(t("guide.close"));
    close->setIcon(QIcon(iconPixmap(Icon::close, 20, Qt::white)));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; "
                                        "padding: 6px; }"));
    connect(close, &QToolButton::clicked, this, &LumarokRewardsGuide::closeRequested);
    header->addWidget(close);
    column->addLayout(header);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The order here is the page number: chip i calls selectPage(i), and buildPage() maps 0 to the
    // rewards, 1 to earning and 2 to the audience page. Only the third label depends on
    // forCentre_.
    const QString labels[] = {t("guide.rewardsTab"), t("guide.earnTab"),
                              forCentre_ ? t("guide.centreTab") : t("guide.parentTab")};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QPushButton(buttonText(labels[i]), this);
        chip->setObjectName(QStringLiteral("guideChip%1").arg(i));
        // Each chip toggles on its own, so a click on the checked one would uncheck it.
        // buildPage() sets the state of all chips again after a click, which keeps exactly the
        // current one checked.
        chip->setCheckable(true);
        chip->setFont(bodyFont(14, QFont::Bold));
        chip->setMinimumHeight(34);
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { background: rgba(255,255,255,0.08); color: #E8EEFF; border-radius: "
            "17px; padding: 0 16px; border: 1px solid rgba(255,255,255,0.12); }"
            "QPushButton:checked { background: #8EE6F3; color: #101A34; }"));
        // i is captured by value; a reference would outlive the loop variable it points to.
        connect(chip, &QPushButton::clicked, this, [this, i] { selectPage(i); });
        chips_.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.14);"));
    column->addWidget(divider);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("guideBody"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget "
                       "{ background: transparent; }"));
    // The body takes the spare height and scrolls, while the header and the chips above it stay in
    // place.
    column->addWidget(scroll_, 1);
    // Has to come last, since it uses both the chips and the scroll area.
    buildPage();
}

// The page is rebuilt even if it is already the current one. Its scroll position goes back to the
// top, because the scroll area is shared by all three pages.
void LumarokRewardsGuide::selectPage(int page) {
    page_ = page;
    buildPage();
    if (QScrollBar* bar = scroll_->verticalScrollBar())
        bar->setValue(0);
}

void LumarokRewardsGuide::buildPage() {
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(i == page_);
    // These point into the page that is about to go, and only the rewards page fills them again.
    // They are cleared before the new page is made, since clearing them afterwards would wipe what
    // hero() and example() have just stored. On the other pages they stay null, which setStep()
    // and heroSideBySide() rely on.
    heroLayout_ = nullptr;
    heroPanel_ = nullptr;
    xpAmount_ = razurAmount_ = message_ = nullptr;
    balances_ = nullptr;
    earn_ = spend_ = reset_ = nullptr;
    QWidget* content = page_ == 0 ? rewardsPage() : page_ == 1 ? earningPage() : audiencePage();
    // setWidget() deletes a page it still holds at once. Taking the old one out first lets its
    // deletion wait for the event loop.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    scroll_->setWidget(content);
}

bool LumarokRewardsGuide::heroSideBySide() const {
    // On the earning and audience pages there is no hero layout, so the answer is false.
    return heroLayout_ && heroLayout_->direction() == QBoxLayout::LeftToRight;
}

QWidget* LumarokRewardsGuide::hero() {
    auto* panel = new HeroPanel(nullptr);
    panel->setObjectName(QStringLiteral("guideHero"));
    heroPanel_ = panel;
    heroLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, panel);
    heroLayout_->setContentsMargins(22, 20, 22, 20);
    heroLayout_->setSpacing(16);
    auto* texts = new QWidget(panel);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(t("guide.heroTitle"), false, texts));
    column->addWidget(bodyText(t("guide.heroBody"), texts));
    // The texts are added before the robot. This order matters for the narrow layout, which runs
    // from bottom to top and so puts the robot above the texts.
    heroLayout_->addWidget(texts, 1);
    auto* robot = new QLabel(panel);
    robot->setObjectName(QStringLiteral("guideRobot"));
    robot->setFixedSize(120, 120);
    robot->setPixmap(asset(QStringLiteral("assets/images/rezi_robot.png"))
                         .scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    robot->setStyleSheet(QStringLiteral("background: transparent;"));
    heroLayout_->addWidget(robot, 0, Qt::AlignCenter);
    // Picture beside the texts from 480 on, above them below that.
    class Watch : public QObject {
    public:
        Watch(QBoxLayout* layout, QObject* parent) : QObject(parent), layout_(layout) {}
        // The limit applies to the new width of the panel, not of the dialog: 520 gives a row, 400
        // gives a column with the picture on top, and 480 itself is still a row.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize) {
                const int w = static_cast<QResizeEvent*>(event)->size().width();
                layout_->setDirection(w >= kHeroSideBySide ? QBoxLayout::LeftToRight
                                                           : QBoxLayout::BottomToTop);
            }
            // The base filter returns false, so the panel still handles its own resize after the
            // direction has been set.
            return QObject::eventFilter(watched, event);
        }

    private:
        QBoxLayout* layout_;
    };
    // The panel owns both the filter and the layout the filter points to, so neither needs a
    // separate cleanup when the page is dropped.
    panel->installEventFilter(new Watch(heroLayout_, panel));
    return panel;
}

QWidget* LumarokRewardsGuide::example() {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("guideExample"));
    box->setStyleSheet(QStringLiteral("QFrame#guideExample { background: %1; border-radius: "
                                      "18px; }")
                           .arg(kPanel.name()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    column->addWidget(heading(t("guide.exampleTitle"), true, box));
    column->addWidget(bodyText(t("guide.exampleBody"), box));
    // Makes one captioned balance and hands its amount label back through the pointer, so
    // setStep() can change the figure later. The frame has no parent yet; the responsive pair
    // below adopts it.
    const auto balance = [&](const QString& caption, QLabel** amount, const QColor& accent) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("guideBalance"));
        frame->setStyleSheet(QStringLiteral("QFrame#guideBalance { background: rgba(255,255,"
                                            "255,0.06); border-radius: 14px; }"));
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(14, 10, 14, 10);
        inner->addWidget(label(caption, bodyFont(12, QFont::Bold), kMuted, frame));
        *amount = label({}, bodyFont(24, QFont::Black), accent, frame);
        inner->addWidget(*amount);
        return frame;
    };
    QWidget* xp = balance(t("guide.exampleXp"), &xpAmount_, kGold);
    QWidget* razur = balance(t("guide.exampleRazur"), &razurAmount_, kCyan);
    xpAmount_->setObjectName(QStringLiteral("guideExampleXp"));
    razurAmount_->setObjectName(QStringLiteral("guideExampleRazur"));
    auto* pair = new GuideResponsivePair(xp, razur, box);
    pair->setObjectName(QStringLiteral("guideBalances"));
    pair->setAccessibleName(t("guide.exampleTitle"));
    balances_ = pair;
    column->addWidget(pair);
    message_ = bodyText({}, box);
    message_->setObjectName(QStringLiteral("guideExampleMessage"));
    // Replaces the muted colour that bodyText() has put into the label's own style sheet.
    message_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    column->addWidget(message_);
    auto* buttons = new QHBoxLayout;
    earn_ = exampleButton(t("guide.exampleEarn"), Icon::rocket, true, box);
    earn_->setObjectName(QStringLiteral("guideEarn"));
    spend_ = exampleButton(t("guide.exampleSpend"), Icon::bag, true, box);
    spend_->setObjectName(QStringLiteral("guideSpend"));
    reset_ = exampleButton(t("guide.exampleReset"), Icon::replay, false, box);
    reset_->setObjectName(QStringLiteral("guideReset"));
    connect(earn_, &QPushButton::clicked, this, [this] { setStep(1); });
    connect(spend_, &QPushButton::clicked, this, [this] { setStep(2); });
    connect(reset_, &QPushButton::clicked, this, [this] { setStep(0); });
    buttons->addWidget(earn_);
    buttons->addWidget(spend_);
    buttons->addWidget(reset_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Runs once the labels, the balances and the three buttons exist, as it touches all of them.
    // Passing step_ rather than 0 brings the example back as it was after a visit to another tab.
    setStep(step_);
    return box;
}

void LumarokRewardsGuide::setStep(int step) {
    // The step is stored before the check, so it is kept even when no example is on screen and the
    // next example() call picks it up.
    step_ = step;
    if (!xpAmount_)
        return;
    xpAmount_->setText(QString::number(exampleXp(step)) + QStringLiteral(" XP"));
    razurAmount_->setText(QString::number(exampleRazur(step)) + QStringLiteral(" Razur"));
    message_->setText(copy_.text(exampleMessageKey(step)));
    // The visible buttons allow only a sensible order: step 0 offers earning, step 1 offers
    // spending and reset, and step 2 offers reset alone. Step 1 therefore shows "120 XP" and "100
    // Razur" with the last two buttons.
    earn_->setVisible(step == 0);
    spend_->setVisible(step == 1);
    reset_->setVisible(step != 0);
    // The balances are a live region: screen readers hear the new figures.
    balances_->setAccessibleDescription(xpAmount_->text() + QStringLiteral(", ") +
                                        razurAmount_->text());
    // Sent after the description is in place, because a screen reader that reacts to the event
    // reads the text then. For step 2 it is "120 XP, 70 Razur".
    QAccessibleEvent changed(balances_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

QWidget* LumarokRewardsGuide::rewardsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("guideRewardsPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 4, 8, 8);
    column->setSpacing(14);
    column->addWidget(hero());
    column->addWidget(new GuideResponsivePair(
        guideCard(Icon::rocket, kGold, t("guide.xpTitle"), t("guide.xpBody"), nullptr),
        guideCard(Icon::coin, kCyan, t("guide.razurTitle"), t("guide.razurBody"), nullptr), page));
    column->addWidget(example());
    // The scroll area stretches a short page to its own height. This stretch takes the surplus at
    // the bottom, so the cards above don't spread apart.
    column->addStretch(1);
    return page;
}

QWidget* LumarokRewardsGuide::earningPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("guideEarningPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 4, 8, 8);
    column->setSpacing(12);
    column->addWidget(heading(t("guide.earnTitle"), false, page));
    column->addWidget(bodyText(t("guide.earnBody"), page));
    // Each name is the stem of two copy keys: "journey" leads to "guide.journeyTitle" and
    // "guide.journeyBody". A new row therefore needs both texts in the copy, and the order of the
    // rows is the order on the page.
    const struct {
        const char* name;
        Icon icon;
        QColor colour;
    } cards[] = {{"journey", Icon::book, kCyan},
                 {"lessonXp", Icon::trend, kGold},
                 {"lessonRazur", Icon::coin, kMint},
                 {"arcade", Icon::controller, kLilac},
                 {"streak", Icon::flame, kRose}};
    for (const auto& c : cards) {
        const QString name = QString::fromLatin1(c.name);
        column->addWidget(guideCard(
            c.icon, c.colour, copy_.text(QStringLiteral("guide.") + name + QStringLiteral("Title")),
            copy_.text(QStringLiteral("guide.") + name + QStringLiteral("Body")), page));
    }
    column->addStretch(1);
    return page;
}

QWidget* LumarokRewardsGuide::audiencePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("guideAudiencePage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 4, 8, 8);
    column->setSpacing(12);
    // forCentre_ is set once by the constructor and chooses the heading, the intro and the first
    // card. The store, achievement and future cards below are the same for both audiences.
    column->addWidget(
        heading(forCentre_ ? t("guide.centreTitle") : t("guide.parentTitle"), false, page));
    column->addWidget(bodyText(forCentre_ ? t("guide.centreIntro") : t("guide.parentIntro"), page));
    column->addWidget(
        guideCard(forCentre_ ? Icon::group : Icon::family, kMint,
                  forCentre_ ? t("guide.centreProgressTitle") : t("guide.parentProgressTitle"),
                  forCentre_ ? t("guide.centreProgress") : t("guide.parentProgress"), page));
    column->addWidget(
        guideCard(Icon::shop, kCyan, t("guide.storeTitle"), t("guide.storeBody"), page));
    column->addWidget(guideCard(Icon::ribbon, kGold, t("guide.achievementTitle"),
                                t("guide.achievementBody"), page));
    column->addWidget(
        guideCard(Icon::sparkle, kLilac, t("guide.futureTitle"), t("guide.futureBody"), page));
    column->addStretch(1);
    return page;
}

QCoro::Task<void> showLumarokRewardsGuide(QWidget* context, bool forCentre) {
    // The layer gets the guide's maximum width and height, the same limits the guide sets on
    // itself, so the two have to stay in step.
    auto* layer = new LumarokDialogLayer(
        context, support::ModalLayerOptions{QColor(5, 9, 24, 150), false, true},
        QSize(LumarokRewardsGuide::kMaxWidth, LumarokRewardsGuide::kMaxHeight), 12, false);
    layer->setObjectName(QStringLiteral("lumarokRewardsGuideDialog"));
    // The guide is created without a parent and handed to the layer by setContent() below. The
    // texts are looked up through the context widget before the wait begins; the context is not
    // used after it.
    auto* guide = new LumarokRewardsGuide(RewardsCopy::of(context), forCentre);
    QPointer<LumarokDialogLayer> guard(layer);
    // The guide itself only signals that it wants to close. The layer is the receiver of the
    // connection, so the handler goes away with it, and finish() gets no value because the dialog
    // has no result to report.
    QObject::connect(guide, &LumarokRewardsGuide::closeRequested, layer, [guard] {
        if (guard)
            guard->finish(std::nullopt);
    });
    layer->setContent(guide);
    layer->open();
    // The wait is built on the layer's state rather than on the layer pointer, and nothing after
    // it touches the layer or the guide.
    auto done = support::ModalLayer::wait(layer->state());
    co_await std::move(done);
}

} // namespace tessaly::gamification
