/*
 * Builds the centre's dashboard page and keeps it in step with its controller. The constructor
 * hands the controller a set of callbacks that reach the page through weak pointers, then builds
 * the header, the stack of tab pages and the floating helper, and starts the controller only when
 * all of them are connected. State flows one way: the controller reports a change, the changes of
 * one event loop turn are merged, and syncFromState moves the header, the shown tab and the roster
 * to the new state. User actions run as coroutines, and those that touch the page after a wait
 * check first that it still exists. The controller outlives the page's widgets, since the tabs
 * call into it.
 */
#include "app/screens/affiliated/institution_dashboard/institution_dashboard.h"

#include "app/core/detach.h"
#include "app/core/freed_memory.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/onboarding/assistant_widget.h"
#include "app/onboarding/coachmark_runner.h"
#include "app/onboarding/onboarding_launcher.h"
#include "app/screens/affiliated/institution_dashboard/centre_badge.h"
#include "app/screens/affiliated/institution_dashboard/centre_settings_copy.h"
#include "app/screens/affiliated/institution_dashboard/centre_widgets_copy.h"
#include "app/screens/affiliated/institution_dashboard/institution_catchup_tab.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/affiliated/institution_dashboard/institution_day_copy.h"
#include "app/screens/affiliated/institution_dashboard/institution_reports_tab.h"
#include "app/screens/affiliated/institution_dashboard/institution_roster_tab.h"
#include "app/screens/affiliated/institution_dashboard/institution_students_tab.h"
#include "app/screens/affiliated/institution_dashboard/roster_dialogs.h"
#include "app/screens/evaluation/centre_student_evaluations.h"
#include "app/screens/gamification/lumarok/lumarok_rewards_guide.h"
#include "app/screens/notifications/activity_inbox_screen.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/dashboard_furniture.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/player_portrait.h"

#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::institution {

namespace {

// Counted from the end of the first frame's work. The page has to be visible at the end of this
// wait as well, or the welcome is skipped.
constexpr int kOnboardingSettleMs = 600;

const QString kCentreBadge = QStringLiteral("assets/images/centre_badge.png");

// The centre badge at a size, decoded once per size.
QPixmap centreBadge(int side) {
    // The size is part of the key, so the 320 pixel watermark and the 120 pixel corner badge are
    // cached side by side instead of replacing each other.
    const QString key = QStringLiteral("centre-dashboard-badge|%1").arg(side);
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    QImage image(QDir(utils::AssetManifestCache::bundleFolder()).filePath(kCentreBadge));
    // An image that can't be read gives a null pixmap, which is not cached. The paint code tests
    // for it and then draws no badge.
    if (image.isNull())
        return out;
    // The side is an upper limit for both directions. A picture of 600 by 300 scaled to 120
    // becomes 120 by 60, which is why callers place the result by its own width and height.
    out =
        QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPixmapCache::insert(key, out);
    return out;
}

// What the dashboard sits on: the space garden in the colourful look; in the classic look the
// palette's page and veil gradients with the badge as a faint watermark. The badge stands in
// the top right corner in both.
class CentreBackdrop : public student_dashboard::LumarokBackdrop {
public:
    using LumarokBackdrop::LumarokBackdrop;

protected:
    void paintEvent(QPaintEvent* event) override {
        // Read at each paint, so a new look needs only a repaint and no state is kept here.
        const shared::DashboardLook look = shared::DashboardViewScope::of(this);
        const bool classic = look.mode == shared::DashboardViewMode::classic;
        if (classic) {
            // This painter lives only in this block. It must be finished before the painter for
            // the corner badge opens further down, because a widget can have one active painter at
            // a time. The page gradient goes down first, and the veil over it lets it through as
            // far as its colours are transparent.
            QPainter p(this);
            const shared::DashboardPalette& palette = *look.palette;
            QLinearGradient page(0, 0, 0, height());
            page.setColorAt(0, palette.pageTop);
            page.setColorAt(1, palette.pageBottom);
            p.fillRect(rect(), page);
            QLinearGradient veil(0, 0, 0, height());
            veil.setColorAt(0, palette.veilTop);
            veil.setColorAt(1, palette.veilBottom);
            p.fillRect(rect(), veil);
            if (palette.watermarkOpacity > 0) {
                const QPixmap mark = centreBadge(320);
                if (!mark.isNull()) {
                    p.setOpacity(palette.watermarkOpacity);
                    // Centred by the picture's real size: on a page 1000 wide, a mark 320 wide
                    // starts at 340.
                    p.drawPixmap((width() - mark.width()) / 2, (height() - mark.height()) / 2,
                                 mark);
                    p.setOpacity(1);
                }
            }
        } else {
            LumarokBackdrop::paintEvent(event);
        }
        // Opened after either branch has painted, so the badge lies on top of the background in
        // both looks. It ends flush with the right edge, at the page's top.
        QPainter p(this);
        const QPixmap badge = centreBadge(120);
        if (!badge.isNull()) {
            p.setOpacity(classic ? 0.75 : 1.0);
            p.drawPixmap(width() - badge.width(), 0, badge);
        }
    }
};

// ---- Upload Stories tab ----
// The story builder's way in: the builder opens over the dashboard as a page of its own.
class StoryUploadEntryPage : public QWidget {
public:
    // The stretches of 1 above and 2 below put the card above the middle: of 300 spare pixels, 100
    // go above it and 200 below. The label and the button stay empty until setTexts is called,
    // which the dashboard does from its language binding.
    StoryUploadEntryPage(std::function<void()> open, QWidget* parent) : QWidget(parent) {
        auto* outer = new QVBoxLayout(this);
        outer->addStretch(1);
        auto* card = new QFrame(this);
        card->setObjectName(QStringLiteral("dashboard-story-entry"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#dashboard-story-entry { background: #F8FAFC; "
                                           "border-radius: 22px; } QLabel { color: #1F2937; }"));
        card->setFixedWidth(480);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(28, 24, 28, 24);
        column->setSpacing(14);
        auto* icon = new QLabel(QStringLiteral("\U0001F4DA"), card);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("font-size: 64px;"));
        text_ = new QLabel(card);
        text_->setObjectName(QStringLiteral("dashboard-story-entry-text"));
        text_->setAlignment(Qt::AlignCenter);
        text_->setWordWrap(true);
        button_ = new QPushButton(card);
        button_->setObjectName(QStringLiteral("dashboard-story-entry-open"));
        button_->setCursor(Qt::PointingHandCursor);
        button_->setIcon(editIcon());
        connect(button_, &QPushButton::clicked, this, [open = std::move(open)] { open(); });
        column->addWidget(icon);
        column->addWidget(text_);
        column->addWidget(button_, 0, Qt::AlignHCenter);
        outer->addWidget(card, 0, Qt::AlignHCenter);
        outer->addStretch(2);
    }
    void setTexts(const QString& text, const QString& button) {
        text_->setText(text);
        button_->setText(button);
    }
    QPushButton* button() const { return button_; }

private:
    // The pencil beside "Open Story Builder".
    static QIcon editIcon() {
        // At a pixel ratio of 2, these 36 pixels are 18 logical units, so the text below is
        // centred in a rectangle of 18 by 18 and stays sharp on dense screens.
        QPixmap pixmap(36, 36);
        pixmap.setDevicePixelRatio(2.0);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        QFont font = p.font();
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(QColor(0xFF1F2937));
        p.drawText(QRectF(0, 0, 18, 18), Qt::AlignCenter, QStringLiteral("\u270E"));
        return QIcon(pixmap);
    }

    QLabel* text_;
    QPushButton* button_;
};
inline constexpr int kStoryUploadTabIndex = kStoryUploadTab;
// ---- end of the Upload Stories tab ----

QCoro::Task<void> tourTabChange(QPointer<InstitutionDashboard> screen, int tab) {
    // The screen is used only before the wait, so closing the dashboard while the timer runs does
    // no harm. The timer is a local of the coroutine and lives in its frame until the wait is
    // over.
    if (!screen)
        co_return;
    screen->selectTab(tab);
    // The tour goes on once the page has settled.
    QTimer settle;
    settle.setSingleShot(true);
    settle.start(350);
    co_await qCoro(settle).waitForTimeout();
}

// The list the shown tab scrolls, which builds its rows only as they come into view; none on
// the tabs that build everything at once.
QScrollArea* tourListOf(InstitutionDashboard& screen) {
    // The result is looked up for the tab in the controller's state, so a tab change has to come
    // before this call. A tab whose page, panel or board has not been built yet gives null, just
    // as the tabs without a lazy list do.
    switch (screen.controller().state().currentTab) {
    case kRosterTab: {
        // The roster doesn't hand out its scroll area, so it is found by climbing from the named
        // slot list through its parents. The loop stops at the first scroll area, the innermost
        // one around the slots.
        QScrollArea* list = nullptr;
        if (InstitutionRosterTab* roster = screen.rosterTab())
            if (QWidget* slotList = roster->findChild<QWidget*>(QStringLiteral("roster-slot-list")))
                for (QWidget* w = slotList; w && !list; w = w->parentWidget())
                    list = qobject_cast<QScrollArea*>(w);
        return list;
    }
    case kStudentsTab:
        if (InstitutionStudentsTab* students = screen.studentsTab())
            if (InstitutionStudentsPanel* panel = students->panel())
                return panel->list();
        return nullptr;
    case kCatchupTab:
        if (InstitutionCatchupTab* catchups = screen.catchupTab())
            if (InstitutionCatchupBoard* board = catchups->section()->board())
                return board->panel();
        return nullptr;
    default:
        return nullptr;
    }
}

// On the Catch up tab the board gets the first try, and true from placeCardOf ends the work. When
// it returns false, or on another tab, the target is looked for by scrolling the shown tab's list.
// Without such a list nothing needs revealing and the step ends at once.
QCoro::Task<void> tourReveal(QPointer<InstitutionDashboard> screen, onboarding::TargetKey key) {
    if (!screen)
        co_return;
    // The board's cards exist before its list reaches them: place the one pointed at.
    if (screen->controller().state().currentTab == kCatchupTab && screen->catchupTab())
        if (InstitutionCatchupBoard* board = screen->catchupTab()->section()->board())
            if (board->placeCardOf(key.widget()))
                co_return;
    QScrollArea* list = tourListOf(*screen);
    if (!list)
        co_return;
    auto reveal = onboarding::CoachmarkRunner::revealLazyTarget(std::move(key), list);
    co_await std::move(reveal);
}

// The arguments come by value because the task is detached and may outlast the page that started
// it. The service and the launcher refer to the store and to each other, and as locals they stay
// in the coroutine's frame until the welcome has ended. Awaiting here, instead of returning the
// launcher's task, is what keeps them alive that long.
QCoro::Task<void> runOnboarding(std::function<Preferences&()> preferences, QPointer<QWidget> page,
                                QString centreId, onboarding::DashboardTourController tour) {
    if (!page)
        co_return;
    Preferences& store = preferences();
    WelcomeKeys keys = welcomeKeys(centreId, signedInCentre(store));
    onboarding::OnboardingService service(store);
    onboarding::OnboardingLauncher launcher(service);
    auto start =
        launcher.maybeStart(page, std::move(keys.key), std::move(tour), std::move(keys.earlier));
    co_await std::move(start);
}

QCoro::Task<void> openGuide(QWidget* context) {
    auto guide = gamification::showLumarokRewardsGuide(context, true);
    co_await std::move(guide);
}

// A screen that is already gone counts as a no, so the caller gets an answer and removes nothing.
QCoro::Task<bool> confirmOn(QPointer<InstitutionDashboard> screen, int count) {
    if (!screen)
        co_return false;
    auto ask = screen->confirmRemove(count);
    const bool yes = co_await std::move(ask);
    co_return yes;
}

// The Students and Catch up tabs' questions and pages, each holding the screen by a weak pointer.
QCoro::Task<bool> askDeleteStudent(QPointer<InstitutionDashboard> screen, QString name) {
    if (!screen)
        co_return false;
    auto ask = screen->confirmDeleteStudent(std::move(name));
    const bool yes = co_await std::move(ask);
    co_return yes;
}

QCoro::Task<bool> askRemoveLessons(QPointer<InstitutionDashboard> screen, int count, bool allDone) {
    if (!screen)
        co_return false;
    auto ask = screen->confirmRemoveLessons(count, allDone);
    const bool yes = co_await std::move(ask);
    co_return yes;
}

QCoro::Task<bool> playOn(QPointer<InstitutionDashboard> screen, QVariantMap arguments) {
    if (!screen)
        co_return false;
    auto play = screen->playLesson(std::move(arguments));
    const bool done = co_await std::move(play);
    co_return done;
}

// Nothing is awaited: the task is finished as soon as the page has been pushed, not when it
// closes. Without a screen or a navigator it ends quietly.
QCoro::Task<void> openStudentDashboardOn(QPointer<InstitutionDashboard> screen,
                                         QVariantMap learner) {
    if (screen)
        if (auto* nav = app::Navigator::of(screen))
            nav->pushScreen(QStringLiteral("StudentDashboard"),
                            {{QStringLiteral("studentData"), learner},
                             {QStringLiteral("openedByCentre"), true}});
    co_return;
}

// ---- Evaluate and a learner's reports, each holding the screen by a weak pointer ----
using DashboardServicesPtr = std::shared_ptr<const InstitutionDashboardScreenServices>;

// The empty answer stands for "no dialog was shown" when the screen is gone or the evaluations
// service is missing. Otherwise the dialog's own answer is passed on unchanged, which can be empty
// too.
QCoro::Task<std::optional<bool>> askCentreEvaluations(QPointer<InstitutionDashboard> screen,
                                                      DashboardServicesPtr services, QString name,
                                                      QString id) {
    if (!screen)
        co_return std::nullopt;
    if (!services->evaluations) {
        screen->showDashboardSnackBar(dayCopy(support::CopyLookup::afrikaansFor(screen.data()))
                                          .text("day.evaluate.unavailable"));
        co_return std::nullopt;
    }
    // A reference into the services, which stays valid during the wait because the coroutine holds
    // its own shared pointer to them.
    const auto& evaluations = services->evaluations;
    // Read from the provider at each opening, so a client from an earlier opening is not reused by
    // this function. It is null when there is no provider.
    std::shared_ptr<evaluation::CorvantaStudentApi> client =
        evaluations->centreEvaluationApiProvider ? evaluations->centreEvaluationApiProvider->read()
                                                 : nullptr;
    auto dialog = evaluation::showCentreStudentEvaluations(screen.data(), evaluations,
                                                           std::move(client), name, id);
    const std::optional<bool> answer = co_await std::move(dialog);
    co_return answer;
}

// A supplied toEvaluate journey takes precedence and is awaited to its end. The fallback route is
// only pushed, so in that case the task ends while the evaluation page is still open. Callers
// can't take its end as a sign that the evaluation is finished.
QCoro::Task<void> evaluateOn(QPointer<InstitutionDashboard> screen, DashboardServicesPtr services,
                             int grade, QString id) {
    if (!screen)
        co_return;
    if (services->toEvaluate) {
        auto journey = services->toEvaluate(screen.data(), grade, std::move(id));
        co_await std::move(journey);
    } else if (auto* nav = app::Navigator::of(screen)) {
        nav->pushNamed(QStringLiteral("/evaluate"), QVariantMap{{QStringLiteral("studentId"), id},
                                                                {QStringLiteral("grade"), grade}});
    }
}

// The badge's actions, each holding the screen by a weak pointer.
async::OwnedTask openNotifications(InstitutionDashboard* screen) {
    auto open = screen->openInstitutionNotificationsSheet();
    co_await std::move(open);
}

async::OwnedTask logoutFrom(InstitutionDashboard* screen) {
    auto logout = screen->logoutInstitution();
    co_await std::move(logout);
}

// What the settings sheet was closed for.
async::OwnedTask afterSettingsSheet(InstitutionDashboard* screen,
                                    QCoro::Task<std::optional<int>> answered) {
    // Taken before the wait, because the sheet may still be open when the dashboard goes. After
    // the wait only this pointer is used, not the raw one.
    QPointer<InstitutionDashboard> self(screen);
    const std::optional<int> answer = co_await std::move(answered);
    // No answer means that the sheet was closed without a choice.
    if (!self || !answer)
        co_return;
    app::Navigator* nav = app::Navigator::of(self);
    // About and Legal need a navigator. Without one, their answers fall through the whole chain
    // and nothing happens, while Log out still runs, since it looks up a navigator of its own.
    if (*answer == CentreSettingsSheet::kAbout && nav)
        nav->pushScreen(QStringLiteral("DesktopUpdatesScreen"));
    else if (*answer == CentreSettingsSheet::kLegal && nav)
        nav->pushScreen(QStringLiteral("LegalPoliciesScreen"));
    else if (*answer == CentreSettingsSheet::kLogout)
        ui::runOn(self, logoutFrom(self));
}

// The centre editor over the dashboard: a tap beside it closes it, taps on it do not.
class CentreEditorLayer : public support::ModalLayer {
public:
    CentreEditorLayer(QWidget* page, QDialog* dialog)
        : support::ModalLayer(page,
                              [] {
                                  support::ModalLayerOptions o;
                                  o.barrier = QColor(0, 0, 0, 110);
                                  o.barrierDismisses = true;
                                  o.escapeDismisses = true;
                                  return o;
                              }()),
          dialog_(dialog) {
        setObjectName(QStringLiteral("centre-editor-layer"));
        // With the flag Qt::Widget the dialog loses its window and becomes an ordinary child of
        // the layer, which then owns it and deletes it. The background has to be filled for the
        // same reason: a child widget lets what is behind it show through.
        dialog_->setParent(this, Qt::Widget);
        dialog_->setAutoFillBackground(true);
        // However the dialog ends, by its own buttons or otherwise, the layer ends with it. The
        // answer is left empty, as the layer's opener doesn't wait for one.
        connect(dialog_, &QDialog::finished, this, [this](int) { finish(std::nullopt); });
    }
    QDialog* dialog() const { return dialog_; }

protected:
    void placeContent() override {
        // The dialog gets its preferred size, but at least 320 by 200, and is centred. A hint of
        // 280 by 400 becomes 320 by 400, and in a layer of 1000 by 800 it stands at 340, 200.
        const QSize size = dialog_->sizeHint().expandedTo(QSize(320, 200));
        dialog_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2,
                             size.width(), size.height());
        dialog_->show();
    }
    bool onContent(const QPoint& point) const override {
        // The geometry is in the layer's coordinates because the layer is the dialog's parent, so
        // the point can be compared without mapping.
        return dialog_->geometry().contains(point);
    }

private:
    QDialog* dialog_;
};

} // namespace

InstitutionDashboard::InstitutionDashboard(
    std::shared_ptr<const InstitutionDashboardScreenServices> services,
    InstitutionDashboardController::Args args, const QString& openingLanguage, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    // These three are needed to build any dashboard, so their absence stops the constructor before
    // a widget exists. The look, clock, timers, preferences, reports and evaluations are optional,
    // and each is tested where it is used.
    if (!services_ || !services_->makeRosterLogic || !services_->learnerComponents)
        throw std::invalid_argument("InstitutionDashboard needs its services");
    setObjectName(QStringLiteral("institution-dashboard"));
    // Comes before the page is built, since the header and the helper read their texts in the
    // dashboard's language while they are made.
    ui::opensInLanguage(this, openingLanguage);

    // The controller keeps these callbacks, and coroutines may call them after a wait. They
    // capture the weak pointer and not this, so a late call gets a harmless default: false, no
    // text shown, or a finished task.
    QPointer<InstitutionDashboard> self(this);
    InstitutionDashboardController::Deps d;
    d.centre = services_->centre;
    const auto make = services_->makeRosterLogic;
    d.makeLogic = [make](InstitutionDashboardController& c) { return make(c); };
    d.now = services_->now ? services_->now : [] { return QDateTime::currentDateTime(); };
    d.timers = services_->timers ? services_->timers : eventLoopTimers();
    // With a navigator, the dashboard is on top only when it is the current page. Standing alone,
    // as without a navigator around it, it counts as on top while it is visible.
    d.routeOnTop = [self] {
        if (!self)
            return false;
        if (app::Navigator* nav = app::Navigator::of(self))
            return nav->currentPage() == self.data();
        return self->isVisible();
    };
    // An application that has merely lost the focus still counts as active. Only the hidden and
    // suspended states stop it.
    d.applicationActive = [] {
        const Qt::ApplicationState state = QGuiApplication::applicationState();
        return state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended;
    };
    d.showSnackBar = [self](const QString& text) {
        if (self)
            self->showDashboardSnackBar(text);
    };
    d.confirmRemoveSelected = [self](int count) { return confirmOn(self, count); };
    // The key's prefix picks the table: "day.delete.title" comes from the day texts,
    // "inbox.openFailed" from the settings texts, and "remove.title" from the dashboard's own. A
    // new prefix with its own table needs a branch here. The language is asked for on each call,
    // so a switch takes effect on the next text. The converted key is a temporary that lasts just
    // until the lookup returns.
    d.text = [self](const QString& key) {
        const bool afrikaans = self && self->afrikaans();
        // The Students and Catch up tabs keep their texts in a table of their own.
        if (key.startsWith(QLatin1String("day.")))
            return dayCopy(afrikaans).text(key.toUtf8().constData());
        if (key.startsWith(QLatin1String("inbox.")) || key.startsWith(QLatin1String("settings.")))
            return centreSettingsCopy(afrikaans).text(key.toUtf8().constData());
        return dashboardCopy(afrikaans).text(key.toUtf8().constData());
    };
    d.day = services_->day;
    d.dayHooks.playLesson = [self](QVariantMap arguments) {
        return playOn(self, std::move(arguments));
    };
    d.dayHooks.openStudentDashboard = [self](QVariantMap learner) {
        return openStudentDashboardOn(self, std::move(learner));
    };
    d.dayHooks.confirmDeleteStudent = [self](QString name) {
        return askDeleteStudent(self, std::move(name));
    };
    d.dayHooks.confirmRemoveLessons = [self](int count, bool allDone) {
        return askRemoveLessons(self, count, allDone);
    };
    // Evaluate, a learner's reports page and dashboard.
    const DashboardServicesPtr screenServices = services_;
    d.learnerPages.showEvaluations = [self, screenServices](QString name, QString id) {
        return askCentreEvaluations(self, screenServices, std::move(name), std::move(id));
    };
    d.learnerPages.toEvaluate = [self, screenServices](int grade, QString id) {
        return evaluateOn(self, screenServices, grade, std::move(id));
    };
    // The look is read when the page is opened, not when this callback is made, so the reports
    // page starts in the mode chosen by then.
    d.learnerPages.openReports = [self, screenServices](QVariantMap learner) {
        if (self)
            pushLearnerReportsPage(self, &self->controller(), std::move(learner),
                                   screenServices->look ? screenServices->look->mode()
                                                        : shared::DashboardViewMode::colourful);
    };
    d.learnerPages.openStudentDashboard = [self](QVariantMap row) {
        return openStudentDashboardOn(self, std::move(row));
    };
    d.live = services_->live;
    // The centre's notifications: routing to the catch-up board and the push notice.
    d.notifications = services_->notifications;
    // The captured pointer belongs to the lambda and not to the coroutine's frame. It is read only
    // before the wait, so the lambda may be destroyed while the reveal is still running.
    d.notificationHooks.revealHomeDone = [self]() -> QCoro::Task<void> {
        if (self) {
            auto reveal = self->revealHomeDone();
            co_await std::move(reveal);
        }
    };
    d.notificationHooks.showOpenFailed = [self] {
        if (self)
            self->showDashboardSnackBar(self->settingsText("inbox.openFailed"));
    };
    if (const auto preferences = services_->preferences)
        d.signedInCentre = [preferences] { return signedInCentre(preferences()); };
    // The args are passed without a move, because the franchise id is read from them again at the
    // end of the constructor.
    controller_ = std::make_unique<InstitutionDashboardController>(std::move(d), args);

    // The tour has to exist before buildPage, which copies it into the helper's options.
    initTourControllerIfNeeded();
    buildPage();
    // Once the loads of a sign-in have settled, what their reads freed goes back to the system.
    auto* settled = new QTimer(this);
    settled->setSingleShot(true);
    settled->setInterval(3000);
    connect(settled, &QTimer::timeout, this, [settled] {
        returnFreedMemory();
        settled->deleteLater();
    });
    // Each change starts the three seconds again. With changes at 0, 1 and 2 seconds, the memory
    // is returned at 5. The timer fires once and then deletes itself, which also ends this
    // connection, so later changes cost nothing.
    connect(controller_.get(), &InstitutionDashboardController::changed, settled,
            qOverload<>(&QTimer::start));
    // Started here as well, so that it fires even when no change ever comes.
    settled->start();
    // A load can report many changes in one turn. The first queues a sync and the rest find the
    // flag set, so the page is updated once, from the final state. The flag is cleared before the
    // sync runs: a change that the sync itself causes, such as a tab switch, then queues a sync of
    // its own instead of being lost.
    connect(controller_.get(), &InstitutionDashboardController::changed, this, [this] {
        if (syncQueued_)
            return;
        syncQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            syncQueued_ = false;
            syncFromState();
        });
    });
    connect(controller_.get(), &InstitutionDashboardController::clockTicked, this, [this] {
        if (roster_)
            roster_->clockTicked();
    });
    if (services_->look)
        connect(services_->look.get(), &shared::DashboardViewModeController::changed, this,
                [this](shared::DashboardViewMode) { applyLook(); });
    // The story page gets its texts only from this binding. It is found with dynamic_cast because
    // its class has no Q_OBJECT, which qobject_cast relies on. The header is made again as a
    // whole, since the badge takes its labels when it is constructed.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        if (auto* stories =
                dynamic_cast<StoryUploadEntryPage*>(stack_->widget(kStoryUploadTabIndex)))
            stories->setTexts(text("stories.text"), text("stories.open"));
        // The badge's tooltips follow the language.
        if (header_)
            rebuildHeader();
    });

    // Last on purpose: changes that the start reports can then reach the connections above and a
    // page that is complete.
    controller_->start();
    controller_->routeArgumentsChanged({{QStringLiteral("franchiseId"), args.franchiseId}});
}

InstitutionDashboard::~InstitutionDashboard() {
    // The page's widgets call into the controller: they go first.
    controller_->dispose();
    // Left to the base class, the children would be deleted after this class's members, and the
    // tabs would hold a reference to a controller that no longer exists. Disposing first marks the
    // controller as ended while the widgets still stand.
    delete scope_;
    scope_ = nullptr;
}

QString InstitutionDashboard::text(const char* key) const {
    return dashboardCopy(afrikaans()).text(key);
}

// The names go through the controller's text callback, so they follow the same language as its
// other texts.
dashboard::WeekdayNames InstitutionDashboard::weekdayNames() const {
    return dashboard::weekdayNames([this](const QString& key) { return controller_->text(key); });
}

bool InstitutionDashboard::afrikaans() const {
    return support::CopyLookup::afrikaansFor(this);
}

// Runs its body once. The helper gets a copy of this tour in buildPage, so replacing it later
// would leave the two apart.
void InstitutionDashboard::initTourControllerIfNeeded() {
    if (tour_)
        return;
    QPointer<InstitutionDashboard> self(this);
    tour_.emplace(
        targets_, [self](int tab) { return tourTabChange(self, tab); },
        [self](onboarding::TargetKey key) { return tourReveal(self, std::move(key)); });
}

// From the outside in, the page is the look's scope, the helper, the backdrop, the scroll area and
// its content, which holds the header's host above the tab stack. The scope has to enclose
// everything that asks for the look. The header's host stays for good, while the header inside it
// is replaced whenever its name, avatar or language changes.
void InstitutionDashboard::buildPage() {
    const InstitutionDashboardState& s = controller_->state();
    auto* backdrop = new CentreBackdrop;
    auto* outer = new QVBoxLayout(backdrop);
    outer->setContentsMargins(0, 0, 0, 0);
    // The header scrolls away with the page, so the roster keeps its room on a short window.
    auto* scroll = new QScrollArea(backdrop);
    pageScroll_ = scroll;
    scroll->setObjectName(QStringLiteral("institution-dashboard-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { "
                       "background: transparent; }"));
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("institution-dashboard-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    headerHost_ = new QWidget(content);
    auto* headerBox = new QVBoxLayout(headerHost_);
    headerBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(headerHost_);

    stack_ = new QStackedWidget(content);
    stack_->setObjectName(QStringLiteral("institution-dashboard-tabs"));
    // Filled by position, so the order here has to follow the order of the struct's fields. The
    // last three are left as empty keys.
    RosterTourKeys keys{targets_.rosterDate,
                        targets_.rosterSpace,
                        targets_.rosterSlots,
                        targets_.rosterEdit,
                        targets_.rosterPlay,
                        targets_.rosterCatchUp,
                        targets_.rosterHome,
                        targets_.rosterRemove,
                        {},
                        {},
                        {}};
    roster_ = new InstitutionRosterTab(*controller_, services_->learnerComponents, keys, stack_);
    stack_->addWidget(roster_);
    if (LearnersTab* learners = controller_->learnersTab()) {
        // The roster keeps this callback, so it holds the learners' part weakly and reports no
        // responses once that part is gone.
        QPointer<LearnersTab> held(learners);
        roster_->setAttendanceResponses([held] {
            return held ? held->attendanceResponses() : QList<schedule::AttendanceResponse>();
        });
        // The tile's own key is no tour target: it has a key of its own.
        StudentsTourKeys studentKeys;
        studentKeys.search = targets_.studentSearch;
        studentKeys.records = targets_.studentRecords;
        studentKeys.dashboard = targets_.studentDashboardButton;
        studentKeys.evaluate = targets_.studentEvaluate;
        studentKeys.remove = targets_.studentDelete;
        studentKeys.play = targets_.studentPlay;
        students_ = new InstitutionStudentsTab(*controller_, services_->learnerComponents,
                                               std::move(studentKeys), stack_);
        students_->setObjectName(QStringLiteral("institution-dashboard-tab-1"));
        stack_->addWidget(students_);
    }
    // The tab is only created here and joins the stack in the loop below, when its own index comes
    // up. The keys made on the spot are not connected to any step of the tour.
    if (controller_->catchupTab()) {
        CatchupBoardKeys boardKeys;
        boardKeys.panel = onboarding::TargetKey();
        boardKeys.classCard = targets_.catchupClassTodo;
        boardKeys.homeCard = targets_.catchupHomeTodo;
        boardKeys.completedHomeCard = targets_.catchupHomeDone;
        boardKeys.completedClassCard = targets_.catchupClassDone;
        boardKeys.startLesson = targets_.catchupStartClass;
        boardKeys.completedRow = onboarding::TargetKey();
        boardKeys.viewResults = targets_.catchupViewReport;
        boardKeys.viewAdjust = onboarding::TargetKey();
        boardKeys.clearFromList = onboarding::TargetKey();
        catchups_ = new InstitutionCatchupTab(*controller_, services_->learnerComponents,
                                              std::move(boardKeys), stack_);
    }
    // A page's position in the stack is its tab number, and selectTab relies on that. The roster
    // and, when present, the students page already stand at the front, so the loop starts at the
    // next free position and adds exactly one page per turn. Each branch must therefore add its
    // page before it continues. A tab that lacks its services gets an empty page, which keeps the
    // later tabs at their numbers.
    for (int i = stack_->count(); i < kDashboardTabCount; ++i) {
        if (i == kCatchupTab && catchups_) {
            catchups_->setObjectName(QStringLiteral("institution-dashboard-tab-2"));
            stack_->addWidget(catchups_);
            continue;
        }
        // Both services are required. With only one of them the loop goes on to the empty page.
        if (i == kReportCardTab && services_->reports && services_->evaluations) {
            reports_ = new InstitutionReportsTab(
                *controller_,
                {services_->reports, services_->evaluations, services_->learnerComponents, {}},
                stack_);
            stack_->addWidget(reports_);
            continue;
        }
        if (i == kStoryUploadTabIndex) {
            QPointer<InstitutionDashboard> self(this);
            auto* stories = new StoryUploadEntryPage(
                [self] {
                    // Not awaited: the dashboard carries on beneath the builder.
                    if (app::Navigator* nav = self ? app::Navigator::of(self) : nullptr)
                        nav->pushScreen(QStringLiteral("StoryBuilderScreen"),
                                        {{QStringLiteral("franchiseId"),
                                          self->controller().state().franchiseId}});
                },
                stack_);
            stories->setObjectName(QStringLiteral("institution-dashboard-tab-%1").arg(i));
            // Points the tour's story step at the real button, which exists only from here on.
            targets_.storyBuilderButton.bind(stories->button());
            stack_->addWidget(stories);
            continue;
        }
        // The product hands every tab its collaborators; a dashboard built without them (a test
        // of another tab) keeps an empty page, and says which was missing.
        debugLog(
            QStringLiteral("❌ centre dashboard: tab %1 was built without its services").arg(i));
        auto* page = new QWidget(stack_);
        page->setObjectName(QStringLiteral("institution-dashboard-tab-%1").arg(i));
        stack_->addWidget(page);
    }
    stack_->setCurrentIndex(s.currentTab);
    // In a shorter window the whole page scrolls instead of squeezing the tabs below this height.
    stack_->setMinimumHeight(640);
    column->addWidget(stack_, 1);

    onboarding::VessaAssistantWidget::Options help;
    help.tourController = tour_;
    help.tab = s.currentTab;
    support::VessaScreenHelpAction rewards;
    rewards.title = text("help.rewards.title");
    rewards.description = text("help.rewards.description");
    rewards.icon = QStringLiteral("✨");
    rewards.action = [](QWidget* context) { return openGuide(context); };
    rewards.keywords = {QStringLiteral("xp"),      QStringLiteral("razur"),
                        QStringLiteral("rewards"), QStringLiteral("unlock"),
                        QStringLiteral("glow"),    QStringLiteral("characters"),
                        QStringLiteral("worlds")};
    help.helpActions.push_back(std::move(rewards));
    // The compact launcher at the top right, left of the corner badge, floating over the
    // header rather than taking a column from the roster.
    help.top = 0;
    // Leaves 12 pixels beside the corner badge, which is at most 120 wide.
    help.right = 132;
    help.keepClear = false;
    assistant_ = new onboarding::VessaAssistantWidget(backdrop, std::move(help));
    // The launcher's moves and resizes reach eventFilter, which shifts the header's contents out
    // from under it.
    assistant_->launcher()->installEventFilter(this);
    const shared::DashboardViewMode mode =
        services_->look ? services_->look->mode() : shared::DashboardViewMode::colourful;
    scope_ = new shared::DashboardViewScope(mode, assistant_, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scope_);
    // No member is needed: the parent owns the host, and showDashboardSnackBar finds it again
    // through SnackBarHost::of.
    new ui::SnackBarHost(this);
    // Comes after the scroll area, the helper and the header's host have been set, because the
    // rebuild measures the new header against all three.
    rebuildHeader();
    roster_->rebuild();
}

QWidget* InstitutionDashboard::buildAvatar() {
    CentreBadge::Actions actions;
    actions.notifications = [this] { ui::runOn(this, openNotifications(this)); };
    actions.settings = [this] { openSettingsSheet(); };
    actions.editCentre = [this] { openEditFranchiseDialog(); };
    CentreBadge::Labels labels{settingsText("settings.notifications"),
                               settingsText("settings.settings"),
                               settingsText("settings.editCentre")};
    badge_ = new CentreBadge(std::move(actions), std::move(labels));
    // Remembers the count that this badge was made with. The sync compares against it and leaves a
    // fresh badge alone.
    headerDotCount_ = controller_->state().newNotificationCount;
    badge_->setNotificationDot(headerDotCount_ > 0);
    return badge_;
}

void InstitutionDashboard::rebuildHeader() {
    const InstitutionDashboardState& s = controller_->state();
    // What the header was built from. The sync compares the state with these two and rebuilds only
    // when one differs, so they have to be updated at every rebuild.
    headerName_ = s.franchiseName;
    headerAvatar_ = s.franchiseAvatar;
    if (header_) {
        // Hidden at once, because the old header stays in the layout until the event loop deletes
        // it, and a hidden widget takes up no room beside the new one.
        header_->hide();
        header_->deleteLater();
        // The old badge is gone for anyone looking its actions up by name.
        for (QWidget* w : header_->findChildren<QWidget*>(QRegularExpression(
                 QStringLiteral("^(institution-dashboard-avatar|centre-badge-.*)$"))))
            w->setObjectName(QString());
    }
    // The header takes the tab and the day from the state as it is now, so a rebuild on any tab
    // keeps the selection. The avatar is a new badge each time, and buildAvatar points badge_ at
    // it.
    InstitutionDashboardHeader::Inputs in;
    in.centreName = s.franchiseName;
    in.subtitle = roster_card::dayLabel(s.selectedDay, weekdayNames());
    in.avatar = buildAvatar();
    in.selectedIndex = s.currentTab;
    in.onTab = [this](int index) { selectTab(index); };
    in.onGuide = [this] { ui::runOn(this, openRewardsGuide()); };
    in.onLeaderboard = [this] {
        if (auto* nav = app::Navigator::of(this))
            nav->pushScreen(QStringLiteral("ArcadeLeaderboardScreen"),
                            {{QStringLiteral("rewardsLeaderboard"), true},
                             {QStringLiteral("gameId"), QString()}});
    };
    // The same keys go to each new header, so whoever holds one doesn't need to fetch another
    // after a rebuild.
    for (int i = 0; i < kDashboardTabCount; ++i)
        in.tabKeys[std::size_t(i)] = tabKeys_[std::size_t(i)];
    header_ = new InstitutionDashboardHeader(std::move(in), headerHost_);
    header_->setObjectName(QStringLiteral("institution-dashboard-header"));
    headerHost_->layout()->addWidget(header_);
    header_->installEventFilter(this);
    // On a page already on screen the header is arranged for the page's width, shown and laid
    // out in this turn: left to the layout, it shows a turn later, and the page is drawn a
    // frame without it (or arranged for no width) and then moves under it.
    QLayout* page =
        pageScroll_ && pageScroll_->widget() ? pageScroll_->widget()->layout() : nullptr;
    if (page && headerHost_->isVisible()) {
        header_->arrangeFor(headerHost_->contentsRect().width());
        header_->show();
        page->activate();
    }
    // Stands between the two layout passes for a reason: the inset is worked out from the position
    // and width the first pass gave the header, and setting it can change the header's height,
    // which the second pass then settles.
    keepHeaderClearOfLauncher();
    if (page && headerHost_->isVisible()) {
        page->activate();
        header_->layout()->activate();
    }
}

bool InstitutionDashboard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The event is only observed and still goes on to the base class. Geometry changes of either
    // widget can alter their overlap, so both are watched.
    if ((type == QEvent::Move || type == QEvent::Resize) && assistant_ &&
        (watched == assistant_->launcher() || watched == header_))
        keepHeaderClearOfLauncher();
    return QWidget::eventFilter(watched, event);
}

void InstitutionDashboard::keepHeaderClearOfLauncher() {
    if (!header_ || !assistant_ || !pageScroll_)
        return;
    constexpr int kGap = 12;
    const QRect launcher = assistant_->launcher()->geometry();
    // Where the header stands with the page scrolled to its top.
    const QPoint origin = header_->mapTo(assistant_, QPoint(0, 0)) +
                          QPoint(0, pageScroll_->verticalScrollBar()->value());
    // How far the launcher reaches in from the header's right edge, plus the gap. With the header
    // at x 20 and 960 wide, and the launcher's left edge at 820, this is 20 + 960 - 820 + 12 =
    // 172.
    const int right = origin.x() + header_->width() - launcher.left() + kGap;
    // How far the launcher reaches down into the header, plus the gap. QRect::bottom is the last
    // row inside, hence the 1. A launcher whose bottom is 47 over a header at y 16 gives 47 + 1 -
    // 16 + 12 = 44.
    const int below = launcher.bottom() + 1 - origin.y() + kGap;
    // Both values must exceed the bare gap, which means a real overlap in both directions. The
    // examples above give an inset of 172 by 44. A launcher starting exactly at the header's right
    // edge gives 12, so the header gets an empty size and uses its full width. The scroll offset
    // was added back before, so the inset doesn't change while the page scrolls.
    header_->setFloatingInset(right > kGap && below > kGap ? QSize(right, below) : QSize());
}

async::OwnedTask InstitutionDashboard::openRewardsGuide() {
    auto guide = gamification::showLumarokRewardsGuide(this, true);
    co_await std::move(guide);
}

QWidget* InstitutionDashboard::tabPage(int index) const {
    return stack_ ? stack_->widget(index) : nullptr;
}

void InstitutionDashboard::selectTab(int index) {
    if (index < 0 || index >= kDashboardTabCount)
        return;
    // The single way to change tabs, for the header, the tour and the sync alike. The controller
    // is told first, so the state already names the new tab when the stack shows it. The header's
    // marks and the helper follow, which keeps all four in agreement. An index outside the range
    // changes none of them.
    controller_->setCurrentTab(index);
    stack_->setCurrentIndex(index);
    if (header_)
        for (int i = 0; i < header_->tabs().size(); ++i)
            header_->tabs()[i]->setSelected(i == index);
    if (assistant_)
        assistant_->setTab(index);
}

void InstitutionDashboard::syncFromState() {
    const InstitutionDashboardState& s = controller_->state();
    if (s.franchiseName != headerName_ || s.franchiseAvatar != headerAvatar_)
        rebuildHeader();
    else if (header_)
        header_->setSubtitle(roster_card::dayLabel(s.selectedDay, weekdayNames()));
    // The controller can change the tab without going through selectTab. The stack then lags
    // behind the state, and this brings it and the header along.
    if (stack_->currentIndex() != s.currentTab)
        selectTab(s.currentTab);
    // The dot shows only whether there is anything new, so it is touched just when the count
    // crosses zero: from 0 to 1 it appears, and from 3 to 5 nothing happens.
    if (badge_ && (s.newNotificationCount > 0) != (headerDotCount_ > 0))
        badge_->setNotificationDot(s.newNotificationCount > 0);
    headerDotCount_ = s.newNotificationCount;
    // Only what changed on the roster builds it again.
    if (roster_)
        roster_->refresh();
}

void InstitutionDashboard::applyLook() {
    if (!scope_ || !services_->look)
        return;
    const shared::DashboardViewMode mode = services_->look->mode();
    // The scope gets the new palette before the roster is rebuilt, so that the new roster is made
    // in the new look.
    scope_->install(mode, shared::DashboardPalette::forMode(mode));
    if (roster_)
        roster_->rebuild();
    update();
}

void InstitutionDashboard::showDashboardSnackBar(const QString& message) {
    // Callbacks may arrive after the controller was disposed, and such a message is dropped. The
    // message is recorded even when no host is found to show it.
    if (!controller_ || !controller_->mounted())
        return;
    lastSnackBar_ = message;
    if (auto* host = ui::SnackBarHost::of(this))
        host->showNotice(message, 4000);
}

QCoro::Task<bool> InstitutionDashboard::confirmDeleteStudent(QString name) {
    const support::CopyLookup copy = dayCopy(afrikaans());
    auto* layer = new ConfirmLayer(this, copy.text("day.delete.title"),
                                   copy.text("day.delete.text").arg(name),
                                   copy.text("day.delete.cancel"), copy.text("day.delete.confirm"));
    layer->setObjectName(QStringLiteral("students-delete-confirm"));
    layer->open();
    auto answered = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(answered);
    // Only the confirm answer is 1. A layer closed without an answer gives an empty optional,
    // which doesn't equal 1 and so counts as a no. Nothing of the dashboard is used after the
    // wait. The other two confirmations work in the same way.
    co_return answer == 1;
}

QCoro::Task<bool> InstitutionDashboard::confirmRemoveLessons(int count, bool allDone) {
    const support::CopyLookup copy = dayCopy(afrikaans());
    // When all the chosen lessons are done, the wording speaks of clearing them instead of
    // removing them. The flag changes only the texts, not the meaning of the answer.
    auto* layer = new ConfirmLayer(
        this, copy.text(allDone ? "day.remove.clearTitle" : "day.remove.removeTitle"),
        copy.text(allDone ? "day.remove.clearText" : "day.remove.removeText").arg(count),
        copy.text("day.remove.cancel"),
        copy.text(allDone ? "day.remove.clearConfirm" : "day.remove.removeConfirm"));
    layer->setObjectName(QStringLiteral("catchup-remove-confirm"));
    layer->open();
    auto answered = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(answered);
    co_return answer == 1;
}

QCoro::Task<bool> InstitutionDashboard::playLesson(QVariantMap arguments) {
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        co_return false;
    const app::RouteHandle handle = nav->pushNamed(QStringLiteral("/play"), arguments);
    // Completes when the lesson's page is closed, so the caller waits for as long as the lesson is
    // open.
    auto closed = handle.result();
    const QVariant result = co_await std::move(closed);
    // Only a real boolean true counts as played. A page closed without a result gives an invalid
    // value, and a number such as 1 converts to true but is of another type, so both return false.
    co_return result.toBool() && result.typeId() == QMetaType::Bool;
}

QCoro::Task<bool> InstitutionDashboard::confirmRemove(int count) {
    auto* layer =
        new ConfirmLayer(this, text("remove.title"),
                         text(count == 1 ? "remove.textOne" : "remove.textMany").arg(count),
                         text("remove.cancel"), text("remove.confirm"));
    layer->open();
    auto answered = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(answered);
    co_return answer == 1;
}

void InstitutionDashboard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (firstShown_)
        return;
    // Set before the work has run, so that a second show event in the same turn doesn't queue it
    // twice.
    firstShown_ = true;
    // The first frame is up once this turn of the event loop has painted it.
    QTimer::singleShot(0, this, [this] {
        // A page covered or closed before its first frame starts its work when shown again.
        if (!controller_->dashboardVisible()) {
            // Cleared again, so that the next show event makes a new attempt.
            firstShown_ = false;
            return;
        }
        controller_->runAfterFirstFrame();
        // The welcome waits until the page has settled: one left at once never shows it.
        QTimer::singleShot(kOnboardingSettleMs, this, [this] {
            // Visibility is asked again, since the user may have left during the wait. The welcome
            // is then skipped, and coming back doesn't start it, because the flag stays set. The
            // task is detached from this widget and therefore gets a weak pointer and copies.
            if (tour_ && services_->preferences && controller_->dashboardVisible())
                async::detach(QStringLiteral("dashboard.onboarding"),
                              runOnboarding(services_->preferences, QPointer<QWidget>(this),
                                            controller_->args().franchiseId, *tour_));
        });
    });
}

// ---- Notifications, the badge's actions, settings and log out ----

QString InstitutionDashboard::settingsText(const char* key) const {
    return centreSettingsCopy(afrikaans()).text(key);
}

QCoro::Task<void> InstitutionDashboard::openInstitutionNotificationsSheet() {
    CentreNotifications* notifications = controller_->notifications();
    app::Navigator* nav = app::Navigator::of(this);
    if (!notifications || !nav)
        co_return;
    // Both are needed after this point: the inbox page calls back into the navigator, and the code
    // below goes on when that page has closed, by which time either may be gone.
    QPointer<InstitutionDashboard> self(this);
    QPointer<app::Navigator> navigator(nav);
    // The page closes itself with the item chosen there, or with none.
    const std::shared_ptr<notifications::ActivityInboxRepository> inbox =
        notifications->sharedInbox();
    const app::RouteHandle handle = nav->push(
        [inbox, navigator]() -> QWidget* {
            return new notifications::ActivityInboxScreen(
                true, inbox, [navigator](std::optional<QVariantMap> item) {
                    if (navigator)
                        navigator->pop(item ? QVariant(*item) : QVariant());
                });
        },
        QStringLiteral("ActivityInboxScreen"));
    auto closed = handle.result();
    const QVariant result = co_await std::move(closed);
    if (!self || !self->controller_->mounted())
        co_return;
    // Fetched again after the wait instead of trusting the earlier pointer.
    CentreNotifications* still = self->controller_->notifications();
    if (!still)
        co_return;
    // The reload runs on its own, so opening the chosen item doesn't have to wait for it.
    async::detach(QStringLiteral("inbox.reload"), still->loadInstitutionNotifications(false));
    // The type tells a choice from a plain close. Only a picked item comes back as a map.
    if (result.typeId() == QMetaType::QVariantMap) {
        auto open = still->openActivity(result.toMap());
        co_await std::move(open);
    }
}

QCoro::Task<void> InstitutionDashboard::revealHomeDone() {
    // After the frame that shows the catch-up tab: build the "Completed at home" section, then
    // bring it into view.
    QPointer<InstitutionDashboard> self(this);
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(0);
    co_await qCoro(frame).waitForTimeout();
    // The weak pointer is tested before the member, as members can't be read once the dashboard is
    // gone.
    if (!self || !catchups_)
        co_return;
    auto* outer = findChild<QScrollArea*>(QStringLiteral("institution-dashboard-scroll"));
    // The board may not be there yet. Without a list inside the tab, the page's own scroll area is
    // used.
    QScrollArea* list = catchups_->findChild<QScrollArea*>();
    if (!list)
        list = outer;
    if (!list)
        co_return;
    const onboarding::TargetKey key = targets_.catchupHomeDone;
    auto reveal = onboarding::CoachmarkRunner::revealLazyTarget(key, list);
    co_await std::move(reveal);
    if (!self || !outer)
        co_return;
    // Looked up after the reveal, because the target may have had no widget before it. The
    // ancestor test is needed too: mapTo works only towards a parent of the widget.
    QWidget* section = key.widget();
    if (!section || !outer->widget() || !outer->widget()->isAncestorOf(section))
        co_return;
    const int top = section->mapTo(outer->widget(), QPoint(0, 0)).y();
    QScrollBar* bar = outer->verticalScrollBar();
    auto* slide = new QPropertyAnimation(bar, "value", bar);
    slide->setDuration(250);
    // Leaves 12 pixels above the section and keeps within the bar's range. A section at 500
    // scrolls to 488, and one at 5 would give -7 and stops at the minimum of 0.
    slide->setEndValue(std::clamp(top - 12, bar->minimum(), bar->maximum()));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void InstitutionDashboard::openEditFranchiseDialog() {
    const InstitutionDashboardState& s = controller_->state();
    // Made without a parent, since the layer adopts it in its constructor. Opening the editor
    // doesn't wait for its result.
    auto* dialog =
        new widgets::EditFranchiseDialog(s.franchiseName, s.franchiseAvatar, kCentreBadge);
    dialog->setObjectName(QStringLiteral("edit-franchise-dialog"));
    auto* layer = new CentreEditorLayer(this, dialog);
    layer->open();
}

void InstitutionDashboard::openSettingsSheet() {
    // One sheet at a time: while one is set, another tap on the settings button does nothing.
    if (settingsSheet_)
        return;
    CentreSettingsTexts t;
    t.title = settingsText("settings.title");
    t.about = settingsText("settings.about");
    t.legal = settingsText("settings.legal");
    t.viewTitle = settingsText("settings.viewTitle");
    t.viewText = settingsText("settings.viewText");
    t.colourful = settingsText("settings.colourful");
    t.classic = settingsText("settings.classic");
    t.logout = settingsText("settings.logout");
    // The sheet's callbacks share ownership of the look, so they don't depend on the dashboard.
    // Without a look, the sheet shows the colourful mode as chosen and a choice has no effect.
    const std::shared_ptr<shared::DashboardViewModeController> look = services_->look;
    auto* sheet = new CentreSettingsSheet(
        this, std::move(t),
        [look] { return look ? look->mode() : shared::DashboardViewMode::colourful; },
        [look](shared::DashboardViewMode mode) {
            // Stored and applied to every dashboard at once; the same mode stores nothing.
            if (look)
                async::detach(QStringLiteral("dashboard.viewMode"), look->setMode(mode));
        });
    settingsSheet_ = sheet;
    sheet->open();
    // The sheet reports only which entry closed it. What follows is decided in afterSettingsSheet,
    // which is tied to this dashboard.
    ui::runOn(this, afterSettingsSheet(this, support::ModalLayer::wait(sheet->state())));
}

QCoro::Task<void> InstitutionDashboard::logoutInstitution() {
    if (controller_->state().loggingOut)
        co_return;
    // Guards against a second log out while the first is waiting. Each path that leaves the
    // dashboard in place has to clear it again, or logging out would stay blocked.
    controller_->mutableState().loggingOut = true;
    controller_->notifyChanged();
    QPointer<InstitutionDashboard> self(this);
    std::exception_ptr failure;
    try {
        auto clear = controller_->facade().clearLocalAuthSession();
        co_await std::move(clear);
    } catch (...) {
        // Kept for later instead of handled here, so that success and failure both pass the check
        // that the dashboard still exists before it is touched.
        failure = std::current_exception();
    }
    if (!self || !self->controller_->mounted())
        co_return;
    if (failure) {
        debugLog(QStringLiteral("[dashboard] sign-out failed: ") + logErrorText(failure));
        // Cleared on failure so that the user can try again. The dashboard stays open and shows
        // the reason.
        self->controller_->mutableState().loggingOut = false;
        self->controller_->notifyChanged();
        self->showDashboardSnackBar(self->settingsText("settings.logoutFailed") +
                                    userErrorText(failure));
        co_return;
    }
    if (auto* nav = app::Navigator::of(self))
        nav->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
    // Replacing all the pages may have destroyed this dashboard, so the pointer is tested once
    // more before the flag is cleared.
    if (self && self->controller_->mounted()) {
        self->controller_->mutableState().loggingOut = false;
        self->controller_->notifyChanged();
    }
}

} // namespace tessaly::institution
