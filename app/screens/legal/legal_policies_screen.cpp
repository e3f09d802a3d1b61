/*
 * Builds a page of links to the published policies and opens the chosen one outside the app. A
 * static table holds the wording in two languages; legalPolicies() joins fixed paths to a host,
 * and the screen makes one link widget per policy. A click runs the link's coroutine, which checks
 * the address, awaits the launcher and shows a notice if nothing opened.
 */
#include "app/screens/legal/legal_policies_screen.h"

#include "app/core/log.h"
#include "app/ui/screen_task.h"
#include "app/ui/scrolling_page.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>
#include <stdexcept>

namespace tessaly::legal {
namespace {

// The search compares characters, not pointers, because callers also pass keys held in temporary
// buffers. An unknown key comes back as the text itself, so a missing row shows up on screen.
QString text(const QWidget* context, const char* key) {
    const bool afrikaans = ui::TessalyCopy::of(context).isAfrikaans();
    for (const ui::CopyRow& row : legalCopyRows())
        if (std::strcmp(row.key, key) == 0)
            return QString::fromUtf8(afrikaans ? row.afrikaans : row.english);
    return QString::fromUtf8(key);
}

} // namespace

const std::vector<ui::CopyRow>& legalCopyRows() {
    // Static because registerLegalCopy() hands out the table's address, which must stay valid
    // after the call returns.
    static const std::vector<ui::CopyRow> rows{
        {"title", "Legal & Policies", "Regs & Beleide"},
        {"intro", "Read the current Tessaly policies on the Corvanta website.",
         "Lees die huidige Tessaly-beleide op die Corvanta-webwerf."},
        {"terms", "Terms & Conditions", "Bepalings & Voorwaardes"},
        {"privacy", "Privacy Policy", "Privaatheidsbeleid"},
        {"refund", "Refund Policy", "Terugbetalingsbeleid"},
        {"cancellation", "Cancellation Policy", "Kansellasiebeleid"},
        {"software", "Centre–Parent–Student Software Policy",
         "Sentrum–Ouer–Leerder-sagtewarebeleid"},
        {"failed", "Could not open this policy. Please try again.",
         "Kon nie hierdie beleid oopmaak nie. Probeer asseblief weer."},
    };
    return rows;
}

void registerLegalCopy(ui::CopyCatalog& catalog) {
    catalog.add({QStringLiteral("legal"), &legalCopyRows()});
}

std::vector<LegalPolicy> legalPolicies(const QString& host) {
    QString base = host.isEmpty() ? QString::fromUtf8(TESSALY_POLICIES_BASE_URL) : host;
    // Each path starts with a slash, so trailing ones are cut: "host//" becomes "host", then
    // "host/tessaly-terms/". A host made only of slashes leaves a bare path without a scheme,
    // which LegalPolicyLink::open() refuses.
    while (base.endsWith(u'/'))
        base.chop(1);
    const std::pair<const char*, const char*> rows[] = {
        {"terms", "/tessaly-terms/"},
        {"privacy", "/tessaly-privacy-policy/"},
        {"refund", "/tessaly-refund-policy/"},
        {"cancellation", "/tessaly-cancelation-policy/"},
        {"software", "/tessaly-tenant-parent-student-policy/"},
    };
    std::vector<LegalPolicy> out;
    for (const auto& [key, path] : rows)
        out.push_back({QString::fromLatin1(key), text(nullptr, key), base + QLatin1String(path)});
    return out;
}

// True means the system accepted the request to open the address, not that the page loaded.
QCoro::Task<bool> launchLegalPolicy(QUrl url) {
    const bool opened = QDesktopServices::openUrl(url);
    co_return opened;
}

LegalPolicyLink::LegalPolicyLink(LegalPolicy policy, PolicyLauncher launch, QWidget* parent)
    : QWidget(parent), policy_(std::move(policy)), launch_(std::move(launch)) {
    // Without this check an empty launcher would throw on each click inside open(), where the
    // catch would make it look like a page that failed to open.
    if (!launch_)
        throw std::invalid_argument("a policy link needs a launch function");
    setObjectName(QStringLiteral("legal-policy-") + policy_.key);
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A lone "&" would mark a shortcut and vanish from the label.
    auto* button = new QPushButton(style()->standardIcon(QStyle::SP_TitleBarNormalButton),
                                   text(this, policy_.key.toLatin1().constData())
                                       .replace(QLatin1Char('&'), QStringLiteral("&&")),
                                   this);
    button->setObjectName(QStringLiteral("legal-policy-button-") + policy_.key);
    button->setIconSize(QSize(16, 16));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; color: #2563eb;"));
    row->addWidget(button, 0, Qt::AlignLeft);
    connect(button, &QPushButton::clicked, this, [this] { ui::runOn(this, open()); });
}

async::OwnedTask LegalPolicyLink::open() {
    const QUrl url(policy_.url, QUrl::StrictMode);
    bool opened = false;
    if (url.isValid() && !url.scheme().isEmpty()) {
        try {
            // The copy stays in the coroutine frame, so a launcher that is a lambda coroutine
            // keeps its captures alive while it is suspended.
            const auto launch = launch_;
            auto run = launch(url);
            opened = co_await std::move(run);
        } catch (...) {
            debugLog(QStringLiteral("[legal] a policy did not open: ") +
                     logErrorText(std::current_exception()));
        }
    }
    // A malformed address, a launcher that threw and one that yielded false all end here with the
    // same notice.
    if (!opened) {
        auto* notices = ui::SnackBarHost::of(this);
        if (!notices)
            notices = new ui::SnackBarHost(window());
        notices->clearNotices();
        notices->showNotice(text(this, "failed"), ui::kFailureNoticeMs);
    }
}

LegalPoliciesScreen::LegalPoliciesScreen(PolicyLauncher launch, std::vector<LegalPolicy> policies,
                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("legal-policies"));
    const ui::ScrollingPage page =
        ui::addScrollingPage(this, text(this, "title"), QStringLiteral("legal-policies-title"), 16);
    auto* intro = new QLabel(text(this, "intro"), page.body);
    intro->setWordWrap(true);
    page.column->addWidget(intro);
    // Each link gets its own copy of launch, so it must not be moved inside the loop; the policies
    // are moved because the vector belongs to this constructor.
    for (auto& policy : policies)
        page.column->addWidget(new LegalPolicyLink(std::move(policy), launch, page.body), 0,
                               Qt::AlignLeft);
    page.column->addStretch();
}

} // namespace tessaly::legal
