#pragma once

#include "app/core/owned_task.h"
#include "app/features/stories/centre_story_records.h"
#include "app/features/stories/story_screen_services.h"
#include "app/ui/target_key.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::onboarding {
class VessaAssistantWidget;
}

namespace tessaly::stories {

// The centre's library of its own stories: one language and level at a time, with the editor
// for a new or a listed story and deletion after a confirmation. Overrides of built-in stories
// are not listed here. Only the newest listing may change what is shown.
class StoryBuilderScreen : public QWidget {
    Q_OBJECT
public:
    StoryBuilderScreen(std::shared_ptr<const StoryScreenServices> services, QString franchiseId,
                       QString languageCode = {}, QWidget* parent = nullptr);

    const QString& franchiseId() const { return franchiseId_; }
    // Shown again for another centre: the running listing is dropped and a new one starts.
    void setFranchiseId(const QString& franchiseId);

    const QString& language() const { return language_; }
    const QString& level() const { return level_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const QList<CentreStoryMeta>& stories() const { return stories_; }
    QComboBox* languageChoice() const { return languageBox_; }
    QComboBox* levelChoice() const { return levelBox_; }
    QPushButton* createTile() const { return create_; }
    onboarding::VessaAssistantWidget* assistant() const { return assistant_; }

    // The editor for a new story (none) or a listed one; the list follows where it was saved.
    async::OwnedTask openEditor(std::optional<CentreStoryMeta> meta);
    async::OwnedTask deleteStory(CentreStoryMeta meta);
    void reload();

private:
    async::OwnedTask loadStories();
    async::OwnedTask runGuide(int which);
    void selectLanguage(const QString& language);
    void selectLevel(const QString& level);
    void render();
    void renderList();
    void showNotice(const QString& text);

    std::shared_ptr<const StoryScreenServices> services_;
    QString franchiseId_;
    QString language_ = QStringLiteral("English");
    QString level_ = QStringLiteral("1");
    bool loading_ = false;
    std::optional<QString> error_;
    QList<CentreStoryMeta> stories_;
    int generation_ = 0;
    bool rendering_ = false;
    onboarding::TargetKey guideAnchor_;

    onboarding::VessaAssistantWidget* assistant_ = nullptr;
    QPushButton* back_ = nullptr;
    QLabel* barTitle_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* intro_ = nullptr;
    QPushButton* create_ = nullptr;
    QLabel* createTitle_ = nullptr;
    QLabel* createText_ = nullptr;
    QLabel* libraryHeading_ = nullptr;
    QComboBox* languageBox_ = nullptr;
    QComboBox* levelBox_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};

} // namespace tessaly::stories
