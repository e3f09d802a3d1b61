/*
 * Shows a learner's home page with the learning world and home lesson taken from one cached
 * sample. build() derives the lesson facts once and feeds them to the home view, the world bubble
 * and the lesson card, so the three agree. It is bound to the language and replaces the whole
 * shell each time it runs, which means no widget state survives a rebuild. Navigation callbacks
 * hold the page weakly and look up the navigator only when they are used.
 */
#include "app/screens/family_presentation/family_worlds_page.h"

#include "app/features/family_presentation/family_records.h"
#include "app/features/family_presentation/home_lesson.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_presentation/home_lesson_card.h"
#include "app/screens/family_presentation/learning_worlds.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/outside_text.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/tessaly_shell.h"
#include "app/ui/text_label.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::family {

// The layout is installed before the language is bound, because build() uses layout() without
// checking it. WA_StyledBackground is needed for a QWidget subclass to paint a style sheet
// background, and the id selector keeps that background off the children.
FamilyWorldsPage::FamilyWorldsPage(FamilyWorldsSample sample,
                                   widgets::LearnerComponentServices services, QWidget* parent)
    : QWidget(parent), sample_(std::move(sample)), services_(std::move(services)) {
    setObjectName(QStringLiteral("family-worlds-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#family-worlds-page { background: #101425; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { build(); });
}

void FamilyWorldsPage::build() {
    // deleteLater() leaves the old shell alive until the event loop runs again, so it is taken out
    // of the layout and hidden first; otherwise it would share the page with the new one for a
    // while.
    if (shell_) {
        layout()->removeWidget(shell_);
        shell_->hide();
        shell_->deleteLater();
    }
    const FamilyWorldsSample& sample = sample_;
    const widgets::LearnerComponentServices& services = services_;
    const ui::TessalyCopy copy = ui::TessalyCopy::of(this);
    QPointer<FamilyWorldsPage> self(this);
    // The returned callback keeps the bare `screen` pointer, so pass string literals only: a
    // temporary string would be gone by the time of the tap.
    auto openScreen = [self](const char* screen) {
        return [self, screen] {
            if (auto* navigator = self ? app::Navigator::of(self) : nullptr)
                navigator->pushScreen(QString::fromLatin1(screen));
        };
    };

    // A sample without home data is read as an empty object, so the rest of the method needs no
    // separate path for it. The two references below point into `facts`, which ends with this
    // call; callbacks must therefore capture copies.
    const PlayerHomeLesson facts =
        PlayerHomeLesson::fromPlayerHome(sample.home.value_or(Json::object()));
    const std::optional<LearningProviderIdentity>& provider = facts.card.provider;
    const std::optional<Json>& lesson = facts.card.homeLesson;

    // "/play" with the assignment, as the play hub reads a home lesson.
    QVariantMap play{{QStringLiteral("studentId"), sample.slug},
                     {QStringLiteral("isDoAtHome"), true}};
    // Optional arguments are left out rather than sent empty: with no lesson, franchise or day,
    // the map holds just studentId and isDoAtHome.
    if (lesson)
        play.insert(QStringLiteral("assignmentId"), facts.assignmentId);
    if (facts.franchiseId)
        play.insert(QStringLiteral("franchiseId"), *facts.franchiseId);
    if (facts.assignmentDay)
        play.insert(QStringLiteral("assignmentDay"), *facts.assignmentDay);
    // A copy, so that the play action can be added. This happens before the world is filled in, as
    // w.lessonCard copies the card and would otherwise lack the action.
    HomeLessonCardInput card = facts.card;
    card.onPlay = [self, play] {
        if (auto* navigator = self ? app::Navigator::of(self) : nullptr)
            navigator->pushNamed(QStringLiteral("/play"), play);
    };

    std::optional<LearningWorld> world;
    // There is a world only when the lesson facts name a provider.
    if (provider) {
        LearningWorld w;
        // Tenant and centre together, for example "t1:c7", so two centres of one tenant get
        // different keys.
        w.key = provider->tenantId() + QStringLiteral(":") + facts.centreId;
        w.name = provider->displayName();
        w.logoUrl = provider->logoUrl();
        w.playerName = sample.name;
        const bool ready = facts.ready;
        // A page showing the world writes its status again on a language switch.
        w.relabel = [ready](LearningWorld& world, const QString& language) {
            world.status =
                ui::TessalyCopy(language).text(ready ? QStringLiteral("provider.lessonReady")
                                                     : QStringLiteral("provider.connected"));
        };
        // Writes the first status through the same function that later language switches use, so
        // the wording is chosen in one place.
        w.relabel(w, copy.code());
        w.colour = QColor(0x9B, 0xDC, 0xFF);
        w.provider = provider;
        w.needsAttention = ready;
        w.lessonCard = card;
        world = w;
    }

    KidHomeInput input;
    input.name = sample.name.isEmpty() ? sample.slug : sample.name;
    input.summary = lesson ? copy.text(QStringLiteral("provider.lessonReady")) : QString();
    input.schoolGrade = sample.schoolGrade;
    input.onMissions = openScreen("ZovuHub");
    input.onRewards = openScreen("ZovuHub");
    input.onHero = openScreen("PlayerModeScreen");
    input.onPlay = openScreen("ArcadeScreen");
    // Without a world onWorlds keeps its default. The callback takes its own copy of the world,
    // since the local one is gone by the time it runs.
    if (world) {
        const LearningWorld shown = *world;
        input.onWorlds = [self, shown] {
            if (auto* navigator = self ? app::Navigator::of(self) : nullptr) {
                QVariantMap options;
                ui::putScreenArgument(options, kLearningWorldArgument, shown);
                navigator->pushScreen(kLearningWorldScreen, options);
            }
        };
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(18);
    column->addWidget(new KidHome(input, services, content));
    if (!sample.problem.isEmpty()) {
        auto* problem = new ui::TextLabel(sample.problem);
        // The message is shown as plain text, so any markup in it appears literally instead of
        // being rendered.
        problem->setObjectName(QStringLiteral("family-worlds-problem"));
        problem->setTextFormat(Qt::PlainText);
        problem->setWordWrap(true);
        // fromRgb() ignores the alpha bits and gives an opaque colour; fromRgba() would read this
        // six-digit value as fully transparent.
        problem->setInk(QColor::fromRgb(0xFFBD9A));
        column->addWidget(problem);
    }
    if (world)
        column->addWidget(new LearningWorldBubbles({*world}, services, content));
    // Added with or without a provider or a lesson, unlike the bubbles above.
    column->addWidget(new HomeLessonCard(card, services.transport));
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of `content`, which was created without a parent.
    scroll->setWidget(content);
    content->setObjectName(QStringLiteral("family-worlds-content"));
    content->setStyleSheet(QStringLiteral("#family-worlds-content { background: #101425; }"));
    // The title reuses input.name, which already falls back to the slug when the sample has no
    // name.
    shell_ = new ui::TessalyShell(copy.text(QStringLiteral("worlds")),
                                  ui::isolatedOutsideText(input.name), scroll);
    layout()->addWidget(shell_);
}

} // namespace tessaly::family
