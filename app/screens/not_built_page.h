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

// What a screen not built yet is, in words ("notBuiltParts"): the screen's name is the key. A
// name the table lacks is said as "This part of Tessaly".
const std::vector<ui::CopyRow>& notBuiltPartRows();
// "The Arcade is not built yet" (in Afrikaans "Die Arcade is nog nie gebou nie"); the plain
// sentence for a screen the table lacks. Never the screen's or the route's own name.
QString notBuiltHeading(const QString& screenName, bool afrikaans);

// Stands in for a screen of a part of the application that is not built yet: it says in words
// what is not built yet and does nothing else; the route and screen names go only to the debug
// log. A page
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
    QLabel* later_ = nullptr;
    QPushButton* back_;
    QPushButton* signOutButton_ = nullptr;
};

} // namespace tessaly::screens
