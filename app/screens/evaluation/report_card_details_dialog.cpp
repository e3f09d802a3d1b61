/*
 * Lets the user correct the report-card figures of one saved evaluation, stores them on the device
 * and passes them on for sending. syncCurrentProgressInfo drives this: it loads the learner and
 * the lesson results, turns them into plain texts, shows them in ReportCardDetailsForm inside a
 * card layer, and turns the answered texts back into a session. Between load and save the values
 * travel as ReportCardDetailsTexts, so a failed save can reopen the form with the same entries.
 * The form finds its line edits by name in one hash, and those names must agree wherever they are
 * used. The action is a coroutine, so after a wait it checks that the list widget still exists
 * before it calls a hook.
 */
#include "app/screens/evaluation/report_card_details_dialog.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/screens/evaluation/evaluation_dialogs.h"
#include "app/screens/evaluation/reading_report_progress_charts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::evaluation {

using report_cards::ReadingReportInfo;
using report_cards::ReadingReportProgress;

namespace {

// These names serve both as the object names of the line edits and as their keys in fields_. The
// manual report keys share that hash, so a new name here must not equal one of them.
const QString kSpeed = QStringLiteral("current-speed");
const QString kComprehension = QStringLiteral("current-comprehension");
const QString kLevel = QStringLiteral("current-level");
const QString kProgressSpeed = QStringLiteral("progress-speed");
const QString kProgressComprehension = QStringLiteral("progress-comprehension");
const QString kProgressLevel = QStringLiteral("progress-level");
const QString kTestLevel = QStringLiteral("test-level");
const QString kClasses = QStringLiteral("classes");

// A missing value becomes an empty text, which keeps it apart from a real 0.
QString textOf(std::optional<int> value) {
    return value ? QString::number(*value) : QString();
}

// Halves round away from zero, so 87.5 becomes 88 and -2.5 becomes -3.
std::optional<int> rounded(std::optional<double> value) {
    // Converting a double that does not fit an int is undefined in C++, so NaN, infinity and
    // anything beyond two billion in size count as no value before the cast.
    if (!value || !std::isfinite(*value) || std::abs(*value) > 2e9)
        return std::nullopt;
    return int(std::round(*value));
}

// A whole number, a leading "+" allowed.
std::optional<int> signedWholeNumber(const QString& text) {
    // Nine digits at most keep the number below the int limit, so toInt cannot overflow. The plus
    // sits outside the capture: "+12" gives 12 and "-7" gives -7, while "12.5", "12 WPM" and an
    // empty text give no value.
    static const QRegularExpression whole(QStringLiteral("^\\+?(-?\\d{1,9})$"));
    const auto m = whole.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

// Narrows signedWholeNumber for fields where a minus makes no sense; zero passes.
std::optional<int> notNegative(std::optional<int> value) {
    return value && *value >= 0 ? value : std::nullopt;
}

// Progress is Current minus Tested and may be negative: 230 against 180 gives 50, 60 against 75
// gives -15. A missing or negative input gives no result, so a gap is not mistaken for a change
// from zero.
std::optional<int> difference(std::optional<int> current, std::optional<int> tested) {
    if (!current || !tested || *current < 0 || *tested < 0)
        return std::nullopt;
    return *current - *tested;
}

QLabel* header(const QString& text, QWidget* parent) {
    QLabel* l = wrapped(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// The test on the level is for presence, not size, so a used level of 0 still wins over the test
// level.
TestedValues TestedValues::of(const EvaluationSession& s) {
    return {rounded(s.gradedReadingSpeed()), rounded(s.comprehensionScore()),
            s.readingLevelUsed() ? s.readingLevelUsed() : s.infoTestLevel()};
}

// Fills the texts the form starts from and that the user then edits. The Progress texts come from
// info here; after an edit of a Current field updateReportCardProgress works them out instead.
ReportCardDetailsTexts initialReportCardTexts(const ReadingReportInfo& info) {
    const EvaluationSession& s = info.session();
    ReportCardDetailsTexts t;
    t.currentSpeed = textOf(info.currentReadingSpeed());
    t.currentComprehension = textOf(info.currentComprehension());
    t.currentLevel = textOf(info.currentLevel());
    t.progressSpeed = ReadingReportInfo::formatProgress(info.progressReadingSpeed());
    t.progressComprehension = ReadingReportInfo::formatProgress(info.progressComprehension());
    t.progressLevel = ReadingReportInfo::formatProgress(info.progressLevel());
    t.testLevel = textOf(TestedValues::of(s).level);
    const int lessons = info.progress() ? info.progress()->lessonCount : 0;
    // A saved class count wins over the detected one, even when it is 0. Without it the lesson
    // count is used, and missing progress gives "0".
    t.classes = s.infoNoClasses() ? QString::number(*s.infoNoClasses())
                                  : QString::number(lessons < 1 ? 0 : lessons);
    t.manual = info.manualValues();
    t.comment = s.infoFeedback();
    return t;
}

// Rewrites the three Progress texts in place and leaves the rest of the struct alone. With a
// tested speed of 180, a Current text of "230" gives a difference of 50 to format; a Current text
// that does not parse goes to formatProgress as no value.
void updateReportCardProgress(ReportCardDetailsTexts& t, const TestedValues& tested) {
    t.progressSpeed = ReadingReportInfo::formatProgress(
        difference(ReadingReportInfo::parseCurrent(t.currentSpeed), tested.speed));
    // Comprehension is parsed with the extra argument 100 here, on saving and for the chart's aim.
    // Keep the calls alike, or one typed text would be read differently in each place.
    t.progressComprehension = ReadingReportInfo::formatProgress(difference(
        ReadingReportInfo::parseCurrent(t.currentComprehension, 100), tested.comprehension));
    t.progressLevel = ReadingReportInfo::formatProgress(
        difference(ReadingReportProgress::parseLevel(t.currentLevel), tested.level));
}

// Builds a changed copy and leaves the given session untouched. The time is a parameter, so the
// same inputs always lead to the same changes.
EvaluationSession savedReportCardSession(const EvaluationSession& session,
                                         const ReportCardDetailsTexts& t, const QDateTime& now) {
    const ReadingReportInfo info(session);
    const TextMap manual = info.updatedManualValues(t.manual);
    // The two progress keys keep their place when they stay.
    TextMap ordered;
    // Progress in comprehension and level is stored among the extras under its own keys, unlike
    // speed progress, which has a session field. The Progress texts are the source for both, so
    // whatever updatedManualValues returned for these keys is replaced below.
    const auto comprehension = signedWholeNumber(t.progressComprehension);
    const auto level = signedWholeNumber(t.progressLevel);
    for (const auto& [key, value] : manual) {
        if (key == u"progress_comprehension") {
            // When the Progress text holds no whole number the key is left out, so an old figure
            // does not stay beside an emptied field.
            if (comprehension)
                ordered = ordered.with(key, QString::number(*comprehension));
        } else if (key == u"progress_level") {
            if (level)
                ordered = ordered.with(key, QString::number(*level));
        } else {
            ordered = ordered.with(key, value);
        }
    }
    // A key that was not in the map before is added at the end. With a Progress text of "+12" and
    // no earlier entry, progress_comprehension is appended as "12".
    if (comprehension && !ordered.contains(QStringLiteral("progress_comprehension")))
        ordered =
            ordered.with(QStringLiteral("progress_comprehension"), QString::number(*comprehension));
    if (level && !ordered.contains(QStringLiteral("progress_level")))
        ordered = ordered.with(QStringLiteral("progress_level"), QString::number(*level));

    EvaluationSession::Changes c;
    c.infoExtras = ordered;
    c.infoCurrentReadingSpeed = ReadingReportInfo::parseCurrent(t.currentSpeed);
    c.infoProgressReadingSpeed = signedWholeNumber(t.progressSpeed);
    const auto comprehensionNow = ReadingReportInfo::parseCurrent(t.currentComprehension, 100);
    // The parsed value is an int while the session keeps comprehension as a double, so it is
    // converted only when present.
    c.infoCurrentComprehension =
        comprehensionNow ? std::optional<double>(*comprehensionNow) : std::nullopt;
    c.infoTestLevel = notNegative(signedWholeNumber(t.testLevel));
    c.infoCurrentLevel = ReadingReportProgress::parseLevel(t.currentLevel);
    c.infoNoClasses = notNegative(signedWholeNumber(t.classes));
    c.infoFeedback = t.comment.trimmed();
    c.studentName = session.studentName();
    // The session is written as pending because the save on the device comes before any sending.
    c.syncStatus = QStringLiteral("pending");
    c.lastUpdated = now;
    return session.copyWith(c);
}

// Case and surrounding blanks are ignored, so " Synced " reads as synced.
QString reportCardSyncFeedback(const QString& status) {
    const QString s = status.trimmed().toLower();
    if (s == u"synced")
        return QStringLiteral("Saved in Corvanta.");
    if (s == u"failed")
        return QStringLiteral("Saved on this device. Corvanta has not confirmed the save. Open the "
                              "save options to check before sending again.");
    if (s == u"syncing")
        return QStringLiteral("Sending to Corvanta.");
    // Every other status ends here, among them pending and an empty text. The wording claims no
    // more than the save on the device.
    return QStringLiteral("Saved on this device. Open the save options when you want to send the "
                          "results to Corvanta.");
}

// ---- the form ---------------------------------------------------------------------------------

ReportCardDetailsForm::ReportCardDetailsForm(const ReadingReportInfo& info,
                                             ReportCardDetailsTexts texts, bool reviewMode,
                                             QColor tone, QWidget* parent)
    : QWidget(parent), progress_(info.progress().value_or(ReadingReportProgress{})),
      tested_(TestedValues::of(info.session())) {
    // Builds the card from top to bottom. The progress and tested values were copied into members
    // beforehand, because rebuildCharts and currentChanged need them long after the constructor's
    // info argument may be gone. Missing progress became a default-made one, so later code needs
    // no check for it.
    setObjectName(QStringLiteral("report-card-details"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(QStringLiteral("✎"), this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(40, 40);
    icon->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 20px; "
                                       "font-size: 18px;")
                            .arg(tone.name()));
    auto* title = new QLabel(QStringLiteral("Update Report Card Info"), this);
    title->setObjectName(QStringLiteral("report-card-details-title"));
    QFont tf = title->font();
    tf.setPointSizeF(16);
    tf.setBold(true);
    title->setFont(tf);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addWidget(wrapped(
        QStringLiteral("Current uses the latest reading and comprehension results and can be "
                       "edited. Progress shows Current minus Tested, including levels moved up; "
                       "comprehension change is in percentage points (pp). Enter your targets in "
                       "Aim. Saved term entries are retained."),
        this));

    // Speed and comprehension are added only when known, for example "Detected from play sessions:
    // 12 classes • 210 WPM • 80% comprehension".
    QString detected = QStringLiteral("Detected from play sessions: ") +
                       QString::number(progress_.lessonCount) + QStringLiteral(" classes");
    if (progress_.latestReadingSpeed)
        detected += QStringLiteral(" • ") + QString::number(*progress_.latestReadingSpeed) +
                    QStringLiteral(" WPM");
    if (progress_.latestComprehension)
        detected += QStringLiteral(" • ") + QString::number(*progress_.latestComprehension) +
                    QStringLiteral("% comprehension");
    QLabel* box = wrapped(detected, this, QStringLiteral("report-card-detected"));
    box->setStyleSheet(QStringLiteral("background: #F1F5F9; border-radius: 8px; padding: 8px;"));
    column->addWidget(box);

    auto* metrics = new QGridLayout;
    metrics->setHorizontalSpacing(8);
    const QStringList heads{QString(), QStringLiteral("Tested"), QStringLiteral("Current"),
                            QStringLiteral("Progress"), QStringLiteral("Aim")};
    for (int c = 0; c < heads.size(); ++c) {
        metrics->addWidget(header(heads[c], this), 0, c);
        metrics->setColumnStretch(c, c == 0 ? 2 : 1);
    }
    // One row of the metrics grid. The members current, progress and aim hold field names, not
    // values; the starting texts are looked up by those names.
    struct Metric {
        QString label;
        std::optional<int> tested;
        QString current, progress, aim, currentSuffix, progressSuffix;
    };
    // Comprehension has two suffixes because the difference of two percentages is in points: from
    // 60% to 75% is 15 pp, not 15%.
    const Metric rows[] = {
        {QStringLiteral("Reading Speed"), tested_.speed, kSpeed, kProgressSpeed,
         QStringLiteral("aim_reading_speed"), QStringLiteral("WPM"), QStringLiteral("WPM")},
        {QStringLiteral("Comprehension"), tested_.comprehension, kComprehension,
         kProgressComprehension, QStringLiteral("aim_comprehension"), QStringLiteral("%"),
         QStringLiteral("pp")},
        {QStringLiteral("Level"), tested_.level, kLevel, kProgressLevel,
         QStringLiteral("aim_level"), QString(), QStringLiteral("levels")},
    };
    // Maps field names to starting texts so that one loop can build all three rows. The aims are
    // not in it, as they come from the manual values.
    const QHash<QString, QString> initial{{kSpeed, texts.currentSpeed},
                                          {kComprehension, texts.currentComprehension},
                                          {kLevel, texts.currentLevel},
                                          {kProgressSpeed, texts.progressSpeed},
                                          {kProgressComprehension, texts.progressComprehension},
                                          {kProgressLevel, texts.progressLevel}};
    // Row 0 holds the headings.
    int r = 1;
    for (const Metric& m : rows) {
        metrics->addWidget(wrapped(m.label, this), r, 0);
        metrics->addWidget(
            wrapped(m.tested ? QString::number(*m.tested) : QStringLiteral("--"), this), r, 1);
        // Puts the edit and its unit side by side in a small cell. The layout makes the cell the
        // edit's parent, but the pointer in fields_ stays valid. Without a suffix the edit itself
        // goes into the grid.
        auto withSuffix = [this](QLineEdit* edit, const QString& suffix) -> QWidget* {
            if (suffix.isEmpty())
                return edit;
            auto* cell = new QWidget(this);
            auto* row = new QHBoxLayout(cell);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            row->addWidget(edit, 1);
            row->addWidget(new QLabel(suffix, cell));
            return cell;
        };
        QLineEdit* current =
            addField(m.current, initial.value(m.current), QStringLiteral("Current"), false);
        metrics->addWidget(withSuffix(current, m.currentSuffix), r, 2);
        QLineEdit* progress =
            addField(m.progress, initial.value(m.progress), QStringLiteral("Progress"), true);
        metrics->addWidget(withSuffix(progress, m.progressSuffix), r, 3);
        // The aim's report key is also its field name, which is how texts() finds it again through
        // manualKeys().
        QLineEdit* aim = addField(m.aim, texts.manual.value(m.aim).value_or(QString()),
                                  QStringLiteral("Aim"), false);
        metrics->addWidget(aim, r, 4);
        // Connected after the starting texts are set, so building the form triggers no
        // recalculation. The Progress edits have no handler, so the texts currentChanged writes
        // into them cannot call it again.
        connect(current, &QLineEdit::textChanged, this, &ReportCardDetailsForm::currentChanged);
        // Only the aims redraw the charts, since the Current texts are not among the chart inputs.
        connect(aim, &QLineEdit::textChanged, this, &ReportCardDetailsForm::rebuildCharts);
        ++r;
    }
    column->addLayout(metrics);

    auto* pair = new QGridLayout;
    pair->addWidget(wrapped(QStringLiteral("Test Level"), this), 0, 0);
    pair->addWidget(wrapped(QStringLiteral("Number of Classes"), this), 0, 1);
    pair->addWidget(addField(kTestLevel, texts.testLevel, QString(), true), 1, 0);
    pair->addWidget(addField(kClasses, texts.classes, QString(), false), 1, 1);
    column->addLayout(pair);

    // A layout of its own keeps the charts' place between the fields above and the term grid
    // below. Each rebuilt chart widget is added to it and so appears in the same spot.
    chartsHolder_ = new QVBoxLayout;
    column->addLayout(chartsHolder_);
    rebuildCharts();

    auto* terms = new QGridLayout;
    terms->setHorizontalSpacing(8);
    const QStringList termHeads{QString(),
                                QStringLiteral("Tested"),
                                QStringLiteral("Term 1"),
                                QStringLiteral("Term 2"),
                                QStringLiteral("Term 3"),
                                QStringLiteral("Term 4")};
    for (int c = 0; c < termHeads.size(); ++c) {
        terms->addWidget(header(termHeads[c], this), 0, c);
        terms->setColumnStretch(c, c == 0 ? 2 : 1);
    }
    const EvaluationSession& s = info.session();
    const evaluation::FinalPointScores& scores = info.scores();
    // One row of the term grid. The total only tells whether the section has a result; the number
    // shown is the score.
    struct Term {
        QString label, prefix;
        std::optional<int> total;
        int score;
    };
    const Term termRows[] = {
        {QStringLiteral("Position in Space"), QStringLiteral("position_"),
         s.spacialRelationsTotal(), scores.spacialRelations},
        {QStringLiteral("Form Perception"), QStringLiteral("perception_"), s.formPerceptionTotal(),
         scores.formPerception},
        {QStringLiteral("Sequence"), QStringLiteral("sequence_"), s.sequenceTotal(),
         scores.sequence},
        {QStringLiteral("Auditory"), QStringLiteral("auditory_"), s.auditoryTotal(),
         scores.auditory},
    };
    r = 1;
    for (const Term& term : termRows) {
        terms->addWidget(wrapped(term.label, this), r, 0);
        // Without a total the cell stays blank, so a section that has no result does not look like
        // a score of zero.
        terms->addWidget(wrapped(term.total ? QString::number(term.score) : QString(), this,
                                 QStringLiteral("tested-") + term.prefix + QStringLiteral("score")),
                         r, 1);
        for (int n = 1; n <= 4; ++n) {
            // The prefix and the term number form the manual key, so "position_" and 3 give
            // "position_3". Its column is 1 + n, because the label and the tested score take the
            // first two.
            const QString key = term.prefix + QString::number(n);
            QLineEdit* edit = addField(key, texts.manual.value(key).value_or(QString()),
                                       QStringLiteral("—"), false);
            // Takes back the number hint that addField sets, so an on-screen keyboard offers
            // letters for these entries too.
            edit->setInputMethodHints(Qt::ImhNone);
            terms->addWidget(edit, r, 1 + n);
        }
        ++r;
    }
    column->addLayout(terms);

    column->addWidget(wrapped(QStringLiteral("Comment"), this));
    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("comment"));
    comment_->setPlainText(texts.comment);
    // Room for four lines of text plus 16 pixels for frame and margins.
    comment_->setFixedHeight(comment_->fontMetrics().lineSpacing() * 4 + 16);
    column->addWidget(comment_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("report-card-details-cancel"));
    auto* save =
        new QPushButton(reviewMode ? QStringLiteral("☁  Save and review Corvanta update")
                                   : QStringLiteral("☁  Save changes to linked Corvanta report"),
                        this);
    save->setObjectName(QStringLiteral("report-card-details-save"));
    save->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; border-radius: 8px; "
                                       "border: none; background: #0f766e; color: white; "
                                       "font-weight: bold; }"));
    // The buttons only report the answer. Closing the layer and saving are left to whoever listens
    // to answered.
    connect(cancel, &QPushButton::clicked, this, [this] { emit answered(false); });
    connect(save, &QPushButton::clicked, this, [this] { emit answered(true); });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
}

// Creates a line edit and registers it in fields_, without placing it in a layout. The name must
// be new: inserting a second field under the same name would hide the first from texts() and
// field().
QLineEdit* ReportCardDetailsForm::addField(const QString& name, const QString& text,
                                           const QString& hint, bool readOnly) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setReadOnly(readOnly);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (readOnly)
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: #F1F5F9; }"));
    fields_.insert(name, edit);
    return edit;
}

// Reads every field back by name. A name without a field would give a null pointer, so each key in
// manualKeys() needs an addField call in the constructor: three aims and four terms for each of
// four sections, 19 in all.
ReportCardDetailsTexts ReportCardDetailsForm::texts() const {
    ReportCardDetailsTexts t;
    t.currentSpeed = fields_.value(kSpeed)->text();
    t.currentComprehension = fields_.value(kComprehension)->text();
    t.currentLevel = fields_.value(kLevel)->text();
    t.progressSpeed = fields_.value(kProgressSpeed)->text();
    t.progressComprehension = fields_.value(kProgressComprehension)->text();
    t.progressLevel = fields_.value(kProgressLevel)->text();
    t.testLevel = fields_.value(kTestLevel)->text();
    t.classes = fields_.value(kClasses)->text();
    t.comment = comment_->toPlainText();
    for (const QString& key : ReadingReportInfo::manualKeys())
        t.manual = t.manual.with(key, fields_.value(key)->text());
    return t;
}

// Works out all three Progress texts whichever Current field changed. Only the read-only fields
// are written, so the cursor and the text being typed stay as they are.
void ReportCardDetailsForm::currentChanged() {
    ReportCardDetailsTexts t = texts();
    updateReportCardProgress(t, tested_);
    fields_.value(kProgressSpeed)->setText(t.progressSpeed);
    fields_.value(kProgressComprehension)->setText(t.progressComprehension);
    fields_.value(kProgressLevel)->setText(t.progressLevel);
}

// The chart widget takes its inputs when constructed, so a changed aim means a new widget in place
// of the old one.
void ReportCardDetailsForm::rebuildCharts() {
    // Called while the Aim fields are still being made.
    auto aim = [this](const char* key) -> QString {
        QLineEdit* edit = fields_.value(QString::fromLatin1(key));
        return edit ? edit->text() : QString();
    };
    // deleteLater waits for the event loop, so the old charts are hidden at once; otherwise both
    // sets could show together for a moment.
    if (charts_) {
        charts_->hide();
        charts_->deleteLater();
    }
    report_cards::ReadingReportProgressCharts::Inputs in;
    in.progress = progress_;
    in.testedReadingSpeed = tested_.speed;
    in.testedComprehension = tested_.comprehension;
    in.testedLevel = tested_.level;
    // The aims are parsed with the same functions as the Current values. A half-typed aim that
    // does not parse is passed on as no aim.
    in.aimReadingSpeed = ReadingReportInfo::parseCurrent(aim("aim_reading_speed"));
    in.aimComprehension = ReadingReportInfo::parseCurrent(aim("aim_comprehension"), 100);
    in.aimLevel = ReadingReportProgress::parseLevel(aim("aim_level"));
    charts_ = new report_cards::ReadingReportProgressCharts(std::move(in), this);
    chartsHolder_->addWidget(charts_);
}

// ---- the action -------------------------------------------------------------------------------

namespace {

// What the dialog needs from the load: the session with a name filled in, and the lesson progress.
struct Summary {
    EvaluationSession session;
    ReadingReportProgress progress;
};

// Gathers the learner row and the results from three sources, one after the other. An exception
// from one of them leaves this function, so the caller gets a full summary or none. The parameters
// are taken by value because a coroutine that is suspended needs its own copies.
QCoro::Task<Summary> loadSummary(std::shared_ptr<const SavedEvaluationServices> services,
                                 EvaluationSession session) {
    const std::shared_ptr<SavedEvaluationStore> store = services->store;
    const QString id = session.studentId();
    auto lookup = store->studentBySlug(id);
    const std::optional<db::LearnerRow> learner = co_await std::move(lookup);
    // A blank name is filled from the learner row, or with the student id when that has none
    // either. This changes the copy only; it reaches the device when the user saves.
    if (session.studentName().trimmed().isEmpty()) {
        const QString found = learner ? db::LearnerRow::text(learner->name).trimmed() : QString();
        session = session.copyWith({.studentName = found.isEmpty() ? id : found});
    }
    auto local = store->resultsBySlug(id);
    // The rows are joined in the order local, remote, home, and handed on to fromResults without
    // filtering.
    QList<QVariantMap> rows = co_await std::move(local);
    auto cloud = services->remoteResults(id);
    rows += co_await std::move(cloud);
    auto home = services->homeResults(id);
    rows += co_await std::move(home);
    std::optional<int> online;
    if (learner)
        online = ReadingReportProgress::parseLevel(db::LearnerRow::text(learner->onlineLevel));
    Summary summary{session, ReadingReportProgress::fromResults(rows, online, id)};
    co_return summary;
}

} // namespace

QCoro::Task<void> syncCurrentProgressInfo(std::shared_ptr<const SavedEvaluationServices> services,
                                          EvaluationSession session, ReportCardDetailsHooks hooks) {
    // Stays empty when the load throws. The check comes after the try block, so a failure is
    // logged even if the list has gone by then.
    std::optional<Summary> summary;
    try {
        auto load = loadSummary(services, session);
        summary = co_await std::move(load);
    } catch (...) {
        debugLog(QStringLiteral("[evaluation] report card summary failed: ") +
                 logErrorText(std::current_exception()));
    }
    // hooks.list is a QPointer and turns null when the widget is destroyed, which can happen
    // during any wait. Keep such a check between a co_await and the next hook call.
    if (!hooks.list)
        co_return;
    if (!summary) {
        hooks.notice(kReportCardLoadFailed);
        co_return;
    }
    EvaluationSession named = summary->session;
    const QString remote = named.remoteEvaluationSlug().value_or(QString()).trimmed();
    // The save button speaks of a review when the session has no remote slug or is marked for
    // replacement, since such a session is not sent straight away.
    const bool review =
        remote.isEmpty() ||
        named.infoExtras().value(EvaluationSyncService::replacementKey()) == QStringLiteral("true");
    const ReadingReportInfo info(named, summary->progress, true);
    ReportCardDetailsTexts texts = initialReportCardTexts(info);

    std::optional<EvaluationSession> saved;
    // Runs until a save succeeds. A cancel leaves through co_return, and a failed save goes round
    // again with a new form.
    while (!saved) {
        if (!hooks.list)
            co_return;
        auto* form = new ReportCardDetailsForm(info, texts, review, hooks.tone);
        auto* layer =
            new EvaluationCardLayer(hooks.list, evaluationDialogOptions(false), form, 760);
        QPointer<EvaluationCardLayer> l(layer);
        // The texts are read when an answer comes, while the form still stands.
        auto typed = std::make_shared<ReportCardDetailsTexts>(texts);
        // Qt calls slots in the order they were connected, so this copy is made before the next
        // connection finishes the layer. Swapping the two could read the form after the layer has
        // closed.
        QObject::connect(form, &ReportCardDetailsForm::answered, form,
                         [typed, form] { *typed = form->texts(); });
        QObject::connect(form, &ReportCardDetailsForm::answered, layer, [l](bool yes) {
            if (l)
                l->finish(yes ? 1 : 0);
        });
        layer->open();
        auto wait = support::ModalLayer::wait(layer->state());
        const std::optional<int> answer = co_await std::move(wait);
        // Only an explicit save counts. Cancel gives 0, a layer that ends without an answer gives
        // no value, and both leave without storing anything.
        if (answer != std::optional<int>(1))
            co_return;
        // Keeps the entries for the next round, so a failed save reopens the form as typed.
        texts = *typed;
        // Each attempt starts again from the loaded session, so a retry does not build on the
        // values of a failed one.
        const EvaluationSession toSave =
            savedReportCardSession(named, texts, QDateTime::currentDateTime());
        try {
            std::shared_ptr<EvaluationLocalDb> store = services->evaluation->localDb();
            auto write = store->saveSession(toSave);
            co_await std::move(write);
            // Set only once the write has finished; this is what ends the loop.
            saved = toSave;
        } catch (...) {
            debugLog(QStringLiteral("[evaluation] report card save failed: ") +
                     logErrorText(std::current_exception()));
            if (!hooks.list)
                co_return;
            hooks.notice(kReportCardSaveFailed);
        }
    }

    // Decided again from the saved session, because saving rewrote the extras that hold the
    // replacement mark.
    const bool linked =
        !remote.isEmpty() && saved->infoExtras().value(EvaluationSyncService::replacementKey()) !=
                                 QStringLiteral("true");
    // Such a session is not sent from here; the results screen takes over with the saved copy.
    if (!linked) {
        if (hooks.list)
            hooks.openResults(*saved);
        co_return;
    }
    // Sending goes ahead even if the list has gone, since the entries are already stored. Only the
    // refresh and the notices below need the list.
    std::shared_ptr<EvaluationSyncService> sync = services->evaluation->syncService();
    std::optional<EvaluationSession> sent;
    QString failure;
    try {
        auto send = sync->queueForSync(*saved);
        sent = co_await std::move(send);
    } catch (...) {
        const auto e = std::current_exception();
        debugLog(QStringLiteral("[evaluation] report card send failed: ") + logErrorText(e));
        failure = evaluationSyncFailureMessage(e, false);
    }
    if (!hooks.list)
        co_return;
    // The list is refreshed whether or not the send worked, because the saved values have changed
    // either way.
    hooks.refresh();
    if (!sent) {
        hooks.notice(failure);
        co_return;
    }
    if (sent->syncStatus() == u"synced") {
        hooks.notice(QStringLiteral("Report card details saved in Corvanta."));
        co_return;
    }
    // A reason recorded for this session says more than the general text for its status, so it is
    // looked up first.
    if (const auto why = sync->failureFor(sent->id())) {
        hooks.notice(*why);
        co_return;
    }
    hooks.notice(reportCardSyncFeedback(sent->syncStatus()));
}

} // namespace tessaly::evaluation
