#pragma once

#include "app/core/owned_task.h"
#include "app/features/public/learning_world_directory.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
#include <QLineEdit>
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessaly::parent {
class ParentTenantService;
}
namespace tessaly::ui {
class ScreenRegistry;
class TessalyShell;
} // namespace tessaly::ui

namespace tessaly::learning_worlds {

// Signs the parent in to one world with the provider account. The password lives only in its
// field, which the directory releases shortly after the dialog closes.
class LearningWorldConnectDialog : public QDialog {
    Q_OBJECT
public:
    using Connect = std::function<QCoro::Task<void>(QString email, QString password)>;

    LearningWorldConnectDialog(const QString& provider, Connect connect, QWidget* parent);

    bool busy() const { return busy_; }
    // Empties and deletes the two fields; the dialog keeps no copy of what was typed.
    void releaseFields();
    bool fieldsReleased() const { return !email_ && !password_; }

    void reject() override; // back navigation and cancel are refused while busy

private:
    async::OwnedTask submit();
    void setBusy(bool busy);
    void showError(const QString& text);

    Connect connect_;
    QPointer<QLineEdit> email_;
    QPointer<QLineEdit> password_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* signIn_;
    bool busy_ = false;
};

// The learning worlds a parent may join; a successful connect pops the page with true.
class ParentTenantDirectoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReleaseDelayMs = 300;

    explicit ParentTenantDirectoryScreen(std::shared_ptr<parent::ParentTenantService> service,
                                         QWidget* parent = nullptr);

    // The open connect dialog, if any (tests drive it).
    LearningWorldConnectDialog* connectDialog() const { return dialog_; }
    void reload();

private:
    async::OwnedTask load();
    async::OwnedTask connectTo(parent::LearningWorldRow world);
    void showState();
    void applyLanguage();
    QWidget* cardFor(const parent::LearningWorldRow& world, QWidget* parent);
    QString t(const char* key) const;

    std::shared_ptr<parent::ParentTenantService> service_;
    bool loading_ = true;
    bool failed_ = false;
    QList<parent::LearningWorldRow> worlds_;

    ui::TessalyShell* shell_;
    QToolButton* refresh_;
    QPushButton* retry_;
    QStackedWidget* pages_;
    QLabel* errorText_;
    QLabel* emptyText_;
    QWidget* listPage_;
    QVBoxLayout* cards_;
    QPointer<LearningWorldConnectDialog> dialog_;
};

// Registers "ParentTenantDirectoryScreen", pushed by name by the dashboard and the
// registration flow's return bar; its service comes from the registration services.
void registerTenantDirectoryScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::learning_worlds
