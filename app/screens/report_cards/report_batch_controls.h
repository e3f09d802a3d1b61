#pragma once

#include "app/features/report_cards/report_batch.h"
#include "app/features/report_cards/report_sources.h"

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QString>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tessaly::report_cards {

// The shape of a status button's icon; the workspace's tests read it instead of pixels.
enum class ReportStatusIcon { hourglass, readyCheck, cloudCheck, openBook, checklist };

// One learner's report of one type in the workspace: its icon, its label and a state line
// ("Preparing…", "Ready", "View & edit"). It keeps no state of its own: the workspace sets
// every value and handles the press, which runs only while enabled.
class ReportStatusButton : public QPushButton {
    Q_OBJECT
public:
    ReportStatusButton(ManagedReportType type, bool ready, bool enabled, bool busy,
                       std::function<void()> onPressed, QWidget* parent = nullptr);

    // The workspace's new values; the press handler stays.
    void setState(bool ready, bool enabled, bool busy);
    void setPressHandler(std::function<void()> onPressed);

    ManagedReportType type() const { return type_; }
    bool ready() const { return ready_; }
    bool busy() const { return busy_; }
    QString labelText() const;
    QString stateText() const;
    ReportStatusIcon iconKind() const;
    QColor iconColor() const;
    QColor borderColor() const;
    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    QSize sizeHint() const override;

private:
    void refresh();

    ManagedReportType type_;
    bool ready_ = false;
    bool busy_ = false;
    std::function<void()> onPressed_;
    QLabel* label_ = nullptr;
    QLabel* state_ = nullptr;
};

// The outcome of the last batch: a card folding a list titled "Results for each report" under
// the counts line, one line per entry in their order. No actions apart from folding.
class ReportBatchResults : public QFrame {
    Q_OBJECT
public:
    explicit ReportBatchResults(ReportBatchResult result, QWidget* parent = nullptr);

    void setResult(ReportBatchResult result);
    const ReportBatchResult& result() const { return result_; }

    bool unfolded() const { return unfolded_; }
    void setUnfolded(bool unfolded);

    QString titleText() const;
    QString subtitleText() const;
    int lineCount() const;
    // The title and subtitle of list line i, in the order of the entries.
    QString lineTitle(int i) const;
    QString lineSubtitle(int i) const;

    // What a line of an entry shows: its subtitle, icon and icon colour (error colour for all
    // but succeeded).
    static QString entrySubtitle(const ReportBatchEntry& entry);
    static QString statusGlyph(ReportBatchStatus status);
    static QColor statusColor(ReportBatchStatus status);

private:
    void rebuild();

    ReportBatchResult result_;
    bool unfolded_ = true;
    QToolButton* header_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
};

} // namespace tessaly::report_cards
