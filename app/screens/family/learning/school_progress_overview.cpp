/*
 * Builds a page from school report timelines: the change tiles, a line chart of the numeric
 * subjects, chips to steer it and a card for each subject. The page's selection is a timeline key,
 * a period and a set of subject keys, each optional with a default worked out on demand. Every
 * setter stores its part and calls rebuild, which makes the whole content again from shown(),
 * chosenIndex() and visibleKeys(). The chart keeps its own copy of the data and reports a tapped
 * position, which the page turns back into a period. After a resize only the chart's width is
 * worked out again.
 */
#include "app/screens/family/learning/school_progress_overview.h"

#include "app/screens/family/learning/school_widgets.h"
#include "app/widgets/flow_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::family {

using namespace school_ui;

QColor schoolSeriesColor(int subjectIndex) {
    // The second remainder brings negative indexes into range: -1 gives -1, then 5, and 7 gives 1.
    // Subjects six places apart share a colour.
    return QColor::fromRgba(school_colors::kSeries[((subjectIndex % 6) + 6) % 6]);
}

// --- the chart

SchoolProgressChart::SchoolProgressChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("school-progress-plot"));
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
    // Qt does not clear the background for an opaque widget, so paintEvent has to fill the whole
    // rectangle before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

// The visible subjects are positions in this timeline's subject list, and paintEvent uses them
// unchecked, so both must come from the same timeline. A chosen index outside the periods just
// leaves out the marker, and a missing label is drawn empty.
void SchoolProgressChart::setData(SchoolProgressTimeline timeline, QList<int> visibleSubjects,
                                  int chosen, QStringList labels, QString fontFamily) {
    timeline_ = std::move(timeline);
    visible_ = std::move(visibleSubjects);
    chosen_ = chosen;
    labels_ = std::move(labels);
    family_ = std::move(fontFamily);
    update();
}

// Gives each period 100 px beside the two side margins of 36. With 400 px available, three periods
// need 372 and get 400, while five need 572 and make the plot scroll.
int SchoolProgressChart::widthFor(int available, int periods) {
    return std::max(available, 100 * periods + 72);
}

// Spreads the periods evenly between the side margins, the first and last lying on them. At a
// width of 572 with five periods the step is 125, so period 2 is at 286. A single period goes in
// the middle, which also avoids dividing by zero.
double SchoolProgressChart::xFor(int period, int periods, double width) {
    if (periods <= 1)
        return 36 + (width - 72) / 2;
    return 36 + period * (width - 72) / (periods - 1);
}

// 100 percent lies 20 px from the top and 0 percent 28 px from the bottom, leaving room for the
// period labels. At a height of 248, 50 percent gives 0.5 * 200 + 20 = 120.
double SchoolProgressChart::yFor(double percent, double height) {
    return (1 - percent / 100) * (height - 48) + 20;
}

// The inverse of xFor, rounded to the nearest period: at a width of 572 with five periods, x = 300
// gives 2.11 and so period 2. A press in a side margin is held to the first or last period. The
// width must be more than 72, as widthFor makes it for one period or more.
int SchoolProgressChart::periodAt(double x, int periods, double width) {
    if (periods <= 0)
        return 0;
    const double at = (x - 36) / (width - 72) * std::max(1, periods - 1);
    return std::clamp(int(std::round(at)), 0, periods - 1);
}

// Paints from back to front: ground, grid, the chosen period's line, the labels, then the
// subjects, so that the marks lie over the guides.
void SchoolProgressChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const QColor ground = QColor::fromRgba(school_colors::kPanel);
    p.fillRect(rect(), ground);
    const int n = int(timeline_.periods.size());

    QFont small(family_);
    small.setPixelSize(11);
    p.setFont(small);
    for (int mark = 0; mark <= 100; mark += 25) {
        const double y = yFor(mark, h);
        p.setPen(QPen(QColor(255, 255, 255, 30), 1));
        p.drawLine(QPointF(36, y), QPointF(w - 36, y));
        p.setPen(QColor::fromRgba(school_colors::kMuted));
        p.drawText(QRectF(0, y - 8, 30, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(mark));
    }
    // Without periods the empty grid is still shown.
    if (n == 0)
        return;
    // The line spans exactly the heights that yFor gives to 100 and 0 percent.
    if (chosen_ >= 0 && chosen_ < n) {
        const double x = xFor(chosen_, n, w);
        p.setPen(QPen(QColor(255, 255, 255, 61), 2));
        p.drawLine(QPointF(x, 20), QPointF(x, h - 28));
    }
    QFont tiny(family_);
    tiny.setPixelSize(10);
    p.setFont(tiny);
    const QFontMetricsF metrics(tiny);
    for (int k = 0; k < n; ++k) {
        // At the width from widthFor, neighbouring periods are more than 100 px apart, so labels
        // cut to 90 px cannot run into each other.
        const QString text = metrics.elidedText(labels_.value(k), Qt::ElideRight, 90);
        const double tw = std::min(90.0, metrics.horizontalAdvance(text));
        // Centres the label on its period but keeps it within the plot: a 90 px label on the first
        // period would start at 36 - 45 = -9 and is moved to 0.
        const double left = std::clamp(xFor(k, n, w) - tw / 2, 0.0, std::max(0.0, w - tw));
        p.setPen(k == chosen_ ? QColor(0xF4, 0xF6, 0xFF) : QColor::fromRgba(school_colors::kMuted));
        p.drawText(QRectF(left, h - 16, tw + 1, 14), Qt::AlignLeft | Qt::AlignTop, text);
    }
    for (int index : visible_) {
        const SchoolProgressSubject& s = timeline_.subjects[index];
        const QColor colour = schoolSeriesColor(index);
        std::optional<QPointF> previous;
        // The dots are gathered first and drawn after the lines, so that no line of the same
        // subject crosses its dots.
        QList<std::pair<QPointF, bool>> dots;
        p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int k = 0; k < n; ++k) {
            const SchoolProgressPoint* point = s.at(k);
            const auto percent = point ? point->percent() : std::nullopt;
            // A period without a percentage breaks the line instead of being bridged or drawn as
            // zero. Marks in periods 0 and 2 alone leave two separate dots.
            if (!percent) {
                previous.reset();
                continue;
            }
            const QPointF at(xFor(k, n, w), yFor(*percent, h));
            // At the second period the previous point can only be the first one, so this leaves
            // out the line from an unlabelled first period. Its dot is still drawn.
            if (previous && !(k == 1 && s.firstPeriodUnlabelled))
                p.drawLine(*previous, at);
            previous = at;
            dots.append({at, k == chosen_});
        }
        p.setPen(Qt::NoPen);
        for (const auto& [at, chosen] : dots) {
            p.setBrush(colour);
            p.drawEllipse(at, chosen ? 6.0 : 4.0, chosen ? 6.0 : 4.0);
            // A centre in the ground colour turns the dot into a ring, which is thicker for the
            // chosen period.
            p.setBrush(ground);
            p.drawEllipse(at, 2.0, 2.0);
        }
    }
}

// The height of the press does not matter: a left press anywhere on the plot picks the period
// nearest to it sideways. The chart does not change its own selection; it waits for new data.
void SchoolProgressChart::mousePressEvent(QMouseEvent* event) {
    const int n = int(timeline_.periods.size());
    if (n > 0 && event->button() == Qt::LeftButton)
        Q_EMIT periodTapped(periodAt(event->position().x(), n, width()));
}

// --- the overview

SchoolProgressOverview::SchoolProgressOverview(QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("school-progress-overview"));
    // placeChart subtracts the left and right margins as 40, so the two must change together.
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(0);
    // Shows the empty state until setInputs brings timelines.
    rebuild();
}

QString SchoolProgressOverview::t(const char* english, const char* afrikaans) const {
    // The texts hold characters beyond ASCII, such as ’ and ë, so they are read as UTF-8.
    return QString::fromUtf8(afrikaans_ ? afrikaans : english);
}

// The selection survives new data, because it is held as keys and a period name and not as
// positions. Where the new timelines lack the selected key or period, shown() and chosenIndex()
// fall back to their defaults.
void SchoolProgressOverview::setInputs(QList<SchoolProgressTimeline> timelines, bool afrikaans,
                                       bool partial, OpenFile onOpenFile) {
    timelines_ = std::move(timelines);
    afrikaans_ = afrikaans;
    partial_ = partial;
    onOpenFile_ = std::move(onOpenFile);
    rebuild();
}

// The period and the visible subjects were chosen for the earlier timeline, so the new one starts
// again from its latest period and its default subjects.
void SchoolProgressOverview::chooseTimeline(const QString& key) {
    selectedKey_ = key;
    selectedPeriod_.reset();
    visibleKeys_.reset();
    rebuild();
}

void SchoolProgressOverview::choosePeriod(const QString& period) {
    selectedPeriod_ = period;
    rebuild();
}

void SchoolProgressOverview::toggleSubject(const QString& subjectKey) {
    // Starts from what is visible now, defaults included. With seven numeric subjects, the first
    // tap on the sixth stores the five defaults plus that one, and from then on the stored set
    // counts.
    QSet<QString> keys = visibleKeys();
    if (keys.contains(subjectKey))
        keys.remove(subjectKey);
    else
        keys.insert(subjectKey);
    visibleKeys_ = keys;
    rebuild();
}

// The result points into timelines_, so it must not be kept across setInputs. An unknown key gives
// the first timeline, and an empty list gives null.
const SchoolProgressTimeline* SchoolProgressOverview::shown() const {
    if (timelines_.isEmpty())
        return nullptr;
    if (selectedKey_)
        for (const SchoolProgressTimeline& t : timelines_)
            if (t.key == *selectedKey_)
                return &t;
    return &timelines_.first();
}

// Without a usable choice the last period counts: of four periods, index 3. The result is -1 when
// there is no timeline or it has no periods, and callers have to allow for that.
int SchoolProgressOverview::chosenIndex() const {
    const SchoolProgressTimeline* t = shown();
    if (!t)
        return -1;
    const int found = selectedPeriod_ ? int(t->periods.indexOf(*selectedPeriod_)) : -1;
    return found >= 0 ? found : int(t->periods.size()) - 1;
}

QSet<QString> SchoolProgressOverview::visibleKeys() const {
    // A stored set is used even when it is empty, so a user who has switched off every subject
    // does not get the defaults back.
    if (visibleKeys_)
        return *visibleKeys_;
    QSet<QString> keys;
    if (const SchoolProgressTimeline* t = shown())
        for (const SchoolProgressSubject& s : t->subjects)
            if (s.numeric() && keys.size() < 5)
                keys.insert(s.key);
    return keys;
}

// Only a draft's periods are worded here: "2" becomes "Term 2", and an empty one becomes "Reported
// result". The periods of other timelines are shown as they are.
QString SchoolProgressOverview::periodLabel(const SchoolProgressTimeline& timeline,
                                            const QString& period) const {
    if (!timeline.draft)
        return period;
    if (period.isEmpty())
        return t("Reported result", "Verslagpunt");
    return t("Term", "Kwartaal") + u' ' + period;
}

// Joins the details that are present, for instance "Oak · Grade 4 · Afrikaans". School, grade and
// curriculum are left out when empty, but a language is named in each case: anything other than
// "af" reads as English. An incomplete timeline ends with its last period, which helps to tell
// such entries apart in the list.
QString SchoolProgressOverview::contextLabel(const SchoolProgressTimeline& timeline) const {
    if (timeline.context.isEmpty())
        return timeline.label;
    const auto& c = timeline.context;
    QStringList parts;
    if (!c.value(QStringLiteral("school")).isEmpty())
        parts << c.value(QStringLiteral("school"));
    if (!c.value(QStringLiteral("grade")).isEmpty())
        parts << (c.value(QStringLiteral("stage")) == u"preschool"
                      ? t("Preschool group", "Voorskoolgroep")
                      : t("Grade", "Graad")) +
                     u' ' + c.value(QStringLiteral("grade"));
    parts << (c.value(QStringLiteral("language")) == u"af" ? QStringLiteral("Afrikaans")
                                                           : t("English", "Engels"));
    if (!c.value(QStringLiteral("curriculum")).isEmpty())
        parts << c.value(QStringLiteral("curriculum"));
    if (timeline.key.startsWith(SchoolProgressTimeline::kIncompletePrefix) &&
        !timeline.periods.isEmpty())
        parts << timeline.periods.last();
    return parts.join(QStringLiteral(" · "));
}

// Only observations in Afrikaans are worded here. Any observation text other than the two tested
// gets the last wording, so a new level needs a line of its own.
QString SchoolProgressOverview::measureText(const SchoolMeasure& measure) const {
    if (measure.kind != SchoolMeasureKind::Observation || !afrikaans_)
        return schoolMeasureText(measure);
    if (measure.text == u"not-yet")
        return QStringLiteral("Nog nie waargeneem nie");
    if (measure.text == u"practising")
        return QStringLiteral("Ontwikkel met oefening");
    return QStringLiteral("Deurlopend waargeneem");
}

// The order of the tests matters: several results, then no result, are settled before a change is
// asked for, so that each gets its own explanation. The flag must not be null; it is set to true
// only for a fall.
QString SchoolProgressOverview::changeLine(const SchoolProgressSubject& subject, int period,
                                           bool* negative) const {
    *negative = false;
    // A period outside the list, such as -1 for a timeline without periods, counts as having no
    // result.
    const int count =
        period >= 0 && period < subject.points.size() ? int(subject.points[period].size()) : 0;
    if (count >= 2)
        return t("More than one result — check the records",
                 "Meer as een resultaat — gaan die rekords na");
    if (count == 0)
        return t("No mark for this period", "Geen punt vir hierdie tydperk");
    const auto change = subject.changeAt(period);
    if (!change)
        return t("No comparable previous mark", "Geen vergelykbare vorige punt");
    if (*change == 0)
        return t("Unchanged", "Onveranderd");
    *negative = *change < 0;
    return schoolSignedChange(*change) + u' ' + t("percentage points", "persentasiepunte");
}

// The index is the subject's place in the timeline's whole list, which gives the card the colour
// of its chip and line. The card has no parent until the caller puts it into a layout.
QWidget* SchoolProgressOverview::subjectCard(const SchoolProgressSubject& subject, int index,
                                             int period) {
    const QColor colour = schoolSeriesColor(index);
    auto* card = new Panel(QStringLiteral("school-subject-card-%1").arg(index), colour);
    card->setEdge(colour);
    QVBoxLayout* c = card->column();
    c->setSpacing(4);
    c->addWidget(label(subject.name, Text::heading, QStringLiteral("school-subject-name")));
    const SchoolProgressPoint* point = subject.at(period);
    // Without a point the card still shows the name and the change line, which then says why no
    // mark is there.
    if (point)
        c->addWidget(colouredLabel(measureText(point->measure), colour, 26, true,
                                   QStringLiteral("school-subject-mark")));
    if (!subject.measure.scale.isEmpty())
        c->addWidget(
            label(subject.measure.scale, Text::muted, QStringLiteral("school-subject-scale")));
    bool negative = false;
    const QString change = changeLine(subject, period, &negative);
    QLabel* line = label(change, negative ? Text::warning : Text::body,
                         QStringLiteral("school-subject-change"));
    c->addWidget(line);
    if (point && point->sourceRecord) {
        // Sharing ownership keeps the record alive for the button, even if setInputs replaces the
        // timelines meanwhile.
        const std::shared_ptr<const SchoolRecord> record = point->sourceRecord;
        c->addWidget(label(record->title + QStringLiteral(" · ") + record->period, Text::small,
                           QStringLiteral("school-subject-source")));
        if (record->hasFile) {
            auto* open = button(t("View source report", "Bekyk oorspronklike verslag"),
                                QStringLiteral("school-subject-view-source"), Button::text);
            open->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
            // Without a handler the button stays visible but cannot be pressed.
            open->setEnabled(bool(onOpenFile_));
            // The click uses its own copy of the handler, so it does not depend on onOpenFile_,
            // which setInputs may replace.
            const OpenFile action = onOpenFile_;
            connect(open, &QPushButton::clicked, open, [action, record] {
                if (action)
                    action(*record);
            });
            auto* row = new QHBoxLayout;
            row->addWidget(open);
            row->addStretch(1);
            c->addLayout(row);
        }
    }
    // The page number does not depend on the record: a point without one can still name its page.
    if (point && point->sourcePage)
        c->addWidget(
            label(t("Source page", "Bronbladsy") + u' ' + QString::number(*point->sourcePage),
                  Text::small, QStringLiteral("school-subject-page")));
    return card;
}

// Replaces the whole content on each change of data or selection, so nothing made here may be
// relied on after a setter has been called.
void SchoolProgressOverview::rebuild() {
    retire(content_);
    // Both belonged to the content just retired. placeChart takes null to mean that there is no
    // chart, which remains so when the code below returns early or finds no numeric subject.
    chart_ = nullptr;
    chartScroll_ = nullptr;
    content_ = new QWidget(this);
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    column_->addWidget(content_);

    const SchoolProgressTimeline* shownTimeline = shown();
    if (!shownTimeline) {
        col->addWidget(label(t("A picture of their progress", "’n Prentjie van hul vordering"),
                             Text::title, QStringLiteral("school-progress-title")));
        col->addWidget(label(t("Add a school report to start. Review the scanned subjects and "
                               "marks, then save. The next comparable report will show what "
                               "changed.",
                               "Voeg ’n skoolverslag by. Gaan die gelese vakke en punte na en "
                               "stoor dit. Die volgende vergelykbare verslag sal wys wat "
                               "verander het."),
                             Text::muted, QStringLiteral("school-progress-empty")));
        return;
    }
    const SchoolProgressTimeline& tl = *shownTimeline;
    // This is -1 for a timeline without periods; the label lookups below then give an empty text.
    const int chosen = chosenIndex();

    col->addWidget(label(tl.draft ? t("SCAN PREVIEW", "SKANDERINGVOORSKOU")
                                  : t("THE LEARNING JOURNEY", "DIE LEERREIS"),
                         Text::small, QStringLiteral("school-progress-kicker")));
    col->addWidget(label(t("Every subject. A clearer story.", "Elke vak. ’n Duideliker prentjie."),
                         Text::title, QStringLiteral("school-progress-title")));
    col->addWidget(label(
        tl.draft ? t("Detected marks only. Check the original and select the correct marks before "
                     "saving.",
                     "Slegs gelese punte. Gaan die oorspronklike na en kies die korrekte punte "
                     "voordat jy stoor.")
                 : t("See where marks rose, held steady or fell. Select a date to explore the "
                     "results.",
                     "Sien waar punte gestyg, dieselfde gebly of gedaal het. Kies ’n datum om die "
                     "resultate te verken."),
        Text::muted));
    // The prefix of the key is what marks a report whose details are not complete enough for
    // comparison.
    if (tl.key.startsWith(SchoolProgressTimeline::kIncompletePrefix))
        col->addWidget(label(t("This report is a starting point. Its school, grade/group and "
                               "curriculum must be filled in before comparing it with other "
                               "reports.",
                               "Hierdie verslag is ’n beginpunt. Vul die skool, graad/groep en "
                               "kurrikulum in voordat dit met ander verslae vergelyk kan word."),
                             Text::warning, QStringLiteral("school-progress-incomplete")));
    if (tl.subjects.isEmpty())
        col->addWidget(label(t("The report is saved. Its marks need to be reviewed and saved "
                               "before they appear on this graph.",
                               "Die verslag is gestoor. Die punte moet nagegaan en gestoor word "
                               "voordat dit op hierdie grafiek verskyn."),
                             Text::muted, QStringLiteral("school-progress-no-subjects")));
    if (partial_)
        col->addWidget(label(t("Showing loaded reports only. Load more records below for the "
                               "full picture.",
                               "Slegs gelaaide verslae word gewys. Laai meer rekords hieronder "
                               "vir die volle prentjie."),
                             Text::warning, QStringLiteral("school-progress-partial")));
    // A draft offers no choice of timeline; it is shown on its own.
    if (!tl.draft) {
        col->addWidget(label(t("School & grade", "Skool en graad"), Text::small));
        auto* choice = new Choice;
        choice->setObjectName(QStringLiteral("school-progress-timeline"));
        // Sizes the box by 16 characters and not by its longest entry, so that a long school name
        // cannot widen the page. The tooltip holds the full text of the current one.
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(16);
        for (const SchoolProgressTimeline& other : timelines_)
            choice->addItem(contextLabel(other), other.key);
        // Looked up by key, so the box also shows the right entry when shown() has fallen back to
        // the first timeline.
        choice->setCurrentIndex(choice->findData(tl.key));
        choice->setToolTip(contextLabel(tl));
        // This signal comes from the user's choice and not from setCurrentIndex, so filling the
        // box does not start another rebuild. The key is copied out first, because chooseTimeline
        // retires the box itself.
        connect(choice, &QComboBox::activated, this, [this, choice](int index) {
            const QString key = choice->itemData(index).toString();
            chooseTimeline(key);
        });
        col->addWidget(choice);
    }

    // The tiles count the changes into the chosen period; subjects without one count nowhere.
    int higher = 0, steady = 0, lower = 0;
    // Changes of +5, 0 and -3 and one subject without a comparison give one in each tile. Subjects
    // hidden from the graph are counted too.
    for (const SchoolProgressSubject& s : tl.subjects) {
        const auto change = s.changeAt(chosen);
        if (!change)
            continue;
        if (*change > 0)
            ++higher;
        else if (*change < 0)
            ++lower;
        else
            ++steady;
    }
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    const struct {
        int count;
        const char* icon;
        const char* en;
        const char* af;
        QRgb colour;
        const char* name;
    } tileRows[] = {
        {higher, "↗", "Higher", "Hoër", school_colors::kHigher, "school-progress-higher"},
        {steady, "→", "Steady", "Dieselfde", school_colors::kSteady, "school-progress-steady"},
        {lower, "↘", "Lower", "Laer", school_colors::kLower, "school-progress-lower"}};
    for (const auto& row : tileRows) {
        const QColor colour = QColor::fromRgba(row.colour);
        auto* tile = new Panel(QString::fromLatin1(row.name), colour);
        tile->column()->addWidget(colouredLabel(QString::fromUtf8(row.icon), colour, 18, true));
        tile->column()->addWidget(
            colouredLabel(QString::number(row.count) + u' ' + t(row.en, row.af), colour, 16, true,
                          QString::fromLatin1(row.name) + QStringLiteral("-text")));
        tiles->addWidget(tile, 1);
    }
    col->addLayout(tiles);
    col->addWidget(label(t("Compared with the preceding date or term. Missing marks are never "
                           "zero.",
                           "Vergelyk met die vorige datum of kwartaal. Ontbrekende punte is nooit "
                           "nul nie."),
                         Text::small));

    const QSet<QString> visible = visibleKeys();
    // Holds places in the full subject list, not in a shortened one, because the colours go by
    // them. If the second of three subjects has only symbols, the drawn ones are 0 and 2.
    QList<int> drawn;
    bool anyNumeric = false;
    for (int i = 0; i < tl.subjects.size(); ++i) {
        if (!tl.subjects[i].numeric())
            continue;
        anyNumeric = true;
        if (visible.contains(tl.subjects[i].key))
            drawn.append(i);
    }
    // Runs parallel to the periods: the chart, the period chips and the results heading take their
    // labels from it by index.
    QStringList labels;
    for (const QString& period : tl.periods)
        labels << periodLabel(tl, period);
    // With symbols alone there is nothing to plot, so the chips and the chart are left out, while
    // the periods and the cards still follow.
    if (anyNumeric) {
        col->addWidget(label(t("Subjects on the graph", "Vakke op die grafiek"), Text::heading));
        auto* chips = new QWidget;
        auto* flow = new widgets::FlowLayout(chips, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < tl.subjects.size(); ++i) {
            const SchoolProgressSubject& s = tl.subjects[i];
            if (!s.numeric())
                continue;
            auto* c = chip(s.name, QStringLiteral("school-subject-chip-%1").arg(i),
                           visible.contains(s.key), schoolSeriesColor(i));
            // Captured by value: the subject is a reference into timelines_, which may have been
            // replaced by the time of a click.
            const QString key = s.key;
            connect(c, &QPushButton::clicked, this, [this, key] { toggleSubject(key); });
            flow->addWidget(c);
        }
        col->addWidget(chips);
        col->addWidget(label(t("Marks shown as % · original scores below",
                               "Punte as % gewys · oorspronklike punte hieronder"),
                             Text::small));
        chartScroll_ = new QScrollArea;
        chartScroll_->setObjectName(QStringLiteral("school-progress-plot-scroll"));
        chartScroll_->setFrameShape(QFrame::NoFrame);
        // The chart must keep the width that placeChart gives it; a resizable one would be fitted
        // to the view by the scroll area.
        chartScroll_->setWidgetResizable(false);
        chartScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The extra 14 px leave room for the horizontal scroll bar below the plot.
        chartScroll_->setFixedHeight(SchoolProgressChart::kHeight + 14);
        chart_ = new SchoolProgressChart;
        chart_->setData(tl, drawn, chosen, labels, font().family());
        // The signal carries only a position, so it is checked against the timeline shown at that
        // moment. The period is copied before choosePeriod rebuilds the page and retires the
        // chart.
        connect(chart_, &SchoolProgressChart::periodTapped, this, [this](int index) {
            const SchoolProgressTimeline* now = shown();
            if (!now || index < 0 || index >= now->periods.size())
                return;
            const QString period = now->periods[index];
            choosePeriod(period);
        });
        chartScroll_->setWidget(chart_);
        col->addWidget(chartScroll_);
        // Has to follow setData, since the width depends on the number of periods the chart holds.
        placeChart();
    }

    auto* periods = new QWidget;
    auto* periodFlow = new widgets::FlowLayout(periods, 8);
    periodFlow->setContentsMargins(0, 0, 0, 0);
    // These chips make the same choice as a tap on the plot, and are the only way to choose a
    // period when there is no chart.
    for (int k = 0; k < tl.periods.size(); ++k) {
        auto* c = chip(labels[k], QStringLiteral("school-period-chip-%1").arg(k), k == chosen);
        const QString period = tl.periods[k];
        connect(c, &QPushButton::clicked, this, [this, period] { choosePeriod(period); });
        periodFlow->addWidget(c);
    }
    col->addWidget(periods);
    col->addWidget(label(t("Results", "Resultate") + QStringLiteral(" · ") + labels.value(chosen),
                         Text::heading, QStringLiteral("school-progress-results")));
    // Each subject gets a card, whether or not it is numeric or visible: the subject chips steer
    // the graph alone.
    for (int i = 0; i < tl.subjects.size(); ++i)
        col->addWidget(subjectCard(tl.subjects[i], i, chosen));
    col->addWidget(label(t("Compare the same school, grade, subject and marking scale. Symbols "
                           "stay as symbols. A lower mark is a reason to talk with the teacher "
                           "about support, not a verdict on ability.",
                           "Vergelyk dieselfde skool, graad, vak en puntskaal. Simbole bly "
                           "simbole. ’n Laer punt is ’n rede om ondersteuning met die onderwyser "
                           "te bespreek, nie ’n oordeel oor vermoë nie."),
                         Text::small));
}

// Makes the chart fill the page or, with many periods, go beyond it and scroll. A page 400 px wide
// leaves 360 after its margins; three periods need 372, so that plot scrolls slightly.
void SchoolProgressOverview::placeChart() {
    if (!chart_ || !chartScroll_)
        return;
    const int available = std::max(0, width() - 40);
    chart_->setFixedWidth(
        SchoolProgressChart::widthFor(available, int(chart_->timeline().periods.size())));
}

void SchoolProgressOverview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width changes no data, so moving the chart's edge is enough and the scroll position
    // and widgets are not thrown away by a rebuild.
    placeChart();
}

void SchoolProgressOverview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(0x1E, 0x28, 0x48));
    g.setColorAt(1, QColor(0x12, 0x19, 0x2E));
    QPainterPath path;
    // The outline is 1 px wide and centred on the path, so an inset of half a pixel keeps all of
    // it within the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawPath(path);
}

} // namespace tessaly::family
