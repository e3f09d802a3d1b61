#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/cloud/arcade_player_editor.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QGridLayout;

namespace tessaly::ui {
class ScreenRegistry;
class SnackBarHost;
} // namespace tessaly::ui

namespace tessaly::arcade {

class SpaceButton;
class SpaceIconButton;

// Registers the explorer editor the parent dashboard pushes by name ("ArcadePlayerCreateScreen").
void registerArcadePlayerCreateScreens(ui::ScreenRegistry& registry);

// A round avatar tile: the picture inside a circle, ringed in gold when selected.
class ArcadeAvatarTile : public QAbstractButton {
    Q_OBJECT
public:
    ArcadeAvatarTile(const QString& picture, QWidget* parent = nullptr);
    const QString& picture() const { return picture_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override { return {76, 76}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString picture_;
    QWidget* image_;
    bool selected_ = false;
};

// The parent's explorer editor: a new personal player (made on the service first), or an
// existing one edited or deleted. It closes with true after a save or a deletion, with nothing
// through its back button.
class ArcadePlayerCreateScreen : public QWidget {
    Q_OBJECT
public:
    ArcadePlayerCreateScreen(std::shared_ptr<const ArcadePlayerEditorServices> services,
                             qint64 parentId, std::optional<ArcadePlayerRecord> player,
                             const QString& languageCode, QWidget* parent = nullptr);

    ArcadePlayerEditor& editor() const { return *editor_; }
    bool busy() const { return saving_ || deleting_; }

    // The delete question's layer while it is asked (tests answer it).
    QWidget* question() const { return question_; }

private:
    QString text(const QString& key, const QList<QPair<QString, QString>>& values = {}) const;
    void applyTexts();
    void rebuildTiles();
    void refreshState();
    bool validate(bool showGrade);
    void close(bool done);
    void showFailure(const QString& prefix, const std::exception_ptr& error);
    async::OwnedTask loadOwned();
    async::OwnedTask saveNow();
    async::OwnedTask deleteNow();
    QCoro::Task<bool> ask();

    std::shared_ptr<const ArcadePlayerEditorServices> services_;
    ArcadePlayerEditor* editor_;
    SpaceIconButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* hello_ = nullptr;
    QLabel* tagline_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* characterLabel_ = nullptr;
    QGridLayout* tiles_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* nameMessage_ = nullptr;
    QLabel* gradeLabel_ = nullptr;
    QComboBox* grade_ = nullptr;
    QLabel* gradeMessage_ = nullptr;
    QLabel* languageLabel_ = nullptr;
    QComboBox* language_ = nullptr;
    SpaceButton* save_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* delete_ = nullptr;
    ui::SnackBarHost* notices_ = nullptr;
    QPointer<QWidget> question_;
    bool saving_ = false;
    bool deleting_ = false;
    bool gradeAsked_ = false;
    bool closed_ = false;
};

} // namespace tessaly::arcade
