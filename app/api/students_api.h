#pragma once

#include "app/api/api_client.h"
#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/core/json.h"
#include "app/db_helper/learner_row.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

namespace tessaly::api {

// A learner as a back-end's list sends it: the learner record, and the slug the lists know it
// by (its "student_slug", else "slug", else "studentNumber", as text).
struct StudentDto {
    QString slug;
    db::LearnerRow learner;

    static StudentDto fromJson(const Json& map);
    // The server's map as it came, with "student_slug" set to the slug: what is stored and
    // cached.
    Json toJson() const { return learner.toJson(); }
};

struct StudentFetchResult {
    QList<StudentDto> students;
    QList<StudentDto> guardianStudents;
    QList<StudentDto> franchiseStudents;
    bool usedFranchiseFallback = false;
};

// The learners an account may see: the gateway's list first, else the legacy rosters, whose
// several path spellings are tried in a fixed order.
class StudentsApi {
public:
    struct Options {
        BackendConfig config; // the gateway's address for its learner list
        SessionLinks links;   // required: the bearers and the validity gate
        std::shared_ptr<http::HttpTransport> transport;
        std::chrono::milliseconds gatewayTimeout = std::chrono::seconds(15);
    };

    StudentsApi(std::shared_ptr<ApiClient> client, Options options);

    QCoro::Task<StudentFetchResult> fetchStudentsForRole(QString franchiseSlug, QString role,
                                                         QString userSlug);
    QCoro::Task<QList<StudentDto>> getGuardianStudents(QString userSlug);
    QCoro::Task<QList<StudentDto>> getFranchiseStudents(QString franchiseSlug);

    static bool isGuardianLikeRole(const QString& role);
    static QList<StudentDto> parseStudentList(const Json& body);
    // A bearer for the log: never any part of it.
    static QString maskAuthorization(const QString& value);

    // The run-wide mark that the gateway has no learner list.
    static bool gatewayListMissing();
    static void resetForTests();

private:
    QCoro::Task<std::optional<StudentFetchResult>> fetchViaGateway(QString franchiseSlug,
                                                                   QString role);
    QCoro::Task<QList<StudentDto>> getFirstStudents(QString kind, QStringList paths, QString slug);

    std::shared_ptr<ApiClient> client_;
    Options options_;
};

} // namespace tessaly::api
