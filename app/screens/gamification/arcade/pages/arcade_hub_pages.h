#pragma once

#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_services.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_state.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QLineEdit;
class QVBoxLayout;

namespace tessaly::arcade {

class ArcadeHubPages;
class ArcadeV3Copy;
struct ArcadeStoreInputs;

// A grid of game cards: 3 columns from 750 wide, 2 from 460, else 1.
class ArcadeGameGrid : public QWidget {
    Q_OBJECT
public:
    ArcadeGameGrid(ArcadeHubPages* pages, QList<ArcadeGameDefinition> games,
                   QWidget* parent = nullptr);
    int columns() const { return columns_; }
    int cardCount() const;
    // Shows only these games, in the grid's order, titled for the section.
    void showOnly(const QStringList& ids, const ArcadeV3Copy& copy,
                  std::optional<DevelopmentalSection> section);
    const QList<ArcadeGameDefinition>& games() const { return games_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int columns, bool force = false);
    QList<ArcadeGameDefinition> games_;
    QList<QWidget*> cards_;
    QStringList shown_;
    QGridLayout* grid_;
    int columns_ = 0;
};

// The detail sheet of one game: its skills, the practice step and the start button.
class ArcadeDetailSheet : public QDialog {
    Q_OBJECT
public:
    ArcadeDetailSheet(ArcadeHubPages* pages, const ArcadeGameDefinition& game, int step,
                      QWidget* parent);
    int step() const { return step_; }
    bool canStart() const { return start_ != nullptr; }
    bool hasStepChoice() const { return steps_ != nullptr; }
    void chooseStep(int step);
    // Closes, then launches at the chosen step unless the hub reloaded meanwhile.
    void start();
    QString text() const;

private:
    QPointer<ArcadeHubPages> pages_;
    ArcadeGameDefinition game_;
    int generation_;
    int step_;
    QLabel* stepLine_ = nullptr;
    QComboBox* steps_ = nullptr;
    QPushButton* start_ = nullptr;
};

// The pages of the hub built from its loaded journal: play, adventures, Ready for School, skill
// packs, statistics, skills, checks, store, Razur, badges and home, with the game detail and the
// result dialog. The hub's screen asks it for the column of the page shown.
class ArcadeHubPages : public QObject {
    Q_OBJECT
public:
    ArcadeHubPages(ArcadeHubState* state, std::shared_ptr<const ArcadeHubServices> services,
                   QWidget* host);

    // "af" or "en": the hub copy's language.
    std::function<QString()> copyLanguage;
    std::function<void()> editProfile;
    std::function<void(QString)> showNotice;
    // The support rule; without it no suggestion is shown.
    std::function<bool(const ArcadePlatformSnapshot&)> shouldSuggestSupport;
    // The skills page's insights view and the support page, given by the composition root;
    // without them that part of the page stays empty.
    std::function<QWidget*(ArcadeHubPages&)> insightsView;
    std::function<QWidget*(ArcadeHubPages&)> supportPage;

    QWidget* page(ArcadePlatformPage page);
    QWidget* play(bool missionForm);

    ArcadeHubState* state() const { return state_; }
    QWidget* host() const { return host_; }

    // The play page's filter and search, kept over rebuilds.
    std::optional<DevelopmentalSection> section() const { return section_; }
    void setSection(std::optional<DevelopmentalSection> section);
    QString query() const { return query_; }
    void setQuery(const QString& text);
    // Chooses a section and shows the play page in one step.
    void openSection(DevelopmentalSection section);
    // A world chosen on the journey: its section (none for a world without one) and no query.
    void chooseWorld(const QString& world);

    QWidget* gameCard(const ArcadeGameDefinition& game, const std::optional<QString>& reason = {});
    // Stage games open their levels, the others the detail sheet.
    void detail(const ArcadeGameDefinition& game);
    ArcadeDetailSheet* openSheet() const { return sheet_; }
    QDialog* resultDialog(const ArcadeGameSession& session);

    // Gives the store page shown inside `shown` the hub's current wallet and busy flag; false
    // when `shown` holds no store page.
    bool updateStore(QWidget* shown);

    // The store's wallet: the player's own, or one that can neither buy nor equip.
    DodarAderur storeWallet() const;

Q_SIGNALS:
    // The play page's filter or search changed.
    void playChanged();

private:
    QString t(const char* key) const;
    QWidget* homePage();
    QWidget* adventuresPage();
    QWidget* readyForSchoolPage();
    QWidget* skillPacksPage();
    QWidget* statsPage();
    QWidget* skillsPage();
    QWidget* checksPage();
    QWidget* storePage();
    ArcadeStoreInputs storeInputs() const;
    QWidget* razurPage();
    QWidget* achievementsPage();
    QWidget* resultTile(const ArcadeGameSession& session, bool best);
    QWidget* badgeTile(const ArcadeAchievementProgress& badge);
    QWidget* rail(const QList<ArcadeGameDefinition>& games, const std::optional<QString>& reason);
    QWidget* refreshRow();
    // Where the composition root gave no view (a hub in a test): nothing is shown.
    static QWidget* unwired();

    ArcadeHubState* state_;
    std::shared_ptr<const ArcadeHubServices> services_;
    QWidget* host_;
    std::optional<DevelopmentalSection> section_;
    QString query_;
    QPointer<ArcadeDetailSheet> sheet_;
};

} // namespace tessaly::arcade
