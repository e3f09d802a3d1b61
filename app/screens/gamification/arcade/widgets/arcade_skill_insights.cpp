/*
 * Shows a skill report as one panel per section, with status, evidence and buttons that call back
 * into the owner. buildArcadeSkillInsights() is the way in that copes with failure: it gets the
 * report from a cache and falls back to a short text if anything throws. The widget creates its
 * panels once, in the constructor; after that a resize just moves them between one and two grid
 * columns. What the panels offer depends on the actions passed in, with some parts reserved for
 * the adult view.
 */
#include "app/screens/gamification/arcade/widgets/arcade_skill_insights.h"

#include "app/core/log.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/insights/arcade_rounding.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/insight_parts.h"
#include "app/widgets/flow_layout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::arcade {

// Takes the place of the whole report when buildArcadeSkillInsights() catches an error.
const QString kArcadeGettingReady = QStringLiteral("Your Arcade is getting ready.");

namespace {

// The icon is UTF-8 text, and the accent is written as alpha, red, green, blue for
// QColor::fromRgba().
struct SectionLook {
    DevelopmentalSection section;
    const char* icon;
    quint32 accent;
};

// Rows are found by section, so their order is free except for the first, which lookOf() also uses
// as its fallback.
constexpr SectionLook kSectionLooks[] = {
    {DevelopmentalSection::language, "📖", 0xFF9BDCFF},
    {DevelopmentalSection::maths, "🧮", 0xFFFFD782},
    {DevelopmentalSection::visual, "👁", 0xFFFFBD9A},
    {DevelopmentalSection::auditory, "👂", 0xFFB6A0FF},
    {DevelopmentalSection::memory, "▦", 0xFF8BE5C5},
    {DevelopmentalSection::attention, "◎", 0xFFF1B6EF},
    {DevelopmentalSection::reasoning, "🧩", 0xFFD4F787},
};

// Returns a reference into the static table, so it stays valid for as long as the program runs.
const SectionLook& lookOf(DevelopmentalSection s) {
    for (const SectionLook& l : kSectionLooks)
        if (l.section == s)
            return l;
    return kSectionLooks[0];
}

// Gives the key of the status text, not the text itself. With no default label, compilers can warn
// when a new status isn't handled; until then it would read as insufficient evidence.
QString statusKey(ArcadeInsightStatus s) {
    switch (s) {
    case ArcadeInsightStatus::needsAttention:
        return QStringLiteral("needsAttention");
    case ArcadeInsightStatus::buildingEvidence:
        return QStringLiteral("buildingEvidence");
    case ArcadeInsightStatus::insufficientEvidence:
        break;
    }
    return QStringLiteral("insufficientEvidence");
}

// Chooses the longer explanation shown under the status, so its cases have to stay in step with
// statusKey().
QString statusDetailKey(ArcadeInsightStatus s) {
    switch (s) {
    case ArcadeInsightStatus::needsAttention:
        return QStringLiteral("attentionDetail");
    case ArcadeInsightStatus::buildingEvidence:
        return QStringLiteral("buildingDetail");
    case ArcadeInsightStatus::insufficientEvidence:
        break;
    }
    return QStringLiteral("insufficientDetail");
}

// Gives the buttons of a panel one look. The icon may be empty, as it is for skill packs.
QPushButton* insightAction(const QString& objectName, const QString& icon, const QString& label,
                           QColor colour, std::function<void()> run, QWidget* parent) {
    auto* b = new SpaceButton(label, std::move(run), icon, colour, insightSize(13), parent);
    b->setObjectName(objectName);
    return b;
}

} // namespace

// Both conditions must hold for two columns: 740 at scale 1.0 gives 2, 739 gives 1, and 900 at
// scale 1.4 gives 1, because large text needs the full width.
int ArcadeSkillInsights::columnsFor(int width, double textScale) {
    return width >= 740 && textScale < 1.4 ? 2 : 1;
}

ArcadeSkillInsights::ArcadeSkillInsights(ArcadeSkillInsightsReport report,
                                         ArcadeSkillInsightsActions actions, QString uiLanguage,
                                         QWidget* parent)
    : QWidget(parent), report_(std::move(report)), actions_(std::move(actions)),
      afrikaans_(uiLanguage == u"af") {
    setObjectName(QStringLiteral("arcadeSkillInsights"));
    setAttribute(Qt::WA_TranslucentBackground);
    const ArcadeV3Copy copy(afrikaans_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignTop);
    column->addWidget(insightText(copy.text(QStringLiteral("insightsTitle")), 24, this, true));
    column->addWidget(insightText(copy.text(QStringLiteral("insightsIntro")), 16, this, true,
                                  QColor::fromRgba(space::kGold)));
    column->addWidget(insightText(copy.text(QStringLiteral("insightsDisclaimer")), 12, this, false,
                                  QColor(0xA8, 0xA4, 0xBF)));
    // The number is passed by name, so each language can put it where its sentence needs it.
    auto* saved =
        insightText(copy.text(QStringLiteral("savedChecks"),
                              {{QStringLiteral("count"), QString::number(report_.savedChecks)}}),
                    14, this);
    saved->setObjectName(QStringLiteral("arcadeInsightSavedChecks"));
    column->addWidget(saved);
    auto* help =
        new QPushButton(QStringLiteral("ℹ  ") + copy.text(QStringLiteral("evidenceHelp")), this);
    help->setObjectName(QStringLiteral("arcadeInsightHelp"));
    help->setFlat(true);
    help->setCursor(Qt::PointingHandCursor);
    help->setStyleSheet(QStringLiteral("QPushButton{color:#8CDFF7;font-size:%1px;font-weight:700;"
                                       "background:transparent;border:none;text-align:left;}")
                            .arg(insightSize(14)));
    connect(help, &QPushButton::clicked, this, [this] { showHelp(); });
    column->addWidget(help, 0, Qt::AlignLeft);

    auto* gridHolder = new QWidget(this);
    gridHolder->setAttribute(Qt::WA_TranslucentBackground);
    grid_ = new QGridLayout(gridHolder);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(12);
    // The list keeps the order of the report, and placePanels() fills the grid in that same order.
    for (const ArcadeSectionInsight& s : report_.sections)
        panels_.append(sectionPanel(s));
    column->addWidget(gridHolder);
    // The final width isn't known before the first resize event, so the narrow arrangement is
    // asked for first.
    placePanels(1);

    // The bridge panel goes below the grid and is left out completely outside the adult view.
    if (actions_.adultView) {
        QVBoxLayout* box = nullptr;
        auto* bridge = insightPanel(18, std::nullopt, this, &box);
        bridge->setObjectName(QStringLiteral("arcadeInsightProviderBridge"));
        box->addWidget(insightText(copy.text(QStringLiteral("providerBridge")), 16, bridge, true));
        box->addWidget(insightText(copy.text(QStringLiteral("providerBridgeDetail")), 13, bridge,
                                   false, QColor::fromRgba(space::kMuted)));
        column->addWidget(bridge);
    }
}

// Builds one panel from top to bottom: heading, status, evidence, then buttons. The section is
// read just during this call; the button handlers keep their own copies of the game or pack they
// need.
QWidget* ArcadeSkillInsights::sectionPanel(const ArcadeSectionInsight& section) {
    const ArcadeV3Copy copy(afrikaans_);
    const SectionLook& look = lookOf(section.section);
    const QColor accent = QColor::fromRgba(look.accent);
    // A copy is made fainter for the border, so the accent itself stays opaque for the texts
    // below.
    QColor border = accent;
    border.setAlphaF(0.45);
    QVBoxLayout* box = nullptr;
    auto* panel = insightPanel(18, border, this, &box);
    panel->setObjectName(QStringLiteral("arcade-insight-") +
                         developmentalSectionName(section.section));
    box->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(insightText(QString::fromUtf8(look.icon), 20, panel, false, accent));
    head->addWidget(insightText(copy.section(section.section), 17, panel, true), 1);
    box->addLayout(head);
    // Gold marks the status that needs attention; the others use the section's own accent.
    const QColor statusColour = section.status == ArcadeInsightStatus::needsAttention
                                    ? QColor::fromRgba(space::kGold)
                                    : accent;
    auto* status = insightText(copy.text(statusKey(section.status)), 14, panel, true, statusColour);
    status->setObjectName(QStringLiteral("arcadeInsightStatus"));
    box->addWidget(status);
    box->addWidget(insightText(copy.text(statusDetailKey(section.status)), 13, panel, false,
                               QColor::fromRgba(space::kMuted)));
    // An empty list gets a sentence of its own, so the panel doesn't look as if something failed
    // to load.
    if (section.evidence.isEmpty())
        box->addWidget(insightText(copy.text(QStringLiteral("noRounds")), 13, panel, false,
                                   QColor::fromRgba(space::kMuted)));
    for (const ArcadeActivityEvidence& e : section.evidence) {
        auto* item = new QWidget(panel);
        item->setObjectName(QStringLiteral("arcadeInsightEvidence"));
        item->setAttribute(Qt::WA_TranslucentBackground);
        auto* lines = new QVBoxLayout(item);
        lines->setContentsMargins(0, 4, 0, 4);
        lines->setSpacing(2);
        lines->addWidget(insightText(copy.game(e.game), 14, item, true));
        lines->addWidget(insightText(
            copy.text(QStringLiteral("accuracy"),
                      {{QStringLiteral("accuracy"), QString::number(arcadePercent(e.accuracy))}}),
            13, item, false, accent));
        const QString language = e.language.toUpper();
        // A fixed protocol names the step its rounds were played at, while the adaptive wording
        // has no place for a step.
        lines->addWidget(insightText(
            e.fixedProtocol
                ? copy.text(QStringLiteral("rounds"),
                            {{QStringLiteral("count"), QString::number(e.matchingRounds)},
                             {QStringLiteral("step"), QString::number(e.step)},
                             {QStringLiteral("language"), language}})
                : copy.text(QStringLiteral("adaptiveRound"),
                            {{QStringLiteral("count"), QString::number(e.matchingRounds)},
                             {QStringLiteral("language"), language}}),
            12, item, false, QColor::fromRgba(space::kMuted)));
        // Converted to local time before the cut, since the day can differ from the stored one
        // near midnight. The first ten characters of an ISO date and time are the year, month and
        // day.
        lines->addWidget(insightText(
            copy.text(QStringLiteral("lastPlayed"),
                      {{QStringLiteral("date"),
                        e.lastPlayedAt.toDateTime().toLocalTime().toString(Qt::ISODate).left(10)}}),
            12, item, false, QColor::fromRgba(space::kMuted)));
        // No value means no trend line, whereas a change of exactly zero is still shown. The
        // change is a fraction: 0.05 is passed on as 5.
        if (e.change) {
            auto* trend = insightText(
                copy.text(QStringLiteral("trend"),
                          {{QStringLiteral("change"), arcadeSigned(*e.change * 100.0)}}),
                12, item, false, QColor::fromRgba(space::kMuted));
            trend->setObjectName(QStringLiteral("arcadeInsightTrend"));
            lines->addWidget(trend);
        }
        box->addWidget(item);
    }
    // Keeps an empty holder and its margin out of the panel. The mission button needs no term
    // here, because it depends on the practice games already tested.
    const bool anyAction = !section.practiceGames.isEmpty() || !section.checkGames.isEmpty() ||
                           !section.skillPacks.isEmpty();
    if (anyAction) {
        auto* holder = new QWidget(panel);
        holder->setAttribute(Qt::WA_TranslucentBackground);
        auto* row = new widgets::FlowLayout(holder, 8);
        row->setContentsMargins(0, 6, 0, 0);
        if (!section.practiceGames.isEmpty()) {
            // The button opens just the first practice game. It is copied because the handler runs
            // long after the section reference has gone.
            const ArcadeGameDefinition game = section.practiceGames.front();
            row->addWidget(insightAction(
                QStringLiteral("arcadeInsightContinue"), QStringLiteral("▶"),
                copy.text(QStringLiteral("continuePractice")), accent,
                [this, game] {
                    // The callback is tested at the click, so the button is there even when no
                    // callback was given.
                    if (actions_.onContinue)
                        actions_.onContinue(game);
                },
                holder));
        }
        if (!section.checkGames.isEmpty()) {
            const ArcadeGameDefinition game = section.checkGames.front();
            row->addWidget(insightAction(
                QStringLiteral("arcadeInsightTryCheck"), QStringLiteral("☑"),
                copy.text(QStringLiteral("tryCheck")), accent,
                [this, game] {
                    if (actions_.onTryCheck)
                        actions_.onTryCheck(game);
                },
                holder));
        }
        if (!section.skillPacks.isEmpty()) {
            const SkillPackDefinition pack = section.skillPacks.front();
            row->addWidget(insightAction(
                QStringLiteral("arcadeInsightPack"), QString(), copy.pack(pack), accent,
                [this, pack] {
                    if (actions_.onOpenPack)
                        actions_.onOpenPack(pack);
                },
                holder));
        }
        // Here the callback is tested before the button is made, so the handler can call it
        // directly. That relies on actions_ staying as the constructor set it.
        if (actions_.adultView && actions_.onCreateMission && !section.practiceGames.isEmpty()) {
            const ArcadeGameDefinition game = section.practiceGames.front();
            row->addWidget(insightAction(
                QStringLiteral("arcadeInsightMission"), QStringLiteral("⚑"),
                copy.text(QStringLiteral("addMission")), accent,
                [this, game] { actions_.onCreateMission(game); }, holder));
        }
        box->addWidget(holder);
    }
    // Kept apart from the row above, so it can appear for a section that has no games or packs to
    // offer. As with the mission button, the handler relies on the test made here.
    if (actions_.adultView && actions_.onProfessionalSupport &&
        section.status == ArcadeInsightStatus::needsAttention)
        box->addWidget(insightAction(
                           QStringLiteral("arcadeInsightSupport"), QStringLiteral("🛟"),
                           copy.text(QStringLiteral("professionalSupport")),
                           QColor::fromRgba(space::kGold),
                           [this] { actions_.onProfessionalSupport(); }, panel),
                       0, Qt::AlignLeft);
    // Takes up the spare height when a taller neighbour stretches the grid row, so the contents
    // stay at the top.
    box->addStretch(1);
    return panel;
}

// Fills the grid row by row. With seven panels in two columns, index 5 goes to row 2, column 1,
// and index 6 to row 3, column 0.
void ArcadeSkillInsights::placePanels(int columns) {
    // Resizing sends many events, and most leave the number of columns as it was. This also ends
    // the cycle if moving the panels causes another resize.
    if (columns == columns_)
        return;
    columns_ = columns;
    // Takes the panels out of the layout without deleting them; they remain children of the grid's
    // holder.
    for (QWidget* p : panels_)
        grid_->removeWidget(p);
    for (qsizetype i = 0; i < panels_.size(); ++i)
        grid_->addWidget(panels_[i], int(i / columns), int(i % columns));
    // Visits both possible columns, so that going back to one column resets the stretch of the
    // second. Otherwise the empty column would keep its share of the width.
    for (int c = 0; c < 2; ++c)
        grid_->setColumnStretch(c, c < columns ? 1 : 0);
}

void ArcadeSkillInsights::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Takes the new width from the event and asks for the text scale each time, so both are
    // current when the columns are chosen.
    placePanels(columnsFor(event->size().width(), platform::textScaleFactor()));
}

void ArcadeSkillInsights::showHelp() {
    const ArcadeV3Copy copy(afrikaans_);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("arcadeInsightHelpDialog"));
    // Each click creates a new dialog, which deletes itself when closed, so no pointer to it is
    // kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(copy.text(QStringLiteral("evidenceHelp")));
    dialog->setStyleSheet(QStringLiteral("QDialog{background:#252346;}"));
    auto* box = new QVBoxLayout(dialog);
    box->addWidget(insightText(copy.text(QStringLiteral("evidenceHelp")), 18, dialog, true));
    auto* scroll = new QScrollArea(dialog);
    // Lets the text follow the width of the scroll area, so that it needs scrolling just
    // downwards.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("background:transparent;"));
    scroll->setWidget(insightText(copy.text(QStringLiteral("evidenceLimits")), 14, scroll));
    box->addWidget(scroll, 1);
    auto* close = new QPushButton(copy.text(QStringLiteral("close")), dialog);
    close->setObjectName(QStringLiteral("arcadeInsightHelpClose"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    box->addWidget(close, 0, Qt::AlignRight);
    dialog->resize(520, 320);
    // Opens the dialog as modal to its window and returns at once, without a nested event loop;
    // that is why the dialog lives on the heap.
    dialog->open();
}

// Hands back a widget whether or not the report succeeds, so the caller can place the result
// without a check. The try covers both making the report and building the panels.
QWidget* buildArcadeSkillInsights(ArcadeSkillInsightsCache& cache, const ArcadeInsightScope& scope,
                                  std::shared_ptr<const ArcadePlatformSnapshot> snapshot,
                                  ArcadeSkillInsightsActions actions, const QString& uiLanguage,
                                  QWidget* parent) {
    try {
        const ArcadeSkillInsightsReport& report = cache.report(scope, std::move(snapshot));
        // The constructor takes the report by value, so the widget has its own copy and doesn't
        // depend on how long the cache keeps its one.
        return new ArcadeSkillInsights(report, std::move(actions), uiLanguage, parent);
    } catch (...) {
        // The details go to the log, while the player sees just the calm text. current_exception()
        // has to be called inside the handler, where the error is still being handled.
        debugLog(QStringLiteral("[arcade.insights] ") + logErrorText(std::current_exception()));
        auto* ready = insightText(kArcadeGettingReady, 16, parent);
        // This name differs from that of the full report, so the two results can be told apart.
        ready->setObjectName(QStringLiteral("arcadeInsightsGettingReady"));
        return ready;
    }
}

} // namespace tessaly::arcade
