#pragma once

#include "app/features/family_calendar/calendar_client.h"

#include <memory>

namespace tessaly::family {

class FamilyRepository;
struct FamilyRepositoryOptions;

// The calendar's requests through the family service client of the child's device.
class FamilyCalendarClient : public CalendarClient {
public:
    explicit FamilyCalendarClient(std::shared_ptr<FamilyRepository> repository);
    ~FamilyCalendarClient() override;

    // Over a new player client ("/player") with the given options (the application's defaults
    // when empty).
    static std::unique_ptr<CalendarClient> forPlayer();
    static std::unique_ptr<CalendarClient> forPlayer(FamilyRepositoryOptions options);

    QString basePath() const override;
    QCoro::Task<Json> request(QString path, std::optional<Json> body) override;
    void close() override;

private:
    // Shared with a screen that reads through the same client (the missions hub).
    std::shared_ptr<FamilyRepository> repository_;
};

} // namespace tessaly::family
