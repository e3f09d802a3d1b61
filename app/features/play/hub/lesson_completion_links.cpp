/*
 * Copies a finished lesson's XP into the learner's cloud progress, at most once per session. The
 * session's award document serves as the marker: if it exists the transaction writes nothing,
 * otherwise the award and the raised totals are written together. Stored totals pass through a
 * lenient reader first, so a total held as text or a real number can still be added to.
 */
#include "app/features/play/hub/lesson_completion_links.h"

#include "app/cloud/document_store.h"
#include "app/core/json_numbers.h"
#include "app/core/utf8_text.h"
#include "app/features/play/hub/lesson_results.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tessaly::play {

namespace {

using app::cloud::DocumentRef;
using app::cloud::DocumentTransaction;
using app::cloud::FieldMap;
using app::cloud::FieldValue;
using app::cloud::SetMode;

} // namespace

qint64 mirroredTotal(const FieldValue& value) {
    if (auto n = value.asInteger())
        return *n;
    // A real with no usable whole value counts as 0.
    if (auto x = value.asDouble())
        return json::roundedWhole<qint64>(*x).value_or(0);
    if (value.isNull())
        return 0;
    // Whatever is left is parsed as one whole number in text form: " 42 " gives 42, while "12.5",
    // "true" or a dumped list or map fails to parse and gives 0.
    QString text;
    if (auto t = value.asString())
        text = *t;
    else if (auto b = value.asBool())
        text = *b ? s("true") : s("false");
    else
        text = QString::fromUtf8(value.toJson().dump());
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

QCoro::Task<void> mirrorLessonXp(app::cloud::DocumentStore& documents, LessonXpMirror mirror) {
    const DocumentRef progress = DocumentRef::fromSegments({s("student_progress"), mirror.slug});
    const DocumentRef award = progress.collection(s("lesson_awards")).doc(mirror.sessionId);
    auto body = [progress, award, mirror](DocumentTransaction& tx) -> QCoro::Task<void> {
        auto readAward = tx.get(award);
        const auto existing = co_await std::move(readAward);
        // Makes a repeat harmless: with a total of 120 and 30 XP the first run stores 150, and a
        // second run for the same session leaves it at 150.
        if (existing.exists)
            co_return;
        // Both reads come before any write, as Firestore transactions require. Reading the totals
        // inside the transaction ties the sums below to the values they were computed from.
        auto readProgress = tx.get(progress);
        const auto current = co_await std::move(readProgress);
        const qint64 total = mirroredTotal(current.get(s("xp_total")));
        const qint64 lessonTotal = mirroredTotal(current.get(s("xp_lesson_total")));
        FieldMap awardFields{
            {s("studentSlug"), mirror.slug},
            {s("sessionId"), mirror.sessionId},
            {s("xp_awarded"), mirror.xp},
            {s("accuracy_percent"), clampPercent(mirror.accuracy)},
            {s("previous_accuracy_percent"),
             mirror.previousAccuracy ? FieldValue(clampPercent(*mirror.previousAccuracy))
                                     : FieldValue()},
            {s("awardedAt"), FieldValue::serverTimestamp()},
        };
        FieldMap progressFields{
            {s("student_slug"), mirror.slug},
            {s("xp_total"), total + mirror.xp},
            {s("xp_lesson_total"), lessonTotal + mirror.xp},
            {s("last_lesson_accuracy_percent"), clampPercent(mirror.accuracy)},
            {s("last_session_id"), mirror.sessionId},
            {s("updatedAt"), FieldValue::serverTimestamp()},
        };
        // Merging keeps fields of the progress document that aren't listed here.
        tx.set(award, std::move(awardFields), SetMode::Merge);
        tx.set(progress, std::move(progressFields), SetMode::Merge);
    };
    auto run = documents.runTransaction(std::move(body));
    co_await std::move(run);
}

} // namespace tessaly::play
