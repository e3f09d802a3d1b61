#pragma once

#include "app/widgets/modal_layer.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class QLabel;

namespace tessaly::support {

// What the dialog shows of one completed lesson.
struct LessonActivitySummary {
    QString heading; // the learner's name (else "Student") and " finished a lesson"
    QString storyLabel;
    QString completedAt;
    std::optional<double> accuracy;
    std::optional<double> wordsPerMinute;
    std::optional<double> xp;
    std::optional<QString> razur; // only for a whole number of units
    QStringList sectionScores;    // "Comprehension: 80% (4/5)"

    // From {studentName, result (a map or JSON text), createdAt}.
    static LessonActivitySummary of(const QVariantMap& activity, bool afrikaans);
};

// One completed lesson, over the window of the page that opens it. Escape, a press outside the
// card or its close button closes it.
class LessonActivityDialog : public ModalLayer {
    Q_OBJECT
public:
    LessonActivityDialog(QWidget* page, QVariantMap activity);
    const LessonActivitySummary& summary() const { return summary_; }
    QWidget* card() const { return card_; }

protected:
    void placeContent() override;

private:
    LessonActivitySummary summary_;
    QPointer<QWidget> card_;
};

// Opens the dialog over the window of `context`; it deletes itself when it closes.
LessonActivityDialog* openLessonActivityDialog(QWidget* context, QVariantMap activity);

} // namespace tessaly::support
