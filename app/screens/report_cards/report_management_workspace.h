#pragma once

#include "app/features/report_cards/report_workspace.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace tessaly::report_cards {

class LessonHistoryAction;
class ReportStatusButton;

// The workspace's screen over its state: filters, the selection bar, the results card and the
// learners' cards, 25 a page. Hooks left empty get the review dialog and the platform's print
// dialog. The opener handles the learner's report area and assessments; the optional library
// and assessment history are built only while their sections are open. It takes its colours from
// the dashboard look above it: the classic look keeps the application theme, the other a dark
// surface.
class ReportManagementWorkspace : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    struct Inputs {
        QList<ReportStudent> learners;
        std::shared_ptr<ReportManagementService> service;
        std::function<void(const ReportStudent&)> openReportCard;
        std::function<void(const ReportStudent&)> openAssessments;
        std::function<QWidget*(QWidget* parent)> libraryPanel;
        std::function<QWidget*(QWidget* parent)> assessmentHistory;
        ReportWorkspaceHooks hooks;
        QString languageCode;
    };

    explicit ReportManagementWorkspace(Inputs inputs, QWidget* parent = nullptr);
    ~ReportManagementWorkspace() override;

    ReportWorkspace* state() const { return state_; }
    // Whether the dark surface of the non-classic look is on.
    bool darkSurface() const { return dark_; }
    void dashboardLookChanged() override { applyLook(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyLook();
    // One learner's card at a place of the page, made once and filled again for each learner
    // shown there.
    struct Card {
        ReportStudent learner;
        QFrame* frame = nullptr;
        QCheckBox* box = nullptr;
        QLabel* badge = nullptr;
        QLabel* name = nullptr;
        QLabel* line = nullptr;
        QList<ReportStatusButton*> statuses;
        QPushButton* assessments = nullptr;
        QPushButton* school = nullptr;
        LessonHistoryAction* history = nullptr;
    };

    void rebuild();
    void rebuildSections();
    void refreshHeader();
    void rebuildCards();
    std::shared_ptr<Card> makeCard(const ReportStudent& learner);
    void fillCard(Card& card, const ReportStudent& learner);
    void openSchoolReports(const ReportStudent& learner);
    QString t(const char* key) const;

    Inputs in_;
    ReportWorkspace* state_ = nullptr;
    bool libraryOpen_ = false;
    bool historyOpen_ = false;
    bool dark_ = false;
    bool lookApplied_ = false;
    // The workspace's own controls; the optional sections sit below it and keep their own look.
    QWidget* surface_ = nullptr;
    QVBoxLayout* sectionsHolder_ = nullptr;
    QPointer<QWidget> sections_;
    QLabel* title_ = nullptr;
    QLabel* intro_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit* term_ = nullptr;
    QLineEdit* year_ = nullptr;
    QLineEdit* find_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QVBoxLayout* bodyHolder_ = nullptr;
    // What is above the cards and the page controls below them are made again for each change;
    // the cards stay and are filled again in place.
    QPointer<QWidget> body_;
    QPointer<QWidget> pager_;
    QWidget* cardsHost_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    QList<std::shared_ptr<Card>> cards_;
};

// The platform's print dialog as the workspace prints: true once printed, false when nothing
// was printed (closed, or the workspace no longer current); a failing printer throws.
QCoro::Task<bool> printWorkspaceReport(QPointer<QWidget> over, QByteArray pdf, QString jobName,
                                       std::function<bool()> stillCurrent);

} // namespace tessaly::report_cards
