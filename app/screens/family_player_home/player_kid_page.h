#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QVBoxLayout;

namespace tessaly::family {

// A child page opened from the Kid Mode home: its title and cards while the scope it was opened
// in holds; once the scope revision moves on, only "Let’s connect again." under "My Lumarok".
class PlayerKidPage : public QWidget {
    Q_OBJECT
public:
    PlayerKidPage(QString title, std::vector<QWidget*> cards, int revision, bool afrikaans,
                  QWidget* parent = nullptr);

    bool showsReconnect() const { return reconnect_; }
    const QString& title() const { return title_; }

private:
    void follow(int revision);

    QString title_;
    int revision_;
    bool afrikaans_;
    bool reconnect_ = false;
    QVBoxLayout* holder_;
    QWidget* shell_ = nullptr;
};

} // namespace tessaly::family
