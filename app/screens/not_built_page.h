#pragma once

#include "app/core/copy_tables.h"
#include "app/core/owned_task.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace tessaly::screens {

// The text every page of a part not built yet shows.
inline constexpr auto kNotBuiltText = "This part of Tessaly is not built yet";

// The not-built page's texts ("notBuilt"), in English and Afrikaans.
const std::vector<ui::CopyRow>& notBuiltCopyRows();
void registerNotBuiltCopy(ui::CopyCatalog& catalog);

// Stands in for a screen of a part of the application that is not built yet: it says so
// plainly, names the route (or the screen) that was opened, and does nothing else. A page
// pushed over another offers only "Back", so the page below keeps its own way out (its exit
// questions, its unsaved edits). A page reached signed in with nothing below offers "Sign out"
// as its way back to the sign-in screen: the given sign-out, then "/apiLogin" with an emptied
// stack.
class NotBuiltPage : public QWidget {
    Q_OBJECT
public:
    using SignOut = std::function<QCoro::Task<void>()>;

    NotBuiltPage(const QString& routeName, const QString& screenName, QWidget* parent = nullptr);
    NotBuiltPage(const QString& routeName, const QString& screenName, SignOut signOut,
                 QWidget* parent = nullptr);

    const QString& routeName() const { return route_; }
    const QString& screenName() const { return screen_; }
    // The heading the opener gave the page it meant to open; none hides it.
    void setTitle(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    async::OwnedTask runSignOut();

    QString route_;
    QString screen_;
    SignOut signOut_;
    QLabel* title_ = nullptr;
    QLabel* givenTitle_ = nullptr;
    QPushButton* back_;
    QPushButton* signOutButton_ = nullptr;
};

} // namespace tessaly::screens
