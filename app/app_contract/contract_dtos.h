#pragma once

#include "app/app_contract/dashboard_records.h"
#include "app/core/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace tessaly::contract {

// The JSON form of the dashboard records, shared by the gateway's answers, the device copy and
// the cloud copy. Reading is tolerant (aliases, numbers as text and the reverse); writing uses
// one key per field, so what is written reads back to the same values.

// Loose readers. A null pointer stands for an absent value.
QString asString(const Json* value); // trimmed text form; "" when absent or null
std::optional<QString> asOptionalString(const Json* value); // absent when the text is empty
qint64 asInt(const Json* value); // integers, reals toward zero, decimal or 0x text; else 0
Json asMap(const Json* value);   // an object as it is, anything else an empty object

// Each transfer object has the fields of its record (dashboard_records.h) as its base; where
// the two differ, the base is the same member list over the transfer object's types.

struct DashboardSummaryDto : DashboardSummaryMembers<QString> {
    DashboardSummaryDto() {
        kind = QStringLiteral("institution");
        title = QStringLiteral("Tessaly");
    }

    static DashboardSummaryDto fromJson(const Json& map);
    Json toJson() const;
};

struct StudentSummaryDto : StudentSummary::Fields {
    static StudentSummaryDto fromJson(const Json& map);
    Json toJson() const;
};

// A teaching space and a class session are their own transfer objects. Every field is read, so
// none keeps its default.
TeachingSpace teachingSpaceFromJson(const Json& map);
Json toJson(const TeachingSpace& space);
ClassSession classSessionFromJson(const Json& map);
Json toJson(const ClassSession& session);

struct CatchupDto : Catchup::Fields {
    static CatchupDto fromJson(const Json& map);
    Json toJson() const;
};

// Booking fields only for rows of the two booking sources.
struct RosterRowDto : RosterRow::Fields {
    static RosterRowDto fromJson(const Json& map);
    Json toJson() const;
};

struct RosterDayDto : RosterDayMembers<RosterRowDto> {
    bool isRosterOverride = false;

    static RosterDayDto fromJson(const Json& map);
    Json toJson() const;
};

struct DashboardSnapshotDto
    : DashboardSnapshotMembers<DashboardSummaryDto, TeachingSpace, ClassSession, CatchupDto,
                               StudentSummaryDto, RosterDayDto> {
    static DashboardSnapshotDto fromJson(const Json& map);
    Json toJson() const;
};

// Transfer objects to records. The snapshot's and the summary's kind come from the caller; the
// summary's own kind text is not read.
DashboardSnapshot toDomain(const DashboardSnapshotDto& dto, DashboardKind kind);
DashboardSummary toDomain(const DashboardSummaryDto& dto, DashboardKind kind);
StudentSummary toDomain(const StudentSummaryDto& dto);
Catchup toDomain(const CatchupDto& dto);
RosterDay toDomain(const RosterDayDto& dto); // the override flag is dropped
RosterRow toDomain(const RosterRowDto& dto);

// Records to transfer objects.
DashboardSnapshotDto toDto(const DashboardSnapshot& record);
DashboardSummaryDto toDto(const DashboardSummary& record);
StudentSummaryDto toDto(const StudentSummary& record);
CatchupDto toDto(const Catchup& record);
RosterDayDto toDto(const RosterDay& record); // never an override
RosterRowDto toDto(const RosterRow& record);

std::vector<Catchup> toDomain(const std::vector<CatchupDto>& dtos);
std::vector<CatchupDto> toDto(const std::vector<Catchup>& records);

} // namespace tessaly::contract
