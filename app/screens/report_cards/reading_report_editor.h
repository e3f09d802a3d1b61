#pragma once

#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/models/reading_report_info.h"
#include "app/screens/support/copy_lookup.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tessaly::report_cards {

class ReportFieldControls;

// What the review dialog decides and the editor only shows.
struct ReadingReportEditorState {
    std::optional<ReadingReportProgress> progress;
    bool progressLoading = false;
    bool progressUnavailable = false;
    bool editable = true;
    QSet<QString> manualKeys;
};

// The figures of a reading report checked and completed before it is generated: the three
// basic reading skills (Tested from the evaluation, Current typed or from lessons, Progress
// computed as typed, Aim), the four perception domains by term, the classes attended and the
// feedback for the parent. Every value lives in the dialog's field controls; the editor reports
// each edit and the "Use latest lesson results" request back to the dialog.
class ReadingReportEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMetricLength = 10;
    static constexpr int kPlainLength = 80;
    static constexpr int kFeedbackLength = 2000;

    // The controls must hold every key of fieldKeys().
    ReadingReportEditor(evaluation::EvaluationSession session, ReportFieldControls* controls,
                        std::function<void(const QString& key)> onManualEdit,
                        std::function<void()> onUseLessonProgress,
                        ReadingReportEditorState state = {}, QWidget* parent = nullptr);
    ~ReadingReportEditor() override;

    // The keys of the editor's inputs, which are also the report's field names.
    static const QStringList& fieldKeys();
    // Wide from 640 logical pixels with a text scale below 1.4.
    static bool wideLayout(int width, double textScale);
    // Cells of a narrow row: two to a line from 300 wide with a text scale below 1.7, else one.
    static int cellsPerLine(int rowWidth, double textScale);
    // A trimmed whole number; none for anything else.
    static std::optional<int> wholeNumber(const QString& text);
    // The validation message key of a metric input's text ("editor.percent" for comprehension,
    // "editor.zeroOrMore" for the others), none when it is valid (empty text is).
    static std::optional<const char*> invalidMessage(const QString& key, const QString& text);

    void setState(ReadingReportEditorState state);
    const ReadingReportEditorState& state() const { return state_; }
    // Shows the messages of the invalid metric inputs; true when there are none.
    bool validate();
    bool wide() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct MetricRow {
        const char* label;
        QString currentKey;
        QString aimKey;
        std::optional<int> tested;
        const char* unit; // "WPM", "%" or ""
    };
    struct TermRow {
        const char* label;
        QString prefix;
        std::optional<int> tested;
    };

    void rebuild();
    QWidget* metricsSection(QWidget* parent);
    QWidget* termsSection(QWidget* parent);
    QWidget* cell(const QString& label, QWidget* content, QWidget* parent);
    QWidget* input(const QString& key, int maxLength, const char* unit, QWidget* parent);
    QLabel* box(const QString& name, QWidget* parent);
    void placeCells(QVBoxLayout* column, const QList<QWidget*>& cells, QWidget* parent);
    void controlChanged(const QString& key);
    void refreshDerived();
    void feedbackEdited();
    std::optional<int> lessonValue(const QString& currentKey) const;
    QString testedText(const MetricRow& row) const;
    QString progressText(const MetricRow& row) const;
    QString provenance(const MetricRow& row) const;
    QString text(const char* key) const;
    int rowWidth() const;

    evaluation::EvaluationSession session_;
    QPointer<ReportFieldControls> controls_;
    std::function<void(const QString&)> onManualEdit_;
    std::function<void()> onUseLessonProgress_;
    ReadingReportEditorState state_;
    QList<MetricRow> metrics_;
    QList<TermRow> terms_;
    bool afrikaans_ = false;
    bool wide_ = true;
    int perLine_ = 2;
    bool validated_ = false;
    bool syncing_ = false;

    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    QHash<QString, QLineEdit*> inputs_;
    QHash<QString, QLabel*> messages_;
    QHash<QString, QLabel*> progress_;
    QHash<QString, QLabel*> provenance_;
    QPlainTextEdit* feedback_ = nullptr;
    QPushButton* useLatest_ = nullptr;
    QLabel* refreshing_ = nullptr;
    QLabel* unavailable_ = nullptr;
};

} // namespace tessaly::report_cards
