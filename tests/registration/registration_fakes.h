/*
 * Stands in for the geolocation plugin, the permission plugin and the franchise repository. Tests
 * set public fields before a call and read counters or recorded arguments after it. The overrides
 * are coroutines that await nothing, so their result or exception is there as soon as they have
 * run.
 */
#pragma once

#include "app/features/onboarding/registration_services.h"
#include "app/onboarding/registration_screens.h"
#include "plugins/geolocation.h"
#include "plugins/permissions.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace tessaly::onboarding::fakes {

class FakeGeolocation : public plugins::Geolocation {
public:
    bool enabled = true;
    std::optional<plugins::GeoFix> fix = plugins::GeoFix{-33.9249, 18.4241};
    int requests = 0;
    QCoro::Task<bool> isLocationServiceEnabled() override {
        const bool on = enabled;
        co_return on;
    }
    QCoro::Task<plugins::GeoFix> currentPosition(std::chrono::milliseconds) override {
        ++requests;
        // An empty fix plays a failed request: the exception reaches whoever awaits the task. The
        // counter has gone up by then, so failures count too.
        if (!fix)
            throw plugins::PositionFailure("no fix");
        const plugins::GeoFix f = *fix;
        co_return f;
    }
};

class FakePermissions : public plugins::Permissions {
public:
    plugins::PermissionStatus status = plugins::PermissionStatus::granted;
    plugins::PermissionStatus answer = plugins::PermissionStatus::granted; // after asking
    int statusReads = 0;
    int requests = 0;
    QCoro::Task<plugins::PermissionStatus> locationWhenInUseStatus() override {
        ++statusReads;
        const auto s = status;
        co_return s;
    }
    QCoro::Task<plugins::PermissionStatus> requestLocationWhenInUse() override {
        ++requests;
        // Asking does not change status, so a later status read still gives the old value unless
        // the test updates it.
        const auto s = answer;
        co_return s;
    }
};

// A repository that answers from a function the test sets.
class FakeRepository : public CorvantaRegistrationRepository {
public:
    // Must be set before the first lookup, as calling an empty std::function throws. It may itself
    // throw to play a failed lookup.
    std::function<FranchiseLookupResult(const QString&)> answer;
    QStringList phones;
    QCoro::Task<FranchiseLookupResult> lookupNearestFranchise(QString phone) override {
        phones << phone;
        FranchiseLookupResult r = answer(phone);
        co_return r;
    }
};

inline FranchiseLookupResult
franchise(const QString& url = QStringLiteral("https://join.example/apply")) {
    FranchiseLookupResult r;
    r.franchiseName = QStringLiteral("Rondebosch Reading Centre");
    r.registrationUrl = QUrl(url);
    r.latitude = -33.9249;
    r.longitude = 18.4241;
    r.requestedPhoneNumber = QStringLiteral("+27 82 000 0000");
    return r;
}

} // namespace tessaly::onboarding::fakes
