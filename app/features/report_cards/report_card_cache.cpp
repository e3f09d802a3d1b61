#include "app/features/report_cards/report_card_cache.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/serial_work.h"
#include "app/core/user_errors.h"

namespace tessaly::report_cards {

async::SerialWork& SectionWrites::of(const QString& key) {
    for (auto it = queues_.begin(); it != queues_.end();) {
        if (it.key() != key && it.value()->idle())
            it = queues_.erase(it);
        else
            ++it;
    }
    auto& queue = queues_[key];
    if (!queue)
        queue = std::make_shared<async::SerialWork>();
    return *queue;
}

ReportCardCache::ReportCardCache(Preferences* preferences, std::optional<QString> syncScope,
                                 QString scope, std::shared_ptr<SectionWrites> writes)
    : preferences_(preferences), syncScope_(std::move(syncScope)), scope_(std::move(scope)),
      writes_(std::move(writes)) {}

QCoro::Task<ReportCardCache> ReportCardCache::forStudent(QString scope, Preferences* preferences,
                                                         SyncScopeResolver resolveScope,
                                                         std::shared_ptr<SectionWrites> writes) {
    std::optional<QString> syncScope;
    if (resolveScope) {
        auto resolve = resolveScope();
        syncScope = co_await std::move(resolve);
    }
    ReportCardCache cache(preferences, std::move(syncScope), std::move(scope), std::move(writes));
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

QCoro::Task<void> ReportCardCache::changeNow(QString section,
                                             std::function<QList<Json>(QList<Json>)> change) const {
    auto reading = rows(section);
    QList<Json> current = co_await std::move(reading);
    const QList<Json> changed = change(std::move(current));
    Json array = Json::array();
    for (const Json& row : changed)
        array.push_back(row);
    auto writing = write(std::move(section), std::move(array));
    co_await std::move(writing);
}

QCoro::Task<void> ReportCardCache::update(QString section,
                                          std::function<QList<Json>(QList<Json>)> change) const {
    if (!syncScope_ || !preferences_)
        co_return;
    if (!writes_) {
        auto now = changeNow(std::move(section), std::move(change));
        co_await std::move(now);
        co_return;
    }
    // The job holds a copy of this cache: the caller's may be gone when it runs.
    const ReportCardCache self = *this;
    auto job = [self, section, change]() { return self.changeNow(section, change); };
    auto queued = writes_->of(keyOf(section)).run(std::move(job));
    co_await std::move(queued);
}

QCoro::Task<void> ReportCardCache::writeRows(QString section, QList<Json> rows) const {
    auto replace = [rows](QList<Json>) { return rows; };
    auto queued = update(std::move(section), std::move(replace));
    co_await std::move(queued);
}

void SectionWatch::cancel() {
    if (anchor_)
        delete anchor_.data();
}

SectionWatch loadReportCardSection(QObject* owner, QList<Json> fallback, SectionLoader readSaved,
                                   SectionLoader fetchOnline, SectionHandler onSection,
                                   std::function<void()> onEnd, SectionLimits limits) {
    SectionLoad<QList<Json>> load;
    load.fallback = std::move(fallback);
    load.readSaved = std::move(readSaved);
    load.fetchOnline = std::move(fetchOnline);
    load.onSection = std::move(onSection);
    load.onEnd = std::move(onEnd);
    load.limits = limits;
    return loadSection(owner, std::move(load));
}

} // namespace tessaly::report_cards
