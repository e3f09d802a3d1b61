// Kid Mode on the whole application against the development back-end: every control the child's
// pages offer is pressed, and each must land on a page or sheet of the child's side; the back
// keys on every page it opens keep to the child's side too; every request the child's side
// sends carries the child's credential; a restart stays in Kid Mode and only the parent PIN
// leaves it. A choice list only picks within its page and is not walked.
#include "app/core/detach.h"
#include "app/main/my_app.h"
#include "app/main/startup_links.h"
#include "app/screens/family_kid_mode/shared_phone_actions.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_player_home/player_mode_screen.h"
#include "app/services/shared_phone_vault.h"
#include "app/session/local_session_cleanup.h"
#include "app/ui/snack_bar.h"
#include "app/widgets/modal_layer.h"
#include "tests/auth_screen/sign_in_road.h"
#include "tests/family/dev_family_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <iostream>

using namespace tessaly;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

struct SentRequest {
    QString method;
    QString path;
    QByteArray authorization;
};

// A control as the walk names it: what a person reads on it, made unique by its place among
// controls that read the same.
struct Control {
    QString key;
    QPointer<QWidget> widget;
    QPointer<QAction> action; // a menu entry of `widget`
};

bool clickable(const QWidget* w) {
    if (qobject_cast<const QComboBox*>(w))
        return false;
    return qobject_cast<const QAbstractButton*>(w) ||
           (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
}

QString labelOf(const QWidget* w) {
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    if (text.isEmpty())
        text = w->accessibleName();
    if (text.isEmpty())
        text = w->toolTip();
    text = text.simplified();
    const QString name = w->objectName();
    if (name.isEmpty())
        return text;
    return text.isEmpty() ? name : name + u' ' + u'"' + text + u'"';
}

bool shownIn(const QWidget* w, const QWidget* root) {
    return w->isVisibleTo(root) && w->isEnabled() && w->window()->isVisible();
}

// The pages' own controls: none of a widget that clicks for a clickable parent.
std::vector<Control> controlsOf(QWidget* root) {
    std::vector<Control> out;
    QHash<QString, int> seen;
    const auto add = [&](const QString& label, QWidget* w, QAction* a) {
        const int nth = seen[label]++;
        out.push_back({nth ? label + u'#' + QString::number(nth) : label, w, a});
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!clickable(w) || !shownIn(w, root))
            continue;
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
            if (qobject_cast<QAbstractButton*>(p))
                inner = true;
        if (inner)
            continue;
        const QString label = labelOf(w);
        // A menu button only opens its menu (which would wait for a person): its entries are
        // the actions.
        if (const auto* tool = qobject_cast<QToolButton*>(w); tool && tool->menu()) {
            for (QAction* a : tool->menu()->actions())
                if (!a->isSeparator())
                    add(label + s(" > ") + a->text(), w, a);
            continue;
        }
        add(label, w, nullptr);
    }
    return out;
}

class KidModeWalk : public test::SignInRoad {
protected:
    void SetUp() override {
        test::SignInRoad::SetUp();
        // The application's own sign-out steps: Kid Mode signs the parent's cloud user out.
        LocalSessionCleanup::setCollaborators(app::sessionCleanupSteps(cloudAuth, nullptr));
        backend->observeRequests(
            [this](const QString& method, const QString& path, const QByteArray& authorization) {
                sent.push_back({method, path, authorization});
            });
    }

    // The application root, as the program makes it, on the route it starts on.
    void startApp() {
        harness.reset();
        app.auth = auth;
        app.screens = app::appScreens();
        // The cloud parent's return signs the parent back in through it.
        app.cloudAuth = cloudAuth;
        auto* root =
            new app::MyApp(std::nullopt, key, std::make_shared<const app::AppServices>(app));
        navigator = root->navigator();
        harness = std::make_unique<test::WidgetHarness>(root, QSize(1280, 800));
    }
    QWidget* root() const { return harness->widget(); }

    QWidget* topPage() const { return navigator ? navigator->currentPage() : nullptr; }
    QString pageName(const QWidget* page) const {
        if (!page)
            return s("(none)");
        const QString name = page->objectName();
        return name.isEmpty() ? QString::fromLatin1(page->metaObject()->className()) : name;
    }
    family::PlayerModeScreen* home() const {
        return root()->findChild<family::PlayerModeScreen*>();
    }
    // The child's missions hub: the child's whole home, over the Kid Mode home.
    family::ZovuHub* hub() const {
        const QStringList routes = navigator->routeNames();
        if (routes.size() < kBase || routes[kBase - 1] != s("ZovuHub"))
            return nullptr;
        return root()->findChild<family::ZovuHub*>();
    }
    std::vector<support::ModalLayer*> openLayers() const {
        std::vector<support::ModalLayer*> out;
        for (auto* layer : root()->findChildren<support::ModalLayer*>())
            if (layer->isVisible() && !layer->isFinished())
                out.push_back(layer);
        return out;
    }
    bool locked() { return test::runTask(SharedPhoneVault::locked()); }

    void signInFamily() {
        startApp();
        const devbackend::DevAccount family = account("family");
        ASSERT_TRUE(formShown());
        signIn(false, family.email, family.password);
        ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s("/parentDashboard"); }, 20000));
    }

    // "Play as kid" for Kiran with a new parent PIN, as the family home's child card starts it.
    void enterKidMode() {
        async::detach(s("walk.playAsKid"),
                      family::startSharedPhone(topPage(), s("family-naidoo"), s("kiran-naidoo"),
                                               s("Kiran Naidoo")));
        ASSERT_TRUE(test::waitUntil([&] { return click(s("kid-mode-protection-pin")); }));
        ASSERT_TRUE(test::waitUntil([&] { return harness->find(s("parent-pin-confirm")); }));
        harness->type(s("parent-pin-field"), kPin);
        harness->type(s("parent-pin-confirm"), kPin);
        ASSERT_TRUE(click(s("parent-pin-confirm-button")));
        ASSERT_TRUE(homeShown()) << navigator->routeNames().join(u' ').toStdString() << " / "
                                 << landing().toStdString();
    }

    bool homeShown() {
        return test::waitUntil(
            [&] {
                return navigator->depth() == kBase && hub() && hub()->kidMode() &&
                       home()->face() == family::PlayerModeScreen::Face::missions &&
                       openLayers().empty();
            },
            20000);
    }

    bool click(const QString& name) {
        for (auto* w : root()->findChildren<QWidget*>(name))
            if (shownIn(w, root())) {
                QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
                return true;
            }
        return false;
    }

    // Where a press left the application: the pages above the Kid Mode home, any sheet or dialog
    // over them, and the hub's tab when the home is on top.
    QString landing() {
        QStringList parts;
        const QStringList routes = navigator->routeNames();
        for (int i = kBase; i < routes.size(); ++i)
            parts << routes[i];
        if (routes.size() != kBase)
            parts << s("[") + pageName(topPage()) + s("]");
        else if (hub())
            parts << s("home tab ") + hub()->tab();
        for (auto* layer : openLayers()) {
            QString title;
            if (auto* sheet = qobject_cast<family::ZovuHubSheet*>(layer))
                if (auto* label = sheet->findChild<QLabel*>())
                    title = label->text();
            parts << s("sheet ") + pageName(layer) + (title.isEmpty() ? QString() : u' ' + title);
        }
        if (auto* notices = root()->findChild<ui::SnackBarHost*>())
            if (!notices->currentText().isEmpty())
                parts << s("notice \"") + notices->currentText() + u'"';
        if (auto* popup = QApplication::activePopupWidget())
            parts << s("popup ") + pageName(popup);
        if (auto* modal = QApplication::activeModalWidget())
            parts << s("dialog ") + pageName(modal);
        return parts.join(s(" / "));
    }

    void settle(int ms = 400) {
        test::pump(ms);
        test::waitUntil([&] { return !home() || !home()->controller().loading(); }, 5000);
    }

    // Back to the Kid Mode home on `tab`: every sheet, popup and page above it closed.
    bool restore(const QString& tab) {
        for (int i = 0; i < 20; ++i) {
            closeOverlays();
            while (navigator->depth() > kBase && navigator->pop()) {
            }
            test::pump(60);
            if (navigator->depth() == kBase && openLayers().empty() && hub())
                break;
        }
        if (!homeShown()) {
            ADD_FAILURE() << "no way back to the Kid Mode home from " << landing().toStdString();
            return false;
        }
        if (hub()->tab() != tab) {
            hub()->go(tab);
            settle(150);
        }
        return hub()->tab() == tab;
    }

    // A menu or dialog that waits for a person in a loop of its own is noted and closed, so the
    // press returns.
    void press(const Control& c) {
        popups.clear();
        QTimer watch;
        watch.setInterval(200);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            for (QWidget* w :
                 {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
                if (w) {
                    popups << s("popup ") + pageName(w);
                    w->close();
                }
        });
        watch.start();
        if (c.action)
            c.action->trigger();
        else
            QTest::mouseClick(c.widget, Qt::LeftButton, {}, c.widget->rect().center());
        settle();
    }

    // The back keys and the mouse's back button on the page shown: each leaves it for the
    // page below or keeps it, never for a page of the parent's.
    void backKeys(const QString& where) {
        struct Back {
            const char* name;
            std::function<void(QWidget*)> send;
        };
        const Back keys[] = {
            {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
            {"Alt+Left", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier); }},
            {"Backspace", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); }},
            {"mouse back", [](QWidget* w) { QTest::mouseClick(w, Qt::BackButton); }}};
        for (const Back& key : keys) {
            QWidget* target = QApplication::focusWidget();
            if (!target || target->window() != root()->window())
                target = topPage();
            if (!target)
                return;
            key.send(target);
            settle(150);
            const QString landed = landing();
            walk << where + s(" · ") + QString::fromLatin1(key.name) + s(" → ") +
                        (landed.isEmpty() ? s("home") : landed);
            expectChildSide(where + u' ' + QString::fromLatin1(key.name));
        }
    }

    // Every page shown is one of the child's; Kid Mode still holds the phone.
    void expectChildSide(const QString& where) {
        if (sharedPhone)
            EXPECT_TRUE(locked()) << "left Kid Mode: " << where.toStdString();
        const QStringList routes = navigator->routeNames();
        ASSERT_FALSE(routes.isEmpty()) << where.toStdString();
        EXPECT_EQ(routes.first(), family::kPlayerModeScreen) << where.toStdString();
        ASSERT_GE(routes.size(), kBase) << where.toStdString();
        EXPECT_EQ(routes[kBase - 1], s("ZovuHub")) << where.toStdString();
        for (const QString& route : routes)
            EXPECT_FALSE(kParentPages.contains(route))
                << where.toStdString() << " opened " << route.toStdString();
        const QString top = pageName(topPage());
        EXPECT_TRUE(kChildPages.contains(top))
            << where.toStdString() << " opened " << top.toStdString();
        if (const auto settings = navigator->currentSettings()) {
            const QVariantMap arguments = settings->arguments.toMap();
            if (arguments.contains(s("childView")))
                EXPECT_TRUE(arguments.value(s("childView")).toBool())
                    << where.toStdString() << " opened the parent's view of "
                    << settings->name.toStdString();
        }
        for (auto* h : root()->findChildren<family::ZovuHub*>())
            EXPECT_TRUE(h->kidMode()) << where.toStdString() << " opened a parent's hub";
        for (auto* layer : openLayers())
            EXPECT_FALSE(kParentSheets.contains(pageName(layer)))
                << where.toStdString() << " opened " << pageName(layer).toStdString();
    }

    void closeOverlays() {
        if (auto* popup = QApplication::activePopupWidget())
            popup->close();
        if (auto* modal = QApplication::activeModalWidget())
            modal->close();
        for (auto* layer : openLayers())
            layer->finish(std::nullopt);
    }

    // Presses each control under `scope()` in turn, `reset` bringing its page back before each.
    // A press that opens a page walks the back keys there, and, from the home, every control of
    // that page once.
    void walkControls(const QString& where, const std::function<QWidget*()>& scope,
                      const std::function<bool()>& reset, const QString& tab) {
        if (!reset()) {
            ADD_FAILURE() << "could not open " << where.toStdString();
            return;
        }
        const int depth = navigator->depth();
        QStringList keys;
        for (const Control& c : controlsOf(scope()))
            keys << c.key;
        for (const QString& key : keys) {
            if (kNotPressed.contains(key.section(u' ', 0, 0)))
                continue;
            const QString label = where + s(": ") + key;
            if (!reset()) {
                // A lesson activity keeps its lesson until a round is done, which no press here
                // finishes: the page cannot be opened afresh, and its other controls stay unwalked.
                EXPECT_EQ(depth, kBase + 1) << "no way back to " << where.toStdString();
                walk << label + s(" (not reached: ") + where + s(" did not open again: ") +
                            landing() + u')';
                continue;
            }
            const std::vector<Control> now = controlsOf(scope());
            const auto found = std::find_if(now.begin(), now.end(),
                                            [&](const Control& c) { return c.key == key; });
            if (found == now.end()) {
                // The page changed its controls since (a load finished, a tab changed).
                walk << label + s(" (gone before it was pressed)");
                continue;
            }
            if (qEnvironmentVariableIsSet("TESSALY_WALK_TRACE"))
                std::cerr << "walk: " << label.toStdString() << std::endl;
            press(*found);
            walk << label + s(" → ") + (popups + QStringList{landing()}).join(s(" / "));
            expectChildSide(label);
            if (navigator->depth() <= depth)
                continue;
            backKeys(label);
            const QString page = pageName(topPage());
            if (depth != kBase || walkedPages.contains(page))
                continue;
            walkedPages.insert(page);
            const int pageDepth = navigator->depth();
            walkControls(
                page, [this] { return topPage(); },
                [this, tab, key, page, pageDepth] {
                    // Opened afresh each time: a press may have changed what the page shows. A
                    // lesson still closing from the last press may let a first tap pass.
                    for (int attempt = 0; attempt < 3; ++attempt) {
                        if (!restore(tab))
                            return false;
                        for (const Control& c : controlsOf(root()))
                            if (c.key == key) {
                                press(c);
                                break;
                            }
                        if (test::waitUntil([&] {
                                return navigator->depth() == pageDepth &&
                                       pageName(topPage()) == page;
                            }))
                            return true;
                    }
                    return false;
                },
                tab);
        }
    }

    void walkTab(const QString& tab) {
        walkControls(
            tab, [this] { return root(); }, [this, tab] { return restore(tab); }, tab);
    }

    // Everything the child's side sent carried the child's credential, or none; never one the
    // parent's side sent.
    void expectOnlyChildCredentials(const QSet<QByteArray>& parents, const QByteArray& child) {
        int withCredential = 0;
        for (const SentRequest& r : sent) {
            if (r.authorization.isEmpty())
                continue;
            ++withCredential;
            EXPECT_FALSE(parents.contains(r.authorization))
                << r.method.toStdString() << ' ' << r.path.toStdString()
                << " carried the parent's credential";
            EXPECT_EQ(r.authorization, "Bearer " + child)
                << r.method.toStdString() << ' ' << r.path.toStdString();
        }
        EXPECT_GT(withCredential, 0);
    }

    void printWalk() const {
        for (const QString& line : walk)
            std::cout << "  " << line.toStdString() << '\n';
    }

    inline static const QString kPin = s("246810");
    // The Kid Mode home and the hub over it.
    static constexpr int kBase = 2;
    // The child's pages, by the page widget's name: the Kid Mode home, the hub over it, and
    // what their controls open (the lesson and its activities, the arcade, the calendar, the
    // learning galaxy and its stories, my stuff, messages from home).
    inline static const QSet<QString> kChildPages{s("ZovuHub"),
                                                  s("childLessonLaunch"),
                                                  s("EyeKineticsScreen"),
                                                  s("PerceptReadingScreen"),
                                                  s("PerceptSpellingScreen"),
                                                  s("PerceptSpellingAdvancedScreen"),
                                                  s("SpellingScreen"),
                                                  s("TicketScreen"),
                                                  s("ReadingScreen"),
                                                  s("arcade-hub-page-holder"),
                                                  s("arcade-scope-guard"),
                                                  s("SharedCalendarScreen"),
                                                  s("LearningHubScreen"),
                                                  s("session-scoped-content"),
                                                  s("kid-stuff-screen"),
                                                  s("FamilyEngagementScreen")};
    // The parent's pages, by route.
    inline static const QSet<QString> kParentPages{
        s("/parentDashboard"),       s("PlayerPracticeWorkspace"), s("PlayerDevicesScreen"),
        s("PlayerPairingScreen"),    s("TeamShopScreen"),          s("SchoolProgressScreen"),
        s("FamilyCardActionScreen"), s("FamilyHubScreen"),         s("/apiLogin")};
    inline static const QSet<QString> kParentSheets{s("zovu-catalogue-sheet")};
    // Parent Mode and the device's sign-out leave Kid Mode: each is pressed on its own, last.
    // The language picker only re-labels the page; it is pressed once, after the walk.
    inline static const QSet<QString> kNotPressed{
        s("kid-mode-parent-mode"), s("player-home-parent-return"), s("zovu-device-help"),
        s("player-home-device-help"), s("tessaly-language-picker")};

    std::vector<SentRequest> sent;
    QStringList walk;
    QSet<QString> walkedPages;
    bool sharedPhone = true;
    QStringList popups;

    // Every tab of the child's hub walked, the back keys on the home, then the device's
    // sign-out, which leaves nothing of anyone signed in.
    void walkEverything(const QSet<QByteArray>& parents, const QByteArray& child) {
        for (const QString& tab :
             {family::zovu_tab::kHome, family::zovu_tab::kPlay, family::zovu_tab::kDo,
              family::zovu_tab::kRewards, family::zovu_tab::kMe, family::zovu_tab::kWorlds}) {
            SCOPED_TRACE(tab.toStdString());
            ASSERT_NO_FATAL_FAILURE(walkTab(tab));
        }
        ASSERT_TRUE(restore(family::zovu_tab::kHome));
        backKeys(s("Home"));
        for (const char* language : {"Afrikaans", "English"}) {
            for (const Control& c : controlsOf(root()))
                if (c.action && c.key.startsWith(s("tessaly-language-picker")) &&
                    c.action->text() == QLatin1String(language))
                    press(c);
            walk << s("Home: language ") + QLatin1String(language) + s(" → ") + landing();
            expectChildSide(s("language"));
        }
        expectOnlyChildCredentials(parents, child);

        bool signedOut = false;
        for (const Control& c : controlsOf(root()))
            if (c.action && c.key.startsWith(s("zovu-device-help"))) {
                press(c);
                signedOut = true;
                break;
            }
        ASSERT_TRUE(signedOut);
        ASSERT_TRUE(test::waitUntil(
            [&] { return navigator->routeNames() == QStringList{s("/apiLogin")}; }, 20000))
            << navigator->routeNames().join(u' ').toStdString();
        walk << s("Home: Device help > Sign out of this device → /apiLogin");
        EXPECT_FALSE(locked());
        for (const QString& key : secure->values.keys())
            EXPECT_FALSE(key.contains(s("token"), Qt::CaseInsensitive) &&
                         !secure->values.value(key).isEmpty())
                << key.toStdString() << " kept after the sign-out";
        printWalk();
    }
};

TEST_F(KidModeWalk, EveryControlOfTheChildsPagesStaysOnTheChildsSide) {
    ASSERT_NO_FATAL_FAILURE(signInFamily());
    QSet<QByteArray> parents;
    for (const SentRequest& r : sent)
        if (!r.authorization.isEmpty())
            parents.insert(r.authorization);
    ASSERT_FALSE(parents.isEmpty());
    ASSERT_NO_FATAL_FAILURE(enterKidMode());
    const std::optional<QString> child = test::runTask(SharedPhoneVault::childToken());
    ASSERT_TRUE(child && !child->isEmpty());
    sent.clear();
    walkEverything(parents, child->toUtf8());
}

// A child's own device, paired with the code the parent made: the same pages, the same walk.
TEST_F(KidModeWalk, APairedDeviceOffersOnlyTheChildsPages) {
    sharedPhone = false;
    const QString parent = family::dev_session::familyJwt(*backend);
    const Json pairing = family::dev_session::call(
        "POST", backend->origin() + s("/v1/families/family-naidoo/players/kiran-naidoo/pairing"),
        Json::object(), parent);
    const QString code = json::toQString(json::member(pairing, "code"));
    ASSERT_FALSE(code.isEmpty());
    QSet<QByteArray> parents;
    for (const SentRequest& r : sent)
        if (!r.authorization.isEmpty())
            parents.insert(r.authorization);
    ASSERT_FALSE(parents.isEmpty());

    startApp();
    ASSERT_TRUE(formShown());
    ASSERT_TRUE(click(s("auth-login-as-student")));
    ASSERT_TRUE(test::waitUntil([&] { return harness->find(s("player-pairing-code")); }));
    harness->type(s("player-pairing-code"), code);
    ASSERT_TRUE(click(s("player-pairing-submit")));
    ASSERT_TRUE(homeShown()) << navigator->routeNames().join(u' ').toStdString();
    const std::optional<QString> child = test::runTask(TokenStore().readToken());
    ASSERT_TRUE(child && !child->isEmpty());
    sent.clear();
    walkEverything(parents, child->toUtf8());
}

// A restart in Kid Mode comes back to the child's home; Parent Mode refuses a wrong PIN and
// leaves with the right one.
TEST_F(KidModeWalk, ARestartStaysInKidModeAndOnlyTheParentPinLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(signInFamily());
    ASSERT_NO_FATAL_FAILURE(enterKidMode());

    // A new start: the pages go, the preferences, the database and the secure store stay.
    startApp();
    ASSERT_TRUE(homeShown()) << navigator->routeNames().join(u' ').toStdString();
    EXPECT_TRUE(locked());

    struct Attempt {
        const char* pin;
        bool leaves;
    };
    for (const Attempt& attempt : {Attempt{"000000", false}, Attempt{"246810", true}}) {
        SCOPED_TRACE(attempt.pin);
        ASSERT_TRUE(test::waitUntil([&] { return click(s("kid-mode-parent-mode")); }));
        ASSERT_TRUE(test::waitUntil([&] { return harness->find(s("parent-pin-field")); }));
        harness->type(s("parent-pin-field"), s(attempt.pin));
        ASSERT_TRUE(click(s("parent-pin-confirm-button")));
        if (attempt.leaves) {
            ASSERT_TRUE(test::waitUntil(
                [&] { return navigator->routeNames() == QStringList{s("/parentDashboard")}; },
                20000))
                << navigator->routeNames().join(u' ').toStdString();
            EXPECT_FALSE(locked());
        } else {
            test::pump(1500);
            EXPECT_TRUE(locked());
            EXPECT_TRUE(homeShown()) << landing().toStdString();
            EXPECT_TRUE(harness->visibleText().contains(s("That PIN was not accepted")))
                << harness->visibleText().toStdString();
        }
    }
}

// A notice the Kid Mode home gives while another of the child's pages lies over it (the
// calendar's "Open activity" of a lesson with nothing left to play) is seen over that page.
TEST_F(KidModeWalk, TheHomesNoticeShowsOverThePageOnTop) {
    ASSERT_NO_FATAL_FAILURE(signInFamily());
    ASSERT_NO_FATAL_FAILURE(enterKidMode());
    hub()->openCalendar();
    ASSERT_TRUE(test::waitUntil([&] { return pageName(topPage()) == s("SharedCalendarScreen"); }));
    home()->openLesson(QString());
    auto* notices = root()->findChild<ui::SnackBarHost*>();
    ASSERT_NE(notices, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !notices->currentText().isEmpty(); }));
    EXPECT_TRUE(notices->isVisible());
    const QPoint centre = notices->geometry().center();
    QWidget* seen = root()->childAt(notices->mapTo(root(), notices->rect().center()));
    EXPECT_TRUE(seen && (seen == notices || notices->isAncestorOf(seen)))
        << "covered by " << (seen ? pageName(seen).toStdString() : std::string("nothing")) << " at "
        << centre.x() << ',' << centre.y();
}

} // namespace
