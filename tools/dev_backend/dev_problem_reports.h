#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <vector>

namespace tessaly::devbackend {

// The problem reports signed-in accounts send from the family home (POST
// "/v1/app/problem-reports"), kept for the run. A report needs a description.
class DevProblemReports {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    struct Report {
        QString id;
        QString account;
        QString context;
        QString description;
    };

    static bool handles(const QString& method, const QString& path);
    Answer handle(const QString& account, const Json& body);

    const std::vector<Report>& reports() const { return reports_; }

private:
    std::vector<Report> reports_;
};

} // namespace tessaly::devbackend
