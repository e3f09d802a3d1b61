/*
 * Draws the page of one child: a shell titled with the child's name around two scrolling columns,
 * or a short message once the session's revision is no longer the one the page was made in.
 * rebuild() does all the drawing, called by setInput(), by the revision signal and by the language
 * binding. It throws the whole body away and makes another from input_, so the factories in the
 * input run again each time and have to give a new widget on each call. FamilyLivePart does the
 * same on a smaller scale, replacing one part when its owner calls redraw().
 */
#include "app/screens/family_home/parent_child_overview.h"

#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_look.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/learning_worlds.h"
#include "app/services/scope_changes.h"
#include "app/ui/desktop_workspace.h"
#include "app/ui/language_scope.h"
#include "app/ui/outside_text.h"
#include "app/ui/theme.h"
#include "app/ui/zovu_look.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

QWidget* overviewColumn(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return box;
}

// Runs the factories in order and appends what they make. An empty factory or a null result is
// passed over, so a list may hold parts that have nothing to show at the moment.
void overviewAdd(QWidget* column, const std::vector<FamilyComponent>& parts) {
    for (const FamilyComponent& make : parts)
        if (make)
            if (QWidget* part = make())
                column->layout()->addWidget(part);
}

} // namespace

FamilyLivePart::FamilyLivePart(FamilyComponent make, QWidget* parent)
    : QWidget(parent), make_(std::move(make)) {
    setObjectName(QStringLiteral("family-live-part"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The factory already runs during construction, so whatever it reads has to be ready before
    // this object is made.
    redraw();
}

// The old part leaves the layout and is hidden at once but deleted from the event loop, because
// the redraw may have been started by a signal of that very part. The factory must not return the
// widget it gave before, as that one is already marked for deletion. With no part the whole widget
// hides, so the layout around it keeps no spacing for it.
void FamilyLivePart::redraw() {
    if (current_) {
        layout()->removeWidget(current_);
        current_->hide();
        current_->deleteLater();
    }
    current_ = make_ ? make_() : nullptr;
    if (current_)
        layout()->addWidget(current_);
    // Shown only inside its page: a part without a parent would open as a window of its own.
    if (!current_)
        hide();
    else if (isHidden() && parentWidget())
        show();
}

ParentChildOverview::ParentChildOverview(ParentChildOverviewInput input,
                                         widgets::LearnerComponentServices services,
                                         QWidget* parent)
    : QWidget(parent), input_(std::move(input)), services_(std::move(services)),
      revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("parent-child-overview"));
    holder_ = new QVBoxLayout(this);
    holder_->setContentsMargins(0, 0, 0, 0);
    // The constructor does not call rebuild() itself: a first drawing comes from the language
    // callback below, from setInput() or from this signal.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this] { rebuild(); });
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { rebuild(); });
}

// The scroll value is read from the old body before rebuild() discards it. If the session has
// changed, the new body has no scroll area and the value is dropped.
void ParentChildOverview::setInput(ParentChildOverviewInput input) {
    input_ = std::move(input);
    int scrolled = 0;
    if (body_)
        if (auto* scroll = body_->findChild<QScrollArea*>(QStringLiteral("parent-child-scroll")))
            scrolled = scroll->verticalScrollBar()->value();
    rebuild();
    if (body_ && scrolled > 0)
        if (auto* scroll = body_->findChild<QScrollArea*>(QStringLiteral("parent-child-scroll"))) {
            // The new body has its height once it is laid out.
            QPointer<QScrollArea> kept(scroll);
            // Set right away, a value of 600 would be cut to the bar's present range, which may
            // still end at 0.
            QTimer::singleShot(0, scroll, [kept, scrolled] {
                if (kept)
                    kept->verticalScrollBar()->setValue(scrolled);
            });
        }
}

// The revision is compared before anything in input_ is used, so after a change of session neither
// the child's name nor a factory of the old input reaches the screen.
void ParentChildOverview::rebuild() {
    if (body_) {
        holder_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    changed_ = revision_ != SessionScopeChanges::revision();
    ZovuShellOptions options;
    if (changed_) {
        // Not translated: the scope that chose the language has gone.
        auto* text = new QLabel(QStringLiteral("Your account changed. Reopen your player’s card."));
        text->setObjectName(QStringLiteral("parent-child-changed"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        options.title = QStringLiteral("Your team");
        options.body = text;
    } else {
        options.title = ui::isolatedOutsideText(input_.name);
        // The shell does not scroll its body; a long overview must not grow the window.
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("parent-child-scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        QWidget* overview = buildOverview();
        overview->setAutoFillBackground(false);
        scroll->setWidget(overview);
        // The scroll area, its direct children and the columns are found by object name, so that
        // the backdrop shows through them. The names set here and in buildOverview() have to stay
        // the same as in this selector.
        scroll->setStyleSheet(QStringLiteral(
            "#parent-child-scroll, #parent-child-scroll > QWidget, #parent-child-columns "
            "{ background: transparent; }"));
        options.body = scroll;
        options.maxContentWidth = 1440;
    }
    auto* shell = new ZovuShell(std::move(options));
    auto* page = new ZovuBackdrop(shell);
    ZovuLook::applyTo(page);
    body_ = page;
    holder_->addWidget(page);
}

// The headings for "Right now", the worlds and the profile depend on their lists being non-empty,
// while the product and team headings stand even over an empty list. A non-empty list whose
// factories all return null still gets its heading.
QWidget* ParentChildOverview::buildOverview() {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    QWidget* first = overviewColumn(this);
    first->setObjectName(QStringLiteral("parent-child-first"));
    QWidget* portrait = input_.portrait ? input_.portrait() : nullptr;
    first->layout()->addWidget(new FamilyIdentity(
        services_, portrait, input_.name,
        input_.avatar.isEmpty() ? std::nullopt : std::optional<QString>(input_.avatar),
        input_.subtitle, std::nullopt, first));
    if (input_.wallet)
        if (QWidget* wallet = input_.wallet())
            first->layout()->addWidget(wallet);
    // addSpacing() belongs to QBoxLayout, not QLayout; the cast holds because overviewColumn()
    // gives its box a QVBoxLayout.
    static_cast<QVBoxLayout*>(first->layout())->addSpacing(12);
    auto* play = new FamilyActionCard(
        copy.text(QStringLiteral("Play as kid")),
        copy.text(QStringLiteral("Their own Kid Mode. Return with Parent Mode.")),
        ui::glyphIcon(QStringLiteral("▶"), 24, QColor::fromRgba(zovu::kDeep)), input_.onPlayAsKid,
        QColor::fromRgba(zovu::kLime));
    play->setObjectName(QStringLiteral("parent-child-play-as-kid"));
    first->layout()->addWidget(play);
    if (!input_.rightNow.empty()) {
        first->layout()->addWidget(new ZovuSection(copy.text(QStringLiteral("Right now"))));
        overviewAdd(first, input_.rightNow);
    }
    if (!input_.worlds.empty()) {
        // The product's own name for the worlds, in both languages.
        first->layout()->addWidget(new ZovuSection(QStringLiteral("Learning Worlds")));
        first->layout()->addWidget(new LearningWorldBubbles(input_.worlds, services_, first));
    }
    // The stretch takes the spare height, so in the shorter column the parts stay together at the
    // top.
    static_cast<QVBoxLayout*>(first->layout())->addStretch(1);

    QWidget* second = overviewColumn(this);
    second->setObjectName(QStringLiteral("parent-child-second"));
    second->layout()->addWidget(new ZovuSection(QStringLiteral("Tessaly")));
    overviewAdd(second, input_.productCards);
    second->layout()->addWidget(new ZovuSection(copy.text(QStringLiteral("My Team"))));
    overviewAdd(second, input_.teamCards);
    if (!input_.profileCards.empty()) {
        second->layout()->addWidget(
            new ZovuSection(copy.text(QStringLiteral("Profile & options"))));
        overviewAdd(second, input_.profileCards);
    }
    static_cast<QVBoxLayout*>(second->layout())->addStretch(1);

    auto* columns = new ui::DesktopColumns(first, second, 1, 2);
    columns->setObjectName(QStringLiteral("parent-child-columns"));
    return columns;
}

} // namespace tessaly::family
