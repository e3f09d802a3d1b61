#pragma once

#include "app/core/json.h"
#include "app/core/serial_work.h"
#include "app/features/family_calendar/calendar_client.h"
#include "app/features/family_calendar/calendar_entry.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::family {

// One queued calendar or Zovu command as the device keeps it until the back-end decides.
struct CalendarCommand {
    QString path = QStringLiteral("/calendar/commands");
    Json body = Json::object();
    std::optional<QString> error;
    bool needsReview = false;

    Json toJson() const;
    static CalendarCommand fromJson(const Json& row);
    QString requestId() const;
};

struct SharedCalendarStoreOptions {
    // The owner key now (default: the current sync scope and gateway token).
    std::function<QCoro::Task<std::optional<QString>>()> ownerKey;
    // The record's store (default: the preferences store of the run).
    Preferences* preferences = nullptr;
    std::function<QDateTime()> now;
    // The whole of one section's paging.
    std::chrono::milliseconds sectionDeadline{20000};
};

// The child's family calendar of one owner: the device's copy first, then the two sections of
// the back-end page by page, with the child's changes queued as commands until the back-end
// accepts or rejects them. Held by a shared pointer: work in flight keeps it alive and drops its
// results once it is disposed, closed or the session scope moved.
class SharedCalendarStore : public QObject,
                            public std::enable_shared_from_this<SharedCalendarStore> {
    Q_OBJECT
public:
    static inline const QString kAccountChanged =
        QStringLiteral("Your account changed. Reopen Calendar.");
    static inline const QString kReopen =
        QStringLiteral("Please reopen Calendar after signing in.");
    static constexpr int kMaxPending = 100;
    static constexpr int kMaxEntries = 10000;
    static constexpr int kMaxPages = 50;
    static constexpr qsizetype kMaxRecordBytes = 524288;

    static std::shared_ptr<SharedCalendarStore> create(std::unique_ptr<CalendarClient> client,
                                                       SharedCalendarStoreOptions options = {});
    ~SharedCalendarStore() override;

    // Loads the range: the device's record, then a recent copy or the back-end with a send pass.
    QCoro::Task<void> open(QDateTime from, QDateTime to);
    // Re-reads the current range; a second call for a running range joins it. Read failures
    // end in message(), not here.
    QCoro::Task<void> refresh(bool force = false);

    // Commands.
    QCoro::Task<void> queue(Json body, QString endpoint = QStringLiteral("/calendar/commands"));
    QCoro::Task<void> action(QString kind, CalendarEntry entry, Json extra = Json::object());
    QCoro::Task<void> zovuAction(CalendarEntry entry, QString kind,
                                 std::optional<QString> decision = {});
    QCoro::Task<void> retry(bool review = false);
    // Removes the rejected commands of an item id.
    QCoro::Task<void> discardRejected(QString id);
    // Removes the rejected commands that belong to this occurrence: by id and day, by id alone
    // (saves and deletes), or by mission and occurrence.
    QCoro::Task<void> discardRejectedFor(CalendarEntry entry);
    // Removes every rejected command.
    QCoro::Task<void> discardAllRejected();
    // A "done" or "mission_done" for this occurrence waits.
    bool completionWaits(const CalendarEntry& entry) const;
    // The text of a rejected command that belongs to this occurrence; none when none waits.
    std::optional<QString> rejectionFor(const CalendarEntry& entry) const;

    void dispose();

    // The process-wide recent revision; bumping it makes every recent copy stale.
    static void invalidateRecent();
    static int recentRevision();

    // State the screen reads.
    QList<CalendarEntry> entries() const;
    // The players of the document; none when it lists none or no list.
    QList<CalendarPlayer> players() const;
    // Nothing is cached or read yet.
    bool documentEmpty() const;
    bool available() const;
    const QDateTime& from() const { return from_; }
    const QDateTime& to() const { return to_; }
    void setRange(QDateTime from, QDateTime to);
    const Json& data() const { return data_; }
    const QList<CalendarCommand>& pending() const { return pending_; }
    int rejectedCount() const;
    const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> message);
    bool teamBusy() const { return teamBusy_; }
    bool learningBusy() const { return learningBusy_; }
    bool sending() const { return sending_; }
    int changeCount() const { return changeCount_; }
    bool closed() const { return closed_; }
    bool disposed() const { return disposed_; }
    const std::optional<QString>& ownerKey() const { return ownerKey_; }
    const std::optional<QString>& storageKey() const { return storageKey_; }
    int generation() const { return generation_; }
    bool sectionsUnsupported() const { return sectionsUnsupported_; }
    QString basePath() const;
    // The presentation memory key of this owner's recent copy.
    QString recentKey() const;

Q_SIGNALS:
    void changed();

private:
    struct RefreshRun;
    struct SectionOutcome;

    SharedCalendarStore(std::unique_ptr<CalendarClient> client, SharedCalendarStoreOptions options);

    bool current(int generation) const;
    bool passMayGoOn() const;
    void notifyChanged();
    void invalidate();
    QCoro::Task<void> check();
    QDateTime now() const;

    QCoro::Task<void> runRefresh(std::shared_ptr<SharedCalendarStore> self, int generation,
                                 QString fromDay, QString toDay, std::shared_ptr<RefreshRun> run);
    QCoro::Task<SectionOutcome> readSectionOutcome(std::shared_ptr<SharedCalendarStore> self,
                                                   QString section, QString fromDay, QString toDay,
                                                   int generation);
    QCoro::Task<void> readSection(std::optional<QString> section, QString fromDay, QString toDay,
                                  int generation);
    QCoro::Task<Json> requestPage(QString path, std::chrono::milliseconds remaining);
    void mapRefreshFailure(std::exception_ptr error);

    // Every change of the document goes through here, so the entries read from it know.
    void setDocument(Json document);
    QCoro::Task<void> persist();
    Json recordJson() const;
    void acknowledge(const Json& body, const Json& answer);
    QList<Json> entryRows() const;
    QList<Json> project(const Json& item, const QString& id, bool pending,
                        const std::optional<QString>& syncError) const;
    QCoro::Task<void> discardWhere(std::function<bool(const CalendarCommand&)> match);

    std::unique_ptr<CalendarClient> client_;
    SharedCalendarStoreOptions options_;
    QDateTime from_;
    QDateTime to_;
    Json data_ = Json::object();
    QList<CalendarCommand> pending_;
    std::optional<QString> message_;
    bool teamBusy_ = false;
    bool learningBusy_ = false;
    bool sending_ = false;
    std::optional<QString> sendingRequestId_;
    int changeCount_ = 0;
    bool closed_ = false;
    bool disposed_ = false;
    std::optional<QString> ownerKey_;
    std::optional<QString> storageKey_;
    int scopeRevision_ = 0;
    int generation_ = 0;
    std::optional<QString> rangeKey_;
    std::shared_ptr<RefreshRun> run_;
    bool sectionsUnsupported_ = false;
    async::SerialWork writeChain_;
    QMetaObject::Connection scopeConnection_;
    // The entries last read, with what they were read from.
    struct EntriesRead {
        quint64 document = 0;
        QList<CalendarCommand> pending;
        QDate from;
        QDate to;
        QList<CalendarEntry> entries;
    };
    quint64 documentRevision_ = 0;
    mutable std::optional<EntriesRead> entriesRead_;
};

} // namespace tessaly::family
