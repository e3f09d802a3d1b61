/*
 * Builds the page on which marks read from a report are compared with the original and ticked for
 * import. The choices live in selection_: ticking, choosing a period, selecting all and clearing
 * change it and then call refresh(), which rewrites the controls from it. The constructor places a
 * report view and the list from buildList() in a split that arranges them by width, then runs the
 * first refresh(). Both buttons of the bottom bar lead to finish(), which hands over one answer
 * and leaves the page.
 */
#include "app/screens/family_school_records/school_report_review.h"

#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_school_records/school_pdf_insights.h"
#include "app/screens/family_school_records/school_report_view.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "app/ui/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tessaly::family {

using namespace school_ui;

SchoolReviewSplit::SchoolReviewSplit(QWidget* report, QWidget* list, QWidget* parent)
    : QWidget(parent), report_(report), list_(list) {
    setObjectName(QStringLiteral("school-review-split"));
    // The split owns both panes from here on. It has no layout, so they get their places from
    // resizeEvent() alone.
    report_->setParent(this);
    list_->setParent(this);
}

// Places the panes by hand at each new size, and sideBySide_ keeps its initial false until the
// first one. At a width of 901 the report gets 450 and the list 451, so an odd pixel is not lost.
// At 899 by 1000 they are stacked, with 320 for the report and 680 for the list.
void SchoolReviewSplit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    sideBySide_ = w >= kSideBySideWidth;
    if (sideBySide_) {
        const int half = w / 2;
        report_->setGeometry(0, 0, half, h);
        list_->setGeometry(half, 0, w - half, h);
    } else {
        const int top = int(h * 0.32);
        report_->setGeometry(0, 0, w, top);
        list_->setGeometry(0, top, w, h - top);
    }
}

// selection_ is set up from input_ rather than from the parameter, which has been moved from by
// then. This relies on input_ being declared before selection_ in the class. The draft is
// dereferenced here, so it must not be null.
SchoolReportReview::SchoolReportReview(SchoolReportReviewInput input, Done done, QWidget* parent)
    : QWidget(parent), input_(std::move(input)), done_(std::move(done)),
      selection_(input_.draft->suggestions(), input_.draft->periods(), input_.maximum,
                 input_.existingSubjects, input_.recordPeriod) {
    setObjectName(QStringLiteral("SchoolReportReview"));
    auto* body = new QWidget;
    applyLook(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(8);
    auto* report = new SchoolReportView(input_.file, t("The report image could not be opened.",
                                                       "Die rapportbeeld kon nie oopgemaak word "
                                                       "nie."));
    // buildList() creates the buttons, rows and warnings that refresh() uses without a null check,
    // so it has to run before the refresh() at the end of the constructor.
    split_ = new SchoolReviewSplit(report, buildList());
    column->addWidget(split_, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    manual_ = button(t("Enter marks myself", "Vul punte self in"),
                     QStringLiteral("school-review-manual"), Button::text);
    // Made without a text, because refresh() writes the number of ticked marks into it.
    add_ = button(QString(), QStringLiteral("school-review-add"));
    bar->addWidget(manual_);
    bar->addStretch(1);
    bar->addWidget(add_);
    column->addLayout(bar);
    // refresh() already disables the button while canAdd() is false. Asking again at the click
    // means result() is taken only from a selection that can be added at that moment.
    connect(add_, &QPushButton::clicked, this, [this] {
        if (selection_.canAdd())
            finish(selection_.result());
    });
    // An empty answer tells the caller that no marks are imported, whatever is ticked at the time.
    connect(manual_, &QPushButton::clicked, this, [this] { finish(std::nullopt); });

    ZovuShellOptions o;
    o.title = t("Review your report", "Gaan jou verslag na");
    o.body = body;
    o.maxContentWidth = 1440;
    auto* shell = new ZovuShell(std::move(o), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(shell);
    refresh();
}

// Decodes as UTF-8 because some of the texts hold characters outside ASCII, such as the apostrophe
// in "’n".
QString SchoolReportReview::t(const char* english, const char* afrikaans) const {
    return QString::fromUtf8(input_.afrikaans ? afrikaans : english);
}

// Creates the controls once, and refresh() later shows, hides, ticks and enables them. The period
// controls are built only when the selection offers periods, so periodChoice_ stays null otherwise
// and must be tested before use.
QWidget* SchoolReportReview::buildList() {
    auto* scroll = scrollArea(QStringLiteral("school-review-list"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(10);
    col->addWidget(label(t("Read privately on this device", "Privaat op hierdie toestel gelees"),
                         Text::heading));
    col->addWidget(label(t("Compare each suggestion with the original, then tick only the marks "
                           "you have checked. Nothing is saved or shared yet.",
                           "Vergelyk elke voorstel met die oorspronklike en merk net die punte "
                           "wat jy nagegaan het. Niks is nog gestoor of gedeel nie."),
                         Text::muted));
    if (selection_.offersPeriods()) {
        col->addWidget(
            label(t("Reporting period to import", "Verslagtydperk om in te voer"), Text::small));
        periodChoice_ = new Choice;
        periodChoice_->setObjectName(QStringLiteral("school-review-period"));
        periodChoice_->setPlaceholderText(t("Choose a term", "Kies ’n kwartaal"));
        auto* model = new QStandardItemModel(periodChoice_);
        for (const QString& p : selection_.periods()) {
            auto* item = new QStandardItem(
                p.isEmpty() ? t("No labelled term", "Geen gemerkte kwartaal") : p);
            // The raw period travels in the item's data because the shown text can differ from it.
            // An empty period reads "No labelled term" on screen, yet must reach choosePeriod() as
            // an empty string.
            item->setData(p, Qt::UserRole);
            // A period that may not be imported stays in the list, greyed out, so the parent still
            // sees that the report contains it.
            if (!selection_.allowedPeriod(p))
                item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            model->appendRow(item);
        }
        periodChoice_->setModel(model);
        // activated is emitted when the user picks an item, not when refresh() calls
        // setCurrentIndex(), so updating the field does not come back here as a new choice.
        connect(periodChoice_, &QComboBox::activated, this, [this](int index) {
            choosePeriod(periodChoice_->itemData(index, Qt::UserRole).toString());
        });
        col->addWidget(periodChoice_);
        periodHint_ = label(t("Only the selected term will be added. Check the report date before "
                              "saving; different terms must be saved as separate records for "
                              "progress comparisons.",
                              "Net die gekose kwartaal word bygevoeg. Gaan die verslagdatum na "
                              "voordat jy stoor; stoor verskillende kwartale as aparte rekords om "
                              "vordering te vergelyk."),
                            Text::small);
        col->addWidget(periodHint_);
        if (input_.recordPeriod) {
            recordPeriodNote_ = label(t("This record already has marks. Import only its reporting "
                                        "period; start a separate record for another term.",
                                        "Hierdie rekord het reeds punte. Voer net sy "
                                        "verslagtydperk in; begin ’n aparte rekord vir ’n ander "
                                        "kwartaal."),
                                      Text::small, QStringLiteral("school-review-record-period"));
            col->addWidget(recordPeriodNote_);
        }
    }
    auto* actions = new QHBoxLayout;
    selectAll_ = button(t("Select all reviewed marks", "Kies alle nagegane punte"),
                        QStringLiteral("school-review-select-all"), Button::outlined);
    clear_ = button(t("Clear selection", "Maak keuse skoon"), QStringLiteral("school-review-clear"),
                    Button::text);
    actions->addWidget(selectAll_);
    actions->addWidget(clear_);
    actions->addStretch(1);
    col->addLayout(actions);
    connect(selectAll_, &QPushButton::clicked, this, [this] {
        selection_.selectAll();
        refresh();
    });
    connect(clear_, &QPushButton::clicked, this, [this] {
        selection_.clear();
        refresh();
    });
    if (selection_.suggestions().isEmpty())
        col->addWidget(label(t("No clear subject-and-mark rows found. Use the detected text below "
                               "to enter the marks manually.",
                               "Geen duidelike vak-en-punt-rye gevind nie. Gebruik die teks "
                               "hieronder om punte self in te vul."),
                             Text::muted, QStringLiteral("school-review-none")));
    const QList<SuggestedSchoolMark>& marks = selection_.suggestions();
    // Row i belongs to suggestion i for as long as the page lives. tick() and refresh() use the
    // same index for both, so a suggestion must not be skipped or reordered here; refresh() hides
    // the rows that do not apply.
    rows_.reserve(marks.size());
    for (int i = 0; i < marks.size(); ++i) {
        const SuggestedSchoolMark& m = marks[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("school-review-row-%1").arg(i));
        auto* r = new QVBoxLayout(row);
        r->setContentsMargins(0, 2, 0, 2);
        r->setSpacing(2);
        auto* box = new QCheckBox(
            buttonText(m.subject + QStringLiteral(" · ") + schoolMeasureText(m.measure)));
        box->setObjectName(QStringLiteral("school-review-tick-%1").arg(i));
        r->addWidget(box);
        QString sub = t("Page", "Bladsy") + u' ' + QString::number(m.source.page) +
                      QStringLiteral(" · ") + m.source.text;
        // A subject that the record already has keeps its row, with this reason below it, while
        // refresh() disables its box.
        if (selection_.existingSubject(i))
            sub += u'\n' + t("Already in your record. Edit the existing mark below the report "
                             "instead.",
                             "Reeds in jou rekord. Wysig die bestaande punt onder die verslag.");
        if (SchoolReviewSelection::uncertain(m.source))
            sub += u'\n' + t("Uncertain text — check carefully against the original.",
                             "Onseker teks — vergelyk noukeurig met die oorspronklike.");
        QLabel* subtitle = label(sub, Text::small, QStringLiteral("school-review-subtitle"));
        subtitle->setContentsMargins(28, 0, 0, 0);
        r->addWidget(subtitle);
        // clicked comes from the user, whereas toggled would also be emitted by the setChecked()
        // in refresh() and lead back into tick().
        connect(box, &QCheckBox::clicked, this, [this, i](bool on) { tick(i, on); });
        col->addWidget(row);
        rows_.append({row, box});
    }
    duplicateWarning_ = label(t("Choose only one mark per subject for this period.",
                                "Kies net een punt per vak vir hierdie tydperk."),
                              Text::warning, QStringLiteral("school-review-duplicate"));
    maximumWarning_ = label(QString(), Text::warning, QStringLiteral("school-review-maximum"));
    col->addWidget(duplicateWarning_);
    col->addWidget(maximumWarning_);
    col->addWidget(label(t("Unclear or unlabelled columns stay in the detected text below for "
                           "manual entry. Keep symbols on the school’s own scale. You can edit "
                           "imported marks before saving.",
                           "Onduidelike kolomme of kolomme sonder opskrifte bly in die teks "
                           "hieronder om self in te vul. Behou die skool se eie simboolskaal. Jy "
                           "kan ingevoerde punte wysig voordat jy stoor."),
                         Text::small));
    // The two builders below capture copies of these instead of this. The shared pointers keep the
    // file, the draft and the reader alive for as long as a builder holds them, whenever it is
    // called.
    const auto file = input_.file;
    const auto draft = input_.draft;
    const auto reader = input_.reader;
    const bool afrikaans = input_.afrikaans;
    col->addWidget(new Collapsible(t("Preview progress graph", "Voorskou van vorderingsgrafiek"),
                                   QStringLiteral("school-review-preview"),
                                   [file, draft, reader, afrikaans] {
                                       return new SchoolPdfInsights(file, draft, afrikaans, reader);
                                   }));
    // Translated up front, since the builder has no access to t() without capturing this.
    const QString page = t("Page", "Bladsy");
    col->addWidget(new Collapsible(
        t("All detected text", "Alle gelese teks"), QStringLiteral("school-review-text"),
        [draft, page] {
            auto* all = new QWidget;
            auto* c = new QVBoxLayout(all);
            c->setContentsMargins(0, 0, 0, 0);
            for (const ReportTextRow& row : draft->rows()) {
                QLabel* text = label(row.text);
                text->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                              Qt::TextSelectableByKeyboard);
                c->addWidget(text);
                c->addWidget(label(page + u' ' + QString::number(row.page), Text::small));
            }
            return all;
        }));
    col->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

// Turns down a period only if it is listed and not allowed. One that is not in the list goes on to
// selection_.choose().
void SchoolReportReview::choosePeriod(const QString& period) {
    if (!selection_.allowedPeriod(period) && selection_.periods().contains(period)) {
        // A disabled item can't be chosen; the field goes back to what it showed.
        refresh();
        return;
    }
    selection_.choose(period);
    refresh();
}

// The box has already changed its own state when this runs. refresh() sets it back to what
// selection_ holds, so a tick that set() did not take over does not stay on screen.
void SchoolReportReview::tick(int suggestion, bool on) {
    selection_.set(suggestion, on);
    refresh();
}

// Derives the state of the controls from selection_ and changes no choice itself, so it can be
// called again at any time once the page is built.
void SchoolReportReview::refresh() {
    const QList<int> shown = selection_.shown();
    const QList<int> selectable = selection_.selectable();
    // Having no period yet and having chosen the unlabelled one both give an empty string here.
    // The index below tells them apart: -1 shows the placeholder, while the chosen empty period is
    // looked up in the list.
    const QString current = selection_.period().value_or(QString());
    const bool allowed = selection_.allowedPeriod(current);
    if (periodChoice_) {
        const int at = selection_.period() ? int(selection_.periods().indexOf(current)) : -1;
        periodChoice_->setCurrentIndex(at);
    }
    selectAll_->setVisible(!selectable.isEmpty());
    selectAll_->setEnabled(selection_.canSelectAll());
    clear_->setVisible(!selectable.isEmpty() && !selection_.selection().empty());
    // Turns the list of shown suggestions into one flag per row. With four rows and shown
    // suggestions 0 and 2, the flags are true, false, true, false. The indexes must lie within
    // rows_, as they are used unchecked.
    QList<bool> visible(rows_.size(), false);
    for (int i : shown)
        visible[i] = true;
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        r.row->setVisible(visible[i]);
        // A hidden row keeps its old tick mark for now; it is corrected by the lines below as soon
        // as the row is shown again.
        if (!visible[i])
            continue;
        r.box->setChecked(selection_.selection().count(i) > 0);
        // A box can be ticked only if its subject is not in the record yet and the current period
        // may be imported.
        r.box->setEnabled(!selection_.existingSubject(i) && allowed);
    }
    duplicateWarning_->setVisible(!selection_.unique());
    maximumWarning_->setVisible(selection_.overMaximum());
    // The text is written only while the warning is visible, because it names the limit that
    // applies to this record.
    if (selection_.overMaximum())
        maximumWarning_->setText(input_.afrikaans
                                     ? QStringLiteral("Kies hoogstens %1 punte vir hierdie rekord.")
                                           .arg(selection_.maximum())
                                     : QStringLiteral("Choose at most %1 marks for this record.")
                                           .arg(selection_.maximum()));
    // Counts what selection_ holds, so three chosen marks give "Add 3 reviewed marks".
    const QString count = QString::number(selection_.selection().size());
    add_->setText(input_.afrikaans
                      ? QStringLiteral("Voeg ") + count + QStringLiteral(" nagegane punte by")
                      : QStringLiteral("Add ") + count + QStringLiteral(" reviewed marks"));
    add_->setEnabled(selection_.canAdd());
}

// Gives the answer at most once. finished_ is set before done_ runs, so a second click, or a call
// made from within the callback, returns at the top and neither answers nor pops again.
void SchoolReportReview::finish(std::optional<SchoolReportImport> answer) {
    if (finished_)
        return;
    finished_ = true;
    if (done_)
        done_(std::move(answer));
    // Comes after done_, so the caller has its answer before the page is taken off the navigator.
    // The page must still exist when the callback returns, as the navigator is looked up from it.
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop();
}

} // namespace tessaly::family
