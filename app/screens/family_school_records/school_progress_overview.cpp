/*
 * Draws the progress view for one of several timelines: a line chart in a scroll area, chips for
 * subjects and periods, tiles counting rises and falls, and a self-painted card per subject. The
 * overview keeps the user's choices as keys and texts, not indexes, so they can be found again
 * after new inputs. A choice or new input ends in rebuild(), which discards the content and builds
 * it again from that state. The chart holds no choice of its own: it signals a tapped period, and
 * the overview stores it and makes a new chart with that period marked.
 */
#include "app/screens/family_school_records/school_progress_overview.h"

#include "app/screens/family_school_records/school_widgets.h"
#include "app/ui/outside_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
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

// The remainder keeps the sign in C++, so it is shifted and taken again: 7 gives 1 and -1 gives 5.
// The palette must hold at least six colours.
QColor schoolSeriesColor(int subjectIndex) {
    return QColor::fromRgba(school_colors::kSeries[((subjectIndex % 6) + 6) % 6]);
}

// --- the chart

SchoolProgressChart::SchoolProgressChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("school-progress-plot"));
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
    // Qt does not clear the background of an opaque widget, so paintEvent() has to fill the whole
    // exposed area before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

// The visible subjects are indexes into timeline.subjects and must be in range, because painting
// uses them unchecked. Labels are shortened and measured here, so that scrolling does not repeat
// that work in each paint.
void SchoolProgressChart::setData(SchoolProgressTimeline timeline, QList<int> visibleSubjects,
                                  int chosen, QStringList labels, QString fontFamily) {
    timeline_ = std::move(timeline);
    visible_ = std::move(visibleSubjects);
    chosen_ = chosen;
    family_ = std::move(fontFamily);
    // Must match the font size paintEvent() uses for the period labels, or the stored widths no
    // longer fit the drawn text.
    const QFontMetricsF metrics(sharedFont(10));
    labels_.clear();
    labelWidths_.clear();
    for (const QString& label : labels) {
        // Periods lie at least 100 pixels apart by widthFor(), so labels cut to 90 do not run into
        // each other.
        labels_ << metrics.elidedText(label, Qt::ElideRight, 90);
        labelWidths_ << std::min(90.0, metrics.horizontalAdvance(labels_.last()));
    }
    update();
}

// The 72 is the 36 pixel margin on both sides. With 400 pixels available, five periods need 572,
// so the chart becomes wider than its scroll area.
int SchoolProgressChart::widthFor(int available, int periods) {
    return std::max(available, 100 * periods + 72);
}

// Spreads the periods evenly between the margins: at width 572, five periods stand 125 pixels
// apart, from 36 to 536. A single period goes in the middle, which also avoids dividing by zero.
double SchoolProgressChart::xFor(int period, int periods, double width) {
    if (periods <= 1)
        return 36 + (width - 72) / 2;
    return 36 + period * (width - 72) / (periods - 1);
}

// Leaves 20 pixels above and 28 below for the labels. At height 248, 100 percent lies at 20, 50 at
// 120 and 0 at 220.
double SchoolProgressChart::yFor(double percent, double height) {
    return (1 - percent / 100) * (height - 48) + 20;
}

// The inverse of xFor(). At width 572 with five periods, x = 300 gives 264 / 500 * 4 = 2.1, so
// period 2. The clamp sends taps in the margins to the first or last period, and with a single
// period any tap gives 0.
int SchoolProgressChart::periodAt(double x, int periods, double width) {
    if (periods <= 0)
        return 0;
    const double at = (x - 36) / (width - 72) * std::max(1, periods - 1);
    return std::clamp(int(std::round(at)), 0, periods - 1);
}

void SchoolProgressChart::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const QRect exposed = event->rect();
    const QColor ground = QColor::fromRgba(school_colors::kPanel);
    p.fillRect(exposed, ground);
    const int n = int(timeline_.periods.size());

    p.setFont(sharedFont(11));
    for (int mark = 0; mark <= 100; mark += 25) {
        const double y = yFor(mark, h);
        // Grid lines are cut to the exposed part with a small overlap, so strips painted one after
        // another while scrolling join without gaps.
        p.setPen(QPen(QColor(255, 255, 255, 30), 1));
        p.drawLine(QPointF(std::max(36.0, exposed.left() - 1.0), y),
                   QPointF(std::min(w - 36, exposed.right() + 2.0), y));
        p.setPen(QColor::fromRgba(school_colors::kMuted));
        if (exposed.left() < 30)
            p.drawText(QRectF(0, y - 8, 30, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(mark));
    }
    // Without periods the empty grid is all there is to draw, and the code below relies on n being
    // at least 1.
    if (n == 0)
        return;
    // A long series is far wider than its scroll area: only the periods in the exposed part and
    // one on each side, for the lines that cross its edges, are drawn.
    int first = 0;
    int last = n - 1;
    if (n > 1) {
        // With ten periods at width 1072 the step is 111.1. An exposed part from 500 to 799 gives
        // floor(4.18) - 1 = 3 and ceil(6.88) + 1 = 8, so periods 3 to 8 are drawn.
        const double step = (w - 72) / (n - 1);
        first = std::clamp(int(std::floor((exposed.left() - 36) / step)) - 1, 0, n - 1);
        last = std::clamp(int(std::ceil((exposed.right() + 1 - 36) / step)) + 1, 0, n - 1);
    }
    // A chosen index of -1, meaning none, is below the range and draws no marker.
    if (chosen_ >= first && chosen_ <= last) {
        const double x = xFor(chosen_, n, w);
        p.setPen(QPen(QColor(255, 255, 255, 61), 2));
        p.drawLine(QPointF(x, 20), QPointF(x, h - 28));
    }
    p.setFont(sharedFont(10));
    for (int k = first; k <= last; ++k) {
        const QString text = labels_.value(k);
        const double tw = labelWidths_.value(k);
        // Keeps the outer labels inside the widget: one 90 wide centred on x = 36 would start at
        // -9 and is moved to 0. The inner max() keeps the upper bound from falling below the lower
        // one, which std::clamp does not allow.
        const double left = std::clamp(xFor(k, n, w) - tw / 2, 0.0, std::max(0.0, w - tw));
        p.setPen(k == chosen_ ? QColor(0xF4, 0xF6, 0xFF) : QColor::fromRgba(school_colors::kMuted));
        p.drawText(QRectF(left, h - 16, tw + 1, 14), Qt::AlignLeft | Qt::AlignTop, text);
    }
    // Dots are collected while the lines are drawn and painted afterwards, so a line never crosses
    // over a dot of its own subject.
    QList<std::pair<QPointF, bool>> dots;
    for (int index : visible_) {
        const SchoolProgressSubject& s = timeline_.subjects[index];
        const QColor colour = schoolSeriesColor(index);
        std::optional<QPointF> previous;
        dots.clear();
        p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int k = first; k <= last; ++k) {
            const SchoolProgressPoint* point = s.at(k);
            // A missing result and one that has no percentage are treated alike: the line breaks
            // instead of falling to zero. Marks of 60, nothing and 70 give two dots with no line
            // between them.
            const auto percent = point ? point->percent() : std::nullopt;
            if (!percent) {
                previous.reset();
                continue;
            }
            const QPointF at(xFor(k, n, w), yFor(*percent, h));
            // At k == 1 the previous point is period 0. When that period carries no label its
            // place in time is unknown, so the two dots are left unjoined.
            if (previous && !(k == 1 && s.firstPeriodUnlabelled))
                p.drawLine(*previous, at);
            previous = at;
            dots.append({at, k == chosen_});
        }
        p.setPen(Qt::NoPen);
        for (const auto& [at, chosen] : dots) {
            p.setBrush(colour);
            p.drawEllipse(at, chosen ? 6.0 : 4.0, chosen ? 6.0 : 4.0);
            // A small disc in the background colour turns the dot into a ring.
            p.setBrush(ground);
            p.drawEllipse(at, 2.0, 2.0);
        }
    }
}

void SchoolProgressChart::mousePressEvent(QMouseEvent* event) {
    const int n = int(timeline_.periods.size());
    // periodAt() answers 0 even for an empty timeline, so the count is checked here before a tap
    // is reported.
    if (n > 0 && event->button() == Qt::LeftButton)
        Q_EMIT periodTapped(periodAt(event->position().x(), n, width()));
}

// --- a subject's card

SchoolSubjectCard::SchoolSubjectCard(Lines lines, QColor colour, QWidget* parent)
    : QWidget(parent), lines_(std::move(lines)), colour_(colour) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would go by sizeHint(), which measures the text at 400 pixels,
    // and a narrower card would cut off wrapped lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const auto fontOf = [](int pixels, int weight) { return sharedFont(pixels, weight); };
    const QColor text(0xF4, 0xF6, 0xFF);
    const QColor muted = QColor::fromRgba(school_colors::kMuted);
    // Adds one painted row. Rows share their layout through a pointer because QTextLayout cannot
    // be copied, and the wrap mode breaks even a single word that is wider than the card.
    const auto add = [&](const QString& t, const QFont& f, QColor ink) {
        auto layout = std::make_shared<QTextLayout>(t, f);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        rows_.append({std::move(layout), ink});
    };
    // The subject's name and the report it came from are the family's or a school's own.
    add(ui::isolatedOutsideText(lines_.name), fontOf(17, QFont::DemiBold), text);
    if (!lines_.mark.isEmpty())
        add(lines_.mark, fontOf(26, QFont::Bold), colour_);
    if (!lines_.scale.isEmpty())
        add(lines_.scale, fontOf(14, QFont::Normal), muted);
    // Added without a test for emptiness, unlike its neighbours: changeLine() returns a text in
    // all its branches, including those that explain why there is no comparison.
    add(lines_.change, fontOf(14, QFont::Normal),
        lines_.negative ? QColor::fromRgba(school_colors::kWarning) : text);
    if (!lines_.source.isEmpty())
        add(ui::isolatedOutsideText(lines_.source), fontOf(12, QFont::Normal), muted);
    if (!lines_.page.isEmpty())
        add(lines_.page, fontOf(12, QFont::Normal), muted);
    // The rows are painted and not child labels, so assistive tools get the card's text from this
    // name. It uses the plain strings, without the isolation applied for display.
    QStringList said;
    for (const QString* t :
         {&lines_.name, &lines_.mark, &lines_.scale, &lines_.change, &lines_.source, &lines_.page})
        if (!t->isEmpty())
            said << *t;
    setAccessibleName(said.join(QStringLiteral(". ")));
}

// Attach the button before the card gets its size, because only resizeEvent() positions it. The
// button adds to the height, so stored heights are dropped and the next paint lays the text out
// again. The pointer must not be null.
void SchoolSubjectCard::setOpenButton(QAbstractButton* button) {
    open_ = button;
    open_->setParent(this);
    heights_.clear();
    laidOutWidth_ = -1;
    updateGeometry();
}

constexpr int kCardLeft = 24, kCardRight = 18, kCardTop = 14, kCardGap = 4;

// Breaks the rows for this width and returns the card's height. Rows 20 and 17.2 high start at 14
// and 38, leaving y at 60, and the result is 60 + 14 - 4 = 70, with the gap after the last row
// taken back. Although const, it changes the shared text layouts, so laidOutWidth_ records which
// width they now fit.
int SchoolSubjectCard::layOut(int width) const {
    const int inner = std::max(40, width - kCardLeft - kCardRight);
    int y = kCardTop;
    for (const Row& r : rows_) {
        QTextLayout& t = *r.text;
        t.beginLayout();
        double h = 0;
        for (QTextLine line = t.createLine(); line.isValid(); line = t.createLine()) {
            line.setLineWidth(inner);
            line.setPosition(QPointF(0, h));
            h += line.height();
        }
        t.endLayout();
        t.setPosition(QPointF(kCardLeft, y));
        y += int(std::ceil(h)) + kCardGap;
    }
    if (open_)
        y += open_->sizeHint().height();
    laidOutWidth_ = width;
    return y + kCardTop - kCardGap;
}

// Layouts may ask for the same widths repeatedly, so results are kept per width. An answer from
// the store does not lay the rows out again, so they may still be broken for another width.
int SchoolSubjectCard::heightForWidth(int width) const {
    const auto it = heights_.constFind(width);
    if (it != heights_.constEnd())
        return *it;
    const int h = layOut(width);
    heights_.insert(width, h);
    return h;
}

QSize SchoolSubjectCard::sizeHint() const {
    return {400, heightForWidth(400)};
}

QSize SchoolSubjectCard::minimumSizeHint() const {
    return {120, 0};
}

void SchoolSubjectCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (open_) {
        const QSize hint = open_->sizeHint();
        // Mirrors the sum in layOut(): with the rows above and a 30 pixel button the height is
        // 100, and 100 - 14 + 4 - 30 puts the button at 60, just below the text. Change the two
        // together.
        open_->setGeometry(kCardLeft - 8, height() - kCardTop + kCardGap - hint.height(),
                           hint.width(), hint.height());
    }
}

void SchoolSubjectCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    QColor ground = colour_;
    ground.setAlphaF(0.10f);
    p.fillPath(path, QColor(0x1A, 0x21, 0x38));
    p.fillPath(path, ground);
    p.save();
    // The clip makes the colour stripe follow the rounded corners. It is lifted before the border
    // is drawn, which would otherwise lose its outer half.
    p.setClipPath(path);
    p.fillRect(QRectF(0, 0, 6, height()), colour_);
    p.restore();
    QColor border = colour_;
    border.setAlphaF(0.55f);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
    // The last measurement may have been for another width, such as the 400 of sizeHint(), so the
    // rows are broken again for the real one before drawing.
    if (laidOutWidth_ != width())
        layOut(width());
    for (const Row& r : rows_) {
        p.setPen(r.ink);
        r.text->draw(&p, QPointF());
    }
}

// --- the overview

SchoolProgressOverview::SchoolProgressOverview(QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("school-progress-overview"));
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(0);
    rebuild();
}

QString SchoolProgressOverview::t(const char* english, const char* afrikaans) const {
    return QString::fromUtf8(afrikaans_ ? afrikaans : english);
}

// Replaces the data but keeps the user's choices. A stored timeline or period that is no longer
// present falls back in shown() and chosenIndex().
void SchoolProgressOverview::setInputs(QList<SchoolProgressTimeline> timelines, bool afrikaans,
                                       bool partial, OpenFile onOpenFile) {
    timelines_ = std::move(timelines);
    afrikaans_ = afrikaans;
    partial_ = partial;
    onOpenFile_ = std::move(onOpenFile);
    rebuild();
}

void SchoolProgressOverview::chooseTimeline(const QString& key) {
    selectedKey_ = key;
    // Period and subject choices belong to the timeline being left, so the new one starts with its
    // latest period and default subjects.
    selectedPeriod_.reset();
    visibleKeys_.reset();
    rebuild();
}

void SchoolProgressOverview::choosePeriod(const QString& period) {
    selectedPeriod_ = period;
    rebuild();
}

void SchoolProgressOverview::toggleSubject(const QString& subjectKey) {
    // Starts from the subjects now in effect, so the first tap turns the default into a stored
    // choice: with five shown by default, tapping a sixth stores six keys. Removing the last one
    // stores an empty set, which differs from no choice and does not bring the default back.
    QSet<QString> keys = visibleKeys();
    if (keys.contains(subjectKey))
        keys.remove(subjectKey);
    else
        keys.insert(subjectKey);
    visibleKeys_ = keys;
    rebuild();
}

// Points into timelines_, so the result must not be kept past the next setInputs(). An unknown key
// gives the first timeline, and null means there are none.
const SchoolProgressTimeline* SchoolProgressOverview::shown() const {
    if (timelines_.isEmpty())
        return nullptr;
    if (selectedKey_)
        for (const SchoolProgressTimeline& t : timelines_)
            if (t.key == *selectedKey_)
                return &t;
    return &timelines_.first();
}

int SchoolProgressOverview::chosenIndex() const {
    const SchoolProgressTimeline* t = shown();
    if (!t)
        return -1;
    // Without a stored period, or with one this timeline lacks, the last period is chosen. A
    // timeline without periods gives 0 - 1 = -1, the same value as having no timeline.
    const int found = selectedPeriod_ ? int(t->periods.indexOf(*selectedPeriod_)) : -1;
    return found >= 0 ? found : int(t->periods.size()) - 1;
}

// The default is the first five numeric subjects in timeline order. Subjects without numbers are
// passed over and do not use up a place.
QSet<QString> SchoolProgressOverview::visibleKeys() const {
    if (visibleKeys_)
        return *visibleKeys_;
    QSet<QString> keys;
    if (const SchoolProgressTimeline* t = shown())
        for (const SchoolProgressSubject& s : t->subjects)
            if (s.numeric() && keys.size() < 5)
                keys.insert(s.key);
    return keys;
}

// Only a draft's periods are reworded: "2" becomes "Term 2", and an empty one reads "Reported
// result". Saved periods are shown as they were entered.
QString SchoolProgressOverview::periodLabel(const SchoolProgressTimeline& timeline,
                                            const QString& period) const {
    if (!timeline.draft)
        return period;
    if (period.isEmpty())
        return t("Reported result", "Verslagpunt");
    return t("Term", "Kwartaal") + u' ' + period;
}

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
                     u' ' + schoolGradeText(c.value(QStringLiteral("grade")));
    // Any language value other than "af" is shown as English, including a missing one.
    parts << (c.value(QStringLiteral("language")) == u"af" ? QStringLiteral("Afrikaans")
                                                           : t("English", "Engels"));
    if (!c.value(QStringLiteral("curriculum")).isEmpty())
        parts << c.value(QStringLiteral("curriculum"));
    // Incomplete reports may share all the other parts, so the period is added to help tell them
    // apart in the list.
    if (timeline.key.startsWith(SchoolProgressTimeline::kIncompletePrefix) &&
        !timeline.periods.isEmpty())
        parts << timeline.periods.last();
    return parts.join(QStringLiteral(" · "));
}

// Only Afrikaans observations are worded here. Marks, percentages and symbols go through the
// common text, so they look the same in both languages.
QString SchoolProgressOverview::measureText(const SchoolMeasure& measure) const {
    if (measure.kind != SchoolMeasureKind::Observation || !afrikaans_)
        return schoolMeasureText(measure);
    if (measure.text == u"not-yet")
        return QStringLiteral("Nog nie waargeneem nie");
    if (measure.text == u"practising")
        return QStringLiteral("Ontwikkel met oefening");
    return QStringLiteral("Deurlopend waargeneem");
}

// The order of the tests matters: several results in a period are reported before any comparison
// is tried, and an absent result before an absent predecessor. The negative flag is cleared first,
// so it is set only when a drop is shown; a change of -4 sets it and one of 0 does not.
QString SchoolProgressOverview::changeLine(const SchoolProgressSubject& subject, int period,
                                           bool* negative) const {
    *negative = false;
    // An index outside the list, including the -1 for no period, counts as having no result.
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

QWidget* SchoolProgressOverview::subjectCard(const SchoolProgressSubject& subject, int index,
                                             int period) {
    SchoolSubjectCard::Lines lines;
    lines.name = subject.name;
    // Without a point the mark, source and page stay empty and the card leaves those rows out. The
    // change line then says why.
    const SchoolProgressPoint* point = subject.at(period);
    if (point)
        lines.mark = measureText(point->measure);
    lines.scale = subject.measure.scale;
    lines.change = changeLine(subject, period, &lines.negative);
    std::shared_ptr<const SchoolRecord> record = point ? point->sourceRecord : nullptr;
    if (record)
        lines.source = record->title + QStringLiteral(" · ") + record->period;
    if (point && point->sourcePage)
        lines.page = t("Source page", "Bronbladsy") + u' ' + QString::number(*point->sourcePage);
    auto* card = new SchoolSubjectCard(std::move(lines), schoolSeriesColor(index));
    card->setObjectName(QStringLiteral("school-subject-card-%1").arg(index));
    if (record && record->hasFile) {
        auto* open = button(t("View source report", "Bekyk oorspronklike verslag"),
                            QStringLiteral("school-subject-view-source"), Button::text, card);
        open->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
        open->setEnabled(bool(onOpenFile_));
        // The click handler holds its own copies of the callback and the record, so it does not
        // depend on onOpenFile_ or the timelines, which setInputs() may replace.
        const OpenFile action = onOpenFile_;
        connect(open, &QPushButton::clicked, open, [action, record] {
            if (action)
                action(*record);
        });
        card->setOpenButton(open);
    }
    return card;
}

void SchoolProgressOverview::rebuild() {
    // Chart and scroll area belong to the content being retired. Their pointers are cleared here
    // and set again only if fill() builds a chart, and placeChart() relies on null meaning there
    // is none.
    retire(content_);
    chart_ = nullptr;
    chartScroll_ = nullptr;
    content_ = new QWidget(this);
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    fill(col);
    column_->addWidget(content_);
    // Shown now, so the layouts above measure it at once rather than after the next turn.
    content_->show();
    updateGeometry();
}

void SchoolProgressOverview::fill(QVBoxLayout* col) {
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
    // A reference into timelines_. It holds through this method because nothing here changes the
    // list; the handlers below run later and call shown() afresh.
    const SchoolProgressTimeline& tl = *shownTimeline;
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
    // A draft is a preview of one report, so the choice between timelines appears for saved
    // records alone.
    if (!tl.draft) {
        col->addWidget(label(t("School & grade", "Skool en graad"), Text::small));
        auto* choice = new Choice;
        choice->setObjectName(QStringLiteral("school-progress-timeline"));
        // Bases the box's width on a fixed number of characters, so a long school name does not
        // widen the page. The tooltip gives the full text.
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(16);
        for (const SchoolProgressTimeline& other : timelines_)
            choice->addItem(contextLabel(other), other.key);
        choice->setCurrentIndex(choice->findData(tl.key));
        choice->setToolTip(contextLabel(tl));
        // This signal follows a choice by the user, not an index set by code, so a rebuild does
        // not trigger another one.
        connect(choice, &QComboBox::activated, this, [this, choice](int index) {
            const QString key = choice->itemData(index).toString();
            chooseTimeline(key);
        });
        col->addWidget(choice);
    }

    // The tiles count the changes into the chosen period; subjects without one count nowhere.
    int higher = 0, steady = 0, lower = 0;
    for (const SchoolProgressSubject& s : tl.subjects) {
        // Changes of +5, 0 and -3 plus one subject without a comparison give 1, 1 and 1.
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
        // Equal stretch keeps the three tiles the same width whatever their texts.
        tiles->addWidget(tile, 1);
    }
    col->addLayout(tiles);
    col->addWidget(label(t("Compared with the preceding date or term. Missing marks are never "
                           "zero.",
                           "Vergelyk met die vorige datum of kwartaal. Ontbrekende punte is nooit "
                           "nul nie."),
                         Text::small));

    const QSet<QString> visible = visibleKeys();
    // Holds subject indexes, not positions among the visible ones, so a subject has the same
    // colour on its line, chip and card.
    QList<int> drawn;
    bool anyNumeric = false;
    for (int i = 0; i < tl.subjects.size(); ++i) {
        if (!tl.subjects[i].numeric())
            continue;
        anyNumeric = true;
        if (visible.contains(tl.subjects[i].key))
            drawn.append(i);
    }
    QStringList labels;
    for (const QString& period : tl.periods)
        labels << periodLabel(tl, period);
    // Tests for numeric subjects, not drawn ones. After the last subject is switched off the chips
    // must remain, or there would be no way to bring one back.
    if (anyNumeric) {
        col->addWidget(label(t("Subjects on the graph", "Vakke op die grafiek"), Text::heading));
        QList<ChipRow::Item> items;
        // Subjects without numbers get no chip, so a chip's position can differ from the subject's
        // index. If the second of three subjects is skipped, the third has position 1 and key "2";
        // the handler below reads the key.
        for (int i = 0; i < tl.subjects.size(); ++i) {
            const SchoolProgressSubject& s = tl.subjects[i];
            if (s.numeric())
                items.append(
                    {s.name, QString::number(i), visible.contains(s.key), schoolSeriesColor(i)});
        }
        auto* chips = new ChipRow(std::move(items));
        chips->setObjectName(QStringLiteral("school-subject-chips"));
        connect(chips, &ChipRow::clicked, this, [this, chips](int at) {
            const int index = chips->item(at).key.toInt();
            if (const SchoolProgressTimeline* now = shown(); now && index < now->subjects.size())
                toggleSubject(now->subjects[index].key);
        });
        col->addWidget(chips);
        col->addWidget(label(t("Marks shown as % · original scores below",
                               "Punte as % gewys · oorspronklike punte hieronder"),
                             Text::small));
        chartScroll_ = new QScrollArea;
        chartScroll_->setObjectName(QStringLiteral("school-progress-plot-scroll"));
        chartScroll_->setFrameShape(QFrame::NoFrame);
        // The chart sets its own width in placeChart(). A resizable content widget would be fitted
        // to the view instead of scrolling.
        chartScroll_->setWidgetResizable(false);
        chartScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        chartScroll_->setFixedHeight(SchoolProgressChart::kHeight + 14);
        chart_ = new SchoolProgressChart;
        chart_->setData(tl, drawn, chosen, labels, font().family());
        connect(chart_, &SchoolProgressChart::periodTapped, this, [this](int index) {
            // The index came from the chart's copy of the timeline, so it is checked against the
            // one shown now before it is used.
            const SchoolProgressTimeline* now = shown();
            if (!now || index < 0 || index >= now->periods.size())
                return;
            const QString period = now->periods[index];
            choosePeriod(period);
        });
        chartScroll_->setWidget(chart_);
        col->addWidget(chartScroll_);
        // Resize events arrive only when the size changes, so a rebuild at an unchanged width has
        // to size the new chart itself.
        placeChart();
    }

    QList<ChipRow::Item> periodItems;
    // The chip shows the worded label but its key is the raw period, which is what chosenIndex()
    // looks for, so the choice outlasts a change of language.
    for (int k = 0; k < tl.periods.size(); ++k)
        periodItems.append({labels[k], tl.periods[k], k == chosen});
    auto* periods = new ChipRow(std::move(periodItems));
    periods->setObjectName(QStringLiteral("school-period-chips"));
    connect(periods, &ChipRow::clicked, this,
            [this, periods](int at) { choosePeriod(periods->item(at).key); });
    col->addWidget(periods);
    col->addWidget(label(t("Results", "Resultate") + QStringLiteral(" · ") + labels.value(chosen),
                         Text::heading, QStringLiteral("school-progress-results")));
    // All subjects get a card, including those without numbers and those switched off on the
    // graph.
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

void SchoolProgressOverview::placeChart() {
    if (!chart_ || !chartScroll_)
        return;
    // The 40 is the 20 pixel margin on both sides set in the constructor. At width 600, three
    // periods need 372 and the chart fills the 560 available; eight need 872 and it scrolls.
    const int available = std::max(0, width() - 40);
    chart_->setFixedWidth(
        SchoolProgressChart::widthFor(available, int(chart_->timeline().periods.size())));
}

void SchoolProgressOverview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChart();
}

void SchoolProgressOverview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(0x1E, 0x28, 0x48));
    g.setColorAt(1, QColor(0x12, 0x19, 0x2E));
    QPainterPath path;
    // The half-pixel inset puts the one-pixel border on whole pixels and keeps it inside the
    // widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    p.fillPath(path, g);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawPath(path);
}

} // namespace tessaly::family
