/*
 * Turns the dashboard controller's results and the game summary into a column of metric tiles, a
 * reading trail and two folding sections. Changes of state, summary, language, look or visibility
 * lead to render(), which works out the content, compares it with what is on screen and calls
 * rebuild() if something differs or the caller forces it. rebuild() deletes the old body and makes
 * a new one, so tile, label and button pointers last until the next rebuild. Beside this,
 * handleResultsUpdate() derives an adjustments request from new results and queues it, so that it
 * runs after the current event.
 */
#include "app/screens/student_dashboard/student_stats/student_stats.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/user_errors.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/screens/student_dashboard/student_stats/student_stats_copy.h"
#include "app/screens/student_dashboard/widgets/journey_section_header.h"
#include "app/screens/student_dashboard/widgets/lumarok_reading_trail.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/ui/language_scope.h"
#include "app/ui/tessaly_copy.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::widgets {

using student_dashboard::AdjustmentsInput;
using student_dashboard::LumarokMetricTile;
using student_dashboard::ResultRows;
using student_dashboard::StudentDashboardState;
using student_stats::MetricCardData;
using student_stats::StatsAnchor;
namespace look = gamification::lumarok_look;
namespace lumarok = student_dashboard::lumarok;

namespace {

constexpr int kGap = 12;

// The group's tiles in equal columns by the width it has and the text scale.
class TileGrid : public QWidget {
public:
    // Reparenting makes the grid the owner of the tiles; the list keeps their order, which place()
    // turns into rows. There is no QLayout here, so positions come from place() alone.
    explicit TileGrid(QList<QWidget*> tiles) : tiles_(std::move(tiles)) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        for (QWidget* tile : tiles_)
            tile->setParent(this);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // The height depends on the width, so the hint assumes at least 600; otherwise a grid that has
    // not been laid out yet would report the tall stack of a narrow one.
    QSize sizeHint() const override {
        const int w = std::max(width(), 600);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {120, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }
    // A tile whose size hint changes posts LayoutRequest to its parent. With no layout to answer
    // it, the grid places the tiles again itself and passes the news up through updateGeometry().
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            place(width(), true);
            updateGeometry();
        }
        return QWidget::event(event);
    }

private:
    // Measures and places with the same arithmetic, so the height promised by heightForWidth() is
    // the height used on resize; apply false moves nothing. With 3 columns and a width of 636, a
    // cell is (636 - 24) / 3 = 204 and the tiles start at 0, 216 and 432. The column count must be
    // at least 1, or the row loop would not advance.
    int place(int width, bool apply) const {
        const int columns = student_stats::statsColumns(width, platform::textScaleFactor());
        const double cell = (width - kGap * (columns - 1)) / double(columns);
        int y = 0;
        for (int start = 0; start < tiles_.size(); start += columns) {
            // The last row may be short: 7 tiles in 3 columns give rows starting at 0, 3 and 6,
            // and the third ends at 7 instead of 9.
            const int end = std::min<int>(start + columns, tiles_.size());
            int rowHeight = 0;
            // A row is as high as its tallest tile. A widget without height-for-width answers -1,
            // in which case its size hint counts.
            for (int i = start; i < end; ++i)
                rowHeight = std::max(rowHeight, tiles_[i]->heightForWidth(int(cell)) > 0
                                                    ? tiles_[i]->heightForWidth(int(cell))
                                                    : tiles_[i]->sizeHint().height());
            if (apply)
                for (int i = start; i < end; ++i)
                    tiles_[i]->setGeometry(int(std::lround((i - start) * (cell + kGap))), y,
                                           int(cell), rowHeight);
            y += rowHeight + kGap;
        }
        // Takes off the gap added after the last row; without the empty case, a grid with no tiles
        // would report -12.
        return tiles_.isEmpty() ? 0 : y - kGap;
    }
    QList<QWidget*> tiles_;
};

// Two kinds of label carry a value behind a fixed prefix, so the prefix is translated and the rest
// kept: "Level 5" finds "card.Level", giving "Vlak " plus "5". Other labels are looked up whole,
// and one without a row stays as it came.
QString translatedLabel(const QString& label, const support::CopyLookup& copy) {
    for (const char* prefix : {"Level", "Overall Rank"}) {
        const QString english = QString::fromLatin1(prefix) + QLatin1Char(' ');
        if (label.startsWith(english)) {
            const QByteArray key = QByteArray("card.") + prefix;
            return copy.text(key.constData()) + label.mid(english.size());
        }
    }
    return copy.find(QStringLiteral("card.") + label).value_or(label);
}

// Captions arrive with English words in them, so English returns them untouched and Afrikaans
// swaps the two known prefixes: "Previous: 80" becomes "Vorige: 80". The rest of the caption is
// left alone.
QString translatedCaption(const MetricCardData& card, const support::CopyLookup& copy) {
    if (!copy.isAfrikaans())
        return card.caption();
    QString caption = card.caption();
    caption.replace(QStringLiteral("Previous: "), copy.text("caption.previous"));
    caption.replace(QStringLiteral("Tested: "), copy.text("caption.tested"));
    return caption;
}

// Empty both for a card without an anchor and for an anchor the caller left unset; group() binds
// nothing in either case.
std::optional<onboarding::TargetKey> anchorKey(const StudentStatsAnchors& a, StatsAnchor which) {
    switch (which) {
    case StatsAnchor::reading:
        return a.reading;
    case StatsAnchor::comprehension:
        return a.comprehension;
    case StatsAnchor::spelling:
        return a.spelling;
    case StatsAnchor::perceptReading:
        return a.perceptReading;
    case StatsAnchor::perceptSpelling:
        return a.perceptSpelling;
    case StatsAnchor::missions:
        return a.missions;
    case StatsAnchor::xp:
        return a.xp;
    case StatsAnchor::none:
        break;
    }
    return std::nullopt;
}

// HexArgb keeps the colour's alpha, which the plain name() would drop.
QString css(const QColor& colour) {
    return QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb));
}

} // namespace

StudentStats::StudentStats(
    std::shared_ptr<student_dashboard::StudentDashboardController> controller,
    std::shared_ptr<SummaryState> summary, Inputs inputs, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), summary_(std::move(summary)),
      in_(std::move(inputs)) {
    // Checked before the first use below, since the listener and the summary connection both
    // dereference these pointers.
    if (!controller_ || !summary_)
        throw TessalyException(
            QStringLiteral("The statistics panel needs the dashboard and the game summary."));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // The callback holds a bare this, so the id it returns is kept for the destructor to
    // unregister.
    listener_ = controller_->listen([this](const StudentDashboardState& previous,
                                           const StudentDashboardState& next) {
        const auto& a = previous.results;
        const auto& b = next.results;
        // The lists are compared by shared storage, not row by row. That is cheap, and an equal
        // list in new storage merely counts as changed; handleResultsUpdate() then drops the
        // repeated request.
        const bool same = a.kind == b.kind && a.value.isSharedWith(b.value) && a.error == b.error;
        if (!same)
            handleResultsUpdate(b.hasData() ? std::optional<ResultRows>(b.value) : std::nullopt);
        // Runs even when the results are the same, because the content also draws on the learner
        // map and the story labels; render() itself decides whether the widgets must change.
        render();
    });
    // Results that were loaded before the panel existed get their adjustments request here,
    // without waiting for a state change.
    const auto& now = controller_->state().results;
    handleResultsUpdate(now.hasData() ? std::optional<ResultRows>(now.value) : std::nullopt);
    connect(summary_.get(), &gamification::RewardsDisplayStateBase::changed, this,
            [this] { render(); });
    // Renders now, and again in the language of the scope it is placed in.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { render(); });
}

// The controller is shared and may outlive the panel, so the callback has to go before this does.
// An id of -1 means none was registered.
StudentStats::~StudentStats() {
    if (listener_ >= 0)
        controller_->unlisten(listener_);
}

// Missing rows, or rows that yield no input, leave the last request in place. Only a repeat of the
// latest input is dropped: inputs A, A, B, A lead to three requests.
void StudentStats::handleResultsUpdate(const std::optional<ResultRows>& rows) {
    if (!rows)
        return;
    const std::optional<AdjustmentsInput> input = student_stats::createAdjustmentsInput(*rows);
    if (!input || (lastScheduled_ && *lastScheduled_ == *input))
        return;
    // Recorded now and not in the timer, so a second update with the same input that arrives
    // before the timer fires queues nothing more.
    lastScheduled_ = input;
    // After the frame, so the controller's state never changes while the dashboard builds;
    // a panel closed meanwhile asks nothing.
    QTimer::singleShot(0, this, [this, asked = *input] {
        ++requested_;
        async::detach(QStringLiteral("student-stats.adjustments"),
                      controller_->ensureAdjustments(asked));
    });
}

QString StudentStats::failureText() const {
    return failureLabel_ ? failureLabel_->text() : QString();
}

// The list is empty for a group that the current view does not have, such as any group while
// loading or the rewards before their cards exist. The pointers die with the next rebuild.
QList<LumarokMetricTile*> StudentStats::tiles(int group) const {
    return group < tiles_.size() ? tiles_[group] : QList<LumarokMetricTile*>();
}

QString StudentStats::emptyHint() const {
    return hint_ ? hint_->text() : QString();
}

// The retry button and the loading label exclude each other, and with reward cards on show there
// is neither, so the text is empty.
QString StudentStats::rewardsStatus() const {
    if (retry_)
        return retry_->text();
    return rewardsStatus_ ? rewardsStatus_->text() : QString();
}

// Forced, because the open flags are not among the things render() compares; an ordinary render
// would find nothing new and leave the section as it was.
void StudentStats::setSectionOpen(int section, bool open) {
    if (open_[section] == open)
        return;
    open_[section] = open;
    render(true);
}

// The language is looked up from the panel's place in the widget tree, so a panel that was moved
// while hidden is brought up to date when it appears.
void StudentStats::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    render();
}

void StudentStats::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}

// Safe to call often in terms of cost: the metrics and the previous story are cached, and the
// widgets are replaced only when the outcome differs from what was last built.
void StudentStats::render(bool force) {
    const StudentDashboardState& state = controller_->state();
    // Loading is tested before failure, so a reload that still carries an old error shows the
    // spinner. Whatever is neither loading nor failed counts as content.
    const Shown shown = state.results.isLoading()  ? Shown::loading
                        : state.results.hasError() ? Shown::failed
                                                   : Shown::content;
    student_stats::StatsContent content;
    if (shown == Shown::content) {
        const ResultRows& rows = state.results.value;
        // Every setter hands over a new learner map; of it the metrics read only the tested
        // speeds, so they are kept while the result list and those two stay.
        const QVariant tested[2] = {
            state.student.value(QStringLiteral("tested_reading_speed")),
            state.student.value(QStringLiteral("tested_percep_reading_wpm"))};
        const bool sameRows = metrics_ && metricsRows_.isSharedWith(rows);
        if (!sameRows || tested[0] != metricsTested_[0] || tested[1] != metricsTested_[1]) {
            metrics_.emplace(rows, in_.args.slug, state.student);
            metricsTested_[0] = tested[0];
            metricsTested_[1] = tested[1];
            ++metricsBuilds_;
            facts_ = student_stats::rowFacts(*metrics_, rows);
            // The previous story is worked out from the rows too, so it must not survive a change
            // of metrics.
            previousFor_.reset();
        }
        // Holding a share of the list keeps its storage alive, so a later list cannot take the
        // same address and pass for this one in isSharedWith().
        metricsRows_ = rows;
        const QString current = student_stats::currentStory(state);
        // The cached story holds for one pair of current story and centre labels; a change in
        // either one works it out again from the same rows.
        if (!previousFor_ || previousFor_->first != current ||
            previousLabels_ != state.centreStoryLabels) {
            previousFor_.emplace(
                current, student_stats::previousStory(rows, current, state.centreStoryLabels));
            previousLabels_ = state.centreStoryLabels;
        }
        content = student_stats::statsContent(state, *metrics_, rows, summary_->value(), facts_,
                                              previousFor_->second);
    }
    // Loading wins over an error, and an error over a value kept from before. A summary with none
    // of the three counts as loading.
    const int rewardsMode = summary_->loading() ? 0
                            : summary_->error() ? 1
                            : summary_->value() ? 2
                                                : 0;
    const bool afrikaans = ui::TessalyCopy::of(this).isAfrikaans();
    // The look's colours and the open flags are missing from this comparison, which is why
    // dashboardLookChanged() and setSectionOpen() pass force. built_ lets the first call through.
    if (!force && built_ && shown == shown_ && content == content_ && rewardsMode == rewardsMode_ &&
        afrikaans == afrikaans_)
        return;
    shown_ = shown;
    content_ = std::move(content);
    rewardsMode_ = rewardsMode;
    afrikaans_ = afrikaans;
    built_ = true;
    rebuild();
}

// Makes one tile for each card, registers them under the index that tiles() reads, and returns
// them in a grid the caller must put into a layout. Accents repeat after four, so the fifth card
// has the first card's colour again.
QWidget* StudentStats::group(const QList<MetricCardData>& cards, int index) {
    const support::CopyLookup copy = studentStatsCopy(afrikaans_);
    const QColor accents[] = {lumarok::kTeal, lumarok::kYellow, lumarok::kViolet, lumarok::kPink};
    QList<QWidget*> widgets;
    QList<LumarokMetricTile*> made;
    for (int i = 0; i < cards.size(); ++i) {
        const MetricCardData& card = cards[i];
        auto* tile =
            new LumarokMetricTile(card.value, translatedLabel(card.label(), copy),
                                  translatedCaption(card, copy), card.icon, accents[i % 4]);
        // Binding happens on each rebuild, since the key has to point at the new tile and not at
        // the deleted one.
        if (const auto key = anchorKey(in_.anchors, card.anchor))
            key->bind(tile);
        widgets << tile;
        made << tile;
    }
    // Fills lower indexes with empty lists, so a group can be stored even if those before it were
    // not made.
    while (tiles_.size() <= index)
        tiles_.append(QList<LumarokMetricTile*>());
    tiles_[index] = made;
    return new TileGrid(widgets);
}

// Wraps the body under a toggle. A closed section still builds its body and merely hides it, so
// its tiles and its retry button can be reached through the accessors.
QWidget* StudentStats::section(int index, const QString& title, QWidget* body) {
    const shared::DashboardPalette& palette = shared::DashboardViewScope::paletteOf(this);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* toggle = new QToolButton;
    // A lone "&" would read as a shortcut mark.
    toggle->setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    toggle->setCheckable(true);
    toggle->setChecked(open_[index]);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(open_[index] ? Qt::DownArrow : Qt::RightArrow);
    toggle->setFont(look::bodyFont(17, QFont::Bold));
    toggle->setStyleSheet(QStringLiteral("QToolButton { %1 border: none; padding: 4px 0; }")
                              .arg(css(palette.textPrimary)));
    toggle->setObjectName(index == 0 ? QStringLiteral("stories") : QStringLiteral("rewards"));
    connect(toggle, &QToolButton::clicked, this, [this, index] {
        // Queued: the click comes from a button the rebuild replaces.
        QTimer::singleShot(0, this, [this, index] { setSectionOpen(index, !open_[index]); });
    });
    column->addWidget(toggle, 0, Qt::AlignLeft);
    body->setVisible(open_[index]);
    column->addWidget(body);
    return box;
}

void StudentStats::rebuild() {
    const support::CopyLookup copy = studentStatsCopy(afrikaans_);
    const shared::DashboardPalette& palette = shared::DashboardViewScope::paletteOf(this);
    // Deleting the body takes its whole widget tree along, so the member pointers into it are
    // cleared right after, before either early return below can leave them dangling.
    delete body_;
    tiles_.clear();
    trail_ = nullptr;
    header_ = nullptr;
    hint_ = nullptr;
    rewardsStatus_ = nullptr;
    retry_ = nullptr;
    failureLabel_ = nullptr;
    body_ = new QWidget;
    column_->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    if (shown_ == Shown::loading) {
        auto* box = new QWidget;
        box->setFixedHeight(140);
        auto* centre = new QVBoxLayout(box);
        auto* spinner = new QProgressBar;
        // Equal limits of 0 turn the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(160, 6);
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        column->addWidget(box);
        return;
    }
    if (shown_ == Shown::failed) {
        // The state keeps the failure's log detail only, which is no text for a person.
        failureLabel_ = new QLabel(copy.text("failed") + userErrorText(nullptr));
        failureLabel_->setWordWrap(true);
        failureLabel_->setStyleSheet(css(palette.textSecondary));
        column->addWidget(failureLabel_);
        return;
    }

    header_ = new student_dashboard::JourneySectionHeader(copy.text("title"), copy.text("subtitle"),
                                                          QStringLiteral("📈"), in_.play);
    column->addWidget(header_);
    // The hint comes on top of the cards and does not replace them; the groups below are built for
    // a new learner as well.
    if (content_.empty) {
        hint_ = new QLabel(copy.text("empty"));
        hint_->setWordWrap(true);
        hint_->setFont(look::bodyFont(14));
        hint_->setStyleSheet(css(palette.textSecondary));
        column->addWidget(hint_);
    }
    column->addWidget(group(content_.first, 0));
    column->addWidget(group(content_.second, 1));
    trail_ = new student_dashboard::LumarokReadingTrail(content_.trail);
    column->addWidget(trail_);
    // Section and group numbers differ: section 0 holds tile group 2, and section 1 holds group 3.
    column->addWidget(section(0, copy.text("stories"), group(content_.stories, 2)));

    QWidget* rewards = nullptr;
    // Group 3 is registered in this mode alone; in the others the section's body is a button or a
    // label, and tiles(3) returns an empty list.
    if (rewardsMode_ == 2) {
        rewards = group(content_.rewards, 3);
    } else if (rewardsMode_ == 1) {
        retry_ = new QPushButton(copy.text("rewards.retry"));
        retry_->setFlat(true);
        retry_->setCursor(Qt::PointingHandCursor);
        retry_->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; font-weight: 700; "
                                             "text-align: left; padding: 4px 0; }")
                                  .arg(css(lumarok::kTeal)));
        connect(retry_, &QPushButton::clicked, this, [this] {
            summary_->invalidate();
            QTimer::singleShot(0, this, [this] { render(); });
        });
        rewards = retry_;
    } else {
        rewardsStatus_ = new QLabel(copy.text("rewards.loading"));
        rewardsStatus_->setStyleSheet(css(palette.textSecondary));
        rewards = rewardsStatus_;
    }
    column->addWidget(section(1, copy.text("rewards"), rewards));
}

} // namespace tessaly::widgets
