#pragma once

#include "app/features/report_cards/report_card_cache.h"
#include "app/features/report_cards/report_card_record.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/features/report_cards/report_library.h"
#include "app/widgets/pdf_printing.h"
#include "app/widgets/player_portrait.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tessaly::widgets {
class DashboardSectionIntro;
class PdfPageView;
} // namespace tessaly::widgets
namespace tessaly::institution {
class InstitutionStudentActionPill;
class InstitutionLabelChip;
struct InstitutionMenuAction;
} // namespace tessaly::institution

namespace tessaly::report_cards {

struct ReportCardServices;

// What the library is built over. The hooks have working defaults; tests replace them.
struct ReportLibraryDeps {
    std::shared_ptr<ReportCardRepository> repository;
    std::shared_ptr<ReportCardProviders> providers;
    std::shared_ptr<ReportCardFileService> files;
    // The local learner by slug, and by slug or learner number.
    LearnerDetailsCache::Lookup studentBySlug;
    LearnerDetailsCache::Lookup studentByNumber;
    widgets::LearnerComponentServices learnerComponents;
    // Yes only through "Delete".
    std::function<QCoro::Task<bool>(QString title, QString body, QPointer<QWidget> over)>
        confirmDelete;
    std::function<QCoro::Task<widgets::PdfPrintAnswer>(QByteArray pdf, QString jobName,
                                                       QPointer<QWidget> over)>
        print;
    // Shows the preview page as a new full page over the panel.
    std::function<void(QWidget* panel, QWidget* page)> openPage;
    int downloadLimitMs = 8000;
};

// The deps over the report card services and the two learner look-ups; default hooks.
ReportLibraryDeps reportLibraryDeps(const ReportCardServices& services,
                                    LearnerDetailsCache::Lookup studentBySlug,
                                    LearnerDetailsCache::Lookup studentByNumber,
                                    widgets::LearnerComponentServices learnerComponents = {});

// Every saved report card of one centre: intro counters, search, filters, order, pages of 20,
// one row per report with its actions, and, where the server lets the user manage the centre's
// reports, a selection mode with bulk actions.
class InstitutionReportCardsPanel : public QWidget {
    Q_OBJECT
public:
    InstitutionReportCardsPanel(ReportLibraryDeps deps, QString franchiseId,
                                QWidget* parent = nullptr);
    ~InstitutionReportCardsPanel() override;

    // A new id resets learners, selection, the last list and the page and loads again.
    void setFranchiseId(const QString& franchiseId);
    const QString& franchiseId() const { return franchiseId_; }

    // Loads again unless a load is under way; the list shown stays until the new one arrives.
    void refresh();

    // The view.
    void setSearch(const QString& text);
    void clearSearch();
    void setStatusFilter(LibraryStatusFilter filter);
    void setTypeFilter(LibraryTypeFilter filter);
    void setSort(LibrarySort sort);
    void setPage(int page);
    void setSelectionMode(bool on);
    void toggleSelected(const QString& id);
    void selectAll();
    void clearSelection();

    // What it shows.
    bool loading() const;
    bool canManage() const;
    const QList<ReportCardRecord>& records() const;
    QList<ReportCardRecord> filtered() const { return filtered_; }
    QList<ReportCardRecord> shownRecords() const;
    int shownPage() const;
    int storedPage() const { return page_; }
    bool pageControlsShown() const;
    QString statusLine() const;
    int reportsCount() const;
    int publishedCount() const;
    int draftsCount() const;
    QString countChipText() const;
    QString emptyText() const; // empty while rows show
    bool selectionBarShown() const;
    bool selectionMode() const { return selectionMode_; }
    const QSet<QString>& selectedIds() const { return selected_; }
    QList<ReportCardRecord> selectedShown() const;
    // The bulk chips' labels and whether each is enabled, publish to delete.
    QStringList bulkLabels() const;
    QList<bool> bulkEnabled() const;
    bool clearEnabled() const;
    QList<institution::InstitutionStudentActionPill*> rows() const;
    // The row's name, subtitle, title and menu entries for a shown record.
    QString rowName(const ReportCardRecord& record) const;
    QString rowSubtitle(const ReportCardRecord& record) const;
    QString rowTitle(const ReportCardRecord& record) const;
    QStringList rowMenuLabels() const;
    const LearnerDetailsCache& learners() const { return learners_; }
    QLineEdit* searchField() const { return search_; }

    // The operations of the rows and the bulk chips.
    void openPreview(const ReportCardRecord& record);
    void printReport(const ReportCardRecord& record);
    void downloadReport(const ReportCardRecord& record);
    void shareReport(const ReportCardRecord& record);
    void updateReportStatus(const ReportCardRecord& record, const QString& status,
                            bool visibleToParents);
    void deleteReport(const ReportCardRecord& record);
    void bulkUpdateStatus(const QList<ReportCardRecord>& records, const QString& status,
                          const QString& successMessage, bool visibleToParents);
    void downloadSelected(const QList<ReportCardRecord>& records);
    void shareSelected(const QList<ReportCardRecord>& records);
    void deleteSelected(const QList<ReportCardRecord>& records);

    // The last notice the panel showed ("" after a hide).
    const QString& lastNotice() const { return notice_; }
    const ReportLibraryOperations& operations() const { return *ops_; }
    const ReportLibraryDeps& deps() const { return deps_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // After every delivered section and at the end of each load.
    void sectionShown();
    void loadEnded();
    // An operation has shown its last notice (or was dropped).
    void operationFinished();

private:
    friend struct LibraryOperationRun;
    void startLoad();
    void takeSection(const ListSection& section);
    void rebuild();
    // After a change of the view or the selection: the intro stays.
    void rebuildView();
    void reindex();
    QString rowKey(const ReportCardRecord& record) const;
    void rebuildIntro();
    void rebuildList();
    void rebuildRows();
    void rebuildSelectionBar();
    void updateChips();
    // The row at a place of the page, made once and filled again for each record shown there.
    institution::InstitutionStudentActionPill* buildRow(int index, const ReportCardRecord& record);
    void fillRow(int index, const ReportCardRecord& record);
    // The learner's portrait and name line of a row are made only for a row in view; one out of
    // view gets them once it comes into view.
    void setRowLearner(int index);
    bool rowInView(int index) const;
    void setDueLearners();
    void postDueCheck();
    void watchScroller();
    QList<institution::InstitutionMenuAction> rowMenu(int index, const ReportCardRecord& record);
    void runOnRow(int index, void (InstitutionReportCardsPanel::*op)(const ReportCardRecord&));
    void learnerReady(const QString& slug);
    void showNotice(const QString& text);
    void hideNotice();
    QString text(const char* key) const;
    bool afrikaans() const;
    void refilter();

    ReportLibraryDeps deps_;
    QString franchiseId_;
    std::shared_ptr<ReportLibraryOperations> ops_;
    SectionWatch stream_;
    int loadRun_ = 0;
    std::optional<ListSection> section_;     // of the current load
    std::optional<ListSection> lastSection_; // the newest received
    bool loadFailed_ = false;
    bool loadEnded_ = false;
    LibraryView view_;
    int page_ = 0;
    bool selectionMode_ = false;
    QSet<QString> selected_;
    LearnerDetailsCache learners_;
    LibraryIndex index_;
    QList<ReportCardRecord> filtered_;
    QString notice_;

    QVBoxLayout* column_ = nullptr;
    widgets::DashboardSectionIntro* intro_ = nullptr;
    QWidget* card_ = nullptr;
    QLabel* countChip_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* clear_ = nullptr;
    QToolButton* statusChip_ = nullptr;
    QToolButton* typeChip_ = nullptr;
    QToolButton* sortChip_ = nullptr;
    QToolButton* refreshChip_ = nullptr;
    QWidget* selectionBar_ = nullptr;
    QLayout* selectionLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QWidget* pager_ = nullptr;
    QVBoxLayout* pagerSlot_ = nullptr;
    // The page's rows stay and are filled again in place: a keystroke neither makes, shows nor
    // lays out new widgets. Rows past the shown records are hidden.
    QList<institution::InstitutionStudentActionPill*> rows_;
    QList<QList<institution::InstitutionLabelChip*>> rowChips_; // type, term, year, parent app
    QList<ReportCardRecord> rowRecords_;
    QStringList rowKeys_;
    QList<ReportCardRecord> rowFilled_; // the record each row shows, kept with its key
    QList<bool> rowLearnerDue_;         // the row's learner is not set yet: it is out of view
    // The scrolling page the rows are shown in, and the widgets between, whose moves bring rows
    // into view. Outside one every row counts as in view.
    QPointer<QAbstractScrollArea> scroller_;
    QList<QPointer<QWidget>> watched_;
    bool dueCheckPosted_ = false;
    QString rowsShape_; // what the rows' actions were made for: managing, selecting, language
    bool rowsPending_ = false;
    std::optional<bool> refillAfrikaans_; // while the page's rows are refilled
    QString chipsKey_;
    QString barKey_;
    QString pagerKey_;
    std::optional<bool> pagerAfrikaans_; // of the page controls made last
};

// The full page of one report's PDF: title, file name, Share, Print and Download, and the pages
// on A4 or Letter, fitted to the width with zoom controls. Escape goes back.
class ReportPdfPreviewPage : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        QString fileName;
        QByteArray bytes;
        std::function<void()> onDownload;
        std::function<void()> onShare;
        std::function<QCoro::Task<widgets::PdfPrintAnswer>(QByteArray pdf, QString jobName,
                                                           QPointer<QWidget> over)>
            print;
    };
    enum class Paper { a4, letter };

    explicit ReportPdfPreviewPage(Inputs inputs, QWidget* parent = nullptr);
    ~ReportPdfPreviewPage() override;

    const Inputs& inputs() const { return in_; }
    Paper paper() const { return paper_; }
    void setPaper(Paper paper);
    int pageCount() const;
    widgets::PdfPageView* pageView() const { return view_; }
    bool rendering() const { return rendering_; }
    QString fileNameShown() const;
    QToolButton* shareButton() const { return share_; }
    QToolButton* printButton() const { return print_; }
    QToolButton* downloadButton() const { return download_; }
    void printDocument();
    const QString& printError() const { return printError_; }

signals:
    void rendered();
    void printed(widgets::PdfPrintAnswer answer);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    Inputs in_;
    Paper paper_ = Paper::a4;
    bool rendering_ = true;
    int pages_ = 0;
    QString printError_;
    QToolButton* share_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* download_ = nullptr;
    QLabel* fileName_ = nullptr;
    widgets::PdfPageView* view_ = nullptr;
    QLabel* progress_ = nullptr;
};

} // namespace tessaly::report_cards
