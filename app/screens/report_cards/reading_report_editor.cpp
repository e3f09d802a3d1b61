/*
 * Shows a form for a learner's reading figures, aims, term marks, class count and feedback, next
 * to the tested values taken from an evaluation session. The values being edited live in the
 * shared field controls, not in the widgets: typing writes to the controls and then reports a
 * manual edit, and a change signalled by the controls is copied back into the matching input.
 * Tested figures are worked out once in the constructor, while progress, provenance, error
 * messages and enabled state are recomputed by refreshDerived() after a value or the state
 * changes. A language switch or a width that crosses a layout threshold throws the widget tree
 * away and builds it again from the controls, so nothing typed is lost. Field errors stay hidden
 * until validate() has been called once.
 */
#include "app/screens/report_cards/reading_report_editor.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/evaluation/engine/grade_mapping.h"
#include "app/screens/report_cards/report_field_controls.h"
#include "app/screens/report_cards/report_review_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::report_cards {

namespace {

const QString kEditorDash = QStringLiteral("\u2014");

// These keys are both stored in the metric rows and compared against to choose a percent check, a
// unit suffix or a lesson value, so both uses must share one spelling.
const QString kEditorWpm = QStringLiteral("current_wpm");
const QString kEditorComprehension = QStringLiteral("current_comprehension");
const QString kEditorLevel = QStringLiteral("current_level");

// The text cut after `limit` characters as a reader counts them (an emoji or an accented letter
// made of several code points is one).
QString editorCapped(const QString& text, int limit) {
    // toNextBoundary() returns -1 once the end is passed, so a text shorter than the limit, or an
    // empty one, comes back whole. With a limit of 2, "abc" stops at boundary 2 and gives "ab".
    // The cut falls on a grapheme boundary, so a surrogate pair or a combining mark is not split.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
        ++count;
    }
    return end >= text.size() ? text : text.left(end);
}

// An empty name leaves the object name unset, and a null role leaves the label with its default
// styling. Word wrap lets long copy fold in a narrow column instead of forcing the editor wider.
QLabel* editorLabel(const QString& text, const QString& name, QWidget* parent,
                    const char* role = nullptr) {
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setWordWrap(true);
    if (role)
        ui::setRole(label, role);
    return label;
}

QFrame* editorDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
    return line;
}

QLabel* editorHeading(const QString& text, QWidget* parent) {
    auto* label = editorLabel(text, {}, parent);
    ui::setTextSize(label, 12);
    return label;
}

} // namespace

// Builds the list once, on first use: 6 metric keys, 4 prefixes times 4 terms such as
// "position_1", then classes and feedback, 24 in total. The constructor demands a control for each
// of them, so a key added here must also exist in the controls.
const QStringList& ReadingReportEditor::fieldKeys() {
    static const QStringList keys = [] {
        QStringList k{kEditorWpm,           QStringLiteral("aim_reading_speed"),
                      kEditorComprehension, QStringLiteral("aim_comprehension"),
                      kEditorLevel,         QStringLiteral("aim_level")};
        for (const char* prefix : {"position", "perception", "sequence", "auditory"})
            for (int term = 1; term <= 4; ++term)
                k.append(QString::fromLatin1(prefix) + u'_' + QString::number(term));
        k.append(QStringLiteral("classes"));
        k.append(QStringLiteral("feedback"));
        return k;
    }();
    return keys;
}

// Large text counts against the wide table as much as a small width does. A width of 700 is wide
// at scale 1.0 but stacked at 1.4, and 639 is stacked at either.
bool ReadingReportEditor::wideLayout(int width, double textScale) {
    return width >= 640 && textScale < 1.4;
}

// Applies to the stacked layout. A row of 320 holds two cells at scale 1.5 and one at 1.7. The
// result is at least 1, which placeCells() relies on when it divides by it.
int ReadingReportEditor::cellsPerLine(int rowWidth, double textScale) {
    return rowWidth >= 300 && textScale < 1.7 ? 2 : 1;
}

// Surrounding spaces are dropped first, so " 85 " gives 85. Empty text, "85.5", "12a" and a number
// too large for an int all give nothing, and callers treat these alike as not a whole number.
std::optional<int> ReadingReportEditor::wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Returns the copy key of the message, or nothing when the text is acceptable. Blank text is
// acceptable, since a field may be left unfilled. For comprehension 100 passes and 101 gives
// "editor.percent"; for another key 101 passes, while "-1" or "fast" gives "editor.zeroOrMore".
std::optional<const char*> ReadingReportEditor::invalidMessage(const QString& key,
                                                               const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const bool percent = key == kEditorComprehension;
    const std::optional<int> value = wholeNumber(text);
    if (value && *value >= 0 && (!percent || *value <= 100))
        return std::nullopt;
    return percent ? "editor.percent" : "editor.zeroOrMore";
}

ReadingReportEditor::ReadingReportEditor(evaluation::EvaluationSession session,
                                         ReportFieldControls* controls,
                                         std::function<void(const QString&)> onManualEdit,
                                         std::function<void()> onUseLessonProgress,
                                         ReadingReportEditorState state, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), controls_(controls),
      onManualEdit_(std::move(onManualEdit)), onUseLessonProgress_(std::move(onUseLessonProgress)),
      state_(std::move(state)) {
    // Both checks run before any widget is built or signal connected, so a missing control stops
    // construction instead of showing up later as a field that cannot be read.
    if (!controls_)
        throw std::invalid_argument("the reading report editor needs the field controls");
    for (const QString& key : fieldKeys())
        if (!controls_->contains(key))
            throw std::invalid_argument("the reading report editor needs a control for each field");
    setObjectName(QStringLiteral("reading-report-editor"));

    const ReadingReportInfo info(session_);
    // The level used for reading is preferred; the one from the test information stands in when it
    // is absent. If neither is there, the tested level shows as a dash.
    const std::optional<int> testedLevel =
        session_.readingLevelUsed() ? session_.readingLevelUsed() : session_.infoTestLevel();
    // The rows are filled here and not changed afterwards, so a rebuild reuses the same tested
    // figures. Their order is the order on screen, and each row ties a current field to its aim
    // field and unit.
    metrics_ = {
        {"editor.speed", kEditorWpm, QStringLiteral("aim_reading_speed"), info.testedReadingSpeed(),
         "WPM"},
        {"editor.comprehension", kEditorComprehension, QStringLiteral("aim_comprehension"),
         info.testedComprehension(), "%"},
        {"editor.level", kEditorLevel, QStringLiteral("aim_level"), testedLevel, ""},
    };
    const evaluation::FinalPointScores scores = info.scores();
    // A score is shown only when its part of the evaluation has a total. Without one the number in
    // the scores says nothing about the learner, so the row keeps no value and shows a dash.
    const auto scored = [](const std::optional<int>& total, int score) {
        return total ? std::optional<int>(score) : std::nullopt;
    };
    // Each prefix is joined with "_1" to "_4" to form the input keys, so it must match the
    // prefixes used in fieldKeys().
    terms_ = {
        {"editor.position", QStringLiteral("position"),
         scored(session_.spacialRelationsTotal(), scores.spacialRelations)},
        {"editor.perception", QStringLiteral("perception"),
         scored(session_.formPerceptionTotal(), scores.formPerception)},
        {"editor.sequence", QStringLiteral("sequence"),
         scored(session_.sequenceTotal(), scores.sequence)},
        {"editor.auditory", QStringLiteral("auditory"),
         scored(session_.auditoryTotal(), scores.auditory)},
    };

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    const double scale = platform::textScaleFactor();
    wide_ = wideLayout(width(), scale);
    perLine_ = cellsPerLine(rowWidth(), scale);
    connect(controls_, &ReportFieldControls::changed, this, &ReadingReportEditor::controlChanged);
    // The language is read before binding so that text() has a valid choice from the first build.
    afrikaans_ = support::CopyLookup::afrikaansFor(this);
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        // A notice that repeats the current language is ignored once content exists, which avoids
        // a needless rebuild. While there is no content it must go through, even for the same
        // language, so that the form gets built.
        if (afrikaans_ == copy.isAfrikaans() && content_)
            return;
        afrikaans_ = copy.isAfrikaans();
        rebuild();
    });
    // Covers the case where binding did not run the callback straight away. If it did, content
    // exists by now and a second build is skipped.
    if (!content_)
        rebuild();
}

ReadingReportEditor::~ReadingReportEditor() = default;

// Looks the copy up in the language held at the moment of the call. Labels keep the string they
// were given, so a change of language reaches them through rebuild().
QString ReadingReportEditor::text(const char* key) const {
    return reportReviewCopy(afrikaans_).text(key);
}

int ReadingReportEditor::rowWidth() const {
    return width();
}

void ReadingReportEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double scale = platform::textScaleFactor();
    const bool wide = wideLayout(event->size().width(), scale);
    const int perLine = cellsPerLine(event->size().width(), scale);
    // The cell count matters only when stacked, so in the wide table a changed count is ignored.
    // Going from 700 to 800 at scale 1.0 does nothing; going from 400 to 280 drops from two cells
    // to one and rebuilds. The stored count can lag while wide, but leaving the wide layout
    // updates both values.
    if (wide == wide_ && (wide || perLine == perLine_))
        return;
    wide_ = wide;
    perLine_ = perLine;
    rebuild();
}

// Refreshes the existing widgets instead of rebuilding them, so the cursor and focus in a field
// survive a new state, for example when lesson progress finishes loading.
void ReadingReportEditor::setState(ReadingReportEditorState state) {
    state_ = std::move(state);
    refreshDerived();
}

// Checks the three current metrics and the class count, which are the same fields that input()
// gives a message label. Aims, term marks and feedback do not affect the result. The validated
// flag stays set afterwards, so from then on messages follow the values as they are edited.
bool ReadingReportEditor::validate() {
    validated_ = true;
    bool valid = true;
    for (const MetricRow& row : metrics_)
        if (invalidMessage(row.currentKey, controls_->text(row.currentKey)))
            valid = false;
    if (invalidMessage(QStringLiteral("classes"), controls_->text(QStringLiteral("classes"))))
        valid = false;
    refreshDerived();
    return valid;
}

// ---- building ---------------------------------------------------------------------------

void ReadingReportEditor::rebuild() {
    // These maps and the feedback pointer refer to widgets inside the old content. They are
    // emptied before it goes, so a refresh cannot reach a widget that is waiting for deletion.
    inputs_.clear();
    messages_.clear();
    progress_.clear();
    provenance_.clear();
    feedback_ = nullptr;
    if (content_) {
        // Out of the tree at once: nothing finds the old inputs while they wait to go.
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* title = editorLabel(text("editor.title"), QStringLiteral("editor-title"), content_);
    ui::setTextSize(title, 14);
    column->addWidget(title);
    column->addWidget(
        editorLabel(text("editor.intro"), QStringLiteral("editor-intro"), content_, "muted"));
    refreshing_ = editorLabel(text("editor.refreshing"), QStringLiteral("editor-refreshing"),
                              content_, "muted");
    column->addWidget(refreshing_);
    unavailable_ = editorLabel(text("editor.unavailable"), QStringLiteral("editor-unavailable"),
                               content_, "muted");
    column->addWidget(unavailable_);
    useLatest_ = new QPushButton(text("editor.use"), content_);
    useLatest_->setObjectName(QStringLiteral("editor-use-latest"));
    connect(useLatest_, &QPushButton::clicked, this, [this] {
        // The state is read at the moment of the click, not when the button was built, because
        // setState() can replace it without a rebuild.
        if (onUseLessonProgress_ && state_.editable && state_.progress)
            onUseLessonProgress_();
    });
    column->addWidget(useLatest_, 0, Qt::AlignLeft);

    column->addWidget(editorHeading(text("editor.basic"), content_));
    column->addWidget(metricsSection(content_));
    column->addWidget(
        editorLabel(text("editor.note"), QStringLiteral("editor-note"), content_, "muted"));
    column->addWidget(editorHeading(text("editor.terms"), content_));
    column->addWidget(termsSection(content_));
    column->addWidget(editorHeading(text("editor.classes"), content_));
    {
        // Passing the metric length gives the class count a message label too, which validate()
        // needs to show its error.
        QWidget* classes = input(QStringLiteral("classes"), kMetricLength, "", content_);
        auto* holder = new QVBoxLayout;
        holder->addWidget(cell(text("editor.classesLabel"), classes, content_));
        column->addLayout(holder);
    }
    column->addWidget(editorHeading(text("editor.feedback"), content_));
    feedback_ = new QPlainTextEdit(content_);
    feedback_->setObjectName(QStringLiteral("report-feedback"));
    feedback_->setPlaceholderText(text("editor.feedbackHint"));
    // Sizes the box from the font, between three and six lines plus 14 pixels. With a line spacing
    // of 16 that is 62 to 110 pixels, after which the text scrolls.
    const int line = feedback_->fontMetrics().lineSpacing();
    feedback_->setMinimumHeight(line * 3 + 14);
    feedback_->setMaximumHeight(line * 6 + 14);
    // Filled before the signal is connected, so restoring the saved text during a rebuild is not
    // taken for typing and does not mark the feedback as manually edited.
    feedback_->setPlainText(controls_->text(QStringLiteral("feedback")));
    connect(feedback_, &QPlainTextEdit::textChanged, this, &ReadingReportEditor::feedbackEdited);
    column->addWidget(feedback_);

    layout_->addWidget(content_);
    // A child created under a parent that is already visible starts hidden, as happens when a
    // rebuild follows a resize or a language change.
    content_->show();
    refreshDerived();
}

// Makes an empty read-only box. Tested boxes get their text while the section is built; progress
// boxes are left blank and filled by refreshDerived(), which finds them through the progress map.
QLabel* ReadingReportEditor::box(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(40);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: #F1F5F9; border: 1px solid #D3DEDD;"
                       " border-radius: 6px; padding: 5px 8px; color: #0F172A; }"));
    return label;
}

QWidget* ReadingReportEditor::input(const QString& key, int maxLength, const char* unit,
                                    QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* edit = new QLineEdit(holder);
    edit->setObjectName(QStringLiteral("report-") + key);
    edit->setMaxLength(maxLength);
    edit->setMinimumWidth(40);
    edit->setText(controls_->text(key));
    // textEdited fires for the user's typing but not for setText(), so a value copied in from the
    // controls is not reported as a manual edit. The control is written before the callback runs,
    // so the callback can already read the new value.
    connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& typed) {
        if (!controls_)
            return;
        controls_->setText(key, typed);
        if (onManualEdit_)
            onManualEdit_(key);
    });
    row->addWidget(edit, 1);
    if (unit && *unit) {
        auto* suffix = new QLabel(QString::fromUtf8(unit), holder);
        suffix->setObjectName(QStringLiteral("suffix-") + key);
        ui::setRole(suffix, "muted");
        row->addWidget(suffix);
    }
    column->addLayout(row);
    inputs_.insert(key, edit);
    // The length doubles as the mark of a checked field. The label starts hidden and is entered
    // under the field's key, which is how refreshDerived() knows which rule to apply.
    if (maxLength == kMetricLength) {
        auto* message = new QLabel(holder);
        message->setObjectName(QStringLiteral("invalid-") + key);
        message->setStyleSheet(QStringLiteral("color: #B91C1C;"));
        message->hide();
        column->addWidget(message);
        messages_.insert(key, message);
    }
    return holder;
}

QWidget* ReadingReportEditor::cell(const QString& label, QWidget* content, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!label.isEmpty())
        column->addWidget(editorLabel(label, {}, holder, "muted"));
    // The content was created under the section, so it is moved into the holder, which then owns
    // it together with its caption.
    content->setParent(holder);
    column->addWidget(content);
    return holder;
}

void ReadingReportEditor::placeCells(QVBoxLayout* column, const QList<QWidget*>& cells,
                                     QWidget* parent) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Fills the grid row by row. With two cells per line, the fourth cell has index 3 and lands in
    // row 1, column 1; with one per line it lands in row 3, column 0.
    for (int i = 0; i < cells.size(); ++i)
        grid->addWidget(cells[i], i / perLine_, i % perLine_, Qt::AlignTop);
    for (int c = 0; c < perLine_; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
}

QWidget* ReadingReportEditor::metricsSection(QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("editor-metrics"));
    // This order is fixed by both layouts below: the wide table heads columns 1 to 4 with it, and
    // the stacked one captions its cells by index.
    const QStringList columns{text("editor.tested"), text("editor.current"),
                              text("editor.progress"), text("editor.aim")};
    if (wide_) {
        auto* grid = new QGridLayout(section);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        grid->setColumnStretch(0, 2);
        for (int c = 1; c <= 4; ++c) {
            grid->setColumnStretch(c, 1);
            auto* head = editorLabel(columns[c - 1], QStringLiteral("editor-metrics-header"),
                                     section, "muted");
            grid->addWidget(head, 0, c);
        }
        int r = 1;
        for (const MetricRow& row : metrics_) {
            // Each metric takes two grid rows, a divider across the five columns and then its
            // cells. The first uses rows 1 and 2, the second 3 and 4, below the headers in row 0.
            grid->addWidget(editorDivider(section), r++, 0, 1, 5);
            auto* labels = new QWidget(section);
            auto* lines = new QVBoxLayout(labels);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(2);
            lines->addWidget(editorLabel(text(row.label), {}, labels));
            auto* origin =
                editorLabel({}, QStringLiteral("provenance-") + row.currentKey, labels, "muted");
            provenance_.insert(row.currentKey, origin);
            lines->addWidget(origin);
            grid->addWidget(labels, r, 0);
            auto* tested = box(QStringLiteral("tested-") + row.currentKey, section);
            tested->setText(testedText(row));
            grid->addWidget(tested, r, 1, Qt::AlignTop);
            grid->addWidget(input(row.currentKey, kMetricLength, row.unit, section), r, 2,
                            Qt::AlignTop);
            auto* change = box(QStringLiteral("progress-") + row.currentKey, section);
            progress_.insert(row.currentKey, change);
            grid->addWidget(change, r, 3, Qt::AlignTop);
            grid->addWidget(input(row.aimKey, kPlainLength, row.unit, section), r, 4, Qt::AlignTop);
            ++r;
        }
        return section;
    }
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const MetricRow& row : metrics_) {
        column->addWidget(editorDivider(section));
        column->addWidget(editorLabel(text(row.label), {}, section));
        auto* origin =
            editorLabel({}, QStringLiteral("provenance-") + row.currentKey, section, "muted");
        provenance_.insert(row.currentKey, origin);
        column->addWidget(origin);
        auto* tested = box(QStringLiteral("tested-") + row.currentKey, section);
        tested->setText(testedText(row));
        auto* change = box(QStringLiteral("progress-") + row.currentKey, section);
        progress_.insert(row.currentKey, change);
        // The object names and map entries match those of the wide table, so refreshDerived()
        // works the same way whichever layout is showing.
        placeCells(
            column,
            {cell(columns[0], tested, section),
             cell(columns[1], input(row.currentKey, kMetricLength, row.unit, section), section),
             cell(columns[2], change, section),
             cell(columns[3], input(row.aimKey, kPlainLength, row.unit, section), section)},
            section);
    }
    return section;
}

QWidget* ReadingReportEditor::termsSection(QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("editor-terms"));
    const QStringList termNames{text("editor.term1"), text("editor.term2"), text("editor.term3"),
                                text("editor.term4")};
    const auto score = [](const TermRow& row) {
        return row.tested ? QString::number(*row.tested) : kEditorDash;
    };
    if (wide_) {
        auto* grid = new QGridLayout(section);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        grid->setColumnStretch(0, 2);
        QStringList heads{text("editor.tested")};
        heads += termNames;
        for (int c = 1; c <= 5; ++c) {
            grid->setColumnStretch(c, 1);
            grid->addWidget(
                editorLabel(heads[c - 1], QStringLiteral("editor-terms-header"), section, "muted"),
                0, c);
        }
        int r = 1;
        for (const TermRow& row : terms_) {
            // The divider spans six columns: the label, the tested score and four terms. Term t
            // sits in column 1 + t, so term 4 is in column 5.
            grid->addWidget(editorDivider(section), r++, 0, 1, 6);
            grid->addWidget(editorLabel(text(row.label), {}, section), r, 0);
            auto* tested = box(QStringLiteral("tested-") + row.prefix, section);
            tested->setText(score(row));
            grid->addWidget(tested, r, 1);
            for (int t = 1; t <= 4; ++t)
                grid->addWidget(
                    input(row.prefix + u'_' + QString::number(t), kPlainLength, "", section), r,
                    1 + t);
            ++r;
        }
        return section;
    }
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const TermRow& row : terms_) {
        column->addWidget(editorDivider(section));
        // When stacked, the score is joined to the label's line instead of getting a box, which
        // leaves the cells below to the four terms.
        auto* line = editorLabel(text(row.label) + text("editor.testedLine") + score(row),
                                 QStringLiteral("tested-") + row.prefix, section);
        column->addWidget(line);
        QList<QWidget*> cells;
        for (int t = 1; t <= 4; ++t)
            cells.append(cell(
                termNames[t - 1],
                input(row.prefix + u'_' + QString::number(t), kPlainLength, "", section), section));
        placeCells(column, cells, section);
    }
    return section;
}

// ---- what follows the values ------------------------------------------------------------

std::optional<int> ReadingReportEditor::lessonValue(const QString& currentKey) const {
    if (!state_.progress)
        return std::nullopt;
    const ReadingReportProgress& p = *state_.progress;
    if (currentKey == kEditorWpm)
        return p.latestReadingSpeed;
    if (currentKey == kEditorComprehension)
        return p.latestComprehension;
    return p.onlineLevel ? p.onlineLevel : p.latestLevel;
}

QString ReadingReportEditor::testedText(const MetricRow& row) const {
    if (!row.tested)
        return kEditorDash;
    const QString number = QString::number(*row.tested);
    const QString unit = QString::fromUtf8(row.unit);
    // A percent sign sits against the number and other units follow a space: "72%", "110 WPM", and
    // plain "4" for a level, which has no unit.
    if (unit == u"%")
        return number + unit;
    return unit.isEmpty() ? number : number + u' ' + unit;
}

QString ReadingReportEditor::progressText(const MetricRow& row) const {
    const std::optional<int> current = wholeNumber(controls_->text(row.currentKey));
    // A difference needs two real, non-negative numbers. A blank or half-typed field, or a missing
    // test, shows a dash instead of a misleading change.
    if (!current || !row.tested || *current < 0 || *row.tested < 0)
        return kEditorDash;
    const int change = *current - *row.tested;
    if (row.currentKey == kEditorLevel)
        return ReadingReportInfo::formatProgress(
            change,
            text(change == 1 || change == -1 ? "editor.suffix.level" : "editor.suffix.levels"));
    return ReadingReportInfo::formatProgress(
        change, text(row.currentKey == kEditorWpm ? "editor.suffix.wpm" : "editor.suffix.pp"));
}

// The order of the checks decides the answer. A manual edit wins even when the typed number equals
// the lesson's. Next comes an exact text match, so with a lesson value of 85 the field "85" counts
// as from the lesson but "085" counts as saved.
QString ReadingReportEditor::provenance(const MetricRow& row) const {
    if (state_.manualKeys.contains(row.currentKey))
        return text("editor.edited");
    const QString current = controls_->text(row.currentKey);
    const std::optional<int> lesson = lessonValue(row.currentKey);
    if (lesson && current == QString::number(*lesson))
        return text("editor.lesson");
    if (!current.isEmpty())
        return text("editor.saved");
    return text("editor.none");
}

void ReadingReportEditor::controlChanged(const QString& key) {
    if (!controls_)
        return;
    const QString value = controls_->text(key);
    // Text that already matches is left alone. This is the usual case when the change began with
    // typing in this very field, and setting it again would move the cursor to the end.
    if (auto* edit = inputs_.value(key); edit && edit->text() != value)
        edit->setText(value);
    if (key == u"feedback" && feedback_ && feedback_->toPlainText() != value) {
        // setPlainText() emits textChanged, which would come back through feedbackEdited() and be
        // reported as a manual edit. The flag makes that handler return at once.
        syncing_ = true;
        feedback_->setPlainText(value);
        syncing_ = false;
    }
    refreshDerived();
}

void ReadingReportEditor::feedbackEdited() {
    if (syncing_ || !controls_ || !feedback_)
        return;
    const QString typed = feedback_->toPlainText();
    // A plain text edit has no length limit of its own, so the cap is applied after the fact.
    // Replacing the text sends the cursor to the start, hence the move to the end so that typing
    // can go on from there.
    const QString kept = editorCapped(typed, kFeedbackLength);
    if (kept != typed) {
        syncing_ = true;
        feedback_->setPlainText(kept);
        feedback_->moveCursor(QTextCursor::End);
        syncing_ = false;
    }
    // Text that ends up the same as the stored value is not an edit. This happens when a character
    // typed past the limit at the end is cut straight off again.
    if (kept == controls_->text(QStringLiteral("feedback")))
        return;
    controls_->setText(QStringLiteral("feedback"), kept);
    if (onManualEdit_)
        onManualEdit_(QStringLiteral("feedback"));
}

// Updates what depends on the values and the state without writing to the inputs. Before the first
// build there are no labels to update, so it returns early.
void ReadingReportEditor::refreshDerived() {
    if (!content_ || !controls_)
        return;
    refreshing_->setVisible(state_.progressLoading);
    unavailable_->setVisible(state_.progressUnavailable);
    useLatest_->setEnabled(state_.editable && state_.progress.has_value());
    for (const MetricRow& row : metrics_) {
        if (auto* change = progress_.value(row.currentKey))
            change->setText(progressText(row));
        if (auto* origin = provenance_.value(row.currentKey))
            origin->setText(provenance(row));
    }
    for (QLineEdit* edit : std::as_const(inputs_))
        edit->setEnabled(state_.editable);
    if (feedback_)
        feedback_->setEnabled(state_.editable);
    for (auto it = messages_.cbegin(); it != messages_.cend(); ++it) {
        // Before the first validate() the message is empty whatever the field holds, so a form
        // that has just been opened shows no errors. Afterwards a corrected value hides its
        // message on the next refresh.
        const std::optional<const char*> message =
            validated_ ? invalidMessage(it.key(), controls_->text(it.key())) : std::nullopt;
        it.value()->setText(message ? text(*message) : QString());
        it.value()->setVisible(message.has_value());
    }
}

} // namespace tessaly::report_cards
