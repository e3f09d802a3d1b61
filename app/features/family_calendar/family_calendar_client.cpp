/*
 * Lets the calendar talk through a FamilyRepository: paths and bodies are passed on unchanged, and
 * the repository's exceptions come back as CalendarRequestError, the type the calendar store
 * handles.
 */
#include "app/features/family_calendar/family_calendar_client.h"

#include "app/features/family_core/family_request_error.h"
#include "app/features/family_core/player_client.h"

namespace tessaly::family {

namespace {

// Runs without the repository once it is started: the repository may go first.
QCoro::Task<Json> calendarFamilyRequest(QCoro::Task<Json> call) {
    try {
        Json answer = co_await std::move(call);
        co_return answer;
    } catch (const FamilyRequestException& e) {
        // The status has to survive the change of type, since the store decides by it whether to
        // close, to mark a command or to read without sections. A missing code becomes an empty
        // text.
        throw CalendarRequestError(e.message(), e.status(), e.code().value_or(QString()));
    }
}

} // namespace

FamilyCalendarClient::FamilyCalendarClient(std::shared_ptr<FamilyRepository> repository)
    : repository_(std::move(repository)) {}

FamilyCalendarClient::~FamilyCalendarClient() = default;

std::unique_ptr<CalendarClient> FamilyCalendarClient::forPlayer() {
    return forPlayer(FamilyRepositoryOptions{});
}

std::unique_ptr<CalendarClient> FamilyCalendarClient::forPlayer(FamilyRepositoryOptions options) {
    return std::make_unique<FamilyCalendarClient>(
        std::make_unique<PlayerRepository>(std::move(options)));
}

QString FamilyCalendarClient::basePath() const {
    return repository_->basePath();
}

QCoro::Task<Json> FamilyCalendarClient::request(QString path, std::optional<Json> body) {
    // The repository is used here, before the wrapper starts, so the wrapper's frame holds the
    // task and no pointer to this client.
    auto call = repository_->request(std::move(path), std::nullopt, std::move(body));
    return calendarFamilyRequest(std::move(call));
}

void FamilyCalendarClient::close() {
    repository_->close();
}

} // namespace tessaly::family
