#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <compare>

namespace tessaly::arcade {

// An instant to the microsecond, as the arcade's records keep it: microseconds since
// 1970-01-01T00:00:00Z, with no zone of its own.
class ArcadeTime {
public:
    constexpr ArcadeTime() = default;
    static constexpr ArcadeTime fromMicros(qint64 micros) { return ArcadeTime(micros); }
    static ArcadeTime fromDateTime(const QDateTime& time);
    // An ISO 8601 date and time with a zone: "2024-05-01T08:30:00Z",
    // "2024-05-01T10:30:00.123456+02:00", "...+0200"; seconds and the fraction may be left out.
    // Anything else, a time without its zone included (it would read differently on each
    // machine), fails with ArcadeFormatError "Invalid date format".
    static ArcadeTime parseIso(const QString& text);

    constexpr qint64 micros() const { return micros_; }
    QDateTime toDateTime() const; // in UTC, to the millisecond
    // UTC with milliseconds, the microseconds too when not zero, and a final "Z":
    // "2024-05-01T08:30:00.000Z", "2024-05-01T08:30:00.000250Z".
    QString toIso() const;
    // Whole milliseconds from this instant to `later`, cut towards zero.
    constexpr qint64 millisecondsTo(ArcadeTime later) const {
        return (later.micros_ - micros_) / 1000;
    }
    constexpr ArcadeTime plusMicros(qint64 micros) const { return ArcadeTime(micros_ + micros); }

    constexpr auto operator<=>(const ArcadeTime&) const = default;

private:
    constexpr explicit ArcadeTime(qint64 micros) : micros_(micros) {}
    qint64 micros_ = 0;
};

} // namespace tessaly::arcade
