#pragma once

#include "app/core/json.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::contract {

// The dashboard a centre or a parent sees, as immutable values: each record is built from its
// fields once and only read afterwards. The fields of each record are defined here once; the
// transfer objects (contract_dtos.h) are built on the same definitions.

enum class DashboardKind { institution, parent };

// "institution" or "parent".
QString dashboardKindName(DashboardKind kind);

// The booking details of a roster row: shared and never written after it is built.
using BookingFields = std::shared_ptr<const Json>;

// The members of a summary; the record holds its kind as a DashboardKind, the transfer object as
// the text it read.
template <class Kind> struct DashboardSummaryMembers {
    Kind kind{};
    QString title;
    QString subtitle;
    qint64 studentTotal = 0;
    qint64 spaceTotal = 0;
    qint64 sessionTotal = 0;
    qint64 catchupTotal = 0;
    std::optional<QString> activeDayIso;
};

class DashboardSummary {
public:
    using Fields = DashboardSummaryMembers<DashboardKind>;
    explicit DashboardSummary(Fields fields) : f_(std::move(fields)) {}

    DashboardKind kind() const { return f_.kind; }
    const QString& title() const { return f_.title; }
    const QString& subtitle() const { return f_.subtitle; }
    qint64 studentTotal() const { return f_.studentTotal; }
    qint64 spaceTotal() const { return f_.spaceTotal; }
    qint64 sessionTotal() const { return f_.sessionTotal; }
    qint64 catchupTotal() const { return f_.catchupTotal; }
    const std::optional<QString>& activeDayIso() const { return f_.activeDayIso; }

private:
    Fields f_;
};

class StudentSummary {
public:
    struct Fields {
        QString slug;
        QString displayName;
        std::optional<QString> levelCode;
        std::optional<QString> storyCode;
    };
    explicit StudentSummary(Fields fields) : f_(std::move(fields)) {}

    const Fields& fields() const { return f_; }
    const QString& slug() const { return f_.slug; }
    const QString& displayName() const { return f_.displayName; }
    const std::optional<QString>& levelCode() const { return f_.levelCode; }
    const std::optional<QString>& storyCode() const { return f_.storyCode; }

private:
    Fields f_;
};

// A room of a centre and a class held in one. The timetable edits both, so they are plain values
// rather than records built once; their defaults are what the timetable shows for a field it was
// not given. They are also their own transfer objects (contract_dtos.h).
struct TeachingSpace {
    QString slug;
    QString name = QStringLiteral("Tessaly");
    qint64 capacity = 10;
    QString colour = QStringLiteral("#673AB7");
    QString therapistSlug;

    bool operator==(const TeachingSpace&) const = default;
};

struct ClassSession {
    QString slug;
    QString name = QStringLiteral("Tessaly");
    QString code = QStringLiteral("011");
    QString colour = QStringLiteral("#5FBF3F");
    qint64 duration = 45; // minutes
    QString language = QStringLiteral("english");
    QString levelCode = QStringLiteral("grade 2");
    QString teachingSpaceSlug;

    bool operator==(const ClassSession&) const = default;
};

class Catchup {
public:
    struct Fields {
        QString slug; // the catch-up's identity, read as id()
        QString studentSlug;
        QString day;
        QString slot;
        QString target = QStringLiteral("center");
        std::optional<QString> guardianId;
        std::optional<QString> title;
        std::optional<QString> body;
        std::optional<QString> status;
        std::optional<QString> submittedAt;
        std::optional<Json> result; // an object
    };
    explicit Catchup(Fields fields) : f_(std::move(fields)) {}

    const Fields& fields() const { return f_; }
    const QString& id() const { return f_.slug; }
    const QString& studentSlug() const { return f_.studentSlug; }
    const QString& day() const { return f_.day; }
    const QString& slot() const { return f_.slot; }
    const QString& target() const { return f_.target; }
    const std::optional<QString>& guardianId() const { return f_.guardianId; }
    const std::optional<QString>& title() const { return f_.title; }
    const std::optional<QString>& body() const { return f_.body; }
    const std::optional<QString>& status() const { return f_.status; }
    const std::optional<QString>& submittedAt() const { return f_.submittedAt; }
    const std::optional<Json>& result() const { return f_.result; }

private:
    Fields f_;
};

class RosterRow {
public:
    struct Fields {
        QString slot;
        QString studentSlug;
        std::optional<QString> studentNumber;
        std::optional<QString> day;
        std::optional<QString> weekDay;
        std::optional<QString> displayName;
        std::optional<QString> teachingSpaceSlug;
        std::optional<QString> classSessionSlug;
        std::optional<QString> status;
        std::optional<QString> target;
        BookingFields bookingFields; // null when absent
    };
    explicit RosterRow(Fields fields) : f_(std::move(fields)) {}

    const Fields& fields() const { return f_; }
    const QString& slot() const { return f_.slot; }
    const QString& studentSlug() const { return f_.studentSlug; }
    const std::optional<QString>& studentNumber() const { return f_.studentNumber; }
    const std::optional<QString>& day() const { return f_.day; }
    const std::optional<QString>& weekDay() const { return f_.weekDay; }
    const std::optional<QString>& displayName() const { return f_.displayName; }
    const std::optional<QString>& teachingSpaceSlug() const { return f_.teachingSpaceSlug; }
    const std::optional<QString>& classSessionSlug() const { return f_.classSessionSlug; }
    const std::optional<QString>& status() const { return f_.status; }
    const std::optional<QString>& target() const { return f_.target; }
    const BookingFields& bookingFields() const { return f_.bookingFields; }

private:
    Fields f_;
};

// The members of a roster day, over the rows of the record or of the transfer object.
template <class Row> struct RosterDayMembers {
    QString day;
    QString weekDay;
    std::vector<Row> rows;
};

class RosterDay {
public:
    using Fields = RosterDayMembers<RosterRow>;
    explicit RosterDay(Fields fields) : f_(std::move(fields)) {}

    const QString& day() const { return f_.day; }
    const QString& weekDay() const { return f_.weekDay; }
    const std::vector<RosterRow>& rows() const { return f_.rows; }

private:
    Fields f_;
};

namespace detail {
// A record is built from its empty fields; a transfer object is its own default.
template <class Summary> Summary emptySummary() {
    if constexpr (requires { typename Summary::Fields; })
        return Summary(typename Summary::Fields{});
    else
        return Summary{};
}
} // namespace detail

// The members of a snapshot, in the types of the records or of the transfer objects.
template <class Summary, class Space, class Session, class CatchupItem, class Student, class Day>
struct DashboardSnapshotMembers {
    Summary summary = detail::emptySummary<Summary>();
    std::vector<Space> teachingSpaces;
    std::vector<Session> classSessions;
    std::vector<CatchupItem> catchups;
    std::vector<Student> students;
    std::optional<Day> rosterDay;
};

class DashboardSnapshot {
public:
    using Fields = DashboardSnapshotMembers<DashboardSummary, TeachingSpace, ClassSession, Catchup,
                                            StudentSummary, RosterDay>;
    explicit DashboardSnapshot(Fields fields) : f_(std::move(fields)) {}

    const DashboardSummary& summary() const { return f_.summary; }
    const std::vector<TeachingSpace>& teachingSpaces() const { return f_.teachingSpaces; }
    const std::vector<ClassSession>& classSessions() const { return f_.classSessions; }
    const std::vector<Catchup>& catchups() const { return f_.catchups; }
    const std::vector<StudentSummary>& students() const { return f_.students; }
    const std::optional<RosterDay>& rosterDay() const { return f_.rosterDay; }

private:
    Fields f_;
};

} // namespace tessaly::contract
