#pragma once

#include "app/core/owned_task.h"
#include "app/features/report_cards/lesson_history/lesson_history.h"
#include "app/features/report_cards/lesson_history/lesson_history_services.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/widgets/institution_student_action_pill.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::report_cards {

// The days a history is narrowed to, both included.
struct LessonDateRange {
    QDate first;
    QDate last;
    friend bool operator==(const LessonDateRange&, const LessonDateRange&) = default;
};

// Hands a finished document to a print dialog under a job name, over the screen. When the
// dialog asks for the pages, stillCurrent() says whether the screen may still print them.
using LessonHistoryPrinter = std::function<QCoro::Task<void>(
    QByteArray pdf, QString jobName, QPointer<QWidget> over, std::function<bool()> stillCurrent)>;

// The platform's print dialog, for a printer or a PDF file. Cancelling is no failure; a screen
// gone or an account changed by the time the pages are asked for fails with "Account changed.
// Reopen lesson history.".
QCoro::Task<void> printLessonHistoryWithDialog(QByteArray pdf, QString jobName,
                                               QPointer<QWidget> over,
                                               std::function<bool()> stillCurrent);

// One learner's lesson sessions, narrowed by context and dates, printed whole or one session
// at a time. Once the account or centre changes it shows only that notice.
class LessonHistoryScreen : public QWidget {
    Q_OBJECT
public:
    // The context filter's values, in the drop-down's order.
    static const QStringList& contexts();

    LessonHistoryScreen(std::shared_ptr<const LessonHistoryServices> services, QString studentSlug,
                        std::optional<QString> studentName,
                        LessonHistoryPrinter printer = printLessonHistoryWithDialog,
                        const QString& languageCode = {}, QWidget* parent = nullptr);
    ~LessonHistoryScreen() override;

    const QString& studentSlug() const { return slug_; }
    // "Learner" until a name is known.
    const QString& learnerName() const { return name_; }
    bool scopeValid() const;
    bool printing() const { return printing_; }
    const QString& contextFilter() const { return context_; }
    void setContextFilter(const QString& context);
    const std::optional<LessonDateRange>& dateRange() const { return range_; }
    void setDateRange(std::optional<LessonDateRange> range);
    // "All contexts", "In class contexts · 2025-03-01 to 2025-03-31".
    QString filterLabel() const;
    // What the data note says now, in English as the document prints it.
    QString dataNote() const;
    // The sessions that pass the filters, newest first.
    QList<LessonHistorySession> passing() const;

    static bool passes(const LessonHistorySession& session, const QString& context,
                       const std::optional<LessonDateRange>& range);
    // "1/3/2025 – 31/3/2025".
    static QString rangeText(const LessonDateRange& range);

    void printAll();
    void printSession(const QString& sessionKey);
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void watch();
    void received(const ResultsSection& section);
    void scopeChanged();
    void rebuild();
    void rebuildList();
    void updatePrintButtons();
    QString text(const char* key) const;
    QWidget* controlsRow(QWidget* parent);
    QWidget* sessionCard(const LessonHistorySession& session, QWidget* parent);
    async::OwnedTask print(QList<LessonHistorySession> sessions);
    async::OwnedTask lookUpName();
    async::OwnedTask chooseDates();

    std::shared_ptr<const LessonHistoryServices> services_;
    QString slug_;
    bool nameGiven_ = false;
    QString name_;
    LessonHistoryPrinter printer_;
    int revision_;
    QString context_;
    std::optional<LessonDateRange> range_;
    bool printing_ = false;
    bool afrikaans_ = false;

    std::unique_ptr<ReportCardProviders::ResultsWatch> watch_;
    std::optional<ResultsSection> section_;
    QList<LessonHistorySession> sessions_;
    bool failed_ = false;

    QVBoxLayout* layout_ = nullptr;
    QWidget* page_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* printAll_ = nullptr;
    QList<QPointer<QPushButton>> printOne_;
    ui::SnackBarHost* notices_ = nullptr;
};

// "Lesson history & results": opens the learner's history, or runs its own handler when given
// one. Shown disabled whenever its flag says so. Its face, an emoji and all, is drawn once and
// copied: the workspace shows one on every card.
class LessonHistoryAction : public institution::KeptFacePushButton {
    Q_OBJECT
public:
    LessonHistoryAction(QString studentSlug, std::optional<QString> studentName, bool enabled,
                        std::function<void()> onPressed = {}, QWidget* parent = nullptr);

    // The learner it opens from now on.
    void setStudent(QString studentSlug, std::optional<QString> studentName);

private:
    void pressed();

    QString slug_;
    std::optional<QString> name_;
    std::function<void()> onPressed_;
};

} // namespace tessaly::report_cards
