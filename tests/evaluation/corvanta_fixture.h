#pragma once

#include "app/features/corvanta_student/corvanta_student_api.h"
#include "tests/evaluation/evaluation_services_fixture.h"

#include <memory>

namespace tessaly::evaluation::test {

// The learner-evaluations client against the fake evaluation service, with the fixture's app
// session token and a device id the test may change (empty: none sent).
struct CorvantaFixture : PublishingFixture {
    std::shared_ptr<QString> deviceId = std::make_shared<QString>(QStringLiteral("device-1"));
    std::chrono::milliseconds timeout = std::chrono::seconds(25);

    std::shared_ptr<CorvantaStudentApi> corvanta() const {
        CorvantaStudentApi::Options o;
        const EvaluationRemoteApi::Options p = options();
        o.config = p.config;
        o.links = p.links;
        o.tokens = p.tokens;
        o.deviceId = [id = deviceId]() -> QCoro::Task<QString> {
            const QString value = *id;
            co_return value;
        };
        o.timeout = timeout;
        return std::make_shared<CorvantaStudentApi>(std::move(o));
    }
    // A learner's school grade as the list answers it.
    void grade(const std::string& learner, std::optional<int> grade,
               std::optional<std::string> label = std::nullopt) {
        service.server().setStudent(learner, {grade, label, learner});
    }
    // An evaluation on the fake for the learner.
    std::string remote(const std::string& learner, const std::string& name, Json fields = {},
                       std::optional<int> grade = 4) {
        evaluations::RemoteEvaluation e;
        e.fields = fields.is_object() ? fields : Json::object();
        e.fields["name"] = name;
        e.grade = grade;
        return service.server().add(learner, e).slug;
    }
};

} // namespace tessaly::evaluation::test
