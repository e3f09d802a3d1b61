#pragma once

#include "app/features/report_cards/lesson_history/lesson_history.h"
#include "app/features/report_cards/report_document_parts.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace tessaly::report_cards {

// The learner's lesson history as A4 pages: a header, one block per session with its activity
// table, numbered pages. Only the two "Sen" fonts are read; a font that cannot be read throws
// DocumentError.
QCoro::Task<QByteArray> buildLessonHistoryPdf(QString dataNote, QString filterLabel,
                                              QList<LessonHistorySession> sessions,
                                              QString studentSlug, QString studentName,
                                              ReportDocumentOptions options = {});
QByteArray buildLessonHistoryPdfNow(const QString& dataNote, const QString& filterLabel,
                                    const QList<LessonHistorySession>& sessions,
                                    const QString& studentSlug, const QString& studentName,
                                    const ReportDocumentOptions& options = {});

} // namespace tessaly::report_cards
