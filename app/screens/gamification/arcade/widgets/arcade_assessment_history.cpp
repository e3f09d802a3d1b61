/*
 * Turns a player's saved results into a list of panels, and opens a chosen result as its own page
 * with skill values, changes and follow-up games. The feedback service merges both kinds of result
 * into one history when the list is built; the panels and the detail page read from that snapshot.
 * Opening an entry packs the check, its earlier comparable one, the play callback, the scope
 * revision and the list's look into a screen argument, which the navigator carries to the
 * registered builder. The builder unpacks it and wraps the page in a scope guard. The screen must
 * therefore be registered before an entry is opened. Picking a follow-up game closes the page
 * first and then runs the callback handed down from the list.
 */
#include "app/screens/gamification/arcade/widgets/arcade_assessment_history.h"

#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/arcade_scope_guard.h"
#include "app/screens/gamification/arcade/widgets/check_page_parts.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::arcade {

namespace {

// Used both to push the page and to register its builder, so the two cannot drift apart.
const QString kCheckDetailScreen = QStringLiteral("ArcadeCheckDetailScreen");

// Takes a share rather than a percentage, and shares its number with the spelled-out "percent"
// text of the detail rows, so a skill reads the same in both.
QString percentText(double share) {
    return QString::number(check_texts::percent(share)) + QStringLiteral("%");
}

// The reading section of a reading check's detail.
QWidget* readingSection(const QuickReadingCheckResult& r, QWidget* parent) {
    // The children are parented to the section, so they go when it is deleted; the caller places
    // the returned widget in its own layout.
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("checkReadingSection"));
    section->setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(section);
    box->setContentsMargins(0, 0, 0, 0);
    // The speed is optional: without one the line is left out rather than shown as zero, and the
    // reading time below still appears.
    if (const std::optional<qint64> wpm = r.selfTimedWpm())
        box->addWidget(checkText(QString::number(*wpm) +
                                     QStringLiteral(" words/min · self-timed silent reading"),
                                 15, section));
    // The count is in millionths of a second, so 90'000'000 shows as "90 seconds of reading".
    box->addWidget(checkText(QString::number(r.readingDuration.count() / 1'000'000) +
                                 QStringLiteral(" seconds of reading"),
                             15, section));
    auto* toggle = new QToolButton(section);
    toggle->setObjectName(QStringLiteral("checkSavedAnswers"));
    toggle->setText(QStringLiteral("▸ Your saved answers"));
    // Without this the button would not change its checked state on a click, and the toggled
    // signal that opens the answers would not fire.
    toggle->setCheckable(true);
    toggle->setStyleSheet(QStringLiteral("QToolButton{color:#8CDFF7;font-size:15px;font-weight:700;"
                                         "background:transparent;border:none;}"));
    auto* answers = new QWidget(section);
    answers->setAttribute(Qt::WA_TranslucentBackground);
    // Starts hidden to agree with the closed arrow and the unchecked button; the handler below
    // keeps arrow and visibility in step from then on.
    answers->setVisible(false);
    auto* list = new QVBoxLayout(answers);
    list->setContentsMargins(8, 0, 0, 0);
    for (const ArcadeReadingAnswer& a : r.answers) {
        // An answer stores just the question's id, so the wording is looked up in the passage. The
        // id itself stays as the text when no question matches, which keeps the row from being
        // blank.
        QString prompt = a.questionId;
        for (const ArcadeReadingQuestion& q : r.passage.questions)
            if (q.id == a.questionId)
                prompt = q.prompt;
        auto* row = new QHBoxLayout;
        row->addWidget(
            checkText(a.correct ? QStringLiteral("✓") : QStringLiteral("✦"), 16, answers, true,
                      a.correct ? QStringLiteral("#7FE0C2") : QStringLiteral("#FFD782")));
        auto* texts = new QVBoxLayout;
        texts->addWidget(checkText(prompt, 14, answers, true));
        texts->addWidget(checkText(
            a.input + QStringLiteral(" · ") +
                (a.correct ? QStringLiteral("Correct") : QStringLiteral("Keep practising")),
            13, answers, false, QStringLiteral("#C1BDD7")));
        row->addLayout(texts, 1);
        list->addLayout(row);
    }
    // The answers widget is the connection's context, so the handler is dropped when that widget
    // is destroyed. Both captured pointers belong to the same section.
    QObject::connect(toggle, &QToolButton::toggled, answers, [toggle, answers](bool open) {
        answers->setVisible(open);
        toggle->setText((open ? QStringLiteral("▾") : QStringLiteral("▸")) +
                        QStringLiteral(" Your saved answers"));
    });
    box->addWidget(toggle);
    box->addWidget(answers);
    return section;
}

// The insights sign of "Results & next steps" as a picture drawn once: a colour emoji drawn
// as text is decoded and shaped again at every repaint of every button.
struct HistoryInsightsSign {
    QIcon icon;
    // Size in logical pixels, for the button's icon size, so that the picture is shown at the
    // scale it was drawn for.
    QSize size;
};

// Draws the sign for one device pixel ratio. With a ratio of 2 and a measured size of 20 by 17,
// the pixmap holds 40 by 34 device pixels, while the returned size stays 20 by 17.
HistoryInsightsSign historyInsightsSign(qreal ratio) {
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::ExtraBold);
    const QString sign = QStringLiteral("💡");
    // Measured with the same font that paints the sign. Both sides are held to at least 1, because
    // an empty pixmap is null and cannot be painted on.
    const QFontMetrics metrics(font);
    // The space after the sign is part of the picture, as it was of the text.
    const QSize size(std::max(1, metrics.horizontalAdvance(sign + u' ')),
                     std::max(1, metrics.height()));
    QPixmap picture(size * ratio);
    // Set before the painter is opened, so the painter works in logical coordinates and the
    // rectangle below can use the unscaled size.
    picture.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined; clearing them lets the panel show through around the
    // sign.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setFont(font);
    p.setPen(QColor::fromRgb(0xFFD782));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, sign);
    // Painting is finished before the pixmap is handed to the icon.
    p.end();
    QIcon icon;
    icon.addPixmap(picture);
    return {icon, size};
}

} // namespace

// Builds the panels once from the given results; the history is not recomputed afterwards. The
// caller's revision is neither reparented nor deleted here, and it is held through a QPointer that
// turns null if the revision goes away.
ArcadeAssessmentHistory::ArcadeAssessmentHistory(QList<QuickReadingCheckResult> readingChecks,
                                                 QList<ArcadeAssessmentResult> results,
                                                 QString language, ArcadePlayAction onPlay,
                                                 ArcadeRevision* scopeRevision, QWidget* parent)
    : QWidget(parent), onPlay_(std::move(onPlay)), revision_(scopeRevision) {
    setObjectName(QStringLiteral("arcadeAssessmentHistory"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (!revision_) {
        // The session scope revision, as an arcade revision this list owns.
        auto* own = new ArcadeRevision(this);
        const int start = SessionScopeChanges::revision();
        // Forwards the first change away from the starting session revision. If the start is 5, a
        // signal with 5 is ignored, and one with 6 bumps the own revision while it still reads 0;
        // once it has moved, later signals do nothing. The own revision is the context, so the
        // connection ends with it.
        connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, own,
                [own, start](int value) {
                    if (value != start && own->value() == 0)
                        own->bump();
                });
        revision_ = own;
    }
    // The service takes the results first and the reading checks last, unlike this constructor.
    history_ = ArcadeAssessmentFeedbackService::history(results, language, readingChecks);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    // An empty history gets a single message panel, and the early return skips drawing the sign.
    if (history_.isEmpty()) {
        auto* panel = new SpacePanel(18, std::nullopt, std::nullopt, this);
        panel->setObjectName(QStringLiteral("checkHistoryEmpty"));
        auto* inside = new QVBoxLayout(panel);
        inside->addWidget(
            checkText(QStringLiteral("Your first check will appear here."), 15, panel));
        box->addWidget(panel);
        return;
    }
    // Drawn once and shared by the buttons of the panels below, at the pixel ratio this widget has
    // while it is being built.
    const HistoryInsightsSign insights = historyInsightsSign(devicePixelRatioF());
    // Limits the panels, not the history. With 15 checks, places 0 to 11 get a panel, and the
    // other three still count when an earlier comparable check is searched for.
    for (int i = 0; i < std::min<int>(kShown, int(history_.size())); ++i) {
        const ArcadeSavedCheck& check = history_.at(i);
        auto* panel = new SpacePanel(18, std::nullopt, std::nullopt, this);
        panel->setObjectName(QStringLiteral("checkHistory%1").arg(i));
        auto* inside = new QVBoxLayout(panel);
        inside->setSpacing(4);
        inside->addWidget(checkText(check_texts::title(check), 17, panel, true));
        inside->addWidget(
            checkText(check_texts::dateLine(check), 13, panel, false, QStringLiteral("#C1BDD7")));
        const QList<ArcadeCheckMetric> metrics = check.metrics();
        for (qsizetype m = 0; m < std::min<qsizetype>(3, metrics.size()); ++m)
            inside->addWidget(checkText(check_texts::skill(metrics.at(m).skill) + u' ' +
                                            percentText(metrics.at(m).value),
                                        14, panel));
        auto* open = new QToolButton(panel);
        open->setObjectName(QStringLiteral("checkHistoryOpen%1").arg(i));
        // "&" doubled: a button reads a single one as a shortcut mark.
        open->setText(QStringLiteral("Results && next steps"));
        open->setIcon(insights.icon);
        open->setIconSize(insights.size);
        open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        open->setCursor(Qt::PointingHandCursor);
        open->setStyleSheet(
            QStringLiteral("QToolButton{color:#FFD782;font-size:14px;font-weight:800;"
                           "background:transparent;border:none;}"));
        // Capturing the place is enough because the history does not change after construction, so
        // the index keeps naming the same check.
        connect(open, &QToolButton::clicked, this, [this, i] { openDetail(i); });
        inside->addWidget(open, 0, Qt::AlignLeft);
        box->addWidget(panel);
    }
}

// Accepts a place anywhere in the full history, including those past the last panel; a place
// outside it, or a list without a navigator, does nothing.
void ArcadeAssessmentHistory::openDetail(int index) {
    if (index < 0 || index >= history_.size())
        return;
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        return;
    const ArcadeSavedCheck& check = history_.at(index);
    // The values follow the field order of the struct. The revision's value is read now, at
    // opening, so the guard gets the number that held when the page was asked for. A revision that
    // has gone away gives 0.
    ArcadeCheckDetailArgs args{check,
                               ArcadeAssessmentFeedbackService::previousComparable(check, history_),
                               onPlay_,
                               revision_,
                               revision_ ? revision_->value() : 0,
                               font(),
                               palette()};
    QVariantMap options;
    ui::putScreenArgument(options, kArcadeCheckDetail, std::move(args));
    nav->pushScreen(kCheckDetailScreen, options);
}

ArcadeCheckDetail::ArcadeCheckDetail(ArcadeSavedCheck check,
                                     std::optional<ArcadeSavedCheck> previous,
                                     ArcadePlayAction onPlay, QWidget* parent)
    : QWidget(parent), onPlay_(std::move(onPlay)) {
    setObjectName(QStringLiteral("arcadeCheckDetail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The navigator is looked up on the click, not here: the registered builder creates this page
    // without a parent, so it is not yet inside a navigator during construction.
    auto* frame = new CheckPageFrame(
        QStringLiteral("Back"),
        [this] {
            if (app::Navigator* nav = app::Navigator::of(this))
                nav->pop();
        },
        680, this);
    frame->backButton()->setObjectName(QStringLiteral("checkDetailBack"));
    frame->setTitle(check_texts::title(check));
    outer->addWidget(frame);

    // Filled without a parent and passed to the frame as its body once complete.
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    box->addWidget(checkText(QStringLiteral("✨"), 30, page, false, QStringLiteral("#FFD782"),
                             Qt::AlignCenter));
    box->addWidget(checkText(QStringLiteral("Look what you discovered!"), 22, page, true,
                             QStringLiteral("white"), Qt::AlignCenter));
    box->addWidget(checkText(check_texts::dateLine(check), 14, page, false,
                             QStringLiteral("#C1BDD7"), Qt::AlignCenter));

    const ArcadeOrderedMap<double> changes =
        ArcadeAssessmentFeedbackService::changes(check, previous);
    const QList<ArcadeGameSession> modules = check.modules();
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const ArcadeGameSession& module = modules.at(i);
        auto* panel = new SpacePanel(18, std::nullopt, std::nullopt, page);
        panel->setObjectName(QStringLiteral("checkModule%1").arg(i));
        auto* inside = new QVBoxLayout(panel);
        inside->setSpacing(6);
        inside->addWidget(checkText(check_texts::moduleTitle(module), 17, panel, true,
                                    QStringLiteral("#8CDFF7")));
        for (const auto& [skill, value] : module.skillResults) {
            const QString label = check_texts::skill(skill);
            inside->addWidget(checkSkillRow(
                label + QStringLiteral(" · ") + percentText(value), QString(), value, panel,
                label + u' ' + QString::number(check_texts::percent(value)) +
                    QStringLiteral(" percent")));
            // Changes are keyed by game and skill together: game "g1" with skill "focus" is looked
            // up as "g1:focus". The same skill in two games therefore keeps separate changes, and
            // a skill with no entry gets no change line.
            if (const double* change = changes.find(module.gameId + u':' + skill)) {
                auto* line = checkText(check_texts::changeLine(*change), 13, panel, false,
                                       QStringLiteral("#FFD782"));
                line->setObjectName(QStringLiteral("checkChange"));
                inside->addWidget(line);
            }
        }
        inside->addWidget(
            checkText(QString::number(module.correct) + QStringLiteral(" correct · ") +
                          QString::number(module.incorrect) + QStringLiteral(" incorrect · ") +
                          QString::number(module.attempts) + QStringLiteral(" attempts"),
                      13, panel, false, QStringLiteral("#C1BDD7")));
        box->addWidget(panel);
    }
    auto* compare = checkText(
        previous
            ? QStringLiteral("Compared with your check on ") + check_texts::dateLine(*previous) +
                  QStringLiteral(". These activities use the same content and measurement "
                                 "version. Familiarity with repeated activities may help "
                                 "your score.")
            : QStringLiteral("A future check with the same activities, difficulty and "
                             "language can show your progress."),
        14, page, false, QStringLiteral("#D5DFEF"));
    compare->setObjectName(QStringLiteral("checkCompareLine"));
    box->addWidget(compare);

    QStringList strong;
    QStringList exploring;
    // Sorts by the raw value, with the limit included: 0.8 is a strength, 0.79 is something to
    // explore. Repeated labels are dropped within a list but not across them, so one label with
    // values 0.9 and 0.5 appears in both.
    for (const ArcadeCheckMetric& m : check.metrics()) {
        const QString label = check_texts::metricLabel(check, m);
        QStringList& into = m.value >= 0.8 ? strong : exploring;
        if (!into.contains(label))
            into.append(label);
    }
    if (!strong.isEmpty()) {
        box->addWidget(checkText(QStringLiteral("Your strengths in this check"), 16, page, true,
                                 QStringLiteral("#FFD782")));
        auto* chips = new QWidget(page);
        chips->setObjectName(QStringLiteral("checkStrengths"));
        chips->setAttribute(Qt::WA_TranslucentBackground);
        auto* flow = new widgets::FlowLayout(chips, 8);
        for (const QString& label : strong) {
            auto* chip = checkText(label, 13, chips, true);
            // Keeps a chip on one line, leaving the wrapping to the flow layout, which moves whole
            // chips to the next row.
            chip->setWordWrap(false);
            // Setting a style sheet replaces the old one, so the text's existing style is kept in
            // front. The added part is bare declarations without a selector, and it relies on the
            // existing style having the same form.
            chip->setStyleSheet(
                chip->styleSheet() +
                QStringLiteral("background:#302D53;border-radius:12px;padding:4px 10px;"));
            flow->addWidget(chip);
        }
        box->addWidget(chips);
    }
    if (!exploring.isEmpty()) {
        box->addWidget(
            checkText(QStringLiteral("Keep exploring"), 16, page, true, QStringLiteral("#FFD782")));
        auto* line = checkText(exploring.join(QStringLiteral(" · ")), 14, page);
        line->setObjectName(QStringLiteral("checkKeepExploring"));
        box->addWidget(line);
    }
    if (const QuickReadingCheckResult* reading = check.reading())
        box->addWidget(readingSection(*reading, page));
    box->addWidget(
        checkText(QStringLiteral("Try next"), 16, page, true, QStringLiteral("#FFD782")));
    const QList<ArcadeGameDefinition> next = ArcadeAssessmentFeedbackService::nextGames(check);
    for (qsizetype i = 0; i < next.size(); ++i) {
        // Copied because the button's action outlives both this loop and the local list.
        const ArcadeGameDefinition game = next.at(i);
        auto* button = new SpaceButton(
            game.title, [this, game] { playNext(game); }, QStringLiteral("🎮"),
            QColor::fromRgb(0x8CDFF7), 15, page);
        button->setObjectName(QStringLiteral("checkTryNext%1").arg(i));
        box->addWidget(button);
    }
    box->addWidget(checkText(QStringLiteral("Saved on this device. Tessaly checks describe these "
                                            "activities; they are not a diagnosis or a formal "
                                            "evaluation."),
                             12, page, false, QStringLiteral("#C1BDD7")));
    frame->setBody(page);
}

// The callback is copied to a local first, so the call after the pop does not read this page's
// member. Popping before playing takes the detail page off before the game starts. With no
// callback, the page just closes.
void ArcadeCheckDetail::playNext(const ArcadeGameDefinition& game) {
    const ArcadePlayAction play = onPlay_;
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop();
    if (play)
        play(game);
}

void registerArcadeCheckDetailScreen(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(
        kCheckDetailScreen, [](const ui::ScreenContext&, const QVariantMap& o) -> QWidget* {
            ArcadeCheckDetailArgs a = ui::screenArgument(o, kArcadeCheckDetail);
            auto* detail = new ArcadeCheckDetail(a.check, a.previous, a.onPlay);
            // Gets both the live revision and the number saved at opening, which lets it tell
            // whether the scope has moved on since.
            auto* guard = new ArcadeScopeGuard(a.scopeRevision, a.revision, detail);
            // Font and palette go on the guard, the outer widget, from where Qt passes them down
            // to child widgets that do not set their own. An argument without them leaves the
            // defaults in place.
            if (a.font)
                guard->setFont(*a.font);
            if (a.palette)
                guard->setPalette(*a.palette);
            return guard;
        });
}

} // namespace tessaly::arcade
