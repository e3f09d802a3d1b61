/*
 * Scripts GET answers on a fake gateway: set() stores a learner's body and registers a route whose
 * handler looks that body up again at request time.
 */
#include "tests/support/fake_settings_snapshots.h"

namespace tessaly::test {

QString FakeSettingsSnapshots::path(const QString& slug) {
    return QStringLiteral("/v1/app/student-settings/") + slug;
}

void FakeSettingsSnapshots::set(const QString& slug, Json settings,
                                std::optional<qint64> updatedAtMs) {
    Json answer{{"settings", std::move(settings)}};
    if (updatedAtMs)
        answer["updatedAtMs"] = *updatedAtMs;
    answers_.insert(slug, answer);
    // The handler captures this object, which must therefore still exist when a request for the
    // slug arrives.
    gateway_.server().on(QStringLiteral("GET"), path(slug), [this, slug](const RecordedRequest&) {
        const auto it = answers_.constFind(slug);
        if (it == answers_.cend())
            return FakeResponse::json(404, Json{{"error", "not_found"}});
        return FakeResponse::json(200, *it);
    });
}

void FakeSettingsSnapshots::remove(const QString& slug) {
    // The route stays registered; its handler then finds no entry and answers 404.
    answers_.remove(slug);
}

int FakeSettingsSnapshots::reads(const QString& slug) const {
    return gateway_.server().count(QStringLiteral("GET"), path(slug));
}

} // namespace tessaly::test
