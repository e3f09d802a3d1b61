#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessaly::db {

// One headline figure: the newest value (else the tested one), the tested value and the one
// before the newest, each shown with its unit or as "--".
struct StudentMetric {
    std::optional<qint64> current;
    std::optional<qint64> tested;
    std::optional<qint64> previous;
    QString unit;

    QString display(std::optional<qint64> value) const;
    QString currentDisplay() const { return display(current); }
    QString testedDisplay() const { return display(tested); }
    QString previousDisplay() const { return display(previous); }
};

// A learner's result rows (local, cloud and home-lesson rows as the caller merged them),
// ordered newest first without duplicates, and the five headline metrics. Odd values are left
// out, never fatal. Built on the GUI thread from rows the caller holds.
class StudentResultMetrics {
public:
    using Row = QVariantMap;
    using Rows = QList<QVariantMap>;
    using ValueOf = std::function<std::optional<qint64>(const Row&)>;

    StudentResultMetrics(const Rows& rows, const QString& studentSlug,
                         const std::optional<QVariantMap>& student = std::nullopt);

    const Rows& rows() const { return rows_; }
    const StudentMetric& reading() const { return reading_; }
    const StudentMetric& perceptReading() const { return perceptReading_; }
    const StudentMetric& comprehension() const { return comprehension_; }
    const StudentMetric& spelling() const { return spelling_; }
    const StudentMetric& perceptualSpelling() const { return perceptualSpelling_; }
    int completedSessions() const { return completedSessions_; }

    StudentMetric metric(const QSet<QString>& types, const ValueOf& valueOf,
                         std::optional<qint64> tested = std::nullopt,
                         const QString& unit = QString()) const;

    static QString typeOf(const Row& row);
    // A non-negative whole number (halves away from zero) of any value, at most max when given.
    static std::optional<qint64> number(const QVariant& value,
                                        std::optional<double> max = std::nullopt);
    static std::optional<qint64> percent(const Row& row);
    static std::optional<qint64> readingWpm(const Row& row, bool allowScore = true);
    static std::optional<qint64> perceptReadingLpm(const Row& row);
    // Milliseconds since the epoch of the row's first readable time; 0 when none reads.
    static qint64 dateKey(const Row& row);
    static QString resultKey(const Row& row);
    // A row the cloud copy gave: its "id", if any, is that of the device that recorded it.
    static bool isCloudCopy(const Row& row);
    static Rows orderedResults(const Rows& rows, const QString& studentSlug);

private:
    // resultKey with the row's dateKey already read (parsing times is the costly part).
    static QString resultKeyAt(const Row& row, qint64 key);

    Rows rows_;
    StudentMetric reading_;
    StudentMetric perceptReading_;
    StudentMetric comprehension_;
    StudentMetric spelling_;
    StudentMetric perceptualSpelling_;
    int completedSessions_ = 0;
};

} // namespace tessaly::db
