#pragma once

#include "app/core/copy_tables.h"
#include "app/core/owned_task.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <vector>

namespace tessaly::legal {

struct LegalPolicy {
    QString key;
    QString title;
    QString url; // the page's address on the policies' host
};

// The five published policies in the order they are listed, on the given host (the build
// setting unless a test names another).
std::vector<LegalPolicy> legalPolicies(const QString& host = {});

// Opens an address and yields whether it opened.
using PolicyLauncher = std::function<QCoro::Task<bool>(QUrl)>;
// Opens the address in the browser.
QCoro::Task<bool> launchLegalPolicy(QUrl url);

// One policy as a link button.
class LegalPolicyLink : public QWidget {
    Q_OBJECT
public:
    LegalPolicyLink(LegalPolicy policy, PolicyLauncher launch, QWidget* parent = nullptr);

private:
    async::OwnedTask open();

    LegalPolicy policy_;
    PolicyLauncher launch_;
};

// "Legal & Policies": the published policies as links that open in the browser.
class LegalPoliciesScreen : public QWidget {
    Q_OBJECT
public:
    explicit LegalPoliciesScreen(PolicyLauncher launch = launchLegalPolicy,
                                 std::vector<LegalPolicy> policies = legalPolicies(),
                                 QWidget* parent = nullptr);
};

const std::vector<ui::CopyRow>& legalCopyRows();
void registerLegalCopy(ui::CopyCatalog& catalog);

} // namespace tessaly::legal
