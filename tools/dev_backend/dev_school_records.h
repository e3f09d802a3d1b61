#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

namespace tessaly::devbackend {

// A learner's school records: the family's parent lists, saves and archives them and moves
// their report files below "/v1/families/<family>/players/<player>/school-records-v1"; centre
// staff read the same records below "/v1/app/arcade/students/<slug>/school-records-v1". Records
// live for the run. Kiran has two term reports of one school (the second with its report PDF)
// and a preschool observation record; Thandi has one term report.
class DevSchoolRecords {
public:
    using Json = nlohmann::ordered_json;

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
    };

    // Which learner a path is about and whether it is the family's (writable) form.
    struct Target {
        QString familyId; // empty on the staff path
        QString learner;
        bool family = false;
        QString rest; // "" for the records path, "/<id>/file" below it
    };
    static std::optional<Target> target(const QString& path);

    DevSchoolRecords();

    // `allowed`: whether the bearer may see this learner (the family's guardian on the family
    // path, the learner's centre on the staff path).
    Reply handle(const QString& method, const Target& target, const QUrlQuery& query,
                 const QByteArray& body, const QByteArray& contentType, bool allowed);

    // The term report of Kiran's second record: an English term table on one A4 page. A PDF
    // carries the time it was made, so the seeded record keeps the bytes it was seeded with.
    static QByteArray sampleReportPdf();
    const QByteArray& sampleReport() const { return sample_; }
    static constexpr int kPageSize = 2;

private:
    struct Learner {
        QList<Json> records;              // newest first
        QHash<QString, QByteArray> files; // by record id
        std::map<QString, Json> answers;  // by requestId: the answer a repeat gets
    };
    Reply list(const Learner& l, const QUrlQuery& query, bool canManage) const;
    Reply command(Learner& l, const Json& body);
    Reply upload(Learner& l, const QString& id, const QByteArray& bytes,
                 const QByteArray& contentType);
    Reply download(const Learner& l, const QString& id) const;

    std::map<QString, Learner> learners_;
    QByteArray sample_;
};

} // namespace tessaly::devbackend
