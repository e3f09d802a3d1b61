/*
 * Shows a bar, and at times a cover, around the app's content while a child's session runs on a
 * parent's phone. Each refresh() compares the vault's record with the current session token, and
 * store() keeps the result, redraws through apply() and signals a change. Refreshes start at
 * construction, on each scope revision and after a return attempt, so they can overlap; a
 * generation counter lets just the newest one store. The Parent Mode button runs the return
 * action, while the cover's button clears the session and then opens login. Coroutines hold the
 * boundary through a QPointer, because it may be destroyed while they wait.
 */
#include "app/screens/family_kid_mode/shared_phone_boundary.h"

#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/features/family_kid_mode/shared_phone_session.h"
#include "app/screens/family_kid_mode/kid_mode_copy.h"
#include "app/screens/family_kid_mode/shared_phone_actions.h"
#include "app/services/scope_changes.h"
#include "app/services/shared_phone_vault.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_auth.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::family {
namespace {

// The record's value at `key` when it is a non-empty string.
std::optional<QString> boundaryRecordText(const Json& record, const char* key) {
    // The order matters: the key is looked up on an object alone, and its type is read once the
    // key is known to exist. A missing key, a non-string and an empty string all give the same
    // answer, nothing.
    if (!record.is_object() || !record.contains(key) || !record[key].is_string())
        return std::nullopt;
    const QString text = json::toQString(record[key]);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The defaults are the answer for a failed check: every early return in readBoundary() hands them
// back unchanged, so the boundary is inactive and the wording stays on PIN protection.
struct BoundaryReading {
    bool active = false;
    bool pinProtected = true;
};

// Activates the boundary when every check passes, and otherwise returns the defaults. The
// synchronous checks come first, so a reading they turn down ends without a call to the vault.
QCoro::Task<BoundaryReading> readBoundary() {
    BoundaryReading reading;
    const bool settled =
        SessionScopeChanges::pendingCredentialChanges() == 0 && !SessionScopeChanges::signedOut();
    // While credentials are changing or the user is signed out, the reading stops here, unless a
    // protected return is pending. With one change pending and no such return the result is
    // inactive; with the return pending the checks go on, which is what allows refresh() to show
    // the cover.
    if (!settled && !SessionScopeChanges::protectedReturnPending())
        co_return reading;
    if (TessalySessionAuth::instance().isRejected())
        co_return reading;
    auto lockedTask = SharedPhoneVault::locked();
    if (!co_await std::move(lockedTask))
        co_return reading;
    auto readTask = SharedPhoneVault::read();
    const std::optional<Json> record = co_await std::move(readTask);
    auto bearerTask = TessalySessionAuth::currentToken();
    const std::optional<QString> bearer = co_await std::move(bearerTask);
    if (!record || !bearer || !playerCredential(*bearer))
        co_return reading;
    // The record must belong to the session now in use: its childToken has to equal the bearer
    // token. A missing childToken is an empty optional, which never equals a string, so it fails
    // too. The parent's token and session id need only be present and non-empty.
    if (boundaryRecordText(*record, "childToken") != *bearer ||
        !boundaryRecordText(*record, "parentToken") ||
        !boundaryRecordText(*record, "parentSessionId"))
        co_return reading;
    reading.active = true;
    // The record is known to be an object here, since boundaryRecordText() finds nothing in any
    // other kind. Just the exact text "none" selects the one-tap wording; any other text keeps the
    // PIN wording.
    reading.pinProtected = json::toQString(record->value("returnProtection", Json())) != u"none";
    co_return reading;
}

// Used by runSignInAgain() when no replacement has been set in signInAgain_.
QCoro::Task<void> boundaryDefaultSignInAgain() {
    auto clear = LocalSessionCleanup::clearAuthSession();
    co_await std::move(clear);
}

QCoro::Task<void> boundaryRefreshLater(QPointer<SharedPhoneBoundary> self) {
    if (!self)
        co_return;
    auto refresh = self->refresh();
    co_await std::move(refresh);
}

} // namespace

SharedPhoneBoundary::SharedPhoneBoundary(app::NavigatorKey& navigatorKey, QWidget* child,
                                         QWidget* parent)
    : QWidget(parent), key_(navigatorKey), cloud_(std::make_shared<NoCloudSignIn>()) {
    setObjectName(QStringLiteral("shared-phone-boundary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("kid-mode-bar"));
    bar_->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the teal background on the bar itself; a bare declaration would also
    // reach its child widgets.
    bar_->setStyleSheet(QStringLiteral("#kid-mode-bar { background: #0f766e; }"
                                       "#kid-mode-bar QLabel { color: white; }"));
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(16, 6, 12, 6);
    barLayout->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(bar_);
    title->setObjectName(QStringLiteral("kid-mode-bar-title"));
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    barLine_ = new QLabel(bar_);
    barLine_->setObjectName(QStringLiteral("kid-mode-bar-protection"));
    barLine_->setTextFormat(Qt::PlainText);
    titles->addWidget(title);
    titles->addWidget(barLine_);
    barLayout->addLayout(titles);
    barLayout->addStretch(1);
    parentMode_ = new QPushButton(bar_);
    parentMode_->setObjectName(QStringLiteral("kid-mode-parent-mode"));
    parentMode_->setIcon(kidModeGlyphIcon(QStringLiteral("\U0001F464")));
    parentMode_->setCursor(Qt::PointingHandCursor);
    parentMode_->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #115e59; border-radius: 14px; "
                       "padding: 6px 14px; font-weight: 600; }"
                       "QPushButton:disabled { color: #6b7280; }"));
    connect(parentMode_, &QPushButton::clicked, this, [this] { startReturn(); });
    barLayout->addWidget(parentMode_);
    bar_->hide();
    layout->addWidget(bar_);

    // Without a child an empty widget takes its place, so the layout and the cover work the same
    // way.
    content_ = child ? child : new QWidget;
    // The cover lies over the content only, so the bar's Parent Mode stays reachable.
    auto* covered = new widgets::OverlayLayout;
    layout->addLayout(covered, 1);
    covered->addWidget(content_);
    cover_ = new QWidget(this);
    cover_->setObjectName(QStringLiteral("kid-mode-return-cover"));
    cover_->setAttribute(Qt::WA_StyledBackground);
    cover_->setStyleSheet(QStringLiteral("#kid-mode-return-cover { background: #f8fafc; }"));
    auto* coverLayout = new QVBoxLayout(cover_);
    coverLayout->setContentsMargins(32, 32, 32, 32);
    coverLayout->setSpacing(14);
    coverLayout->addStretch(1);
    auto* lock = new QLabel(QStringLiteral("\U0001F512"), cover_);
    lock->setObjectName(QStringLiteral("kid-mode-cover-lock"));
    lock->setAlignment(Qt::AlignCenter);
    QFont big = lock->font();
    big.setPointSizeF(36);
    lock->setFont(big);
    auto* coverTitle = new QLabel(cover_);
    coverTitle->setObjectName(QStringLiteral("kid-mode-cover-title"));
    coverTitle->setTextFormat(Qt::PlainText);
    coverTitle->setAlignment(Qt::AlignCenter);
    QFont heading = coverTitle->font();
    heading.setPointSizeF(17);
    heading.setBold(true);
    coverTitle->setFont(heading);
    auto* coverText = new QLabel(cover_);
    coverText->setObjectName(QStringLiteral("kid-mode-cover-text"));
    coverText->setTextFormat(Qt::PlainText);
    coverText->setAlignment(Qt::AlignCenter);
    coverText->setWordWrap(true);
    coverText->setMaximumWidth(520);
    auto* signIn = new QPushButton(cover_);
    signIn->setObjectName(QStringLiteral("kid-mode-cover-sign-in"));
    signIn->setCursor(Qt::PointingHandCursor);
    signIn->setStyleSheet(QStringLiteral("QPushButton { background: #0f766e; color: white; "
                                         "border-radius: 10px; padding: 9px 18px; }"));
    connect(signIn, &QPushButton::clicked, this, [this] { startSignInAgain(); });
    coverLayout->addWidget(lock);
    coverLayout->addWidget(coverTitle);
    coverLayout->addWidget(coverText, 0, Qt::AlignHCenter);
    coverLayout->addWidget(signIn, 0, Qt::AlignHCenter);
    coverLayout->addStretch(2);
    cover_->hide();
    covered->addWidget(cover_);

    // The revision number is ignored because refresh() reads the whole state again. Having this
    // object as the connection's context ends the connection when the boundary is destroyed.
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            [this](int) {
                async::detach(QStringLiteral("kid mode boundary"),
                              boundaryRefreshLater(QPointer<SharedPhoneBoundary>(this)));
            });
    // Must follow the creation of the labels, buttons and cover, because apply() uses all of them.
    // It fills in the texts before the first reading arrives.
    apply();
    async::detach(QStringLiteral("kid mode boundary"),
                  boundaryRefreshLater(QPointer<SharedPhoneBoundary>(this)));
}

SharedPhoneBoundary::~SharedPhoneBoundary() {
    // Makes a refresh that is still waiting out of date, so it no longer matches the generation it
    // started with.
    ++generation_;
}

// Looks through the context and its ancestors first, then searches the context's window. Returns
// null for a null context or when neither search finds a boundary.
SharedPhoneBoundary* SharedPhoneBoundary::of(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* boundary = qobject_cast<SharedPhoneBoundary*>(const_cast<QWidget*>(w)))
            return boundary;
    // A dialog's layer lies over the whole window, beside the boundary rather than in it.
    if (context && context->window())
        return context->window()->findChild<SharedPhoneBoundary*>();
    return nullptr;
}

void SharedPhoneBoundary::setCloudSession(std::shared_ptr<ParentCloudSession> cloud) {
    // Null is replaced by NoCloudSignIn, as in the constructor, so cloudSession() has an object to
    // return either way.
    cloud_ = cloud ? std::move(cloud) : std::make_shared<NoCloudSignIn>();
}

std::shared_ptr<ParentCloudSession> SharedPhoneBoundary::cloudSession() const {
    return cloud_;
}

QCoro::Task<void> SharedPhoneBoundary::refresh() {
    QPointer<SharedPhoneBoundary> self(this);
    // If refresh 4 is still waiting when refresh 5 starts, generation_ is 5 by the time 4 resumes,
    // and 4 drops its reading. Without this, a slow old reading could overwrite a newer one.
    const int generation = ++generation_;
    BoundaryReading reading;
    try {
        auto read = readBoundary();
        reading = co_await std::move(read);
    } catch (...) {
        // An unreadable vault or session leaves the boundary inactive.
        reading = {};
    }
    if (!self || self->generation_ != generation)
        co_return;
    // The pending flag is read after the waiting is over, so it is current at the moment of
    // storing. It counts only together with an active reading.
    self->store(reading.active, reading.pinProtected,
                reading.active && SessionScopeChanges::protectedReturnPending());
}

void SharedPhoneBoundary::store(bool active, bool pinProtected, bool returnPending) {
    // An unchanged reading causes no redraw and no signal, so frequent revisions don't disturb
    // listeners. returning_ isn't part of this comparison; the code that changes it calls apply()
    // and emits stateChanged itself.
    if (active == active_ && pinProtected == pinProtected_ && returnPending == returnPending_)
        return;
    active_ = active;
    pinProtected_ = pinProtected;
    returnPending_ = returnPending;
    apply();
    Q_EMIT stateChanged();
}

// Derives every text and visibility from the stored flags, so it can be called at any time after
// construction. The object names looked up here must stay the same as those set in the
// constructor.
void SharedPhoneBoundary::apply() {
    findChild<QLabel*>(QStringLiteral("kid-mode-bar-title"))
        ->setText(kidModeText(this, QStringLiteral("Kid Mode")));
    barLine_->setText(kidModeText(this, pinProtected_ ? QStringLiteral("PIN protected")
                                                      : QStringLiteral("One-tap return")));
    parentMode_->setText(kidModeText(this, returning_ ? QStringLiteral("Returning…")
                                                      : QStringLiteral("Parent Mode")));
    parentMode_->setEnabled(!returning_);
    findChild<QLabel*>(QStringLiteral("kid-mode-cover-title"))
        ->setText(kidModeText(this, QStringLiteral("Finish returning to Parent Mode")));
    findChild<QLabel*>(QStringLiteral("kid-mode-cover-text"))
        ->setText(kidModeText(this, QStringLiteral("Your account stays protected. Connect to the "
                                                   "internet, then tap Parent Mode above to try "
                                                   "again.")));
    findChild<QPushButton*>(QStringLiteral("kid-mode-cover-sign-in"))
        ->setText(kidModeText(this, QStringLiteral("Sign in again")));
    bar_->setVisible(active_);
    // The cover shows for a pending return that nobody is carrying out. Tapping Parent Mode sets
    // returning_ and hides it; if the attempt ends with the return still pending, it comes back.
    const bool covered = active_ && returnPending_ && !returning_;
    if (covered)
        cover_->raise();
    cover_->setVisible(covered);
}

void SharedPhoneBoundary::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        apply();
}

void SharedPhoneBoundary::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The language scope is placed around the boundary after it is made.
    if (followsLanguage_)
        return;
    if (auto* scope = ui::TessalyLanguageScope::of(this)) {
        followsLanguage_ = true;
        connect(scope, &ui::TessalyLanguageScope::codeChanged, this, [this] { apply(); });
        apply();
    }
}

void SharedPhoneBoundary::startReturn() {
    if (returning_ || !active_ || !key_.context())
        return;
    // Set before the coroutine starts, so a second tap is refused by the check above while the
    // first return is running.
    returning_ = true;
    apply();
    Q_EMIT stateChanged();
    async::detach(QStringLiteral("kid mode return"),
                  runReturn(QPointer<SharedPhoneBoundary>(this)));
}

QCoro::Task<void> SharedPhoneBoundary::runReturn(QPointer<SharedPhoneBoundary> self) {
    QWidget* context = self->key_.context();
    // Copied into the coroutine, so the callable lives until the return ends even if the boundary
    // is destroyed meanwhile.
    ReturnAction action = self->returnAction_;
    try {
        if (action) {
            auto run = action(context);
            co_await std::move(run);
        } else {
            auto run = exitSharedPhone(context);
            co_await std::move(run);
        }
    } catch (...) {
        // exitSharedPhone reports its own failures; a replaced action's failure ends the same way.
    }
    // A return can replace the routes and destroy the boundary, so self has to be tested again
    // after the wait.
    if (!self)
        co_return;
    // Reached after success and failure alike, because the catch above swallows exceptions;
    // otherwise the button would stay disabled. The refresh that follows then finds out whether
    // Kid Mode is still active.
    self->returning_ = false;
    self->apply();
    Q_EMIT self->stateChanged();
    auto refresh = self->refresh();
    co_await std::move(refresh);
}

void SharedPhoneBoundary::startSignInAgain() {
    async::detach(QStringLiteral("kid mode sign in again"),
                  runSignInAgain(QPointer<SharedPhoneBoundary>(this)));
}

// Login opens after the clearing has finished, so the login page doesn't start with the old
// session in place. An exception while clearing leaves the coroutine before toLogin().
QCoro::Task<void> SharedPhoneBoundary::runSignInAgain(QPointer<SharedPhoneBoundary> self) {
    SignInAgain clear = self->signInAgain_;
    if (clear) {
        auto run = clear();
        co_await std::move(run);
    } else {
        auto run = boundaryDefaultSignInAgain();
        co_await std::move(run);
    }
    if (!self)
        co_return;
    self->toLogin();
}

void SharedPhoneBoundary::toLogin() {
    // A navigation callback, when set, replaces the default route entirely. Without one, login
    // becomes the only route, and nothing happens if the key has no navigator.
    if (navigation_.toLogin) {
        navigation_.toLogin(key_);
        return;
    }
    if (app::Navigator* nav = key_.navigator())
        nav->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
}

void SharedPhoneBoundary::toParentDashboard(QWidget* context, bool showAffiliationCard,
                                            std::optional<QString> franchiseId) {
    if (navigation_.toParentDashboard) {
        navigation_.toParentDashboard(context, showAffiliationCard, std::move(franchiseId));
        return;
    }
    defaultParentDashboard(context, std::move(franchiseId));
}

void SharedPhoneBoundary::defaultParentDashboard(QWidget* context,
                                                 std::optional<QString> franchiseId) {
    // The flag follows from the id: with a franchiseId the arguments hold that id and
    // showAffiliationCard true; without one they hold just showAffiliationCard false.
    const bool showAffiliationCard = franchiseId.has_value();
    app::Navigator* nav = app::Navigator::of(context);
    if (!nav)
        return;
    QVariantMap arguments;
    if (franchiseId)
        arguments.insert(QStringLiteral("franchiseId"), *franchiseId);
    arguments.insert(QStringLiteral("showAffiliationCard"), showAffiliationCard);
    nav->pushNamedAndRemoveAll(QStringLiteral("/parentDashboard"), arguments);
}

// Follows the stored reading, so it stays true during a running or pending return until a refresh
// stores an inactive one. Without a boundary it is false.
bool SharedPhoneReturnScope::visibleOf(const QWidget* context) {
    const SharedPhoneBoundary* boundary = SharedPhoneBoundary::of(context);
    return boundary && boundary->active();
}

} // namespace tessaly::family
