/*
 * Turns saved arcade sessions into a column with two filter boxes, line charts and cards for
 * recent rounds. A change of either filter ends in rebuild(), which asks ArcadePerformanceHistory
 * for a fresh model and replaces the whole body widget instead of patching it. The filter boxes
 * are part of that body, so their handlers copy the chosen value and put the work off to the next
 * turn of the event loop. Charts are drawn by hand: the block widget places three lines of text
 * and hands the strip between them to a painter that knows just the values and their maximum.
 */
#include "app/screens/gamification/arcade/widgets/arcade_detailed_stats.h"

#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/insight_parts.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::arcade {
namespace {

// The %1 takes the pixel size when statsChoice() applies the style.
const QString kComboStyle = QStringLiteral(
    "QComboBox{color:white;background:#302D53;border:1px solid #494363;border-radius:10px;"
    "padding:6px 10px;font-size:%1px;}"
    "QComboBox QAbstractItemView{color:white;background:#252346;selection-background-color:"
    "#494363;}");

QColor mutedColour() {
    return QColor::fromRgba(space::kMuted);
}

// The object name doubles as a handle: focusChoice() finds a box again by the start of its name.
QComboBox* statsChoice(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setStyleSheet(kComboStyle.arg(insightSize(14)));
    // The width hint comes from twelve characters, not from the longest entry, so a long activity
    // name can't force the column wider.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

// Measuring and painting both go through this font, so the heights from lineHeight() fit the text
// that paintEvent() draws.
QFont statsFont(int size, bool bold = false) {
    QFont f;
    f.setPixelSize(insightSize(size));
    f.setBold(bold);
    return f;
}

} // namespace

QColor ArcadeSessionChartPainter::lineColor() {
    return QColor::fromRgba(insight::kPositive);
}

// Spreads n values evenly from left to right and turns y upside down, since larger y is lower on
// screen. The 4 pixel margin leaves room for the dots of radius 3.5. With w 108, h 110 and three
// values, x is 4, 54 and 104, and 75 out of 100 lands at 4 + 0.25 * 102 = 29.5.
QPointF ArcadeSessionChartPainter::pointAt(qsizetype i, qsizetype n, double value, double maximum,
                                           double w, double h) {
    // A lone value goes in the middle, which also avoids dividing by n - 1 = 0.
    const double x = n == 1 ? w / 2 : 4 + double(i) * (w - 8) / double(n - 1);
    // A value beyond the maximum stays on the top edge, and a maximum of zero or less puts the
    // points on the bottom edge without a division.
    const double share = maximum > 0 ? std::clamp(value / maximum, 0.0, 1.0) : 0.0;
    return {x, 4 + (1 - share) * (h - 8)};
}

// Moves the origin to the corner of the area so that pointAt() can count from zero; save() and
// restore() give the caller its own origin, pen and brush back.
void ArcadeSessionChartPainter::paint(QPainter& painter, const QRectF& area) const {
    painter.save();
    painter.translate(area.topLeft());
    const double w = area.width();
    const double h = area.height();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgba(insight::kGrid), 1));
    // At height 110 the lines fall at 0, 27.5, 55, 82.5 and 110. Plotted values keep to 4 through
    // 106, so a full score sits just below the top line.
    for (int i = 0; i <= 4; ++i)
        painter.drawLine(QPointF(0, h * i / 4), QPointF(w, h * i / 4));
    // Without values the bare grid remains; points.front() below relies on this test.
    if (!values_.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const qsizetype n = values_.size();
        QPainterPath line;
        QList<QPointF> points;
        for (qsizetype i = 0; i < n; ++i)
            points.append(pointAt(i, n, values_[i], maximum_, w, h));
        line.moveTo(points.front());
        for (qsizetype i = 1; i < n; ++i)
            line.lineTo(points[i]);
        painter.setPen(QPen(lineColor(), 2));
        // A brush would fill the open path as if its ends were joined.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
        // An outline would make the dots larger than their 3.5 radius.
        painter.setPen(Qt::NoPen);
        painter.setBrush(lineColor());
        for (const QPointF& p : points)
            painter.drawEllipse(p, 3.5, 3.5);
    }
    painter.restore();
}

ArcadeChartBlock::ArcadeChartBlock(const ArcadeHistoryChart& chart, QWidget* parent)
    : QWidget(parent), chart_(chart), painter_(chart.values, chart.maximum) {
    setObjectName(chart.accuracy ? QStringLiteral("arcadeAccuracyChart")
                                 : QStringLiteral("arcadeDifficultyChart"));
    setAccessibleName(chart.accessibleLabel);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height follows from the font as it is now, not from the chart's content.
    setFixedHeight(sizeHint().height());
}

void ArcadeChartBlock::setChart(const ArcadeHistoryChart& chart) {
    // The old and new painters have to be compared before the assignments below make them equal.
    ArcadeSessionChartPainter next(chart.values, chart.maximum);
    const bool repaint = next.shouldRepaint(painter_) || chart.dayRange != chart_.dayRange ||
                         chart.topLabel != chart_.topLabel;
    chart_ = chart;
    painter_ = std::move(next);
    setAccessibleName(chart.accessibleLabel);
    if (repaint)
        update();
}

int ArcadeChartBlock::lineHeight() const {
    return QFontMetrics(statsFont(12)).height();
}

// Three text lines, the 110 pixel plot and 12 pixels of gaps. With a line height of 16 that is
// 170: top label 0 to 16, plot 20 to 130, lower labels 134 to 166.
QSize ArcadeChartBlock::sizeHint() const {
    return {240, lineHeight() * 3 + 110 + 12};
}

QRectF ArcadeChartBlock::chartRect() const {
    return QRectF(0, lineHeight() + 4, width(), 110);
}

void ArcadeChartBlock::paintEvent(QPaintEvent*) {
    // Counts paint events, not calls to update(), which Qt may merge into one event.
    ++paints_;
    QPainter p(this);
    const int line = lineHeight();
    p.setFont(statsFont(12));
    p.setPen(mutedColour());
    p.drawText(QRectF(0, 0, width(), line), Qt::AlignLeft | Qt::AlignVCenter, chart_.topLabel);
    const QRectF area = chartRect();
    painter_.paint(p, area);
    p.setPen(mutedColour());
    p.drawText(QRectF(0, area.bottom() + 4, width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               chart_.bottomLabel);
    p.drawText(QRectF(0, area.bottom() + 4 + line, width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               chart_.dayRange);
}

ArcadeDetailedStats::ArcadeDetailedStats(QList<ArcadeGameSession> sessions, QString language,
                                         QString uiLanguage, QWidget* parent)
    : QWidget(parent), sessions_(std::move(sessions)), resultsLanguage_(std::move(language)),
      afrikaans_(uiLanguage == u"af") {
    setObjectName(QStringLiteral("arcadeDetailedStats"));
    setAttribute(Qt::WA_TranslucentBackground);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setAlignment(Qt::AlignTop);
    // Must come last, because rebuild() puts the body into column_.
    rebuild();
}

// The chosen activity is kept when the language changes. Picking the current language again leaves
// the widgets as they are.
void ArcadeDetailedStats::setResultsLanguage(const QString& language) {
    if (language == resultsLanguage_)
        return;
    resultsLanguage_ = language;
    rebuild();
}

// An empty optional stands for all activities.
void ArcadeDetailedStats::selectGame(const std::optional<QString>& gameId) {
    if (gameId == selectedGame_)
        return;
    selectedGame_ = gameId;
    rebuild();
}

QList<ArcadeChartBlock*> ArcadeDetailedStats::charts() const {
    return body_ ? body_->findChildren<ArcadeChartBlock*>() : QList<ArcadeChartBlock*>();
}

// The rebuilt choice takes the focus its old self had, so a scrolling page stays where it was.
void ArcadeDetailedStats::focusChoice(const QString& prefix) {
    // Looks in body_ and not in the whole widget, because the replaced body and its boxes can
    // still exist until their deferred deletion. The prefix is enough, as the rest of the name
    // changes with the choice.
    for (QComboBox* c : body_->findChildren<QComboBox*>())
        if (c->objectName().startsWith(prefix))
            c->setFocus(Qt::OtherFocusReason);
}

// insightPanel() hands back its layout through box. The personal best and trend lines appear just
// when the model carries them.
QWidget* ArcadeDetailedStats::chartPanel(const ArcadeHistoryChart& chart, QWidget* parent) const {
    QVBoxLayout* box = nullptr;
    auto* panel = insightPanel(16, std::nullopt, parent, &box);
    box->setSpacing(6);
    box->addWidget(insightText(chart.title, 16, panel, true));
    box->addWidget(insightText(chart.subtitle, 12, panel, false, mutedColour()));
    box->addWidget(new ArcadeChartBlock(chart, panel));
    if (chart.personalBest)
        box->addWidget(insightText(*chart.personalBest, 14, panel, true,
                                   QColor::fromRgba(insight::kPositive)));
    if (chart.trend)
        box->addWidget(insightText(*chart.trend, 12, panel, false, mutedColour()));
    return panel;
}

void ArcadeDetailedStats::rebuild() {
    // Looks texts up in the interface language, which is independent of the results language being
    // filtered on.
    const auto t = [this](const char* key) {
        return ArcadePerformanceHistory::text(QString::fromLatin1(key), afrikaans_);
    };
    // Starts from the full session list each time, so a narrow filter loses nothing for the next
    // one.
    model_ =
        ArcadePerformanceHistory::build(sessions_, resultsLanguage_, selectedGame_, afrikaans_);
    // Hidden widgets take no room in a layout, so the old body gives up its place at once although
    // it is destroyed later.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    body_->setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(body_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    box->setAlignment(Qt::AlignTop);
    box->addWidget(insightText(t("title"), 22, body_, true));
    box->addWidget(insightText(t("intro"), 14, body_, false, mutedColour()));

    box->addWidget(insightText(t("language"), 13, body_, true));
    auto* language =
        statsChoice(QStringLiteral("arcade-stats-language:") + resultsLanguage_, body_);
    language->addItem(t("english"), QStringLiteral("en"));
    language->addItem(t("afrikaans"), QStringLiteral("af"));
    // Any results language other than "af" shows as English.
    language->setCurrentIndex(resultsLanguage_ == u"af" ? 1 : 0);
    language->setAccessibleName(t("language"));
    box->addWidget(language);
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so filling
    // the box can't start another rebuild.
    connect(language, &QComboBox::activated, this, [this, language](int index) {
        const QString code = language->itemData(index).toString();
        // The code is copied out first because the rebuild discards the box. With this widget as
        // context, the call is dropped if the widget is destroyed before it runs.
        QTimer::singleShot(0, this, [this, code] {
            setResultsLanguage(code);
            focusChoice(QStringLiteral("arcade-stats-language:"));
        });
    });

    box->addWidget(insightText(t("activity"), 13, body_, true));
    auto* activity = statsChoice(QStringLiteral("arcade-stats-game:") +
                                     selectedGame_.value_or(QStringLiteral("all")),
                                 body_);
    activity->addItem(t("all"), QStringLiteral("all"));
    for (const ArcadeHistoryActivity& a : model_.activities)
        activity->addItem(a.name, a.id);
    const int selected = selectedGame_ ? activity->findData(*selectedGame_) : 0;
    // findData() gives -1 for an activity that isn't listed; the lower bound turns that into entry
    // 0 so the box isn't blank.
    activity->setCurrentIndex(std::max(0, selected));
    activity->setAccessibleName(t("activity"));
    box->addWidget(activity);
    connect(activity, &QComboBox::activated, this, [this, activity](int index) {
        const QString id = activity->itemData(index).toString();
        // Turns the "all" entry back into the empty optional that selectGame() expects.
        const std::optional<QString> game =
            id == u"all" ? std::nullopt : std::optional<QString>(id);
        QTimer::singleShot(0, this, [this, game] {
            selectGame(game);
            focusChoice(QStringLiteral("arcade-stats-game:"));
        });
    });

    auto* count = insightText(model_.countLine, 16, body_, true);
    count->setObjectName(QStringLiteral("arcadeStatsCount"));
    box->addWidget(count);
    // The filters above stay in place even with no rounds, so the player can still choose
    // something else.
    if (model_.count == 0) {
        box->addWidget(insightText(t("empty"), 14, body_, false, mutedColour()));
    } else {
        if (model_.difficulty)
            box->addWidget(chartPanel(*model_.difficulty, body_));
        if (model_.difficultyHint)
            box->addWidget(insightText(*model_.difficultyHint, 14, body_, false, mutedColour()));
        for (const ArcadeHistoryChart& chart : model_.accuracy)
            box->addWidget(chartPanel(chart, body_));
        if (!model_.accuracy.isEmpty())
            box->addWidget(insightText(t("groupsNote"), 12, body_, false, mutedColour()));
        box->addWidget(insightText(t("recent"), 18, body_, true));
        for (const ArcadeHistoryRound& r : model_.recent) {
            QVBoxLayout* lines = nullptr;
            auto* card = insightPanel(14, std::nullopt, body_, &lines);
            card->setObjectName(QStringLiteral("arcadeRoundCard"));
            lines->setSpacing(3);
            lines->addWidget(insightText(r.heading, 15, card, true));
            lines->addWidget(insightText(r.day, 13, card, false, mutedColour()));
            for (const QString& l : r.lines)
                lines->addWidget(insightText(l, 13, card));
            box->addWidget(card);
        }
    }
    column_->addWidget(body_);
    // A child created under a visible parent starts hidden. Showing it now has the new box on
    // screen before focusChoice() runs.
    body_->show();
}

} // namespace tessaly::arcade
