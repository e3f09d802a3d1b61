#pragma once

#include "app/core/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace tessaly::parent {

// What opening a notice does, before any learner or task is looked up.
enum class ActivityAction {
    familyCalendar, // a family calendar notice: the calendar at its day
    gameBreak,      // arcade invitations are paused
    schedule,
    report,
    invoice,
    lesson,
    nothing, // a destination the dashboard has no page for
};

// The records the parent dashboard hands the family home, each read once from the map it came
// in (parent_records_json.h reads them and gives the maps back to the dashboard's rules).

// The local parent: a `parents` row, or the guardian's stand-in for one.
class DashboardParent {
public:
    DashboardParent() = default;

    // `id` as a whole number, or as text of one.
    const std::optional<qint64>& id() const { return id_; }
    // The id a booking is made for: `id` as a whole number above 0.
    const std::optional<qint64>& bookingId() const { return bookingId_; }
    // `name` as text.
    const std::optional<QString>& name() const { return name_; }
    // The centre's contact details a guardian's row carries (`centre_phone`, `centre_email`,
    // `centre_address`): text that is not blank, trimmed; empty otherwise.
    const QString& centrePhone() const { return centrePhone_; }
    const QString& centreEmail() const { return centreEmail_; }
    const QString& centreAddress() const { return centreAddress_; }

private:
    friend DashboardParent parentFromJson(const Json& row);
    friend const Json& parentMap(const DashboardParent& parent);

    Json row_ = Json::object();
    std::optional<qint64> id_;
    std::optional<qint64> bookingId_;
    std::optional<QString> name_;
    QString centrePhone_;
    QString centreEmail_;
    QString centreAddress_;
};

// The parent's centre: a centre of the directory, or the one the session names.
class DashboardCentre {
public:
    DashboardCentre() = default;

    // `name` as text.
    const std::optional<QString>& name() const { return name_; }
    // The first text that is not blank, trimmed, of `contact_number`, `phone` or `telephone`;
    // `contact_email` or `email`; `physical_address` or `address`; `website` or `website_url`.
    const QString& phone() const { return phone_; }
    const QString& email() const { return email_; }
    const QString& address() const { return address_; }
    const QString& website() const { return website_; }

private:
    friend DashboardCentre centreFromJson(const Json& row);
    friend const Json& centreMap(const DashboardCentre& centre);

    Json row_ = Json::object();
    std::optional<QString> name_;
    QString phone_;
    QString email_;
    QString address_;
    QString website_;
};

// A home task: a lesson the centre set a learner to do at home.
class HomeTask {
public:
    HomeTask() = default;

    // `id`, else `assignmentId`: text that is not blank, trimmed; empty when neither.
    const QString& id() const { return id_; }
    // Not completed, removed or cancelled: it can still be started.
    bool open() const { return open_; }

private:
    friend HomeTask homeTaskFromJson(const Json& task);
    friend const Json& homeTaskMap(const HomeTask& task);

    Json task_ = Json::object();
    QString id_;
    bool open_ = true;
};

// A notice of the family's inbox.
class ParentNotice {
public:
    ParentNotice() = default;

    // A notice as the inbox page hands it back: its item map in a QVariant.
    static ParentNotice fromRouteValue(const QVariant& item);

    // `id` as text.
    const std::optional<QString>& id() const { return id_; }
    // `destination` as text; empty when none.
    const QString& destination() const { return destination_; }
    ActivityAction action() const { return action_; }
    // `studentSlug` and `refId` as text; empty when none.
    const QString& studentSlug() const { return studentSlug_; }
    const QString& refId() const { return refId_; }
    // The lesson it names: `assignmentId`, else `refId`, not blank, trimmed.
    const QString& assignmentId() const { return assignmentId_; }
    // `day` as a date (an ISO day or date-time).
    const std::optional<QDate>& day() const { return day_; }
    // `createdAt`, else `created_at`, as an ISO date-time.
    const std::optional<QDateTime>& createdAt() const { return createdAt_; }
    bool unread() const { return unread_; }
    // Opening it from the home marks it read: every update but reports and invoices, whose
    // pages mark them when the document is seen.
    bool marksRead() const { return marksRead_; }
    // Reports, invoices and schedule updates open over the learner's overview and world.
    bool opensChildFirst() const { return opensChildFirst_; }

private:
    friend ParentNotice noticeFromJson(const Json& notice);
    friend const Json& noticeMap(const ParentNotice& notice);

    Json notice_ = Json::object();
    std::optional<QString> id_;
    QString destination_;
    ActivityAction action_ = ActivityAction::nothing;
    QString studentSlug_;
    QString refId_;
    QString assignmentId_;
    std::optional<QDate> day_;
    std::optional<QDateTime> createdAt_;
    bool unread_ = false;
    bool marksRead_ = true;
    bool opensChildFirst_ = false;
};

// A linked learner's centre lesson still to come (or running) within the next seven days,
// placed in its own time zone.
struct UpcomingCentreLesson {
    QString key;
    // `title` when not blank, trimmed.
    std::optional<QString> title;
    // `linkedStudentName` when it is text and not empty.
    std::optional<QString> studentName;
    QString description;
    // `linkedStudentId` as text.
    std::optional<QString> studentSlug;
    std::optional<QDate> day;
    QDateTime start;
    QDateTime end;
    QString timeZone;

    // "Tue, 4 Mar · 15:00 · South Africa"; in Afrikaans "Di., 4 Mrt. · 15:00 · Suid-Afrika".
    QString timeLabel(bool afrikaans) const;
};

} // namespace tessaly::parent
