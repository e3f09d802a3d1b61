#include "app/features/report_cards/report_card_cache.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"

namespace tessaly::report_cards {

ReportCardCache::ReportCardCache(Preferences* preferences, std::optional<QString> syncScope,
                                 QString scope)
    : preferences_(preferences), syncScope_(std::move(syncScope)), scope_(std::move(scope)) {}

QCoro::Task<ReportCardCache> ReportCardCache::forStudent(QString scope, Preferences* preferences,
                                                         SyncScopeResolver resolveScope) {
    std::optional<QString> syncScope;
    if (resolveScope) {
        auto resolve = resolveScope();
        syncScope = co_await std::move(resolve);
    }
    ReportCardCache cache(preferences, std::move(syncScope), std::move(scope));
    co_return cache;
}

QString ReportCardCache::keyOf(const QString& section) const {
    const Json key = Json::array({syncScope_ ? Json(json::toStd(*syncScope_)) : Json(nullptr),
                                  json::toStd(scope_), json::toStd(section)});
    return QStringLiteral("report_card_v1:") + QString::fromUtf8(json::dump(key));
}

QCoro::Task<std::optional<Json>> ReportCardCache::read(QString section) const {
    if (!syncScope_ || !preferences_)
        co_return std::nullopt;
    const std::optional<QString> text = preferences_->getString(keyOf(section));
    if (!text)
        co_return std::nullopt;
    co_return json::parse(text->toUtf8());
}

QCoro::Task<QList<Json>> ReportCardCache::rows(QString section) const {
    auto reading = read(std::move(section));
    const std::optional<Json> value = co_await std::move(reading);
    QList<Json> out;
    if (value && value->is_array()) {
        for (const Json& item : *value) {
            if (item.is_object())
                out.append(item);
        }
    }
    co_return out;
}

QCoro::Task<void> ReportCardCache::write(QString section, Json value) const {
    if (!syncScope_ || !preferences_)
        co_return;
    QString text;
    try {
        text = QString::fromUtf8(json::dump(value));
    } catch (...) {
        co_return; // a value that cannot be encoded is not stored
    }
    try {
        auto store = preferences_->setString(keyOf(section), text);
        co_await std::move(store);
    } catch (...) {
        debugLog(QStringLiteral("[report-cards] cache not stored: ") +
                 logErrorText(std::current_exception()));
    }
}

void SectionWatch::cancel() {
    if (anchor_)
        delete anchor_.data();
}

namespace {

struct SectionRun {
    QList<Json> fallback;
    SectionLoader readSaved;
    SectionLoader fetchOnline;
    SectionHandler onSection;
    std::function<void()> onEnd;
    SectionLimits limits;
};

QCoro::Task<QList<Json>> callLoader(SectionLoader loader) {
    auto task = loader();
    co_return co_await std::move(task);
}

async::OwnedTask runSection(QObject* anchor, std::shared_ptr<SectionRun> run) {
    RowsSection first;
    try {
        auto saved = async::withTimeout(callLoader(run->readSaved), run->limits.saved,
                                        QStringLiteral("saved section"));
        first.value = co_await std::move(saved);
    } catch (...) {
        first.value = run->fallback;
        first.cacheFailed = true;
    }
    first.loading = true;
    const QPointer<QObject> alive(anchor);
    if (run->onSection)
        run->onSection(first);
    // A listener that went with the first emission asks for nothing online.
    if (!alive)
        co_return;
    RowsSection second;
    try {
        auto online = async::withTimeout(callLoader(run->fetchOnline), run->limits.online,
                                         QStringLiteral("online section"));
        second.value = co_await std::move(online);
    } catch (...) {
        second.value = first.value;
        second.remoteFailed = true;
        second.cacheFailed = first.cacheFailed;
    }
    if (run->onSection)
        run->onSection(second);
    if (!alive)
        co_return;
    if (run->onEnd)
        run->onEnd();
    if (alive)
        alive->deleteLater();
}

} // namespace

SectionWatch loadReportCardSection(QObject* owner, QList<Json> fallback, SectionLoader readSaved,
                                   SectionLoader fetchOnline, SectionHandler onSection,
                                   std::function<void()> onEnd, SectionLimits limits) {
    auto* anchor = new QObject(owner);
    auto run = std::make_shared<SectionRun>();
    run->fallback = std::move(fallback);
    run->readSaved = std::move(readSaved);
    run->fetchOnline = std::move(fetchOnline);
    run->onSection = std::move(onSection);
    run->onEnd = std::move(onEnd);
    run->limits = limits;
    async::detach(QStringLiteral("report_cards.section"), runSection(anchor, run));
    return SectionWatch(anchor);
}

} // namespace tessaly::report_cards
