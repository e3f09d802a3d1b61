#pragma once

#include "app/features/report_cards/report_card_binary_file.h"
#include "app/features/report_cards/report_card_record.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::report_cards {

class ReportCardFileService;
class ReportCardProviders;
class ReportCardRepository;

// The centre report library's view of its list: filters, search, order and pages.
enum class LibraryStatusFilter { all, draft, published, archived };
enum class LibraryTypeFilter { all, reading, skills, evaluation, uploaded };
enum class LibrarySort { studentAToZ, studentZToA, newest, oldest };

struct LibraryView {
    LibraryStatusFilter status = LibraryStatusFilter::all;
    LibraryTypeFilter type = LibraryTypeFilter::all;
    LibrarySort sort = LibrarySort::studentAToZ;
    QString search;
};

inline constexpr int kLibraryPageSize = 20;

// Trimmed, lower-cased, "_" as "-", runs of "-" as one.
QString normalisedReportType(const QString& reportType);
// "Reading Report", "Reading Skills Test", "Evaluation Report", "Uploaded PDF"; any other type
// in title case words, "Report" when blank.
QString reportTypeLabel(const QString& reportType);
// The label a type filter keeps; empty for all.
QString typeFilterLabel(LibraryTypeFilter filter);
// Milliseconds of updatedAt, else uploadedAt, else createdAt; 0 without any.
qint64 reportTimeKey(const ReportCardRecord& record);
// The date of that time as the record holds it, "yyyy-MM-dd" with the year unpadded; empty
// without a time.
QString reportDateText(const ReportCardRecord& record);
// The records the view keeps, in its order. Names compare by character codes.
QList<ReportCardRecord> filterReports(const QList<ReportCardRecord>& records,
                                      const LibraryView& view);

// One list's search texts, type labels and sort keys, worked out once, so a keystroke only
// compares.
class LibraryIndex {
public:
    LibraryIndex() = default;
    explicit LibraryIndex(QList<ReportCardRecord> records);

    const QList<ReportCardRecord>& records() const { return records_; }
    QList<ReportCardRecord> filter(const LibraryView& view) const;

private:
    struct Keys {
        QString title;
        QString name;
        QString slug;
        QString label;
        QString labelLower;
        QString nameKey;
        qint64 time = 0;
        // The searched fields in one text, between breaks.
        QString searched;
    };
    static constexpr QChar kFieldBreak = QChar(0x1F);
    QList<ReportCardRecord> records_;
    QList<Keys> keys_;
};

// 0 when n is 0.
int lastLibraryPage(qsizetype n);
int clampLibraryPage(int page, qsizetype n);
QList<ReportCardRecord> libraryPage(const QList<ReportCardRecord>& filtered, int page);

// The filtered records whose ids are selected, in their order.
QList<ReportCardRecord> selectedInView(const QList<ReportCardRecord>& filtered,
                                       const QSet<QString>& selected);
// Drops ids no record of the list has.
QSet<QString> prunedSelection(const QSet<QString>& selected, const QList<ReportCardRecord>& all);

// The file cache keys of a record's PDF: lower-case SHA-256 of the compact JSON arrays
// [sync scope, franchise id, learner slug] and [id, updatedAt, uploadedAt, storagePath].
QString reportFolderKey(const std::optional<QString>& syncScope, const QString& franchiseId,
                        const QString& studentSlug);
QString reportFileKey(const ReportCardRecord& record);

// A learner's local details for the library rows, looked up once per slug until cleared; every
// row of one slug shares the lookup. While pending, or after a failure, there are none.
class LearnerDetailsCache {
public:
    using Lookup = std::function<QCoro::Task<std::optional<QVariantMap>>(QString)>;

    // bySlug matches the slug; byNumber matches the slug or the learner number.
    LearnerDetailsCache(Lookup bySlug, Lookup byNumber);

    // The finished details; starts the lookup once per slug otherwise.
    std::optional<QVariantMap> details(const QString& slug);
    // Forgets every lookup; one still running is dropped when it ends.
    void clear();
    int started() const { return started_; }
    // Told the slug of every lookup that finished with details.
    void setOnReady(std::function<void(const QString& slug)> onReady);

    // The lookup itself: the row by slug, else by number, else {slug, name: slug, avatar: ""}.
    static QCoro::Task<QVariantMap> lookUp(QString slug, Lookup bySlug, Lookup byNumber);

private:
    struct Entry {
        bool done = false;
        std::optional<QVariantMap> details;
    };
    struct State {
        int generation = 0;
        QHash<QString, Entry> entries;
        std::function<void(const QString& slug)> onReady;
    };
    Lookup bySlug_;
    Lookup byNumber_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    int started_ = 0;
};

// What a bulk run got through: how many records were done before the first failure.
struct LibraryBulkOutcome {
    int done = 0;
    int total = 0;
    std::exception_ptr error;
    bool complete() const { return !error; }
};

// The library's operations that need no widget: a record's PDF through the file cache, and the
// server changes with the centre's saved list kept current.
class ReportLibraryOperations {
public:
    struct Deps {
        std::shared_ptr<ReportCardRepository> repository;
        std::shared_ptr<ReportCardProviders> providers;
        std::shared_ptr<ReportCardFileService> files;
        // Downloads give up after this long.
        int downloadLimitMs = 8000;
    };
    ReportLibraryOperations(Deps deps, QString franchiseId);

    const QString& franchiseId() const { return franchiseId_; }
    const Deps& deps() const { return deps_; }

    // The cached copy when it is a PDF, else the server's (cached when a sync scope exists).
    QCoro::Task<ReportCardBinaryFile> downloadBinary(ReportCardRecord record) const;
    QCoro::Task<ReportCardRecord> updateStatus(ReportCardRecord record, QString status,
                                               bool visibleToParents) const;
    QCoro::Task<void> remove(ReportCardRecord record) const;

    // One record after another; the first failure stops the run.
    QCoro::Task<LibraryBulkOutcome> updateAll(QList<ReportCardRecord> records, QString status,
                                              bool visibleToParents) const;
    QCoro::Task<LibraryBulkOutcome> deleteAll(QList<ReportCardRecord> records) const;

private:
    Deps deps_;
    QString franchiseId_;
};

} // namespace tessaly::report_cards
