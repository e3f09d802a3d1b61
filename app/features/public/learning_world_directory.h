#pragma once

#include "app/core/json.h"

#include <QList>
#include <QString>
#include <exception>

namespace tessaly::parent {

// One learning world as the gateway lists it; only the value true counts for the two flags.
struct LearningWorldRow {
    static inline const QString kVessaDravekId = QStringLiteral("vessa-dravek");

    QString id;
    QString name;
    bool connected = false;
    bool canConnect = false;

    // The copy key of the card's subtitle.
    QString subtitleKey() const;
    bool isVessaDravek() const { return id == kVessaDravekId; }
};

// The worlds in the order received, from a bare list or the list under "items" or "data";
// entries that are no map are skipped.
QList<LearningWorldRow> learningWorldRows(const Json& directory);

// The sign-in button refuses a blank e-mail or an empty password; a password of blanks is sent.
bool connectCredentialsMissing(const QString& email, const QString& password);

// What the connect dialog shows for a failed connect: the "error" of an HTTP refusal whose
// body is a JSON object, else the fallback (every local refusal included).
QString connectFailureText(std::exception_ptr failure, const QString& fallback);

} // namespace tessaly::parent
