/*
 * Shows which product version is installed and lets the user ask the host program to look for
 * updates. The constructor builds the widgets, draws the starting state and then sets off the
 * version read, while a click on the button sets off an update check. Both coroutines put their
 * outcome into fields of the screen and then call render(), which turns those fields into label
 * texts and the button state. The two runs write different fields, so either may finish first
 * without disturbing the other.
 */
#include "app/screens/account/desktop_updates_screen.h"

#include "app/core/log.h"
#include "app/screens/account/account_copy.h"
#include "app/ui/screen_task.h"
#include "app/ui/scrolling_page.h"
#include "app/ui/theme.h"

#include <QCoro/QCoroFuture>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::screens {
namespace {

// Takes the future by value, so the coroutine frame owns it while it waits, and gives check() a
// task that it can move into its own co_await.
QCoro::Task<engine::MethodReply> replyOf(QFuture<engine::MethodReply> future) {
    const engine::MethodReply reply = co_await future;
    co_return reply;
}

} // namespace

// Only the first plus counts: "2.4.0+17" becomes version "2.4.0" and build "17", and "1.0+a+b"
// keeps "a+b" as the build.
InstalledVersion InstalledVersion::fromProductVersion(const QString& productVersion) {
    const qsizetype plus = productVersion.indexOf(QLatin1Char('+'));
    // Without a plus the whole text, even an empty one, is the version and the build stays empty.
    if (plus < 0)
        return {productVersion, QString()};
    return {productVersion.left(plus), productVersion.mid(plus + 1)};
}

// Tests the callbacks up front, so a missing one fails when the screen is built and not halfway
// through a coroutine. If both are missing, the message names only productVersion.
void DesktopUpdatesServices::check() const {
    const char* missing = !productVersion ? "productVersion"
                          : !callUpdates  ? "callUpdates"
                                          : nullptr;
    if (missing)
        throw std::invalid_argument(std::string("desktop updates services lack ") + missing);
}

DesktopUpdatesScreen::DesktopUpdatesScreen(std::shared_ptr<const DesktopUpdatesServices> services,
                                           QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    // The parameter has been moved from by now, so the member is tested, and this has to come
    // before services_->check() dereferences it.
    if (!services_)
        throw std::invalid_argument("DesktopUpdatesScreen needs its services");
    services_->check();
    setObjectName(QStringLiteral("desktop-updates"));

    const ui::ScrollingPage page = ui::addScrollingPage(
        this, accountText(this, "updates.title"), QStringLiteral("desktop-updates-title"), 16);
    QWidget* body = page.body;
    QVBoxLayout* column = page.column;

    auto* product = new QLabel(accountText(this, "updates.product"), body);
    product->setObjectName(QStringLiteral("desktop-updates-product"));
    ui::setTextSize(product, 22, false);
    column->addWidget(product);

    versionLabel_ = new QLabel(body);
    versionLabel_->setObjectName(QStringLiteral("desktop-updates-version"));
    versionLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(versionLabel_);

    checkButton_ = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                   accountText(this, "updates.check"), body);
    checkButton_->setObjectName(QStringLiteral("desktop-updates-check"));
    checkButton_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    column->addWidget(checkButton_);
    // check() does not test checking_ itself, so this condition is what keeps a second check from
    // starting during the first.
    connect(checkButton_, &QPushButton::clicked, this, [this] {
        if (!checking_)
            ui::runOn(this, check());
    });

    messageLabel_ = new QLabel(body);
    messageLabel_->setObjectName(QStringLiteral("desktop-updates-message"));
    messageLabel_->setWordWrap(true);
    column->addWidget(messageLabel_);
    column->addStretch();

    // Needs the version label, button and message label to exist already. Drawing before the read
    // starts puts the "reading" text on screen while the answer is pending.
    render();
    ui::runOn(this, readVersion());
}

async::OwnedTask DesktopUpdatesScreen::readVersion() {
    // The local copy of the shared pointer keeps the services alive for as long as this coroutine
    // is suspended.
    const auto services = services_;
    try {
        auto reading = services->productVersion();
        const QString product = co_await std::move(reading);
        version_ = InstalledVersion::fromProductVersion(product);
        versionState_ = VersionState::Read;
    } catch (...) {
        // A failed read ends here: it is logged and becomes the "unavailable" text, and nothing is
        // thrown on to the runner, unlike a failure in check().
        debugLog(QStringLiteral("[updates] installed version unreadable: ") +
                 logErrorText(std::current_exception()));
        versionState_ = VersionState::Failed;
    }
    render();
}

async::OwnedTask DesktopUpdatesScreen::check() {
    // Set and drawn before the first co_await, so the button is disabled and the previous result
    // is gone while the host is being asked.
    checking_ = true;
    message_.reset();
    render();
    const auto services = services_;
    // Holds the exception until the state has been restored. Throwing straight out of the try
    // block would leave checking_ true and the button disabled.
    std::exception_ptr failure;
    try {
        auto call = replyOf(services->callUpdates(QStringLiteral("check")));
        const engine::MethodReply reply = co_await std::move(call);
        // Each kind of reply gets its own message. For an error, the host's code goes to the log
        // and the user sees a general text.
        switch (reply.kind) {
        case engine::MethodReply::Kind::Success:
            message_ = accountText(this, "updates.opened");
            break;
        case engine::MethodReply::Kind::Error:
            debugLog(QStringLiteral("[updates] the host answered ") + reply.errorCode);
            message_ = accountText(this, "updates.failed");
            break;
        case engine::MethodReply::Kind::NotImplemented:
            message_ = accountText(this, "updates.no.handler");
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    checking_ = false;
    render();
    // Passed on to whatever runs the task. message_ is still empty from the reset above, so the
    // screen shows no result of its own in this case.
    if (failure)
        std::rethrow_exception(failure);
}

// Works from the fields alone, so it can be called again after any change to them.
void DesktopUpdatesScreen::render() {
    switch (versionState_) {
    case VersionState::Reading:
        versionLabel_->setText(accountText(this, "updates.reading"));
        break;
    case VersionState::Failed:
        versionLabel_->setText(accountText(this, "updates.unavailable"));
        break;
    case VersionState::Read:
        // Version "2.4.0" with build "17" gives two lines, each behind its own caption. An empty
        // build leaves the second line with the caption alone.
        versionLabel_->setText(accountText(this, "updates.version") + version_.version +
                               QLatin1Char('\n') + accountText(this, "updates.build") +
                               version_.build);
        break;
    }
    checkButton_->setEnabled(!checking_);
    messageLabel_->setVisible(message_.has_value());
    messageLabel_->setText(message_.value_or(QString()));
}

} // namespace tessaly::screens
