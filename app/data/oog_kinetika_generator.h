#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace tessaly::data {

struct OogKinetikaRow {
    int number = 0; // the pattern's nr
    QString exercise;
    QString step;
    QString equipment;
    QString reps; // "12x"

    bool operator==(const OogKinetikaRow&) const = default;
};

struct OogKinetikaWeekView {
    QStringList headings;
    QString intro; // empty when the file has none
    QList<OogKinetikaRow> rows;
};

// The programme file is not of the expected shape; the text names the key. Log detail: the
// eye-kinetics screen shows its own message.
class OogKinetikaFormatError : public TessalyException {
public:
    explicit OogKinetikaFormatError(QString message)
        : TessalyException(std::move(message), NotForUsers{}) {}
};

// Turns the 52-week eye-kinetics year programme into one week's exercise table. Accepts any
// file of the programme's shape.
class OogKinetikaGenerator {
public:
    static inline const QString kAssetPath =
        QStringLiteral("assets/data/oogkinetika_jaarprogram_leesklas_52_weeks.json");

    explicit OogKinetikaGenerator(Json programme);

    // The shipped programme, below the release's data folder.
    static QString defaultFilePath();
    // Fails when the file cannot be read or is not a JSON object.
    static QCoro::Task<OogKinetikaGenerator> load(QString filePath = defaultFilePath());

    // The week is clamped to the programme's weeks. Throws OogKinetikaFormatError naming the
    // missing or wrong key.
    OogKinetikaWeekView weekPlan(int week) const;

    const Json& programme() const { return programme_; }

private:
    Json programme_;
};

} // namespace tessaly::data
