// A test page (no product screen) that hosts the Razur store page of a learner of the
// development back-end, as the arcade hub will host it: it buys and equips through the Razur
// store, replaces the wallet it shows and tells what happened. It starts the back-end in this
// process and signs the centre's staff in.
//   arcade_store_test_page [--learner SLUG] [--afrikaans] [--width W] [--unavailable]
//                          [--screenshot FILE]
#include "app/config/gateway_config.h"
#include "app/core/detach.h"
#include "app/core/http/http_transport.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/arcade/store_catalogue_cache.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/play/lesson_fonts.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/arcade_store_content.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/utils/student_asset_utils.h"
#include "tests/support/temp_database.h"
#include "tools/dev_backend/dev_backend.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

using namespace tessaly;

namespace {

// Sends the request and runs a local event loop until the reply has finished, so main can sign in
// step by step. An answer that is not JSON becomes a discarded value instead of an exception, and
// text() turns that into an empty string.
Json post(QNetworkAccessManager& nam, const QString& url, const Json& body) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    // Connected before the loop starts, as the loop has no other way to end.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return answer;
}

// Gives an empty string when the answer is not an object, the key is missing or the value is not a
// string. The checks run in this order because looking up a key in a const value needs an object
// that has it.
QString text(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

// Lets main, which is not a coroutine, wait for a task. The result is dropped and a failure ends
// the wait just as success does, so callers carry on with whatever state they had before.
template <class T> void wait(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    // The lambda holds its captures by reference, and the coroutine uses them through the lambda
    // object. Both stay alive because this function does not return before the coroutine has set
    // done.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    // A task that finishes without suspending has already called quit, which does nothing to a
    // loop that is not yet running. Entering the loop then would wait for ever, so done is checked
    // first.
    if (!done)
        loop.exec();
}

// Keeps the language in memory only. A choice made in the window lasts for the run and never
// reaches the real preferences.
class Remembered : public ui::LanguagePreference {
public:
    explicit Remembered(QString code) : code_(std::move(code)) {}
    QCoro::Task<std::optional<QString>> read() override {
        std::optional<QString> code = code_;
        co_return code;
    }
    QCoro::Task<void> write(QString code) override {
        code_ = std::move(code);
        co_return;
    }

private:
    QString code_;
};

// The hub's side of the page: its wallet, busy flag and buy-or-equip action.
struct StoreHost {
    arcade::RazurStore store;
    arcade::ArcadeCloudService* cloud = nullptr;
    // The page and the status label stay null until the navigator builds the route in main. Both
    // belong to the widget tree, so the host only points at them.
    arcade::ArcadeStoreContent* page = nullptr;
    QLabel* status = nullptr;
    bool afrikaans = false;
    // Kept whole between updates, because the page is always given the full set: the callbacks and
    // learner slug filled in by main go along with each new wallet.
    arcade::ArcadeStoreInputs inputs;

    void show(arcade::DodarAderur wallet, bool busy) {
        inputs.wallet = std::move(wallet);
        inputs.busy = busy;
        page->setInputs(inputs);
    }
    // The item is taken by value, as the coroutine goes on after the caller's click handler has
    // returned.
    QCoro::Task<void> purchase(arcade::ArcadeCosmetic item) {
        // A copy of the wallet from before the attempt. It decides between equipping and buying,
        // and it is what the page goes back to if the attempt fails.
        const arcade::DodarAderur wallet = inputs.wallet;
        const bool owned = wallet.owns(item);
        // An owned look needs a wallet that can equip, any other look one that can buy. The busy
        // flag is set before the first suspension, so a second click during a purchase ends here.
        if (inputs.busy || (owned ? !wallet.canEquip() : !wallet.canPurchase()))
            co_return;
        show(wallet, true);
        try {
            // Only the chosen branch is called, so an owned look never starts a purchase.
            // Equipping needs just the id, while buying passes the whole item with the price that
            // was shown.
            auto change = owned ? store.equip(item.id) : store.purchaseProduct(item);
            arcade::DodarAderur next = co_await std::move(change);
            if (arcade::physicalReward(item))
                status->setText(item.name + (afrikaans ? QStringLiteral(" ingeruil! Haal dit by "
                                                                        "jou sentrum af.")
                                                       : QStringLiteral(" redeemed! Collect it "
                                                                        "at your centre.")));
            else
                status->clear();
            // Wallet and busy flag change in one update, so the page never shows the new balance
            // with its buttons still locked.
            show(std::move(next), false);
        } catch (...) {
            // The general sentence comes first and the actual reason follows in brackets. The
            // current exception can only be read inside this handler.
            status->setText((afrikaans ? QStringLiteral("Jou aankoop is nie voltooi nie. Jou "
                                                        "gestoorde versameling is veilig.")
                                       : QStringLiteral("Your purchase was not completed. Your "
                                                        "saved collection is safe.")) +
                            QStringLiteral("  (") + userErrorText(std::current_exception()) +
                            QLatin1Char(')'));
            // The label is also the timer's context object: if the window closes within the four
            // seconds, the timer is dropped and the pointer is not used.
            QTimer::singleShot(4000, status, [label = status] { label->clear(); });
            // Shows the earlier wallet again and releases the page, so the learner can try once
            // more.
            show(wallet, false);
        }
    }
};

} // namespace

// Each stage needs the one before it: back-end, addresses, sign-in, database, account, wallet,
// window. Exit code 1 means the back-end could not listen, 2 that no session came out of the
// sign-in.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({QStringLiteral("learner"), QStringLiteral("learner slug"),
                    QStringLiteral("slug"), QStringLiteral("kiran-naidoo")});
    args.addOption({QStringLiteral("afrikaans"), QStringLiteral("Afrikaans interface")});
    args.addOption({QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("w"),
                    QStringLiteral("1280")});
    args.addOption({QStringLiteral("unavailable"), QStringLiteral("show an unavailable wallet")});
    args.addOption({QStringLiteral("screenshot"), QStringLiteral("save a picture and quit"),
                    QStringLiteral("file")});
    args.process(app);
    const bool afrikaans = args.isSet(QStringLiteral("afrikaans"));

    utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_PAGE_DATA));
    play::registerLessonFonts(QStringLiteral(TESSALY_PAGE_DATA));

    // Holds the back-end's data, the database and the artwork, so each run starts empty. Declared
    // before the objects that use it, it is removed only after they have been destroyed.
    QTemporaryDir folder;
    devbackend::DevBackend backend({folder.filePath(QStringLiteral("backend"))});
    if (!backend.listen())
        return 1;
    // Starts from the addresses of the build and replaces just the gateway. The override holds for
    // the whole process and is withdrawn at the end of main.
    config::BackendUrls urls = config::BackendUrls::fromBuild();
    urls.gatewayBaseUrl = backend.origin();
    config::BackendUrls::setOverride(urls);
    devbackend::DevAccount staff;
    // Takes the first centre staff account; once an email has been found, later matches are passed
    // over.
    for (const devbackend::DevAccount& a : backend.accounts())
        if (a.kind == QLatin1String("centre staff") && staff.email.isEmpty())
            staff = a;
    QNetworkAccessManager nam;
    // Signing in takes two steps: the login gives a token, and the gateway exchanges that for the
    // one the session is read from.
    const Json login = post(
        nam, backend.legacyBase() + QStringLiteral("/auth/login"),
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    const Json exchanged =
        post(nam, backend.origin() + QStringLiteral("/v1/auth/exchange-corvanta-token"),
             Json{{"sanctumToken", text(login, "token").toStdString()},
                  {"email", staff.email.toStdString()}});
    const QString token = text(exchanged, "tessalyJwt");
    const auto session = arcade::ArcadeCloudSession::fromToken(token);
    // The helpers above raise nothing for an unreadable answer, so a failed step travels on as an
    // empty token as far as this check.
    if (!session)
        return 2;

    db::DBHelper database(test::applicationSchema(folder.filePath(QStringLiteral("tessaly.db"))));
    wait(database.open());
    wait(database.ensureTablesExist());
    wait(database.ensureGameProgressTable());
    // The account store and the page's catalogue cache are both given this one scope, so they look
    // under the same staff session.
    const QString scope = session->rewardsScopeKey();
    gamification::RewardAccountStore accounts(gamification::RewardAccountStore::Dependencies{
        &database, [](const QString&) {},
        [scope]() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> now = scope;
            co_return now;
        }});
    auto transport = std::make_shared<http::HttpTransport>();
    arcade::ArcadeCloudService::Dependencies d;
    // Returns the session made at start-up each time; it is never renewed during the run.
    d.readSession = [session]() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
        const std::optional<arcade::ArcadeCloudSession> s = session;
        co_return s;
    };
    d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return true; };
    d.send = [transport](http::HttpRequest request) { return transport->send(std::move(request)); };
    // The cloud service gets the address with /v1, whereas the artwork and catalogue caches below
    // are given the bare origin.
    const QString gateway = backend.origin() + QStringLiteral("/v1");
    d.gatewayBaseUrl = [gateway] { return gateway; };
    // The service receives references to objects on main's stack. They are declared before it and
    // so outlive it, an order that has to be kept.
    d.accounts = [&accounts]() -> gamification::RewardAccountStore& { return accounts; };
    d.database = [&database]() -> db::DBHelper& { return database; };
    arcade::ArcadeCloudService cloud(std::move(d));
    const QString learner = args.value(QStringLiteral("learner"));
    // The arcade caches the learner's account before its store shows.
    wait(cloud._syncRewardAccount(*session, learner, false));

    arcade::StoreAssetCache::Options artOptions;
    artOptions.folder = folder.filePath(QStringLiteral("store-artwork-v1"));
    artOptions.gateway = QUrl(backend.origin());
    artOptions.transport = transport;
    arcade::StoreAssetCache artwork(artOptions);
    gamification::GameSummarySources sources;
    sources.database = &database;
    sources.accounts = &accounts;
    sources.refreshPlayer = [](const QString&) {};
    // Remote points are always an empty object and refreshing a player does nothing, so these two
    // sources add nothing from outside to the figures.
    sources.remoteXp = [](QString) -> QCoro::Task<Json> { co_return Json::object(); };
    sources.now = [] { return QDateTime::currentDateTime(); };
    sources.remoteChecked = std::make_shared<QHash<QString, QDateTime>>();
    gamification::RewardsDisplayLoader rewards(
        gamification::RewardsDisplayLinks{{&database, &accounts, &cloud}, sources, {}});
    arcade::StoreCatalogueCache catalogueCache(database, [&backend] { return backend.origin(); });

    // Only the store and the cloud service are set here; the remaining members keep their defaults
    // until the route is built.
    StoreHost host{arcade::RazurStore(learner, {&database, &accounts, &cloud}), &cloud};
    host.afrikaans = afrikaans;
    // Also the fallback: if the read below fails, wait swallows the error and the page opens with
    // this default wallet.
    arcade::DodarAderur wallet = arcade::DodarAderur::defaultAppearance();
    if (args.isSet(QStringLiteral("unavailable")))
        wallet = arcade::DodarAderur::unavailableWallet();
    else {
        // The lambda captures nothing and takes the store by value, so all that the coroutine
        // needs lives in its own frame. The pointer is valid because main waits for the end.
        auto read = [](arcade::RazurStore store, arcade::DodarAderur* out) -> QCoro::Task<void> {
            auto wallet = store.read();
            *out = co_await std::move(wallet);
        };
        wait(read(host.store, &wallet));
    }

    ui::TessalyLanguageScope::Options language;
    language.deviceLocale = afrikaans ? QStringLiteral("af_ZA") : QStringLiteral("en_ZA");
    language.preference =
        std::make_shared<Remembered>(afrikaans ? QStringLiteral("af") : QStringLiteral("en"));
    // Named routes lead nowhere here. The one page is pushed below with its own builder.
    auto* nav = new app::Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; });
    ui::TessalyLanguageScope window(nav, language);
    window.setWindowTitle(QStringLiteral("Razur store test page"));
    window.resize(args.value(QStringLiteral("width")).toInt(), 720);

    // The builder refers to main's locals, which remain valid until the event loop has ended. It
    // is also where the host receives its label and page, without which no purchase could be
    // shown.
    nav->push(
        [&]() -> QWidget* {
            auto* backdrop = new arcade::SpaceBackdrop(wallet);
            auto* column = new QVBoxLayout(backdrop->content());
            column->setContentsMargins(24, 16, 24, 0);
            host.status = new QLabel(backdrop->content());
            host.status->setObjectName(QStringLiteral("storeHostStatus"));
            host.status->setStyleSheet(QStringLiteral("color:#FFD782;font-weight:bold;"));
            column->addWidget(host.status);
            arcade::ArcadeStoreServices services;
            services.components = {&rewards, &artwork, &cloud, transport};
            services.cache = &catalogueCache;
            services.resolveScope = [scope]() -> QCoro::Task<std::optional<QString>> {
                const std::optional<QString> now = scope;
                co_return now;
            };
            services.guardedLoad = arcade::guardedCatalogueLoad(gamification::PresentationGuard{});
            // The host's inputs are completed before the page is constructed from them. The later
            // updates send the same object again, so a callback missing here would be missing
            // throughout.
            host.inputs.wallet = wallet;
            host.inputs.studentSlug = learner;
            host.inputs.onPurchase = [&host](arcade::ArcadeCosmetic item) {
                return host.purchase(std::move(item));
            };
            host.inputs.loadCatalogue = [&cloud, learner] { return cloud.storeCatalogue(learner); };
            host.page = new arcade::ArcadeStoreContent(
                services, host.inputs, afrikaans ? QStringLiteral("af") : QStringLiteral("en"),
                backdrop->content());
            column->addWidget(host.page, 1);
            return backdrop;
        },
        QStringLiteral("test page"));
    window.show();
    if (args.isSet(QStringLiteral("screenshot"))) {
        const QString file = args.value(QStringLiteral("screenshot"));
        // The picture is taken after a fixed three seconds, not when loading has finished. The
        // file name is copied because this block is left long before the timer fires.
        QTimer::singleShot(3000, &app, [&window, file, &app] {
            window.grab().save(file);
            app.quit();
        });
    }
    const int code = app.exec();
    // Withdrawn once the event loop has ended and before the back-end is destroyed, so the
    // override does not outlast the server it points to.
    config::BackendUrls::setOverride(std::nullopt);
    return code;
}
