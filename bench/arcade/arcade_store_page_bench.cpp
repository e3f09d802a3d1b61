// The Razur store page with 500 store looks whose 40 artworks are already in the artwork cache:
// its first paint (built, laid out and drawn once, at 1280 by 720), and one change of page of
// the collection grid (target: one frame, 16 ms). Run by hand:
// QT_QPA_PLATFORM=offscreen build/bench/bench_arcade_store_page.
#include "app/core/http/http_transport.h"
#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/store_asset_cache.h"
#include "app/features/gamification/arcade/store_catalogue_cache.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards_display.h"
#include "app/features/gamification/student_game_summary.h"
#include "app/screens/gamification/arcade/widgets/arcade_store_content.h"
#include "app/utils/student_asset_utils.h"
#include "bench/support/bench_db.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

// With 40 artworks for 500 looks, looks 0, 40, 80 and so on up to 480 show the same picture:
// artworks 0 to 19 serve 13 looks each, and 20 to 39 serve 12.
constexpr int kLooks = 500;
constexpr int kArtworks = 40;
const QString kOrigin = QStringLiteral("http://127.0.0.1:9");

// The SHA-256 as 64 lower-case hex characters. The constructor uses it twice: on a picture's bytes
// for its address, and on that address for the name of the stored file.
QString hexDigest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The artwork folder with 40 stored pictures, and the looks that show them.
struct StoreFixture {
    // The order of the members matters. The database is made in this folder and the account store
    // takes the database, so each must already exist. Destruction runs the other way, so the
    // folder goes last, after the members that work in it.
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database = bench::makeBenchDatabase(dir);
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        database.get(), [](const QString&) {},
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }}};
    std::unique_ptr<ArcadeCloudService> cloud = offlineCloud();
    std::unique_ptr<StoreAssetCache> artwork;
    std::unique_ptr<gamification::RewardsDisplayLoader> rewards;
    std::shared_ptr<http::HttpTransport> transport = std::make_shared<http::HttpTransport>();
    QList<ArcadeCosmetic> looks;

    // A cloud service without a session: the store page only shows.
    static std::unique_ptr<ArcadeCloudService> offlineCloud() {
        ArcadeCloudService::Dependencies d;
        d.readSession = []() -> QCoro::Task<std::optional<ArcadeCloudSession>> {
            co_return std::nullopt;
        };
        d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return false; };
        // The unreachable co_return makes this lambda a coroutine, so the exception is kept in the
        // task and reaches whoever awaits it. Without it the lambda would throw at the call
        // itself.
        d.send = [](http::HttpRequest) -> QCoro::Task<http::HttpResponse> {
            throw std::runtime_error("no network here");
            co_return http::HttpResponse{};
        };
        d.gatewayBaseUrl = [] { return kOrigin + QStringLiteral("/v1"); };
        // This one and the database link are plain functions, so a use of either throws at the
        // call.
        d.accounts = []() -> gamification::RewardAccountStore& {
            throw std::runtime_error("unused");
        };
        d.database = []() -> db::DBHelper& { throw std::runtime_error("unused"); };
        return std::make_unique<ArcadeCloudService>(std::move(d));
    }

    StoreFixture() {
        utils::AssetManifestCache::setBundleFolder(QStringLiteral(TESSALY_BENCH_DATA));
        bench::run(database->open());
        gamification::GameSummarySources sources;
        sources.database = database.get();
        sources.accounts = &accounts;
        sources.refreshPlayer = [](const QString&) {};
        sources.remoteXp = [](QString) -> QCoro::Task<Json> { co_return Json::object(); };
        sources.now = [] { return QDateTime::currentDateTime(); };
        sources.remoteChecked = std::make_shared<QHash<QString, QDateTime>>();
        // The loader is given raw pointers to the database, the accounts and the cloud service. It
        // is declared after all three, so it is destroyed before them.
        rewards =
            std::make_unique<gamification::RewardsDisplayLoader>(gamification::RewardsDisplayLinks{
                {database.get(), &accounts, cloud.get()}, sources, {}});
        const QString folder = dir.filePath(QStringLiteral("store-artwork-v1"));
        QDir().mkpath(folder);
        QStringList addresses;
        for (int i = 0; i < kArtworks; ++i) {
            QImage image(256, 256, QImage::Format_ARGB32);
            // The hues run from 0 to 351 in steps of 9, inside the 0 to 359 that fromHsv takes.
            // Forty different colours give forty different PNGs, and so forty different addresses;
            // equal pictures would share one.
            image.fill(QColor::fromHsv(i * 9, 160, 230));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            const QString address = kOrigin + QStringLiteral("/store/assets/") + hexDigest(png) +
                                    QStringLiteral(".png");
            // The file is named after the digest of the whole address, not of the picture, so a
            // change to kOrigin or to the path changes the file names too.
            QFile file(QDir(folder).filePath(hexDigest(address.toUtf8()) + QStringLiteral(".png")));
            file.open(QIODevice::WriteOnly);
            file.write(png);
            addresses << address;
        }
        StoreAssetCache::Options o;
        o.folder = folder;
        o.gateway = QUrl(kOrigin);
        o.transport = std::make_shared<http::HttpTransport>();
        // Made only after the 40 files are written, so the cache starts over a full folder.
        artwork = std::make_unique<StoreAssetCache>(o);
        const CosmeticKind kinds[] = {CosmeticKind::badge, CosmeticKind::frame,
                                      CosmeticKind::avatar, CosmeticKind::theme,
                                      CosmeticKind::title};
        for (int i = 0; i < kLooks; ++i) {
            ArcadeCosmetic look;
            // The number is padded to 32 hex digits: look 0 ends in 1, look 9 in a, and look 499
            // in 1f4, which is 500.
            look.id = QStringLiteral("store_%1").arg(i + 1, 32, 16, QLatin1Char('0'));
            look.name = QStringLiteral("Look %1").arg(i + 1);
            look.description = QStringLiteral("A look from the store for an explorer.");
            // Each kind gets 100 looks. As 40 is a multiple of 5, an artwork stays with one kind:
            // looks 7, 47 and 87 share artwork 7 and are all avatars.
            look.kind = kinds[i % 5];
            look.price = 1 + i % 40;
            look.serverItem = true;
            look.assetPath = addresses.at(i % kArtworks);
            // Only the values 0 to 6 occur, so many looks tie and the list is not handed over in
            // sort order.
            look.sortOrder = i % 7;
            looks.append(look);
        }
    }

    // Apart from the transport, the components are raw pointers into the fixture, so a page must
    // not outlive it. Both benchmarks declare the fixture first.
    ArcadeStoreServices services() const {
        ArcadeStoreServices s;
        s.components = {rewards.get(), artwork.get(), cloud.get(), transport};
        s.guardedLoad = guardedCatalogueLoad(gamification::PresentationGuard{});
        return s;
    }
    ArcadeStoreInputs inputs() const {
        DodarAderur::Fields f;
        f.usesRewardAccount = true;
        // The three amounts belong together: 20000 earned less 0 spent leaves the balance of
        // 20000. Change them as a set.
        f.accountEarnedUnits = 20000;
        f.accountSpentUnits = 0;
        f.accountBalanceUnits = 20000;
        f.storeItems = looks;
        ArcadeStoreInputs in;
        in.wallet = DodarAderur(std::move(f));
        in.studentSlug = QStringLiteral("ana");
        return in;
    }
};

void BM_StorePageFirstPaint(benchmark::State& state) {
    StoreFixture fixture;
    for (auto _ : state) {
        // A new page each time, since a second paint of the same page would leave out the building
        // and the layout. The fixture stays outside the loop and is not timed.
        ArcadeStoreContent page(fixture.services(), fixture.inputs());
        page.resize(1280, 720);
        page.show();
        QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
        page.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        // Events the page has posted are run off the clock, while the page still lives. The page
        // itself is destroyed after the clock resumes, so that cost is part of the figure.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StorePageFirstPaint)->Unit(benchmark::kMillisecond);

void BM_StorePageChange(benchmark::State& state) {
    StoreFixture fixture;
    ArcadeStoreContent page(fixture.services(), fixture.inputs());
    page.resize(1280, 720);
    page.show();
    // Let the cached artworks arrive once.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    // Starts at 1 because a change to the page already shown would measure no change. With a last
    // page of 3 the order is 1, 2, 3, 0, 1.
    int next = 1;
    for (auto _ : state) {
        page.setPage(next);
        page.render(&frame);
        // The cards of the page before go in the same turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(frame.bits());
        next = next == page.lastPage() ? 0 : next + 1;
    }
}
BENCHMARK(BM_StorePageChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // An empty sink keeps the cost of writing log lines out of the timings.
    setDebugLogSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
