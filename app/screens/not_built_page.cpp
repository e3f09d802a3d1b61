/*
 * Shows a card that says which part of the application is missing, in the current language. The
 * screen name picks the wording from static tables, and the language binding fills the labels
 * again whenever the language changes. Each show event then picks the way out: back when this page
 * lies above another, otherwise sign-out if the opener supplied one. Signing out runs as a
 * coroutine and leaves for the sign-in route only after it has succeeded.
 */
#include "app/screens/not_built_page.h"

#include "app/core/log.h"
#include "app/screens/support/copy_lookup.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::screens {

const std::vector<ui::CopyRow>& notBuiltCopyRows() {
    // Built on the first call and kept until the program ends, so references and pointers to the
    // table stay valid.
    static const std::vector<ui::CopyRow> rows{
        {"notBuilt", kNotBuiltText, "Hierdie deel van Tessaly is nog nie gebou nie"},
        {"notBuiltPart", "{part} is not built yet", "{part} is nog nie gebou nie"},
        {"notBuiltLater", "It comes in a later version of Tessaly.",
         "Dit kom in ’n latere weergawe van Tessaly."},
        {"back", "Back", "Terug"},
        {"signOut", "Sign out", "Meld af"},
    };
    return rows;
}

const std::vector<ui::CopyRow>& notBuiltPartRows() {
    // Several screens may share one part name: each Rocket Run screen has its own row but gives
    // the same heading.
    static const std::vector<ui::CopyRow> rows{
        {"RRMainMenuScreen", "Rocket Run", "Rocket Run"},
        {"RRLevelSelectScreen", "Rocket Run", "Rocket Run"},
        {"RRCalibrationScreen", "Rocket Run", "Rocket Run"},
        {"RRGameScreen", "Rocket Run", "Rocket Run"},
        {"RRResultsScreen", "Rocket Run", "Rocket Run"},
        {"RocketMissionOverviewScreen", "The rocket mission", "Die vuurpylmissie"},
    };
    return rows;
}

// For "RRGameScreen" in English the part is "Rocket Run" and the result "Rocket Run is not built
// yet". A name without a row gets the general sentence, so the raw screen name never reaches the
// user.
QString notBuiltHeading(const QString& screenName, bool afrikaans) {
    const support::CopyLookup parts(notBuiltPartRows(), afrikaans);
    const support::CopyLookup copy(notBuiltCopyRows(), afrikaans);
    const std::optional<QString> part = parts.find(screenName);
    if (!part)
        return copy.text("notBuilt");
    return copy.text("notBuiltPart").replace(QStringLiteral("{part}"), *part);
}

void registerNotBuiltCopy(ui::CopyCatalog& catalog) {
    // Passes the address of a table, which is why both functions must return static storage and
    // not a temporary.
    catalog.add({QStringLiteral("notBuilt"), &notBuiltCopyRows()});
    catalog.add({QStringLiteral("notBuiltParts"), &notBuiltPartRows()});
}

// An empty sign-out means that no sign-out button is created.
NotBuiltPage::NotBuiltPage(const QString& routeName, const QString& screenName, QWidget* parent)
    : NotBuiltPage(routeName, screenName, SignOut{}, parent) {}

NotBuiltPage::NotBuiltPage(const QString& routeName, const QString& screenName, SignOut signOut,
                           QWidget* parent)
    : QWidget(parent), route_(routeName), screen_(screenName), signOut_(std::move(signOut)),
      back_(new QPushButton) {
    setObjectName(QStringLiteral("not-built-page"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // With the stretch of 3 below the card, this puts the card a little above the middle: of 100
    // spare pixels, about 40 go above and 60 below.
    outer->addStretch(2);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("not-built-card"));
    ui::setRole(card, "card");
    // A fixed width keeps the wrapped heading's height right at any text size.
    card->setFixedWidth(520);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(36, 32, 36, 32);
    layout->setSpacing(10);

    auto* brand = new QLabel(QStringLiteral("TESSALY"));
    ui::setRole(brand, "brand");
    brand->setAlignment(Qt::AlignCenter);
    layout->addWidget(brand);

    givenTitle_ = new QLabel;
    givenTitle_->setObjectName(QStringLiteral("not-built-title"));
    ui::setRole(givenTitle_, "heading");
    givenTitle_->setAlignment(Qt::AlignCenter);
    givenTitle_->setWordWrap(true);
    // Stays hidden until setTitle gives it text.
    givenTitle_->hide();
    layout->addWidget(givenTitle_);

    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("not-built-text"));
    ui::setRole(title_, "heading");
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);

    later_ = new QLabel;
    later_->setObjectName(QStringLiteral("not-built-later"));
    ui::setRole(later_, "muted");
    later_->setAlignment(Qt::AlignCenter);
    later_->setWordWrap(true);
    layout->addWidget(later_);
    // The names are for whoever reads the log, not for the person at the screen.
    debugLog(QStringLiteral("[nav] not built yet: route \"") + routeName +
             QStringLiteral("\", screen \"") + screenName + QStringLiteral("\""));

    back_->setObjectName(QStringLiteral("page-back"));
    back_->setVisible(false);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto* nav = app::Navigator::of(this))
            nav->pop();
    });
    layout->addSpacing(8);
    layout->addWidget(back_, 0, Qt::AlignHCenter);

    // The button pointer stays null without a sign-out, so every later use outside runSignOut has
    // to test it.
    if (signOut_) {
        signOutButton_ = new QPushButton;
        signOutButton_->setObjectName(QStringLiteral("not-built-sign-out"));
        connect(signOutButton_, &QPushButton::clicked, this,
                [this] { ui::runOn(this, runSignOut()); });
        layout->addWidget(signOutButton_, 0, Qt::AlignHCenter);
    }

    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(3);

    // Comes after all the widgets are built, because the callback writes to them. The title and
    // button texts are set only here.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& language) {
        const support::CopyLookup copy(notBuiltCopyRows(), language.isAfrikaans());
        title_->setText(notBuiltHeading(screen_, language.isAfrikaans()));
        later_->setText(copy.text("notBuiltLater"));
        // The card sits centred by alignment, which asks no height for its width: reserve the
        // wrapped heading's lines so a longer translation is not cut off.
        title_->setMinimumHeight(title_->heightForWidth(520 - 2 * 36));
        back_->setText(copy.text("back"));
        if (signOutButton_)
            signOutButton_->setText(copy.text("signOut"));
    });
}

void NotBuiltPage::setTitle(const QString& title) {
    // The text goes in first, because heightForWidth measures the current text. The width is 520
    // less two margins of 36, so 448 pixels. An empty title also gives back its reserved height.
    givenTitle_->setText(title);
    givenTitle_->setVisible(!title.isEmpty());
    givenTitle_->setMinimumHeight(title.isEmpty() ? 0 : givenTitle_->heightForWidth(520 - 2 * 36));
}

void NotBuiltPage::showEvent(QShowEvent* event) {
    auto* nav = app::Navigator::of(this);
    // False without a navigator, with nothing to pop, or while another page is on top.
    const bool back = nav && nav->canPop() && nav->currentPage() == this;
    back_->setVisible(back);
    // Signing out from above another page would pass by that page's own way out.
    if (signOutButton_)
        signOutButton_->setVisible(!back);
    QWidget::showEvent(event);
}

async::OwnedTask NotBuiltPage::runSignOut() {
    // Disabled while the sign-out runs, so a second click cannot start another one.
    signOutButton_->setEnabled(false);
    // The copy lives in the coroutine frame, so the callable stays valid while the task is
    // suspended, whatever happens to the member.
    const SignOut signOut = signOut_;
    std::exception_ptr failure;
    try {
        auto run = signOut();
        co_await std::move(run);
    } catch (...) {
        // Kept so that the button can be enabled again before the same exception is passed on to
        // whatever runs this task.
        failure = std::current_exception();
    }
    if (failure) {
        // Still signed in: the page stays, and the notice says why.
        signOutButton_->setEnabled(true);
        std::rethrow_exception(failure);
    }
    // Reached only after a successful sign-out. The button stays disabled, since the whole page
    // stack is being replaced.
    if (auto* nav = app::Navigator::of(this))
        nav->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
}

} // namespace tessaly::screens
