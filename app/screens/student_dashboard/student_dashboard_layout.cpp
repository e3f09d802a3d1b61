/*
 * Builds the dashboard's page once, in the constructor, and afterwards updates the same widgets
 * from the dashboard's state. Actions go the other way: buttons call the StudentDashboard or push
 * a screen through its navigator. The build methods also bind widgets to the dashboard's target
 * keys, which is how the guide finds them. Panel bodies are supplied as callbacks, so the sync and
 * styling methods have to cope with parts that are not built yet. Colours follow localMode_, which
 * is set from the look service and applied by applyLook().
 */
#include "app/screens/student_dashboard/student_dashboard_layout.h"

#include "app/api/api_errors.h"
#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/variant_kind.h"
#include "app/features/family_core/learning_paths.h"
#include "app/features/family_school_records/school_paths.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/rewards_display.h"
#include "app/onboarding/assistant_widget.h"
#include "app/screens/student_dashboard/student_dashboard.h"
#include "app/screens/student_dashboard/student_dashboard_copy.h"
#include "app/screens/student_dashboard/student_dashboard_identity.h"
#include "app/screens/student_dashboard/student_dashboard_layout_copy.h"
#include "app/screens/student_dashboard/student_stats/student_stats.h"
#include "app/screens/student_dashboard/widgets/lumarok_collection.h"
#include "app/screens/student_dashboard/widgets/lumarok_crew_actions.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "app/utils/lesson_sections.h"
#include "app/widgets/player_portrait.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::screens {

using student_dashboard::LumarokHero;
using student_dashboard::LumarokSettingsPanel;
using student_dashboard::StudentDashboardState;
namespace lumarok = student_dashboard::lumarok;

namespace {

// How long the refresh notice stays up, in milliseconds: four seconds.
constexpr int kLayoutNoticeMs = 4000;

QString escaped(QString text) {
    // Qt reads a single & in a button's text as the mark of a shortcut key. Doubling it shows the
    // character itself: "Stats & goals" is passed on as "Stats && goals".
    return text.replace(u'&', QStringLiteral("&&"));
}

QLabel* wrapped(const QString& text, QWidget* parent, const QString& name = {}) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// One row describes one station of the settings area. section and copy can differ: the reading
// station is "reading" for the guide but takes its texts from "station.story".
struct StationRow {
    const char* section; // the guide section
    const char* copy;    // the texts' key part
    StudentDashboardStations::Station station;
    // Each id here becomes a checkbox in the panel's header; a row with none gets a note there
    // instead.
    QStringList journey; // its lesson sections
    // Each id here becomes a button below the station's settings; a row with none shows its
    // settings alone.
    QStringList quickRuns;
    // UTF-8 text, which has to be read with fromUtf8 and not as Latin-1 like the two keys above.
    const char* icon;
    QColor accent;
};

const QList<StationRow>& stationRows() {
    using S = StudentDashboardStations::Station;
    // The order of the rows is the order of the panels on screen. The list is built once and
    // handed out by reference.
    static const QList<StationRow> rows{
        {"eyes", "eyes", S::eyes, {QStringLiteral("eye_kinetics")}, {}, "👁", lumarok::kTeal},
        {"reading",
         "story",
         S::story,
         {QStringLiteral("reading"), QStringLiteral("writing")},
         {},
         "📖",
         lumarok::kYellow},
        {"spelling",
         "spelling",
         S::spelling,
         {QStringLiteral("spelling"), QStringLiteral("practice_spelling")},
         {QStringLiteral("play_reading"), QStringLiteral("play_spelling")},
         "✏",
         lumarok::kViolet},
        {"perceptReading",
         "perceptReading",
         S::perceptReading,
         {QStringLiteral("perceptual_reading")},
         {QStringLiteral("play_percept_reading")},
         "🦅",
         lumarok::kTeal},
        {"perceptSpelling",
         "perceptSpelling",
         S::perceptSpelling,
         {QStringLiteral("perceptual_spelling")},
         {QStringLiteral("play_percept_spelling"),
          QStringLiteral("play_percept_spelling_advanced")},
         "☄",
         lumarok::kPink},
        {"sight",
         "sight",
         S::sight,
         {QStringLiteral("perceptual_spelling_adv")},
         {QStringLiteral("play_percept_spelling_advanced_section")},
         "⭐",
         lumarok::kYellow},
        {"hangman",
         "hangman",
         S::hangman,
         {},
         {QStringLiteral("play_hangman")},
         "🔤",
         lumarok::kViolet},
        {"ticket",
         "ticket",
         S::ticket,
         {QStringLiteral("ticket")},
         {QStringLiteral("play_ticket_mode")},
         "🎟",
         lumarok::kTeal},
    };
    return rows;
}

QToolButton* barButton(const QString& glyph, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(glyph);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumSize(36, 36);
    return b;
}

// "Refresh Now": the sync, then its notice when the dashboard is still shown.
QCoro::Task<void>
refreshNow(QPointer<StudentDashboard> screen,
           std::shared_ptr<student_dashboard::StudentDashboardController> controller,
           QString done) {
    // The controller is held by shared_ptr, so the sync can finish even if the dashboard closes
    // meanwhile; the notice is then skipped. The notice's text was fetched by the caller while the
    // screen was certain to exist.
    auto sync = controller->refreshDashboardSync();
    co_await std::move(sync);
    if (!screen)
        co_return;
    // An existing notice host of the screen is reused; one is created, with the screen as its
    // parent, when there is none.
    ui::SnackBarHost* host = ui::SnackBarHost::of(screen);
    if (!host)
        host = new ui::SnackBarHost(screen);
    host->showNotice(done, kLayoutNoticeMs);
}

} // namespace

int StudentDashboardLayout::heroAvatarSize(int width) {
    // Keeps the portrait between 120 and 260: a width of 90 gives 120, 200 stays 200, and 400
    // gives 260.
    return std::clamp(width, 120, 260);
}

int StudentDashboardLayout::sideMargin(int width) {
    // Centres the column by sharing the spare width between both sides, but keeps at least 16 at
    // each. A view 100 wider than kContentWidth gets 50 a side; one 20 wider would get 10 and so
    // gets 16.
    return std::max(16, (width - kContentWidth) / 2);
}

StudentDashboardLayout::StudentDashboardLayout(StudentDashboard& dashboard, QWidget* parent)
    : QWidget(parent), dashboard_(dashboard) {
    setObjectName(QStringLiteral("studentDashboardLayout"));
    stations_ = new StudentDashboardStations(dashboard);
    const auto& services = dashboard.screenServices();
    // Read before anything is built, because the scope further down is created with this mode.
    // Without a look service the member's initial value stays.
    if (services.look)
        localMode_ = services.look->mode();

    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(buildAppBar());

    scroll_ = new QScrollArea(page);
    scroll_->setObjectName(QStringLiteral("studentDashboardScroll"));
    // The content follows the width of the viewport, so the column is narrowed by its side
    // margins, which eventFilter() sets on each resize.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area, its viewport and the content paint no background of their own, so the
    // backdrop around the page can show through.
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; }"
                       "QScrollArea > #qt_scrollarea_viewport > QWidget { background: "
                       "transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("studentDashboardRoot"));
    dashboard.namedKey(QStringLiteral("studentDashboardRoot")).bind(content_);
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(20);
    // Room below the end for the assistant's launcher.
    column_->setContentsMargins(16, 16, 16, 120);
    scroll_->setWidget(content_);
    // Installed once column_ exists, because eventFilter() uses both scroll_ and column_ without
    // testing them.
    scroll_->viewport()->installEventFilter(this);
    pageColumn->addWidget(scroll_, 1);

    heroSlot_ = new QWidget(content_);
    auto* heroBox = new QVBoxLayout(heroSlot_);
    heroBox->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(heroSlot_);
    // The first call creates the hero inside heroSlot_, so the slot and its layout must already be
    // there.
    syncHero();
    column_->addWidget(buildChips());
    auto* launchpad = new student_dashboard::LumarokArcadeLaunchpad(
        [this] { dashboard_.openArcade(StudentDashboard::ArcadeTab::games); },
        [this] { dashboard_.openArcade(StudentDashboard::ArcadeTab::store); },
        [this] { dashboard_.openArcade(StudentDashboard::ArcadeTab::stats); }, content_);
    column_->addWidget(launchpad);
    // The journey widget is optional twice over: the service may be absent, and it may return no
    // widget. In both cases the column closes up and the collection follows directly.
    if (services.journey)
        if (QWidget* journey = services.journey(dashboard.args().slug, [this](QString) {
                dashboard_.openArcade(StudentDashboard::ArcadeTab::games);
            })) {
            journey->setParent(content_);
            column_->addWidget(journey);
        }
    column_->addWidget(buildCollection());
    column_->addWidget(buildMissionControl());

    stats_ = buildStats();
    stats_->setObjectName(QStringLiteral("studentDashboardStats"));
    dashboard.namedKey(QStringLiteral("studentDashboardStats")).bind(stats_);
    column_->addWidget(stats_);

    column_->addWidget(new student_dashboard::LumarokSectionHeading(content_));
    column_->addWidget(buildMissionSettings());
    column_->addStretch(1);

    // Nested from the inside out: the page lies in the backdrop, the backdrop in the assistant,
    // and the assistant in the view scope, which is the one child of this layout's own box.
    auto* backdrop = new student_dashboard::LumarokBackdrop(page);
    onboarding::VessaAssistantWidget::Options help;
    help.area = onboarding::VessaAreaSummary{text("help.title"), text("help.description"),
                                             QStringLiteral("🚀"), std::nullopt};
    help.helpActions = dashboard.studentDashboardHelpActions();
    help.bottom = 24;
    auto* assistant = new onboarding::VessaAssistantWidget(backdrop, std::move(help));
    scope_ = new shared::DashboardViewScope(localMode_, assistant, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scope_);

    if (services.look)
        connect(services.look.get(), &shared::DashboardViewModeController::changed, this,
                [this](shared::DashboardViewMode mode) {
                    localMode_ = mode;
                    applyLook();
                });
    if (auto wallet = dashboard.walletState())
        connect(wallet.get(), &gamification::RewardsDisplayStateBase::changed, this,
                &StudentDashboardLayout::syncCollection);
    // A journey change touches two places: the count in the builder line, and the hero's busy
    // state, which follows launching().
    connect(&dashboard, &StudentDashboard::journeyChanged, this, [this] {
        if (builder_)
            builder_->setText(builderText());
        if (hero_)
            hero_->setBusy(dashboard_.launching());
    });
    connect(&dashboard, &StudentDashboard::flagsChanged, this, &StudentDashboardLayout::syncAppBar);
    // The signals connected above report later changes only, so the first look, wallet and state
    // are applied by hand. sync() comes last because it uses builder_ and the stations without
    // testing them.
    applyLook();
    syncCollection();
    sync();
}

StudentDashboardLayout::~StudentDashboardLayout() = default;

// Takes the language from the dashboard on each call. Texts written once during the build are not
// written again by sync().
QString StudentDashboardLayout::text(const char* key) const {
    return studentDashboardLayoutCopy(support::CopyLookup::afrikaansFor(&dashboard_)).text(key);
}

// fallbackKey names a text of the layout's copy, used while the learner has no name. The crew
// actions call this when clicked, so they pass on the name as it is then.
QString StudentDashboardLayout::learnerName(const char* fallbackKey) const {
    const QString name = mapText(dashboard_.state().student, "name");
    return name.isEmpty() ? text(fallbackKey) : name;
}

bool StudentDashboardLayout::eventFilter(QObject* watched, QEvent* event) {
    // Only the side margins change; the top and the room left at the bottom stay. Comparing the
    // left one is enough because both sides are set alike, and the test avoids a new layout pass
    // when the width gives the same margin. The event itself is still passed on.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        const int side = sideMargin(scroll_->viewport()->width());
        const QMargins m = column_->contentsMargins();
        if (m.left() != side)
            column_->setContentsMargins(side, m.top(), side, m.bottom());
    }
    return QWidget::eventFilter(watched, event);
}

// ---- App bar ----

QWidget* StudentDashboardLayout::buildAppBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("studentDashboardAppBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    // Back and close both lead to requestExit(), so the dashboard decides in one place whether and
    // how the screen is left.
    QToolButton* back = barButton(QStringLiteral("←"), QStringLiteral("studentDashboardBack"), bar);
    back->setToolTip(text("back"));
    connect(back, &QToolButton::clicked, this, [this] { dashboard_.requestExit(); });
    row->addWidget(back);
    auto* title = new QLabel(text("title"), bar);
    title->setObjectName(QStringLiteral("studentDashboardTitle"));
    QFont f = title->font();
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    title->setFont(f);
    row->addWidget(title, 1);
    QToolButton* close =
        barButton(QStringLiteral("✕"), QStringLiteral("studentDashboardClose"), bar);
    close->setToolTip(
        studentDashboardCopy(support::CopyLookup::afrikaansFor(&dashboard_)).text("exit.tooltip"));
    connect(close, &QToolButton::clicked, this, [this] { dashboard_.requestExit(); });
    row->addWidget(close);
    refresh_ = barButton(QStringLiteral("⟳"), QStringLiteral("studentDashboardRefresh"), bar);
    dashboard_.guideControl(QStringLiteral("refresh")).bind(refresh_);
    connect(refresh_, &QToolButton::clicked, this, [this] { dashboard_.refreshDashboard(); });
    row->addWidget(refresh_);
    // Created without a glyph; applyLook() gives it its icon and tooltip. Without a look service
    // there is nothing to switch, and the button stays hidden.
    viewSwitch_ = barButton({}, QStringLiteral("studentDashboardViewSwitch"), bar);
    connect(viewSwitch_, &QToolButton::clicked, this, &StudentDashboardLayout::toggleViewMode);
    viewSwitch_->setVisible(bool(dashboard_.screenServices().look));
    row->addWidget(viewSwitch_);
    syncAppBar();
    return bar;
}

void StudentDashboardLayout::syncAppBar() {
    // The dashboard's flagsChanged signal and sync() both lead here, and the test covers a call
    // made before the app bar is built.
    if (!refresh_)
        return;
    refresh_->setEnabled(!dashboard_.refreshing());
    // Refreshing goes before refreshed: with both flags set, the button shows the dots and stays
    // disabled until the refresh ends.
    refresh_->setText(dashboard_.refreshing()  ? QStringLiteral("…")
                      : dashboard_.refreshed() ? QStringLiteral("✓")
                                               : QStringLiteral("⟳"));
    refresh_->setToolTip(dashboard_.refreshTooltip());
}

// The mode now on show. The dashboard passes it on when a centre opens the reports, so they start
// with the same look.
shared::DashboardViewMode StudentDashboardLayout::viewMode() const {
    return localMode_;
}

void StudentDashboardLayout::toggleViewMode() {
    // localMode_ is not changed here. The service reports the new mode through its changed signal,
    // and the handler connected in the constructor repaints the page.
    if (auto look = dashboard_.screenServices().look)
        async::detach(QStringLiteral("student.dashboard.look"), look->toggle());
}

// Repaints everything that depends on the mode. It needs scope_ and viewSwitch_ to exist, while
// the settings area and the mission body are styled only once they are built. For that reason
// buildMissionBody() calls it again when its body appears.
void StudentDashboardLayout::applyLook() {
    const shared::DashboardPalette& palette = shared::DashboardPalette::forMode(localMode_);
    scope_->install(localMode_, palette);
    const bool classic = localMode_ == shared::DashboardViewMode::classic;
    // The switch shows the look a click leads to, not the present one: in the classic look it
    // offers the colourful one.
    viewSwitch_->setText(classic ? QStringLiteral("🎨") : QStringLiteral("◐"));
    viewSwitch_->setToolTip(classic ? text("view.colourful") : text("view.classic"));
    // HexArgb keeps the palette's alpha; a plain name() would turn a translucent colour into a
    // solid one.
    const QString fg = palette.textPrimary.name(QColor::HexArgb);
    const QString muted = palette.textSecondary.name(QColor::HexArgb);
    for (QWidget* bar : findChildren<QWidget*>(QStringLiteral("studentDashboardAppBar")))
        bar->setStyleSheet(
            QStringLiteral("QLabel, QToolButton { color: %1; font-size: 16px; }"
                           "QToolButton { background: transparent; border: none; "
                           "border-radius: 18px; padding: 4px; }"
                           "QToolButton:hover { background: rgba(128,128,128,0.22); }"
                           "QToolButton:disabled { color: %2; }")
                .arg(fg, muted));
    if (settingsArea_) {
        // The stations' controls in the look's colours, the accent on what is ticked.
        const QString accent = palette.accent.name(QColor::HexArgb);
        const QString fill = palette.inputFill.name(QColor::HexArgb);
        const QString border = palette.inputBorder.name(QColor::HexArgb);
        // Everything is scoped by the area's object name, so the rules do not reach the rest of
        // the page. The checked indicator keeps its accent although the plain indicator rule comes
        // later, because the state makes its selector more specific. %1 is the text colour, %2 the
        // fill, %3 the border and %4 the accent.
        settingsArea_->setStyleSheet(
            QStringLiteral(
                "#studentDashboardSettingsArea { font-family: 'Sen'; }"
                "#studentDashboardSettingsArea QLabel, #studentDashboardSettingsArea QCheckBox,"
                " #studentDashboardSettingsArea QRadioButton { color: %1; }"
                "#studentDashboardSettingsArea QComboBox, #studentDashboardSettingsArea "
                "QLineEdit { background: %2; color: %1; border: 1px solid %3; border-radius: "
                "10px; padding: 6px 10px; }"
                "#studentDashboardSettingsArea QComboBox QAbstractItemView { background: %2; "
                "color: %1; selection-background-color: %4; }"
                "#studentDashboardSettingsArea QCheckBox::indicator:checked,"
                " #studentDashboardSettingsArea QRadioButton::indicator:checked { background: "
                "%4; border: 1px solid %4; }"
                "#studentDashboardSettingsArea QCheckBox::indicator, "
                "#studentDashboardSettingsArea QRadioButton::indicator { width: 14px; height: "
                "14px; border: 1px solid %3; background: %2; }"
                "#studentDashboardSettingsArea QRadioButton::indicator { border-radius: 7px; }"
                "#studentDashboardSettingsArea QCheckBox::indicator { border-radius: 3px; }"
                "#studentDashboardSettingsArea QSlider::handle:horizontal { background: %4; }")
                .arg(palette.textPrimary.name(QColor::HexArgb), fill, border, accent));
    }
    // The sync status keeps its red because a rule by object name outweighs the general QLabel
    // rule.
    if (missionBody_)
        missionBody_->setStyleSheet(
            QStringLiteral("QLabel { color: %1; } #studentDashboardSavedSettings { background: "
                           "%2; border: 1px solid %3; border-radius: 16px; }"
                           " #studentDashboardSyncStatus { color: #E5484D; }")
                .arg(palette.textPrimary.name(QColor::HexArgb),
                     palette.cardSurface.name(QColor::HexArgb),
                     palette.panelBorder.name(QColor::HexArgb)));
}

// ---- Statistics ----

QWidget* StudentDashboardLayout::buildStats() {
    const auto& services = dashboard_.screenServices();
    // The summary is asked for by the slug the screen was opened with. Without the service, or
    // when it gives nothing, a text label takes the place of the statistics; the constructor names
    // and binds whichever widget comes back.
    auto summary = services.gameSummary ? services.gameSummary(dashboard_.args().slug) : nullptr;
    if (!summary)
        return wrapped(text("stats.missing"), content_);
    widgets::StudentStats::Inputs in;
    in.args = dashboard_.args();
    in.play = [this] { dashboard_.play(); };
    // The anchors come from guideControl(), so the statistics bind the same keys that
    // guideTargets() hands to the guide under these names.
    const auto key = [this](const char* name) {
        return std::optional<onboarding::TargetKey>(
            dashboard_.guideControl(QString::fromLatin1(name)));
    };
    in.anchors.reading = key("dataReading");
    in.anchors.comprehension = key("dataComp");
    in.anchors.spelling = key("dataSpelling");
    in.anchors.perceptReading = key("dataPerceptReading");
    in.anchors.perceptSpelling = key("dataPerceptSpelling");
    in.anchors.missions = key("dataMissions");
    in.anchors.xp = key("dataXp");
    return new widgets::StudentStats(dashboard_.controller().shared_from_this(), std::move(summary),
                                     std::move(in), content_);
}

// ---- Hero and chips ----

void StudentDashboardLayout::syncHero() {
    const StudentDashboardState& st = dashboard_.state();
    const QString name = mapText(st.student, "name");
    // The label goes before the story. A label that is present but empty is used as it is, because
    // value_or() looks at presence and not at the text.
    const QString story = st.selectedStoryLabel.value_or(st.selectedStory.value_or(QString()));
    // After the first call the hero is kept and just its name, story, level and busy state are
    // updated, so a change of state does not rebuild it.
    if (hero_) {
        hero_->setName(name);
        hero_->setStoryLabel(story);
        hero_->setLevel(st.selectedLevel);
        hero_->setBusy(dashboard_.launching());
        return;
    }
    LumarokHero::Inputs in;
    in.name = name;
    in.storyLabel = story;
    in.level = st.selectedLevel;
    in.play = [this] { dashboard_.play(); };
    in.busy = dashboard_.launching();
    widgets::PlayerAvatar* avatar = nullptr;
    if (const auto components = dashboard_.screenServices().learnerComponents) {
        const QString slug = mapText(st.student, "slug");
        const QString picture = mapText(st.student, "avatar");
        // The portrait's first size comes from the full content width. The signal connected below
        // corrects it whenever the hero's identity column gets another width.
        avatar = new widgets::PlayerAvatar(
            *components, slug, picture.isEmpty() ? std::nullopt : std::optional<QString>(picture),
            name, heroAvatarSize(LumarokHero::identityWidthFor(kContentWidth)));
        in.identityPanel = avatar;
        in.identity = new widgets::PlayerIdentity(*components, slug, name, false);
    }
    // The inputs are moved into the hero, so they must not be read after this; avatar is a
    // separate pointer for that reason.
    hero_ = new LumarokHero(std::move(in), heroSlot_);
    if (avatar)
        connect(hero_, &LumarokHero::identityWidthChanged, avatar,
                [avatar](int width) { avatar->setSize(heroAvatarSize(width)); });
    hero_->setObjectName(QStringLiteral("studentDashboardPlay"));
    dashboard_.namedKey(QStringLiteral("studentDashboardPlay")).bind(hero_);
    heroSlot_->layout()->addWidget(hero_);
}

QWidget* StudentDashboardLayout::buildChips() {
    auto* row = new QWidget(content_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    // Creates, styles and adds one chip, and returns it so that the caller can connect its click.
    const auto chip = [row, h](const QString& label, const QString& name) {
        auto* b = new QPushButton(escaped(label), row);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral(
            "QPushButton { background: #1B2A4A; color: white; border-radius: 16px; padding: 8px "
            "16px; border: 1px solid rgba(255,255,255,0.18); }"
            "QPushButton:hover { background: #24365C; }"));
        h->addWidget(b);
        return b;
    };
    connect(chip(text("chip.performance"), QStringLiteral("studentDashboardChipStats")),
            &QPushButton::clicked, this, &StudentDashboardLayout::scrollToStats);
    connect(chip(text("chip.settings"), QStringLiteral("studentDashboardChipSettings")),
            &QPushButton::clicked, this, &StudentDashboardLayout::scrollToSettings);
    h->addStretch(1);
    return row;
}

void StudentDashboardLayout::scrollTo(QWidget* target) {
    if (!target)
        return;
    // The position is taken relative to content_, which has to be an ancestor of the target. It is
    // then held within the bar's range: a target at 5000 with a maximum of 3200 scrolls to 3200,
    // the end of the page.
    const int y = target->mapTo(content_, QPoint(0, 0)).y();
    QScrollBar* bar = scroll_->verticalScrollBar();
    auto* move = new QPropertyAnimation(bar, "value", this);
    // A duration of 0 jumps straight to the target, which is what reduced motion asks for. No
    // start value is set, so the movement begins where the bar stands.
    move->setDuration(platform::reduceMotion() ? 0 : 350);
    move->setEasingCurve(QEasingCurve::InOutCubic);
    move->setEndValue(std::clamp(y, bar->minimum(), bar->maximum()));
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

void StudentDashboardLayout::scrollToStats() {
    scrollTo(stats_);
}

void StudentDashboardLayout::scrollToSettings() {
    // Goes to the reading station and not to the top of the settings area. If that panel were
    // missing, station() would give null and scrollTo() would do nothing.
    scrollTo(station(QStringLiteral("reading")));
}

// ---- Collection ----

QWidget* StudentDashboardLayout::buildCollection() {
    collection_ = new QStackedWidget(content_);
    collection_->setObjectName(QStringLiteral("studentDashboardCollection"));
    auto* waiting = new QWidget(collection_);
    auto* v = new QVBoxLayout(waiting);
    auto* bar = new QProgressBar(waiting);
    // A range from 0 to 0 makes Qt show a busy bar without a percentage. This page is added first,
    // and syncCollection() relies on it having index 0.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    v->addWidget(bar, 0, Qt::AlignCenter);
    collection_->addWidget(waiting);
    return collection_;
}

void StudentDashboardLayout::syncCollection() {
    const auto wallet = dashboard_.walletState();
    std::optional<arcade::DodarAderur> shown;
    // A wallet with a value shows that value, even when it also has an error. No wallet at all, or
    // an error without a value, shows the unavailable wallet. A wallet with neither is still
    // loading and leaves shown empty, which brings back the waiting page.
    if (wallet && wallet->value())
        shown = *wallet->value();
    else if (!wallet || wallet->error())
        shown = arcade::DodarAderur::unavailableWallet();
    if (!shown) {
        collection_->setCurrentIndex(0);
        return;
    }
    const auto store = [this] { dashboard_.openArcade(StudentDashboard::ArcadeTab::store); };
    auto* view = new student_dashboard::LumarokCollection(dashboard_.screenServices().artwork.get(),
                                                          *shown, store, store, collection_);
    // A new view replaces the old one on each change. deleteLater() puts off the deletion until
    // control is back in the event loop, so code of the old view that is still running can finish
    // first.
    if (collectionView_) {
        collection_->removeWidget(collectionView_);
        collectionView_->deleteLater();
    }
    collectionView_ = view;
    collection_->addWidget(view);
    collection_->setCurrentWidget(view);
}

// ---- Mission control ----

QWidget* StudentDashboardLayout::buildMissionControl() {
    LumarokSettingsPanel::Inputs in;
    in.title = text("crew.title");
    in.subtitle = text("crew.text");
    in.eyebrow = text("crew.eyebrow");
    in.icon = QStringLiteral("🛰");
    in.accent = lumarok::kViolet;
    in.body = [this] { return buildMissionBody(); };
    // The cast is unchecked and relies on missionControlIdentity() returning a
    // MissionControlIdentity. The pointer is kept because sync() passes it the learner again on
    // each change.
    identity_ = static_cast<MissionControlIdentity*>(dashboard_.missionControlIdentity(nullptr));
    identity_->setObjectName(QStringLiteral("studentDashboardAvatar"));
    in.headerExtra = identity_;
    missionControl_ = new LumarokSettingsPanel(std::move(in), content_);
    missionControl_->setObjectName(QStringLiteral("studentDashboardMissionControl"));
    dashboard_.namedKey(QStringLiteral("studentDashboardMissionControl")).bind(missionControl_);
    return missionControl_;
}

QList<CrewActionEntry> StudentDashboardLayout::crewActions() {
    // The centre's own actions go in between the evaluation and the reports, so the reports stay
    // last in both lists. An entry with an empty key gets neither an object name nor a guide
    // anchor.
    const bool centre = dashboard_.openedByCentre();
    QList<CrewActionEntry> list;
    list.append(
        {{}, text("action.history"), text("action.history.sub"), QStringLiteral("📜"), [this] {
             pushScreen(QStringLiteral("LessonHistoryScreen"),
                        {{QStringLiteral("studentSlug"), dashboard_.args().slug},
                         {QStringLiteral("studentName"), learnerName("student")}});
         }});
    list.append({QStringLiteral("studentDashboardSave"), text("action.save"),
                 text("action.save.sub"), QStringLiteral("💾"), [this] { dashboard_.save(); }});
    list.append({QStringLiteral("studentDashboardSendOnline"), text("action.home"),
                 text("action.home.sub"), QStringLiteral("🏠"),
                 [this] { dashboard_.markOnlineStudent(); }});
    list.append({QStringLiteral("studentDashboardEvaluate"), text("action.evaluate"),
                 text("action.evaluate.sub"), QStringLiteral("🎯"),
                 [this] { dashboard_.evaluate(); }});
    if (centre) {
        // The slug is fixed when the list is built and copied into the actions below, while the
        // learner's name is looked up at the click.
        const QString slug = mapText(dashboard_.state().student, "slug");
        list.append({{},
                     text("action.schedule"),
                     text("action.schedule.sub"),
                     QStringLiteral("🗓"),
                     [this, slug] {
                         pushScreen(QStringLiteral("CentreStudentSchedule"),
                                    {{QStringLiteral("studentName"), learnerName("student")},
                                     {QStringLiteral("studentSlug"), slug}});
                     }});
        list.append({{},
                     text("action.school"),
                     text("action.school.sub"),
                     QStringLiteral("🏫"),
                     [this, slug] {
                         QString records;
                         try {
                             records = family::schoolStaffPath(slug);
                         } catch (const api::InvalidRequestException&) {
                             return; // no learner's records to read under such a slug
                         }
                         pushScreen(QStringLiteral("SchoolProgressScreen"),
                                    {{QStringLiteral("studentName"), learnerName("student")},
                                     {QStringLiteral("recordsPath"), records},
                                     {QStringLiteral("language"), QStringLiteral("en")},
                                     {QStringLiteral("staffView"), true}});
                     }});
        list.append({{},
                     text("action.arcade"),
                     text("action.arcade.sub"),
                     QStringLiteral("🕹"),
                     [this, slug] {
                         pushScreen(QStringLiteral("CentreLearningAssignmentsScreen"),
                                    {{QStringLiteral("studentSlug"), slug},
                                     {QStringLiteral("studentName"), learnerName("student")}});
                     }});
        list.append({{},
                     text("action.guidance"),
                     text("action.guidance.sub"),
                     QStringLiteral("🧭"),
                     [this, slug] {
                         // The slug as one path segment; a refused one opens nothing.
                         QString path;
                         try {
                             path = family::learningStaffPath(slug);
                         } catch (const std::exception&) {
                             return;
                         }
                         pushScreen(QStringLiteral("LearningHubScreen"),
                                    {{QStringLiteral("basePath"), QStringLiteral("/app/arcade")},
                                     {QStringLiteral("path"), path},
                                     {QStringLiteral("tab"), QStringLiteral("insights")},
                                     {QStringLiteral("staffView"), true}});
                     }});
    }
    list.append({QStringLiteral("studentDashboardReport"),
                 centre ? text("action.reports.centre") : text("action.reports"),
                 text("action.reports.sub"), QStringLiteral("📊"),
                 [this] { dashboard_.reportCard(); }});
    return list;
}

void StudentDashboardLayout::pushScreen(const QString& screen, QVariantMap options) {
    if (app::Navigator* navigator = app::Navigator::of(&dashboard_))
        navigator->pushScreen(screen, std::move(options));
}

QWidget* StudentDashboardLayout::buildMissionBody() {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("studentDashboardMissionBody"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    QList<QWidget*> cards;
    const QColor accents[] = {lumarok::kTeal, lumarok::kViolet, lumarok::kYellow, lumarok::kPink};
    int n = 0;
    for (const CrewActionEntry& entry : crewActions()) {
        // The accents repeat after four cards: the fifth has n at 4, and 4 % 4 is 0, so it is teal
        // like the first.
        auto* card = new student_dashboard::LumarokCrewAction(
            entry.title, entry.subtitle, entry.icon, accents[n++ % 4], entry.action);
        if (!entry.key.isEmpty()) {
            card->setObjectName(entry.key);
            // The key serves both as the object name and as the label of the named key, so it has
            // to match the labels the guide's fixed anchors use.
            dashboard_.namedKey(entry.key).bind(card);
        }
        cards.append(card);
    }
    auto* grid = new student_dashboard::LumarokCrewActionGrid(cards, body);
    grid->setObjectName(QStringLiteral("studentDashboardCrewGrid"));
    v->addWidget(grid);
    v->addWidget(buildSavedSettings(body));
    // The order matters: applyLook() styles the body only once missionBody_ is set, and the card's
    // labels are still empty until syncSavedSettings() fills them. The last sync() may have run
    // before this body existed.
    missionBody_ = body;
    applyLook();
    syncSavedSettings();
    return body;
}

QWidget* StudentDashboardLayout::buildSavedSettings(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("studentDashboardSavedSettings"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(8);
    auto* head = new QHBoxLayout();
    auto* icon = new QLabel(QStringLiteral("☁"), card);
    head->addWidget(icon);
    auto* title = new QLabel(text("saved.title"), card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title);
    // Its text comes from syncSavedSettings(), which also takes this pointer as the sign that the
    // card has been built.
    savedSource_ = new QLabel(card);
    savedSource_->setObjectName(QStringLiteral("studentDashboardSettingsSource"));
    savedSource_->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(46,196,182,0.22); border-radius: 10px; padding: 2px 10px; }"));
    head->addWidget(savedSource_);
    head->addStretch(1);
    v->addLayout(head);
    auto* latest = new QHBoxLayout();
    latest->addWidget(new QLabel(text("saved.latest"), card));
    auto* info = new QToolButton(card);
    info->setObjectName(QStringLiteral("studentDashboardSavedInfo"));
    info->setText(QStringLiteral("i"));
    info->setAutoRaise(true);
    info->setToolTip(text("saved.info"));
    connect(info, &QToolButton::clicked, this, [this] { dashboard_.showSavedSettingsTip(); });
    latest->addWidget(info);
    latest->addStretch(1);
    v->addLayout(latest);
    savedSummary_ = wrapped({}, card, QStringLiteral("studentDashboardSettingsSummary"));
    v->addWidget(savedSummary_);
    savedAvailability_ = wrapped({}, card, QStringLiteral("studentDashboardSettingsAvailability"));
    v->addWidget(savedAvailability_);
    syncStatus_ = wrapped({}, card, QStringLiteral("studentDashboardSyncStatus"));
    // Lets the user select and copy the status text with the mouse.
    syncStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(syncStatus_);
    auto* refresh = new QPushButton(text("saved.refresh"), card);
    refresh->setObjectName(QStringLiteral("studentDashboardRefreshNow"));
    // The coroutine gets a QPointer to the dashboard and a shared_ptr to the controller, so it
    // depends on neither this layout nor the button while the sync runs.
    connect(refresh, &QPushButton::clicked, this, [this] {
        async::detach(QStringLiteral("student.dashboard.refresh"),
                      refreshNow(QPointer<StudentDashboard>(&dashboard_),
                                 dashboard_.controller().shared_from_this(),
                                 text("saved.refreshed")));
    });
    v->addWidget(refresh, 0, Qt::AlignLeft);
    return card;
}

void StudentDashboardLayout::syncSavedSettings() {
    // sync() can come before the mission body is built. The card's labels are created together, so
    // testing one of them covers the others.
    if (!savedSource_)
        return;
    const SettingsStatusTexts t =
        settingsStatusTexts(dashboard_.state(), support::CopyLookup::afrikaansFor(&dashboard_));
    savedSource_->setText(t.sourceLabel);
    savedSummary_->setText(t.summary);
    savedAvailability_->setText(t.availability);
    syncStatus_->setText(t.syncStatus);
    // An empty status is hidden, so it takes up no row in the card.
    syncStatus_->setVisible(!t.syncStatus.isEmpty());
}

// ---- Mission settings ----

QString StudentDashboardLayout::builderText() const {
    // Joins the number of chosen sections and the number of all sections into one line, as in "3
    // of 10" between its opening and closing words. No spaces are added here, so the texts have to
    // bring their own.
    return text("builder.start") + QString::number(dashboard_.journeySections().size()) +
           text("builder.of") + QString::number(play::lessonSectionIds().size()) +
           text("builder.end");
}

QWidget* StudentDashboardLayout::buildMissionSettings() {
    auto* area = new QWidget(content_);
    area->setObjectName(QStringLiteral("studentDashboardSettingsArea"));
    // Set before the constructor's final applyLook(), which colours the stations' controls through
    // this pointer.
    settingsArea_ = area;
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    builder_ = wrapped(builderText(), area, QStringLiteral("studentDashboardBuilder"));
    dashboard_.guideControl(QStringLiteral("builder")).bind(builder_);
    v->addWidget(builder_);
    for (const StationRow& row : stationRows()) {
        // The start of the row's text keys: for the copy part "story", the title is looked up as
        // "station.story.title".
        const QString copy = QStringLiteral("station.") + QString::fromLatin1(row.copy);
        auto* extra = new QWidget;
        auto* extraBox = new QVBoxLayout(extra);
        extraBox->setContentsMargins(0, 0, 0, 0);
        for (const QString& section : row.journey)
            extraBox->addWidget(dashboard_.journeyCheckbox(section, extra));
        // A station without lesson sections has no checkbox to offer, so its header explains that
        // instead. In the table this is hangman alone.
        if (row.journey.isEmpty())
            extraBox->addWidget(wrapped(text("station.hangman.note"), extra));

        LumarokSettingsPanel::Inputs in;
        // The Latin-1 buffer lives until the end of the statement, so the pointer passed to text()
        // must not be kept.
        in.eyebrow = text((copy + QStringLiteral(".eyebrow")).toLatin1().constData());
        in.title = text((copy + QStringLiteral(".title")).toLatin1().constData());
        in.subtitle = text((copy + QStringLiteral(".sub")).toLatin1().constData());
        in.icon = QString::fromUtf8(row.icon);
        in.accent = row.accent;
        in.headerExtra = extra;
        const StudentDashboardStations::Station station = row.station;
        const QStringList runs = row.quickRuns;
        // The panel calls this when it wants its body. Station and runs are captured by value, so
        // they outlast the loop; the settings come from stations_, and the wrapper is made just
        // when there are quick-run buttons to put below them.
        in.body = [this, station, runs]() -> QWidget* {
            QWidget* settings = stations_->buildBody(station);
            if (runs.isEmpty())
                return settings;
            auto* body = new QWidget;
            auto* box = new QVBoxLayout(body);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(12);
            settings->setParent(body);
            box->addWidget(settings);
            auto* buttons = new QHBoxLayout();
            buttons->setSpacing(12);
            for (const QString& id : runs)
                buttons->addWidget(dashboard_.quickRunButton(id, body));
            buttons->addStretch(1);
            box->addLayout(buttons);
            return body;
        };
        auto* panel = new LumarokSettingsPanel(std::move(in), area);
        const QString section = QString::fromLatin1(row.section);
        panel->setObjectName(QStringLiteral("studentDashboardStation_") + section);
        stationPanels_.insert(section, panel);
        // The reading panel goes under the named key that revealGuideSection() looks up for
        // "reading". The others, apart from eyes, go under their section name in the panel keys,
        // where the same method finds them.
        if (section == u"reading") {
            dashboard_.namedKey(QStringLiteral("studentDashboardSettings")).bind(panel);
        } else if (section != u"eyes") {
            dashboard_.guidePanel(section).bind(panel);
        }
        v->addWidget(panel);
    }
    return area;
}

LumarokSettingsPanel* StudentDashboardLayout::station(const QString& section) const {
    // An unknown section gives a null pointer, so callers have to test the result or pass it to
    // something that does.
    return stationPanels_.value(section);
}

// ---- State changes ----

void StudentDashboardLayout::sync() {
    syncHero();
    builder_->setText(builderText());
    syncSavedSettings();
    syncAppBar();
    if (identity_)
        identity_->setStudent(db::LearnerRow::fromRow(dashboard_.state().student));
    dashboard_.syncJourneyBoxes();
    stations_->sync();
}

} // namespace tessaly::screens
