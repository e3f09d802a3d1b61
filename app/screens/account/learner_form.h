#pragma once

#include <QStringList>
#include <QVariant>
#include <exception>

class QWidget;

namespace tessaly::screens {

// The school grades a learner may be in: "R", then "1" to "12".
const QStringList& schoolGrades();
// The languages a learner may learn in.
const QStringList& learnerLanguages();

// A failure notice on the screen, in place of any notice shown.
void showFailureNotice(QWidget* screen, const QString& text);
// A save that failed: logged under the tag, and the text shown as a failure notice.
void reportSaveFailure(QWidget* screen, const char* logTag, const std::exception_ptr& failure,
                       const QString& text);
// Closes the screen with the result, but only while it is the page shown.
void closeIfShown(QWidget* screen, const QVariant& result = {});

} // namespace tessaly::screens
