/*
 * Turns a learner's synced results into an overview page and opens detail pages from it. Each
 * change of inputs or period rebuilds the overview from the stored document: introduction,
 * practice mix, up to two change cards and an optional history button. Clicking a slice, legend
 * row or card goes through explore, which copies the current inputs, period and session revision
 * into a detail page and keeps a weak pointer to it. The overview invalidates those pages when the
 * learner changes, a refresh starts or it is destroyed. A detail page starts a practice round only
 * after checking its copy against the live overview and session.
 */
#include "app/screens/family_learning/learning_story_overview.h"

#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/learning_progress_panel.h"
#include "app/screens/family_learning/learning_text.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/zovu_look.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace tessaly::family {

namespace {

// A change card is a button holding several lines: it is as tall as its lines, whatever height
// the page gives its buttons.
class StoryChangeCard : public QPushButton {
public:
    // QPushButton works out its hint from its own text and icon, and this card has neither, so the
    // hint has to come from the layout that holds the lines.
    QSize sizeHint() const override {
        return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
    }
    // Keeps a surrounding layout from squeezing the card below the least height its lines need.
    QSize minimumSizeHint() const override {
        return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
    }
};

// Returns English source text; the caller passes it through t() to get the page's language and
// wording. A new section needs its own case here, or its page shows an empty explanation.
QString storySectionExplanation(arcade::DevelopmentalSection section) {
    switch (section) {
    case arcade::DevelopmentalSection::language:
        return QStringLiteral("Games in this area practise reading, words and language. Explore "
                              "each game at its recorded level and language.");
    case arcade::DevelopmentalSection::maths:
        return QStringLiteral("Games in this area practise numbers and mathematical thinking. "
                              "Look at the same level before comparing results.");
    case arcade::DevelopmentalSection::visual:
        return QStringLiteral("Games in this area practise noticing and matching visual details. "
                              "Game results describe these activities, not eyesight.");
    case arcade::DevelopmentalSection::auditory:
        return QStringLiteral("Games in this area practise listening and responding to sounds or "
                              "spoken information.");
    case arcade::DevelopmentalSection::memory:
        return QStringLiteral(
            "Games in this area practise remembering information and following an order.");
    case arcade::DevelopmentalSection::attention:
        return QStringLiteral("Games in this area practise following rules and choosing a "
                              "response. These results are not a diagnosis.");
    case arcade::DevelopmentalSection::reasoning:
        return QStringLiteral(
            "Games in this area practise spotting patterns and working through a problem.");
    }
    // Reached only by a value that none of the cases covers. With no default label, compilers can
    // warn when an enumerator is missing.
    return {};
}

// Practice that belongs to no section still gets a slice label, so a missing section is an
// ordinary input here.
QString storySectionLabel(std::optional<arcade::DevelopmentalSection> section,
                          const FamilyV3Copy& copy, bool child) {
    return section ? copy.learning(arcade::developmentalSectionLabel(*section), child)
                   : copy.learning(QStringLiteral("Other recorded practice"), child);
}

// A whole percentage, halves away from zero.
int storyPercent(int count, int total) {
    // A total of zero gives 0 instead of dividing by it. 3 of 8 is 37.5 and becomes 38. As each
    // share is rounded by itself, the shares need not add up to 100: three slices of 1 in 3 each
    // show 33.
    return total > 0 ? int(std::lround(double(count) * 100.0 / double(total))) : 0;
}

} // namespace

// ---- the overview ----

LearningStoryOverview::LearningStoryOverview(LearningStoryInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("learning-story-overview"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Detail pages are created without this widget as their parent and may outlive it, so they are
// told here that the learner they show is no longer backed by an overview.
LearningStoryOverview::~LearningStoryOverview() {
    invalidateDetails();
}

void LearningStoryOverview::setInputs(LearningStoryInputs inputs) {
    // Both comparisons need the old inputs, so they come before the move. Only the step from fresh
    // to stale counts: false to true closes off the open pages, while true to true or true to
    // false just rebuilds the overview.
    const bool newLearner = inputs.learnerId != inputs_.learnerId;
    const bool turnedStale = inputs.stale && !inputs_.stale;
    inputs_ = std::move(inputs);
    if (newLearner)
        days_ = 30;
    if (newLearner || turnedStale)
        invalidateDetails();
    rebuild();
}

// Choosing the period already shown does nothing, which spares a full rebuild. Pages that are
// already open keep the period they were opened with.
void LearningStoryOverview::chooseDays(std::optional<int> days) {
    if (days == days_)
        return;
    days_ = days;
    rebuild();
}

QString LearningStoryOverview::t(const QString& english) const {
    return FamilyV3Copy::of(this).learning(english, inputs_.childView);
}

// A page that has been deleted leaves a null pointer in the list, which is skipped. An invalidated
// page that still exists is included, so callers check valid() if that matters.
QList<LearningStoryDetail*> LearningStoryOverview::openDetails() const {
    QList<LearningStoryDetail*> out;
    for (const QPointer<LearningStoryDetail>& d : details_)
        if (d)
            out.append(d.data());
    return out;
}

// The pages stay in the list and on screen, showing their closed-off state. Calling this again is
// harmless, since invalidate() returns at once on a page that is already invalid.
void LearningStoryOverview::invalidateDetails() {
    for (const QPointer<LearningStoryDetail>& d : details_)
        if (d)
            d->invalidate();
}

void LearningStoryOverview::rebuild() {
    // A rebuild can start inside the click of a period chip that belongs to this very body, so the
    // old body must survive until control is back in the event loop. Hiding it first takes it out
    // of the layout's space at once, so old and new content don't show together.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    column_->addWidget(body_);

    // The group pointers collected below point into this local summary. They hold only until
    // rebuild returns, so whatever a card needs at click time has to be copied out of its group.
    const LearningProgressSummary summary = LearningProgressSummary::fromResponse(
        inputs_.document, days_, inputs_.learnerId, QDateTime::currentDateTime());
    col->addWidget(introduction(summary));
    col->addWidget(mixPanel(summary));

    // Only groups with a trend qualify at first, which is what makes the dereferences in the sort
    // valid.
    QList<const LearningProgressGroup*> changes;
    for (const LearningProgressGroup& g : summary.groups)
        if (g.trend())
            changes.append(&g);
    // Orders by the size of the change, whatever its direction: trends of 5, -20 and 10 come out
    // as -20, 10, 5. Being stable, the sort leaves equal changes in the summary's order.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const LearningProgressGroup* a, const LearningProgressGroup* b) {
                         return std::abs(*a->trend()) > std::abs(*b->trend());
                     });
    // Groups without a trend step in only when no group has one. One group with a trend and three
    // without therefore give a single card, not two.
    if (changes.isEmpty())
        for (const LearningProgressGroup& g : summary.groups)
            changes.append(&g);
    // mid() copes with a shorter list, so zero or one entry passes through unchanged.
    changes = changes.mid(0, 2);
    col->addWidget(
        makeLearningText(t(QStringLiteral("What’s changing?")), "story-changes-title", true, 15));
    if (changes.isEmpty())
        col->addWidget(makeLearningText(
            t(QStringLiteral("A few comparable rounds will help show changes. There is "
                             "no score to guess.")),
            "story-no-changes"));
    for (const LearningProgressGroup* g : changes)
        col->addWidget(changeCard(*g));
    // Without a history callback there is no button at all. In the label a single & would be taken
    // as a shortcut marker, so it is doubled, and that happens after translation so that it covers
    // the translated text too.
    if (inputs_.onOpenHistory) {
        auto* history = new QPushButton(
            QStringLiteral("🕘 ") +
            t(QStringLiteral("All results & device history")).replace(u'&', QStringLiteral("&&")));
        history->setObjectName(QStringLiteral("story-history"));
        history->setFlat(true);
        // The handler holds its own copy of the callback, so it doesn't depend on inputs_, which
        // setInputs replaces.
        const auto open = inputs_.onOpenHistory;
        connect(history, &QPushButton::clicked, this, [open] { open(); });
        col->addWidget(history, 0, Qt::AlignLeft);
    }
}

QWidget* LearningStoryOverview::introduction(const LearningProgressSummary& summary) {
    auto* inner = new QWidget;
    auto* v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(makeLearningText(t(QStringLiteral("Small steps. A bigger picture.")),
                                  "story-heading", true, 20));
    v->addWidget(makeLearningText(t(QStringLiteral(
        "See what your child explored, notice changes and choose a useful next step."))));
    // The chips are built from days_ as it is now. A click goes to chooseDays, which rebuilds the
    // page, and the new chips then show the new period as checked.
    v->addLayout(learningPeriodChips(
        this, QStringLiteral("story"), days_, [this](const QString& english) { return t(english); },
        [this](std::optional<int> days) { chooseDays(days); }));
    auto* metrics = new QHBoxLayout;
    // Captions are kept in English here and translated in the loop. All three counts come from the
    // same summary, so they cover the same period as the mix below.
    const QList<std::tuple<QString, qsizetype, QString>> figures = {
        {QStringLiteral("🎮"), summary.practice().size(), QStringLiteral("Practice rounds")},
        {QStringLiteral("📅"), summary.activeDays(), QStringLiteral("Active days")},
        {QStringLiteral("🧭"), summary.games(), QStringLiteral("Games explored")}};
    for (const auto& [icon, count, caption] : figures) {
        auto* tile = new QWidget;
        auto* c = new QVBoxLayout(tile);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(makeLearningText(icon));
        c->addWidget(makeLearningText(QString::number(count), "story-metric", true, 22));
        c->addWidget(makeLearningText(t(caption)));
        metrics->addWidget(tile, 1);
    }
    v->addLayout(metrics);
    if (inputs_.stale)
        v->addWidget(makeLearningText(t(QStringLiteral("Showing your last received results while "
                                                       "refreshing.")),
                                      "story-stale"));
    return new ZovuPanel(inner, QColor::fromRgba(zovu::kLavender));
}

// Shows either an empty state or the ring with its legend, both made from the same slice list so
// that their colours and counts agree. The notes below the mix are added in either case.
QWidget* LearningStoryOverview::mixPanel(const LearningProgressSummary& summary) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    auto* inner = new QWidget;
    auto* v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(
        makeLearningText(t(QStringLiteral("Their practice mix")), "story-mix-title", true, 15));
    v->addWidget(makeLearningText(
        t(QStringLiteral("Where recorded practice went. Tap a colour or skill to explore."))));
    const QList<PracticeSlice> slices = PracticeSlice::fromReport(summary);
    // Percentages are taken of all practice rounds in the period, the same number the introduction
    // shows.
    const int practiceRounds = int(summary.practice().size());
    if (slices.isEmpty()) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("story-mix-empty"));
        auto* e = new QVBoxLayout(empty);
        e->addWidget(makeLearningText(QStringLiteral("✨")));
        e->addWidget(makeLearningText(t(QStringLiteral("Every learning story starts somewhere.")),
                                      nullptr, true));
        e->addWidget(
            makeLearningText(t(QStringLiteral("No practice results in this view yet. Try "
                                              "another period or explore the game history."))));
        v->addWidget(empty);
    } else {
        QPointer<LearningStoryOverview> self(this);
        // A click on the ring passes a section without a game, so the page it opens covers all the
        // games of that section. The weak pointer makes the callback do nothing once the overview
        // is gone.
        auto* chart = new PracticeMixChart(
            slices,
            [self](const PracticeSlice& s) {
                if (self)
                    self->explore(s.section);
            },
            t(QStringLiteral("Practice rounds")));
        auto* legend = new QWidget;
        legend->setObjectName(QStringLiteral("story-legend"));
        auto* l = new QVBoxLayout(legend);
        l->setContentsMargins(0, 0, 0, 0);
        QString sheet;
        for (const PracticeSlice& s : slices) {
            const QString label = storySectionLabel(s.section, copy, inputs_.childView);
            // Count and share in one string: 3 of 8 rounds gives "3 · 38%".
            const QString figure = QString::number(s.count) + QStringLiteral(" · ") +
                                   QString::number(storyPercent(s.count, practiceRounds)) + u'%';
            auto* button = new QPushButton;
            // This name is also the id selector in the sheet built below, so it has to be
            // different for each row and valid as a selector; otherwise a row gets another's
            // colour or none.
            button->setObjectName(QStringLiteral("insight-skill-") +
                                  practiceSectionName(s.section));
            // The button has no text of its own, as its words sit in child labels, so assistive
            // technology needs this name to announce it.
            button->setAccessibleName(
                copy.format(QStringLiteral("{skill}: {count} rounds. Explore results."),
                            {{QStringLiteral("skill"), label},
                             {QStringLiteral("count"), QString::number(s.count)}}));
            button->setProperty("figure", figure);
            auto* row = new QHBoxLayout(button);
            row->setContentsMargins(12, 6, 12, 6);
            auto* dot = new QFrame;
            dot->setObjectName(QStringLiteral("story-legend-dot"));
            dot->setFixedSize(12, 12);
            row->addWidget(dot);
            row->addWidget(makeLearningText(label), 1);
            QLabel* count = makeLearningText(figure, "story-legend-figure", true);
            row->addWidget(count);
            row->addWidget(makeLearningText(QStringLiteral("›")));
            // Lets mouse events pass through the labels to the button, so the whole row acts as
            // one click target. It has to follow the last addWidget, since findChildren sees only
            // the children present now.
            for (QWidget* w : button->findChildren<QWidget*>())
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
            button->setMinimumHeight(44);
            // Outlined in the slice's colour: the look's filled buttons hid the coloured figures.
            // One sheet on the legend for all its rows: a sheet of each row's own was parsed and
            // matched anew for each widget added under it.
            sheet += QStringLiteral(
                         "QPushButton#%1 { background: transparent; border: 1px solid %2; "
                         "border-radius: 14px; } #%1 QFrame#story-legend-dot { background:%2; "
                         "border-radius:6px; } #%1 QLabel#story-legend-figure { color:%2; } ")
                         .arg(button->objectName(), s.color.name());
            // Copied because s refers to an element of the local slice list, which is gone by the
            // time of a click.
            const std::optional<arcade::DevelopmentalSection> section = s.section;
            connect(button, &QPushButton::clicked, this, [self, section] {
                if (self)
                    self->explore(section);
            });
            l->addWidget(button);
        }
        legend->setStyleSheet(sheet);
        // Beside the chart when there is room, else under it.
        auto* pair = new QWidget;
        // The parent's width is considered too, because this widget may not have been laid out yet
        // when the first build runs in the constructor. The direction is settled here for this
        // build; a resize alone does not choose it again.
        const bool wide = width() >= 640 || (parentWidget() && parentWidget()->width() >= 640);
        auto* box = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, pair);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(wide ? 28 : 14);
        box->addWidget(chart, 0, Qt::AlignHCenter | Qt::AlignTop);
        box->addWidget(legend, 1);
        v->addWidget(pair);
    }
    v->addWidget(
        makeLearningText(t(QStringLiteral("The slices show practice counts, not strengths, "
                                          "weaknesses or school grades.")),
                         "story-mix-note"));
    // Independent of the rejected note below: either, both or neither can appear, also next to the
    // empty state.
    if (summary.hasMore) {
        QLabel* more =
            makeLearningText(t(QStringLiteral("This view contains the latest 50 received "
                                              "records. Earlier activity may be missing.")),
                             "story-has-more");
        more->setStyleSheet(QStringLiteral("color:#FFBD9A;"));
        v->addWidget(more);
    }
    if (summary.rejected > 0)
        v->addWidget(
            makeLearningText(t(QStringLiteral("Some records could not be compared safely and "
                                              "were left out of this summary.")),
                             "story-rejected"));
    return new ZovuPanel(inner, QColor::fromRgba(zovu::kSky));
}

// Needs a group with at least one row, since the first row is read without a check; it supplies
// the level, language and game for the card. The trend may be missing, in which case the card has
// no points line.
QWidget* LearningStoryOverview::changeCard(const LearningProgressGroup& group) {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    const LearningResultRow& newest = group.rows.first();
    const std::optional<double> trend = group.trend();
    auto* card = new StoryChangeCard;
    card->setObjectName(QStringLiteral("insight-change-") + group.key);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(14, 12, 14, 12);
    auto* head = new QHBoxLayout;
    head->addWidget(
        makeLearningText(QStringLiteral("🎯 ") + group.title(), "story-change-title", true), 1);
    head->addWidget(makeLearningText(QStringLiteral("›")));
    v->addLayout(head);
    // The starting text is the one for a group without a trend. The branches replace it only when
    // a trend exists, and a trend of exactly zero reads as similar.
    QString status = QStringLiteral("✨ ") + t(QStringLiteral("Building a clearer picture"));
    if (trend && std::isfinite(*trend) && *trend > 0)
        status = QStringLiteral("↗ ") + t(QStringLiteral("Recent accuracy is higher"));
    else if (trend && std::isfinite(*trend) && *trend < 0)
        status = QStringLiteral("↘ ") + t(QStringLiteral("Recent accuracy is lower"));
    else if (trend)
        status = QStringLiteral("→ ") + t(QStringLiteral("Recent accuracy is similar"));
    v->addWidget(makeLearningText(status, "story-change-status"));
    if (trend) {
        // QString::number writes a minus sign but no plus, so the plus is added for a rise: 12
        // gives "+12", -8 gives "-8" and 0 gives "0".
        const int points = learningChangePoints(trend).value_or(0);
        const QString change =
            (*trend > 0 ? QStringLiteral("+") : QString()) + QString::number(points);
        v->addWidget(makeLearningText(
            copy.format(QStringLiteral("{change} percentage points across matching rounds"),
                        {{QStringLiteral("change"), change}}),
            "story-change-points"));
    }
    // Afrikaans is written the same in both languages and needs no translation. A language code
    // other than "af" is shown as English.
    const QString language =
        newest.language == u"af" ? QStringLiteral("Afrikaans") : t(QStringLiteral("English"));
    // Reads, for example, "Level 2 · English · 5 rounds". The number of rounds is the size of this
    // group, not of the whole period.
    v->addWidget(makeLearningText(
        t(QStringLiteral("Level")) + u' ' + QString::number(newest.difficulty) +
            QStringLiteral(" · ") + language + QStringLiteral(" · ") +
            QString::number(group.rows.size()) + u' ' + t(QStringLiteral("rounds")),
        "story-change-line"));
    v->addWidget(makeLearningText(t(QStringLiteral("Explore the results and next step"))));
    // Runs after every line is in the card, and findChildren also reaches the labels of the nested
    // head row, so a press anywhere lands on the button.
    for (QWidget* w : card->findChildren<QWidget*>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Its own sheet, not a rule on its name: the group key it is named by is no valid selector.
    card->setStyleSheet(
        QStringLiteral("QPushButton { text-align:left; border-radius:16px; padding:0px; "
                       "border:1px solid #7DE2BD; background:rgba(125,226,189,24); }"));
    // Section and game are copied because the group lives in rebuild's local summary. With the
    // game passed on, the page opened is narrowed to that one game.
    const std::optional<arcade::DevelopmentalSection> section = group.section();
    const QString game = newest.gameId;
    QPointer<LearningStoryOverview> self(this);
    connect(card, &QPushButton::clicked, this, [self, section, game] {
        if (self)
            self->explore(section, game);
    });
    return card;
}

// Does nothing when no navigator is found for this widget. Otherwise the page gets a snapshot, so
// later changes to the overview's inputs or period don't alter what it shows.
void LearningStoryOverview::explore(std::optional<arcade::DevelopmentalSection> section,
                                    std::optional<QString> game) {
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        return;
    LearningStoryDetail::Opening opening;
    opening.inputs = inputs_;
    opening.days = days_;
    opening.section = section;
    opening.game = std::move(game);
    // The revision marks the session the page belongs to. The scoped wrapper receives it, and
    // practise() later compares it with the current one.
    opening.revision = SessionScopeChanges::revision();
    // The language is fixed at opening as well: the page's own t() uses this flag instead of
    // looking the language up again.
    opening.afrikaans = FamilyV3Copy::of(this).isAfrikaans();
    const QString language = opening.afrikaans ? QStringLiteral("af") : QStringLiteral("en");
    QPointer<LearningStoryOverview> self(this);
    QPointer<LearningStoryDetail> made;
    // The factory writes to the local made by reference, so it must run before explore returns. It
    // has to hand back the wrapper as the page, which is why the detail inside is passed out this
    // way.
    nav->push(
        [opening, self, language, &made]() -> QWidget* {
            auto* detail = new LearningStoryDetail(opening, self);
            made = detail;
            auto* scoped = new SessionScopedContent(opening.revision, detail);
            ui::opensInLanguage(scoped, language);
            return scoped;
        },
        opening.section ? arcade::developmentalSectionLabel(*opening.section)
                        : QStringLiteral("Explore your learning story"));
    // The page forgets itself when it closes; the list only ever holds open pages.
    details_.removeAll(nullptr);
    // Stays null if the factory created no page, and then there is nothing to track.
    if (made)
        details_.append(made);
}

// ---- the detail page ----

LearningStoryDetail::LearningStoryDetail(Opening opening, QPointer<LearningStoryOverview> overview,
                                         QWidget* parent)
    : QWidget(parent), opening_(std::move(opening)), overview_(std::move(overview)) {
    // build() reads opening_ and valid_, so it can run only now that the members are initialised.
    setObjectName(QStringLiteral("learning-story-detail"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    build();
}

QString LearningStoryDetail::t(const QString& english) const {
    return FamilyV3Copy(opening_.afrikaans).learning(english, opening_.inputs.childView);
}

// An invalidated page falls back to a neutral title, so the section that was explored is no longer
// named.
QString LearningStoryDetail::title() const {
    if (!valid_)
        return t(QStringLiteral("Progress"));
    return opening_.section ? t(arcade::developmentalSectionLabel(*opening_.section))
                            : t(QStringLiteral("Explore your learning story"));
}

// One way only: nothing sets valid_ back to true, so a closed-off page stays closed off and the
// learner has to be explored again from the overview. The flag changes before build(), which picks
// the content by it.
void LearningStoryDetail::invalidate() {
    if (!valid_)
        return;
    valid_ = false;
    build();
}

// Runs once at construction and once more if the page is invalidated. The whole shell is replaced
// each time, because the title depends on validity too.
void LearningStoryDetail::build() {
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    // The former panel goes away with the old content. Clearing the pointer keeps panel() from
    // returning a widget that is waiting for deletion; on an invalid page it stays null.
    panel_ = nullptr;
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(18, 18, 18, 18);
    v->setSpacing(14);
    if (!valid_) {
        v->addStretch(1);
        QLabel* line = makeLearningText(
            t(QStringLiteral("Choose the current child to explore their progress.")),
            "story-detail-invalid");
        line->setAlignment(Qt::AlignCenter);
        v->addWidget(line);
        v->addStretch(1);
    } else {
        v->addWidget(
            makeLearningText(opening_.inputs.learnerName, "story-detail-learner", true, 18));
        // A page without a section has no explanation to give and starts directly with the
        // results.
        if (opening_.section) {
            auto* inner = new QWidget;
            auto* p = new QVBoxLayout(inner);
            p->setContentsMargins(0, 0, 0, 0);
            p->addWidget(
                makeLearningText(t(QStringLiteral("What these games practise")), nullptr, true));
            p->addWidget(makeLearningText(t(storySectionExplanation(*opening_.section)),
                                          "story-detail-explanation"));
            // Takes the colour from the same section-to-colour function family as the mix, keyed
            // by this page's section.
            auto* section = new ZovuPanel(inner, practiceSliceColour(opening_.section));
            section->setObjectName(QStringLiteral("story-detail-section"));
            v->addWidget(section);
        }
        v->addWidget(makeLearningText(
            t(QStringLiteral("What changed · what it means · what to try")), nullptr, true));
        LearningProgressPanelInputs in;
        in.response = opening_.inputs.document;
        in.learnerId = opening_.inputs.learnerId;
        in.childWording = opening_.inputs.childView;
        in.stale = opening_.inputs.stale;
        in.compact = true;
        // With neither section nor game the page came from the slice of unsectioned practice, so
        // it must be limited to that; otherwise it would show everything. A card for a game
        // without a section also arrives with no section, but there the game is filter enough.
        in.unsectionedOnly = !opening_.section && !opening_.game;
        in.initialDays = opening_.days;
        in.initialSection = opening_.section;
        in.gameId = opening_.game;
        // onPractise stays empty when no round can be played. practise() calls onPlayRound without
        // testing it and relies on this check.
        if (opening_.inputs.onPlayRound) {
            QPointer<LearningStoryDetail> self(this);
            in.onPractise = [self](LearningResultRow row) {
                if (self)
                    self->practise(row);
            };
        }
        panel_ = new LearningProgressPanel(std::move(in));
        v->addWidget(panel_);
        v->addWidget(
            makeLearningText(t(QStringLiteral("These are recorded game results. School marks "
                                              "and formal assessments have their own "
                                              "records.")),
                             "story-detail-note"));
        v->addStretch(1);
    }
    auto* centred = new QWidget;
    auto* h = new QHBoxLayout(centred);
    h->setContentsMargins(0, 0, 0, 0);
    // The body takes nearly all the width on a narrow page: of 510 pixels it gets about 500, with
    // 5 on each side. Once it reaches 960, the two stretches share the rest and keep it centred.
    body->setMaximumWidth(960);
    h->addStretch(1);
    h->addWidget(body, 100);
    h->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("story-detail-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area, its viewport and the centred widget each could paint a background of their
    // own, so all three are made transparent to let the shell show through.
    scroll->viewport()->setAutoFillBackground(false);
    centred->setObjectName(QStringLiteral("story-detail-body"));
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#story-detail-scroll, QWidget#qt_scrollarea_viewport, "
                       "QWidget#story-detail-body { background: transparent; border: none; }"));
    scroll->setWidget(centred);
    ZovuShellOptions o;
    o.title = title();
    o.body = scroll;
    o.childMode = opening_.inputs.childView;
    o.maxContentWidth = 980;
    content_ = new ZovuShell(std::move(o));
    column_->addWidget(content_);
}

// The snapshot can't tell what has happened since opening, so staleness and learner are read from
// the live overview, and the session state from SessionScopeChanges. If any check fails, the click
// does nothing and the page stays open.
void LearningStoryDetail::practise(const LearningResultRow& row) {
    if (!valid_ || !overview_ || overview_->inputs().stale ||
        overview_->inputs().learnerId != opening_.inputs.learnerId ||
        SessionScopeChanges::credentialChangeInProgress() || SessionScopeChanges::signedOut() ||
        SessionScopeChanges::protectedReturnPending() ||
        SessionScopeChanges::revision() != opening_.revision)
        return;
    // Callback and row are copied first because closing the page may destroy both this object and
    // the panel that row came from. After the pop only these locals are used.
    const auto play = opening_.inputs.onPlayRound;
    const LearningResultRow copy = row;
    // Closes this page before playing. If the callback pushes a page of its own, a later pop would
    // remove that one instead.
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop();
    play(copy);
}

} // namespace tessaly::family
