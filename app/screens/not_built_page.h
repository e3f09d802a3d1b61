#pragma once

#include <QString>
#include <QWidget>

class QPushButton;

namespace tessaly::screens {

// The text every page of a part not built yet shows.
inline constexpr auto kNotBuiltText = "This part of Tessaly is not built yet";

// Stands in for a screen of a part of the application that is not built yet: it says so
// plainly, names the route (or the screen) that was opened, and does nothing else.
class NotBuiltPage : public QWidget {
    Q_OBJECT
public:
    NotBuiltPage(const QString& routeName, const QString& screenName, QWidget* parent = nullptr);

    const QString& routeName() const { return route_; }
    const QString& screenName() const { return screen_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString route_;
    QString screen_;
    QPushButton* back_;
};

} // namespace tessaly::screens
