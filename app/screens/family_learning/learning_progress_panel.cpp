/*
 * Turns one response of learning results into a column of cards, and rebuilds the whole column
 * each time the inputs, the skill or the period change. A rebuild summarises the response over the
 * chosen days, filters the summary's groups by skill and game, and then stacks either the bare
 * group cards (compact) or header, week, skill chips, cards and checks. Clicks on the chips come
 * back through chooseDays and chooseSection, while a practise click leaves through the onPractise
 * handler. inputs_, days_ and section_ are the state that outlives a rebuild; figures_ points into
 * the current body and has to be cleared with it.
 */
#include "app/screens/family_learning/learning_progress_panel.h"

#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/learning_text.h"
#include "app/ui/zovu_look.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tessaly::family {

namespace {

// Panel width from which the header's figures stand side by side: 580 gives a row, 579 a column.
constexpr int kLearningRowWidth = 580;
// Height of a full bar. sizeHint reserves it and paintEvent scales by it, so both must use this
// one value.
constexpr int kLearningBarHeight = 72;

// The order of the skill chips after "All skills". A section left out here gets no chip, though
// its groups still show while no skill is chosen.
constexpr arcade::DevelopmentalSection kLearningSections[] = {
    arcade::DevelopmentalSection::language, arcade::DevelopmentalSection::maths,
    arcade::DevelopmentalSection::visual,   arcade::DevelopmentalSection::auditory,
    arcade::DevelopmentalSection::memory,   arcade::DevelopmentalSection::attention,
    arcade::DevelopmentalSection::reasoning};

// A bar of the week or of a chart, painted as one widget: its value on top, the bar, the date
// below. Built of labels and a styled frame, the bars were most of a panel's widgets and of its
// build time.
class LearningBar : public QWidget {
public:
    // The fraction is clamped to 0..1, so a value above 1 draws a full bar instead of running up
    // into the text on top.
    LearningBar(QString top, double fraction, QString date)
        : top_(std::move(top)), date_(std::move(date)), fraction_(std::clamp(fraction, 0.0, 1.0)) {
        // Fixed vertically, so that a layout with spare height does not stretch the bar away from
        // the size paintEvent counts on.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Two lines of text, the full bar and 8 pixels of gaps. With a text height of 16 that is 32 +
    // 8 + 72 = 112; paintEvent then puts the bar's foot at 112 - 16 - 4 = 92 and a full bar's head
    // at 20, which leaves 4 pixels to each text. A change to one of the two methods needs the same
    // change in the other.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        const int text = m.height();
        // The 18 is the bar's painted width, so very short texts still leave room for it.
        const int wide = std::max({m.horizontalAdvance(top_), m.horizontalAdvance(date_), 18});
        return {wide + 8, text * 2 + 8 + kLearningBarHeight};
    }
    // The same as the hint, so that a crowded row is not allowed to squeeze the bar until its
    // texts are cut.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics m(font());
        const int text = m.height();
        QFont bold = font();
        bold.setBold(true);
        p.setPen(QColor::fromRgba(zovu::kText));
        p.setFont(bold);
        p.drawText(QRect(0, 0, width(), text), Qt::AlignHCenter | Qt::AlignVCenter, top_);
        // Half a bar is 36 pixels. The floor of 2 keeps a stub in view for zero and tiny values: a
        // fraction of 0.01 gives int(0.72) = 0 and is drawn as 2.
        const int fill = std::max(2, int(kLearningBarHeight * fraction_));
        const int bottom = height() - text - 4;
        // Without this the rectangle would get an outline in the text colour. The pen has to be
        // set again before the date is drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFB6A0FF));
        p.drawRoundedRect(QRectF((width() - 18) / 2.0, bottom - fill, 18, fill), 4, 4);
        p.setFont(font());
        p.setPen(QColor::fromRgba(zovu::kText));
        p.drawText(QRect(0, height() - text, width(), text), Qt::AlignHCenter | Qt::AlignVCenter,
                   date_);
    }

private:
    QString top_;
    QString date_;
    double fraction_;
};

// The bar paints its texts and holds no labels, so the accessible name is what tells a screen
// reader its date and value.
QWidget* learningBar(const QString& top, double fraction, const QString& date,
                     const QString& accessible, const char* name) {
    auto* bar = new LearningBar(top, fraction, date);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setAccessibleName(accessible);
    return bar;
}

// The recorded accuracy wins; without one it is worked out, so 6 correct of 8 attempts gives 0.75.
// The casts keep this from being a whole-number division, and a row without attempts gives 0
// instead of dividing by zero.
double learningValue(const LearningResultRow& row) {
    if (row.accuracy)
        return *row.accuracy;
    return row.attempts > 0 ? double(row.correct) / double(row.attempts) : 0;
}

} // namespace

// The returned layout has no parent: the caller must add it to a layout of its own, which also
// gives the chips their parent widget. `owner` is the context of the connections, so no choice is
// reported once it is destroyed.
QHBoxLayout* learningPeriodChips(QObject* owner, const QString& prefix, std::optional<int> days,
                                 const std::function<QString(const QString&)>& text,
                                 const std::function<void(std::optional<int>)>& choose) {
    auto* chips = new QHBoxLayout;
    const QList<std::pair<QString, std::optional<int>>> periods = {
        {QStringLiteral("7 days"), 7},
        {QStringLiteral("30 days"), 30},
        {QStringLiteral("Recent 50"), std::nullopt}};
    for (const auto& [label, value] : periods) {
        auto* chip = new QPushButton(text(label));
        // Gives names such as "learning-period-7" and "learning-period-recent"; the prefix keeps
        // the chips of different pages apart.
        chip->setObjectName(prefix + (value ? QStringLiteral("-period-%1").arg(*value)
                                            : QStringLiteral("-period-recent")));
        chip->setCheckable(true);
        // Both sides are optionals, so "Recent 50" is checked exactly when no number of days is
        // set. A value outside the list, such as 14, leaves all the chips unchecked.
        chip->setChecked(value == days);
        // `value` refers into `periods`, which is gone when a click arrives, so the lambda needs a
        // copy. It copies `choose` for the same reason.
        const std::optional<int> chosen = value;
        QObject::connect(chip, &QPushButton::clicked, owner, [choose, chosen] { choose(chosen); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    return chips;
}

// The period and skill are read from inputs_, because the parameter has already been moved from.
// This relies on inputs_ being declared before days_ and section_, as members are initialised in
// the order of their declaration.
LearningProgressPanel::LearningProgressPanel(LearningProgressPanelInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), days_(inputs_.initialDays),
      section_(inputs_.initialSection) {
    setObjectName(QStringLiteral("learning-progress-panel"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// New results for the same learner keep the period and skill that were picked in the panel.
// Another learner starts again from the initial ones, so one child's filter does not carry over to
// the next.
void LearningProgressPanel::setInputs(LearningProgressPanelInputs inputs) {
    // Compared before the move below, which overwrites the old learner id.
    const bool newLearner = inputs.learnerId != inputs_.learnerId;
    inputs_ = std::move(inputs);
    if (newLearner) {
        days_ = inputs_.initialDays;
        section_ = inputs_.initialSection;
    }
    rebuild();
}

void LearningProgressPanel::chooseDays(std::optional<int> days) {
    if (days == days_)
        return;
    days_ = days;
    rebuild();
}

// Choosing the skill that is already chosen clears it: maths, then maths again, shows all skills.
// An empty argument clears it too.
void LearningProgressPanel::chooseSection(std::optional<arcade::DevelopmentalSection> section) {
    section_ = section && section == section_ ? std::nullopt : section;
    rebuild();
}

// False as well when there are no figures, as in a compact panel.
bool LearningProgressPanel::figuresInRow() const {
    return figures_ && figures_->direction() == QBoxLayout::LeftToRight;
}

void LearningProgressPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFigures();
}

// Called on each resize and again at the end of a full rebuild: the rebuild makes a new figures
// layout, and without a change of size no resize event would come to turn it.
void LearningProgressPanel::placeFigures() {
    if (figures_)
        figures_->setDirection(width() >= kLearningRowWidth ? QBoxLayout::LeftToRight
                                                            : QBoxLayout::TopToBottom);
}

QString LearningProgressPanel::text(const QString& english) const {
    return FamilyV3Copy::of(this).learning(english, inputs_.childWording);
}

QWidget* LearningProgressPanel::note(const QString& line, bool warning) {
    QLabel* label = makeLearningText(line, warning ? "learning-warning" : "learning-note");
    if (warning)
        label->setStyleSheet(QStringLiteral("color:#FFBD9A;"));
    return label;
}

void LearningProgressPanel::rebuild() {
    if (body_) {
        // Hidden at once so that the old body takes no space beside the new one. It is deleted
        // later because a rebuild often runs inside the clicked signal of one of its own chips,
        // and deleting that button during its signal would crash.
        body_->hide();
        body_->deleteLater();
    }
    // The old layout goes with the old body. A compact rebuild makes no new one, so a pointer left
    // here would dangle and be used at the next resize.
    figures_ = nullptr;
    body_ = new QWidget(this);
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    column_->addWidget(body_);

    // Read once and passed on, so that the summary and the week's bars agree on the current day
    // even when midnight falls during the rebuild.
    const QDateTime now = QDateTime::currentDateTime();
    const LearningProgressSummary summary =
        LearningProgressSummary::fromResponse(inputs_.response, days_, inputs_.learnerId, now);
    // The pointers lead into `summary`, so they are good only until this method returns. What a
    // card needs after that, it must copy.
    QList<const LearningProgressGroup*> visible;
    for (const LearningProgressGroup& g : summary.groups) {
        // unsectionedOnly keeps just the groups without a skill and ignores the chosen one.
        // Otherwise a chosen skill drops both the groups of other skills and those without any;
        // with maths chosen, a language group and an unsectioned group are skipped. The game
        // filter below applies in both cases.
        if (inputs_.unsectionedOnly) {
            if (g.section())
                continue;
        } else if (section_ && g.section() != section_) {
            continue;
        }
        if (inputs_.gameId && g.gameId() != *inputs_.gameId)
            continue;
        visible.append(&g);
    }
    const QString noEvidence = text(QStringLiteral(
        "No practice evidence for this selection yet. This is an invitation to explore, not a "
        "learning gap."));

    // The compact form has no header and no chips, so its period and skill come from the initial
    // inputs or from calls to chooseDays and chooseSection.
    if (inputs_.compact) {
        if (inputs_.stale)
            col->addWidget(
                note(text(QStringLiteral("Showing your last received results while refreshing."))));
        if (visible.isEmpty())
            col->addWidget(note(noEvidence));
        for (const LearningProgressGroup* g : visible)
            col->addWidget(groupCard(*g));
        return;
    }

    col->addWidget(header(summary));
    // The header is already in place here, so an empty period still offers the period chips to get
    // out of it.
    if (summary.rows.isEmpty()) {
        auto* inner = new QWidget;
        auto* v = new QVBoxLayout(inner);
        v->addWidget(makeLearningText(text(QStringLiteral("A fresh page in the learning story")),
                                      "learning-fresh-page", true));
        v->addWidget(makeLearningText(text(QStringLiteral(
            "No synced activity in this period. Try Recent 50, or open device history. Missing "
            "records do not mean no learning happened."))));
        col->addWidget(new ZovuPanel(inner, QColor::fromRgba(zovu::kSky)));
        placeFigures();
        return;
    }
    col->addWidget(weekPanel(summary, now));
    col->addWidget(makeLearningText(text(QStringLiteral("Skills explored")), nullptr, true));
    col->addWidget(makeLearningText(text(QStringLiteral(
        "Activity counts show what was practised, not how strong or weak a skill is."))));
    col->addWidget(sectionChips(summary));
    col->addWidget(
        makeLearningText(text(QStringLiteral("Progress you can explain")), nullptr, true));
    col->addWidget(makeLearningText(text(QStringLiteral(
        "Each comparison keeps the same game, language, level, content, measurement and number "
        "of attempts. Adaptive rounds stay separate."))));
    // There can be rows and still nothing visible, for example when maths is chosen and only
    // language was practised. The chips above stay, so the choice can be undone.
    if (visible.isEmpty())
        col->addWidget(note(noEvidence));
    for (const LearningProgressGroup* g : visible)
        col->addWidget(groupCard(*g));
    // The checks come from the whole summary: the chosen skill and game do not filter them.
    if (summary.checks() >= 1)
        col->addWidget(checksPanel(summary));
    placeFigures();
}

QWidget* LearningProgressPanel::header(const LearningProgressSummary& summary) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    auto* card = new QWidget;
    auto* v = new QVBoxLayout(card);
    v->addWidget(
        makeLearningText(QStringLiteral("📈 ") + text(QStringLiteral("Your learning picture")),
                         "learning-header-title", true, 15));
    v->addWidget(makeLearningText(text(
        QStringLiteral("Notice the effort. Understand the progress. Choose what comes next."))));
    v->addLayout(learningPeriodChips(
        this, QStringLiteral("learning"), days_,
        [this](const QString& english) { return text(english); },
        [this](std::optional<int> days) { chooseDays(days); }));
    auto* figures = new QWidget;
    figures->setObjectName(QStringLiteral("learning-figures"));
    // Starts as a row; placeFigures sets the direction that fits the width when the rebuild ends.
    figures_ = new QBoxLayout(QBoxLayout::LeftToRight, figures);
    figures_->setContentsMargins(0, 0, 0, 0);
    // These counts come from the summary and not from the visible groups, so they follow the
    // period but stay the same when a skill is chosen.
    const QList<std::pair<qsizetype, QString>> tiles = {
        {summary.practice().size(), QStringLiteral("Practice rounds")},
        {summary.activeDays(), QStringLiteral("Days with practice")},
        {summary.games(), QStringLiteral("Games explored")}};
    for (const auto& [count, label] : tiles) {
        auto* tile = new QWidget;
        auto* t = new QVBoxLayout(tile);
        t->addWidget(makeLearningText(QString::number(count), "learning-figure", true, 20));
        t->addWidget(makeLearningText(text(label)));
        figures_->addWidget(tile, 1);
    }
    v->addWidget(figures);
    v->addWidget(makeLearningText(text(QStringLiteral(
        "Synced Arcade activity only. This is not a school grade or a formal assessment."))));
    if (const auto latest = summary.latest())
        v->addWidget(
            makeLearningText(copy.format(QStringLiteral("Latest activity: {date}"),
                                         {{QStringLiteral("date"), learningFullDate(*latest)}}),
                             "learning-latest"));
    // The three warnings are independent of each other and can all appear together.
    if (inputs_.stale)
        v->addWidget(note(text(QStringLiteral("Showing previously received results while refresh "
                                              "is unavailable or in progress.")),
                          true));
    if (summary.hasMore)
        v->addWidget(note(text(QStringLiteral("Only the latest 50 synced records are available "
                                              "here. Period totals may be incomplete.")),
                          true));
    if (summary.rejected > 0)
        v->addWidget(note(text(QStringLiteral("Some records could not be compared safely and "
                                              "were left out of this summary.")),
                          true));
    card->setObjectName(QStringLiteral("learning-header"));
    return new ZovuPanel(card, QColor::fromRgba(zovu::kLavender));
}

QWidget* LearningProgressPanel::weekPanel(const LearningProgressSummary& summary,
                                          const QDateTime& now) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    auto* inner = new QWidget;
    auto* v = new QVBoxLayout(inner);
    v->addWidget(makeLearningText(text(QStringLiteral("Small steps this week")), nullptr, true));
    v->addWidget(
        makeLearningText(text(QStringLiteral("Recorded practice rounds per day · last 7 days"))));
    const QList<LearningWeekEntry> week = summary.week(now);
    // The busiest day sets the scale: rounds of 2, 0 and 4 give fractions of 0.5, 0 and 1, so bars
    // of 36, 2 and 72 pixels. In a week without rounds the divisor is 1 instead of 0, and each day
    // shows the stub.
    int most = 0;
    for (const LearningWeekEntry& e : week)
        most = std::max(most, e.rounds);
    auto* bars = new QHBoxLayout;
    for (const LearningWeekEntry& e : week) {
        // The date helpers take a date with a time, so the day is passed as its midnight.
        const QDateTime day(e.date, QTime(0, 0));
        bars->addWidget(
            learningBar(QString::number(e.rounds), double(e.rounds) / double(most == 0 ? 1 : most),
                        learningShortDate(day),
                        copy.format(QStringLiteral("{date}: {count} practice rounds"),
                                    {{QStringLiteral("date"), learningFullDate(day)},
                                     {QStringLiteral("count"), QString::number(e.rounds)}}),
                        "learning-week-bar"));
    }
    v->addLayout(bars);
    return new ZovuPanel(inner, QColor::fromRgba(zovu::kLime));
}

// One chip for each skill with its count, beside one that clears the filter. The counts are those
// of the whole summary, so choosing a skill does not change them, and a skill without activity
// shows 0.
QWidget* LearningProgressPanel::sectionChips(const LearningProgressSummary& summary) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("learning-section-chips"));
    auto* flow = new QGridLayout(row);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* all = new QPushButton(text(QStringLiteral("All skills")));
    all->setObjectName(QStringLiteral("learning-section-all"));
    all->setCheckable(true);
    all->setChecked(!section_);
    connect(all, &QPushButton::clicked, this, [this] {
        section_.reset();
        rebuild();
    });
    flow->addWidget(all, 0, 0);
    const QMap<arcade::DevelopmentalSection, int> coverage = summary.coverage();
    // Cell 0 holds "All skills", so the count starts at 1. With three chips to a row, 1 goes to
    // row 0 column 1, 3 to row 1 column 0, and 7 to row 2 column 1.
    int i = 1;
    for (arcade::DevelopmentalSection s : kLearningSections) {
        // "Reading & Language": a button reads a single "&" as its shortcut mark.
        QString label = text(arcade::developmentalSectionLabel(s)) + QStringLiteral(" · ") +
                        QString::number(coverage.value(s));
        auto* chip = new QPushButton(label.replace(u'&', QStringLiteral("&&")));
        // The name carries the enum's number and not the chip's place, so reordering the list
        // keeps the names but renumbering the enum changes them.
        chip->setObjectName(QStringLiteral("learning-section-%1").arg(int(s)));
        chip->setCheckable(true);
        chip->setChecked(section_ == s);
        connect(chip, &QPushButton::clicked, this, [this, s] { chooseSection(s); });
        flow->addWidget(chip, i / 3, i % 3);
        ++i;
    }
    return row;
}

// The group must have at least one row. Its first row is the newest and supplies the level and
// language shown for the whole group, as well as the round to practise. `group` belongs to the
// summary of the running rebuild, so the click handlers below work on copies.
QWidget* LearningProgressPanel::groupCard(const LearningProgressGroup& group) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    const LearningResultRow& first = group.rows.first();
    // Whole percentage points between the latest and the previous three rounds, or empty when
    // there is no trend. The status, the explanation and the advice all depend on it, so they
    // agree with each other.
    const std::optional<int> change = learningChangePoints(group.trend());
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("learning-group-card"));
    auto* v = new QVBoxLayout(inner);
    v->addWidget(makeLearningText(group.title(), "learning-group-title", true, 14));
    const QString language =
        first.language == u"af" ? QStringLiteral("Afrikaans") : text(QStringLiteral("English"));
    v->addWidget(makeLearningText(
        text(QStringLiteral("Level")) + u' ' + QString::number(first.difficulty) +
        QStringLiteral(" · ") + language + QStringLiteral(" · ") +
        copy.format(QStringLiteral("{count} recorded rounds"),
                    {{QStringLiteral("count"), QString::number(group.rows.size())}})));
    QString icon = QStringLiteral("···");
    QString status = QStringLiteral("Building a picture");
    // The order matters: after the tests for 1 or more and for 0, the last branch is left with the
    // negative changes. So +5 reads as higher, 0 as similar and -3 as lower, while no trend keeps
    // "Building a picture".
    if (change && *change >= 1) {
        icon = QStringLiteral("↗");
        status = QStringLiteral("Recent accuracy is higher");
    } else if (change && *change == 0) {
        icon = QStringLiteral("→");
        status = QStringLiteral("Recent accuracy is similar");
    } else if (change) {
        icon = QStringLiteral("↘");
        status = QStringLiteral("Recent accuracy is lower");
    }
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(makeLearningText(icon + u' ' + text(status), "learning-group-status"), 1);
    if (group.evidence)
        statusRow->addWidget(
            makeLearningText(QString::number(learningPercent(group.evidence->accuracy)) + u'%',
                             "learning-group-accuracy", true, 18));
    v->addLayout(statusRow);
    v->addWidget(makeLearningText(
        group.comparable()
            ? text(QStringLiteral("Accuracy across up to three latest matching rounds."))
            : text(QStringLiteral("Adaptive or unverified mode: no comparable trend."))));
    if (change)
        v->addWidget(makeLearningText(
            copy.format(
                QStringLiteral(
                    "{change} percentage points: latest 3 rounds compared with the previous 3."),
                {{QStringLiteral("change"),
                  (*change > 0 ? QStringLiteral("+") : QString()) + QString::number(*change)}}),
            "learning-group-change"));
    else
        v->addWidget(makeLearningText(
            text(QStringLiteral("A trend needs six comparable fixed rounds. One great or "
                                "difficult round is only one observation.")),
            "learning-group-change"));
    const QList<LearningResultRow> chart = group.chartRows();
    if (!chart.isEmpty()) {
        v->addWidget(makeLearningText(
            text(QStringLiteral("Matching rounds · oldest to newest · accuracy 0–100%"))));
        auto* bars = new QHBoxLayout;
        for (const LearningResultRow& r : chart) {
            // The bar, its label and its accessible text all use this one value, so a row without
            // a recorded accuracy shows the same worked-out figure in each.
            const double value = learningValue(r);
            const QString percent = QString::number(learningPercent(value));
            bars->addWidget(
                learningBar(percent + u'%', value, learningShortDate(r.completedAt),
                            copy.format(QStringLiteral("{date}: {value}% accuracy"),
                                        {{QStringLiteral("date"), learningFullDate(r.completedAt)},
                                         {QStringLiteral("value"), percent}}),
                            "learning-chart-bar"));
        }
        // Takes up the spare width, so that a few bars stay together at the left instead of
        // spreading over the card.
        bars->addStretch(1);
        v->addLayout(bars);
    }
    v->addWidget(makeLearningText(text(QStringLiteral("A useful next step")), nullptr, true));
    // Stands both for a change of 0 and for no trend at all; only a rise or a fall replaces it.
    QString advice = QStringLiteral(
        "Keep the next round at the same level and language to build a clearer comparison. Ask "
        "your child to explain one answer.");
    if (change && *change >= 1)
        advice = QStringLiteral(
            "Celebrate the effort and ask your child to explain their strategy. Keep practising "
            "at this level; a higher level remains a deliberate choice.");
    else if (change && *change <= -1)
        advice = QStringLiteral(
            "Try the same level again when your child is rested. Ask which part felt tricky; "
            "discuss repeated difficulty with your learning provider.");
    v->addWidget(makeLearningText(text(advice), "learning-group-advice"));
    if (group.canPractice() && inputs_.onPractise) {
        auto* play =
            new QPushButton(QStringLiteral("▶ ") + text(QStringLiteral("Practise this level")));
        play->setObjectName(QStringLiteral("learning-practise"));
        // Stale results keep the button in view but disabled. New inputs rebuild the card, which
        // enables it again once they are no longer stale.
        play->setEnabled(!inputs_.stale);
        // `first` refers into the summary that ends with the rebuild, so the click needs its own
        // row.
        const LearningResultRow row = first;
        const auto practise = inputs_.onPractise;
        connect(play, &QPushButton::clicked, this, [practise, row] { practise(row); });
        v->addWidget(play, 0, Qt::AlignLeft);
    }
    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("learning-evidence-toggle"));
    toggle->setText(text(QStringLiteral("See the evidence")));
    toggle->setCheckable(true);
    auto* evidence = new QWidget;
    evidence->setObjectName(QStringLiteral("learning-evidence"));
    evidence->setVisible(false);
    auto* e = new QVBoxLayout(evidence);
    // Built when first opened: most cards stay closed, and a long group has many lines.
    const LearningProgressGroup held = group;
    // The count test builds the lines only once; closing and opening again just hides and shows
    // them. A rebuild makes new cards, so opened evidence is closed again after it.
    connect(toggle, &QToolButton::toggled, evidence, [this, e, evidence, held](bool open) {
        if (open && e->count() == 0) {
            const LearningResultRow& newest = held.rows.first();
            QLabel* versions = makeLearningText(text(QStringLiteral("Content")) +
                                                QStringLiteral(": ") + newest.contentVersion +
                                                u'\n' + text(QStringLiteral("Measurement")) +
                                                QStringLiteral(": ") + newest.protocol);
            // Lets the content and measurement versions be selected and copied.
            versions->setTextInteractionFlags(Qt::TextSelectableByMouse);
            e->addWidget(versions);
            for (const LearningResultRow& r : held.rows)
                e->addWidget(recordLine(r));
            e->addWidget(makeLearningText(text(QStringLiteral(
                "Individual answers and assistance are not recorded in this format. Repeated "
                "content may affect accuracy."))));
        }
        evidence->setVisible(open);
    });
    v->addWidget(toggle, 0, Qt::AlignLeft);
    v->addWidget(evidence);
    return new ZovuPanel(inner, QColor::fromRgba(zovu::kMint));
}

QWidget* LearningProgressPanel::checksPanel(const LearningProgressSummary& summary) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("learning-checks"));
    auto* v = new QVBoxLayout(inner);
    v->addWidget(makeLearningText(
        copy.format(QStringLiteral("{count} recorded checks"),
                    {{QStringLiteral("count"), QString::number(summary.checks())}}),
        "learning-checks-count", true));
    v->addWidget(makeLearningText(text(QStringLiteral(
        "Checks keep their own protocols. They are not mixed into practice trends or school "
        "marks."))));
    for (const LearningResultRow& r : summary.rows)
        if (r.isCheck())
            v->addWidget(recordLine(r));
    return new ZovuPanel(inner, QColor::fromRgba(zovu::kSky));
}

// Used for the evidence of a group and for the checks. It makes one label of three lines, such as
// a date with "Level 2 · English", then "7/10 correct · 3 incorrect", then the seconds. The
// incorrect count is the row's own and is not worked out from the other two.
QWidget* LearningProgressPanel::recordLine(const LearningResultRow& row) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    // Any language code other than "af" is shown as English, as on the group card.
    const QString language =
        row.language == u"af" ? QStringLiteral("Afrikaans") : text(QStringLiteral("English"));
    QString lines =
        learningFullDate(row.completedAt) + QStringLiteral(" · ") + text(QStringLiteral("Level")) +
        u' ' + QString::number(row.difficulty) + QStringLiteral(" · ") + language + u'\n' +
        QString::number(row.correct) + u'/' + QString::number(row.attempts) + u' ' +
        text(QStringLiteral("correct")) + QStringLiteral(" · ") +
        copy.format(QStringLiteral("{count} incorrect"),
                    {{QStringLiteral("count"), QString::number(row.incorrect)}}) +
        u'\n' +
        copy.format(
            QStringLiteral("{seconds} seconds recorded"),
            {{QStringLiteral("seconds"), QString::number(learningSeconds(row.durationMs))}});
    // The median is optional, and a row without one simply has no fourth line.
    if (row.reactionTimeMedian)
        lines +=
            u'\n' + copy.format(QStringLiteral("Median response: {ms} ms"),
                                {{QStringLiteral("ms"), QString::number(*row.reactionTimeMedian)}});
    return makeLearningText(lines, "learning-record-line");
}

} // namespace tessaly::family
