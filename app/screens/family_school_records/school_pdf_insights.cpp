/*
 * Shows what one school report says, moving from waiting through reading to ready or failed and
 * rebuilding its content at each change of state. The first paint starts the work: a supplied
 * draft is copied and shown at once, otherwise the reader is awaited in a coroutine. New inputs
 * raise a generation number, and a read that finishes under an older number is dropped. The ready
 * view feeds a timeline made from the draft to the overview widget and puts the full list of marks
 * in a collapsible section.
 */
#include "app/screens/family_school_records/school_pdf_insights.h"

#include "app/features/family_school_records/school_progress_timeline.h"
#include "app/features/family_school_records/school_report_reader.h"
#include "app/screens/family_school_records/school_progress_overview.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "app/ui/screen_task.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaly::family {

using namespace school_ui;

// Builds just the busy bar. Reading waits for the first paint, so a widget that is never drawn
// never starts a read.
SchoolPdfInsights::SchoolPdfInsights(std::shared_ptr<const SchoolFile> file,
                                     std::shared_ptr<const SchoolReportDraft> draft, bool afrikaans,
                                     std::shared_ptr<SchoolReportReader> reader, QWidget* parent)
    : QWidget(parent), file_(std::move(file)), given_(std::move(draft)), reader_(std::move(reader)),
      afrikaans_(afrikaans), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("school-pdf-insights"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    rebuild();
}

QString SchoolPdfInsights::t(const char* english, const char* afrikaans) const {
    return QString::fromUtf8(afrikaans_ ? afrikaans : english);
}

void SchoolPdfInsights::setInputs(std::shared_ptr<const SchoolFile> file,
                                  std::shared_ptr<const SchoolReportDraft> draft) {
    // Compares the pointers, not the contents: an equal report held in a new object starts over.
    if (file == file_ && draft == given_)
        return;
    file_ = std::move(file);
    given_ = std::move(draft);
    // A read still in progress carries the old number and gives up when it returns. The waiting
    // state then lets the next paint start again, which is why a repaint is requested below.
    ++generation_;
    state_ = State::waiting;
    draft_.reset();
    rebuild();
    update();
}

void SchoolPdfInsights::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Both paths of start() leave the waiting state, so later paints do not begin a second read.
    if (state_ == State::waiting)
        start();
}

void SchoolPdfInsights::start() {
    if (given_) {
        draft_ = *given_;
        state_ = State::ready;
        rebuild();
        return;
    }
    // Set before the read is launched, so a result stored by read() cannot be overwritten with
    // "reading".
    state_ = State::reading;
    rebuild();
    ui::runOn(this, read(generation_, file_));
}

// Both arguments are taken by value: the coroutine keeps its own number and its own hold on the
// file while setInputs() may replace the members.
async::OwnedTask SchoolPdfInsights::read(int generation, std::shared_ptr<const SchoolFile> file) {
    std::optional<SchoolReportDraft> draft;
    try {
        // A missing reader or file goes through the same catch as a failed read, so there is one
        // way to end in the failed state.
        if (!reader_ || !file)
            throw SchoolReportError(QStringLiteral("report_reader_missing"));
        auto reading = reader_->read(*file);
        SchoolReportDraft read = co_await std::move(reading);
        draft = std::move(read);
    } catch (...) {
        draft.reset();
    }
    // For example, a read started as generation 0 returns after setInputs() has made it 1: its
    // draft belongs to the earlier inputs and is discarded without touching the state.
    if (generation != generation_)
        co_return;
    state_ = draft ? State::ready : State::failed;
    draft_ = std::move(draft);
    rebuild();
}

// Needs draft_ to hold a value. rebuild() hands this to the collapsible section in the ready state
// alone.
QWidget* SchoolPdfInsights::detectedMarks() const {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    int index = 0;
    for (const SchoolPdfSeries& series : schoolPdfSeries(*draft_)) {
        auto* group = new QWidget;
        group->setObjectName(QStringLiteral("school-insight-series-%1").arg(index++));
        auto* g = new QVBoxLayout(group);
        g->setContentsMargins(0, 4, 0, 4);
        g->setSpacing(4);
        // Relies on a series holding at least one mark, since first() must not be called on an
        // empty list.
        g->addWidget(label(series.marks.first().subject, Text::heading));
        for (const SuggestedSchoolMark& mark : series.marks) {
            const QString period = mark.period ? *mark.period : t("Reported result", "Verslagpunt");
            g->addWidget(label(period + QStringLiteral(" · ") + schoolMeasureText(mark.measure),
                               Text::body, QStringLiteral("school-insight-mark")));
            // The bar takes a fraction, so 65 becomes 0.65. A mark without a value keeps its text
            // line and gets no bar.
            if (const auto value = schoolPdfValue(mark))
                g->addWidget(new Bar(*value / 100, QColor::fromRgba(school_colors::kSeries[0])));
        }
        if (const auto change = schoolPdfChange(series))
            g->addWidget(label(schoolSignedChange(*change) + u' ' +
                                   t("percentage points from first to last labelled term",
                                     "persentasiepunte van eerste tot laaste gemerkte kwartaal"),
                               *change < 0 ? Text::warning : Text::body,
                               QStringLiteral("school-insight-change")));
        col->addWidget(group);
    }
    return body;
}

void SchoolPdfInsights::rebuild() {
    // The overview sits inside the content being retired, so its pointer is cleared too;
    // overview() stays null until a ready view is built.
    retire(content_);
    overview_ = nullptr;
    content_ = new QWidget(this);
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    column_->addWidget(content_);
    if (state_ == State::waiting || state_ == State::reading) {
        col->addWidget(busyBar(QStringLiteral("school-insights-reading")));
        return;
    }
    if (state_ == State::failed) {
        col->addWidget(label(t("The report graph could not be read on this device. Saved marks "
                               "remain available in School reports.",
                               "Die verslaggrafiek kon nie op hierdie toestel gelees word nie. "
                               "Gestoorde punte bly in Skoolverslae beskikbaar."),
                             Text::body, QStringLiteral("school-insights-failed")));
        return;
    }
    col->addWidget(label(t("Progress from this report", "Vordering uit hierdie verslag"),
                         Text::heading, QStringLiteral("school-insights-title")));
    col->addWidget(label(t("Based on detected marks. Check against the original report. One "
                           "period shows a starting point; improvement needs comparable periods. "
                           "Symbols keep their original meaning.",
                           "Gebaseer op gelese punte. Vergelyk met die oorspronklike verslag. "
                           "Een tydperk wys ’n beginpunt; verbetering vereis vergelykbare "
                           "tydperke. Simbole behou hul oorspronklike betekenis."),
                         Text::muted));
    const bool none = draft_->suggestions().isEmpty();
    if (none)
        col->addWidget(label(t("No clear subject results were detected. Enter and save the marks "
                               "to build the graph.",
                               "Geen duidelike vakresultate is gevind nie. Vul die punte in en "
                               "stoor dit om die grafiek te bou."),
                             Text::muted, QStringLiteral("school-insights-none")));
    overview_ = new SchoolProgressOverview;
    QList<SchoolProgressTimeline> timelines;
    // With no suggestions the list stays empty, and the overview shows its own "add a report" text
    // instead of a chart.
    if (!none)
        timelines.append(SchoolProgressTimeline::fromDraft(*draft_));
    overview_->setInputs(std::move(timelines), afrikaans_, false, {});
    col->addWidget(overview_);
    col->addWidget(new Collapsible(t("All detected marks", "Alle gelese punte"),
                                   QStringLiteral("school-insights-marks"),
                                   [this] { return detectedMarks(); }));
}

} // namespace tessaly::family
