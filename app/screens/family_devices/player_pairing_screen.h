#pragma once

#include "app/core/owned_task.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaly::family {

// Redeems a code on this device; throws FamilyRequestException with the text to show.
using PairDevice = std::function<QCoro::Task<void>(QString code, QString deviceName)>;

// The child's page "Login as student": the ten-digit code and a device name, redeemed through
// pairPlayer; on success the whole stack becomes the child's Kid Mode home. The desktop has no
// camera scanner, so the code is typed.
class PlayerPairingScreen : public QWidget {
    Q_OBJECT
public:
    // `pair` none: pairPlayer with its default client and local clean-up.
    explicit PlayerPairingScreen(const QString& languageCode = {}, PairDevice pair = {},
                                 QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    async::OwnedTask pair(QString text);
    void retranslate();
    void refresh();
    QString t(const QString& english) const;

    PairDevice pairDevice_;
    bool busy_ = false;
    bool afrikaans_ = false;
    std::optional<QString> error_;
    QLabel* title_ = nullptr;
    QLabel* intro_ = nullptr;
    QLabel* deviceLabel_ = nullptr;
    QLineEdit* device_ = nullptr;
    QLabel* codeLabel_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLabel* errorText_ = nullptr;
    QPushButton* submit_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* back_ = nullptr;
};

} // namespace tessaly::family
