#pragma once

#include <QObject>

namespace tessaly {

struct BeginCredentialChange {
    bool notifyPresentation = true;
    bool signingOut = false;
};

struct EndCredentialChange {
    bool notifyPresentation = true;
    bool signedIn = false;
    bool signedOut = false;
};

// Process-wide scope revision: long-running work captures it and compares after every wait, so
// a result that belongs to a previous account is dropped. Everything runs on the GUI thread.
class SessionScopeChanges : public QObject {
    Q_OBJECT
public:
    // The notifier; revisionChanged fires on every bump.
    static SessionScopeChanges& instance();

    static int revision();
    static bool credentialChangeInProgress();
    // Credential changes begun and not yet ended.
    static int pendingCredentialChanges();
    static bool signedOut();
    static bool protectedReturnPending();

    static void beginCredentialChange(BeginCredentialChange options = {});
    static void endCredentialChange(EndCredentialChange options = {});
    static void sessionChanged(bool present);
    static void setProtectedReturnPending(bool pending);

    // Back to the state of a fresh process.
    static void resetForTests();

Q_SIGNALS:
    void revisionChanged(int revision);

private:
    void bump();

    int revision_ = 0;
    int pending_ = 0;
    bool signedOut_ = false;
    bool protectedReturnPending_ = false;
};

} // namespace tessaly
