/*
 * Stands in for the calendar's client in tests: a request is noted, waits on a timer, and is then
 * answered from a handler the test supplies. The log, handler, delays and close count live in
 * Shared, which a test and its clients can hold together. Two helpers build token text from claims
 * and give a sample set of player claims.
 */
#pragma once

#include "app/core/json.h"
#include "app/features/family_calendar/calendar_client.h"

#include <QByteArray>
#include <QCoro/QCoroTimer>
#include <QList>
#include <QTimer>
#include <functional>
#include <memory>

namespace tessaly::test {

// A family client that answers from a handler and records every request.
class FakeCalendarClient : public family::CalendarClient {
public:
    struct Call {
        QString path;
        std::optional<Json> body;
    };
    using Handler = std::function<Json(const QString& path, const std::optional<Json>& body)>;
    struct Shared {
        QList<Call> calls;
        Handler handler;
        // Milliseconds before an answer, by path prefix match; 0 answers on the next turn.
        std::function<int(const QString& path)> delayMs;
        int closings = 0;
    };

    explicit FakeCalendarClient(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    QString basePath() const override { return QStringLiteral("/player"); }
    void close() override {
        *closed_ = true;
        // Counts calls, so closing the same client twice adds two.
        ++shared_->closings;
    }
    QCoro::Task<Json> request(QString path, std::optional<Json> body) override {
        // The coroutine keeps its own hold on both pointers, so a client destroyed while the timer
        // runs leaves nothing dangling.
        auto shared = shared_;
        auto closed = closed_;
        // Noted before the wait, so a request shows up even if its client is closed before the
        // answer.
        shared->calls.append({path, body});
        const int delay = shared->delayMs ? shared->delayMs(path) : 0;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        co_await qCoro(timer).waitForTimeout();
        // Checked after the wait, so a close during the delay fails a request already under way,
        // and the handler is not called.
        if (*closed)
            throw family::CalendarRequestError(QStringLiteral("Please sign in to open My Family."));
        Json answer = shared->handler ? shared->handler(path, body) : Json::object();
        co_return answer;
    }

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
};

// A three-part token whose payload holds the claims.
inline QString calendarToken(const Json& claims) {
    // Only the middle part is encoded: for {"a":1} it is eyJhIjoxfQ, without padding, as in a JWT.
    return QStringLiteral("h.") +
           QString::fromLatin1(json::dump(claims).toBase64(QByteArray::Base64UrlEncoding |
                                                           QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".s");
}

inline Json playerClaims() {
    return Json::parse(
        R"({"role":"player","familyId":"fam-1","playerId":"kiran","issuerUid":"uid-9"})");
}

} // namespace tessaly::test
