#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/player_catalogue.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace tessaly::arcade {

// One game's tile in the child's library: picture, title, subtitle and status, read as one
// button. Hovering a tappable tile lifts it a little, unless the platform asks for less motion.
class KidGameTile : public QAbstractButton {
    Q_OBJECT
public:
    // The second-generation pictures.
    static bool hasSecondTile(const QString& gameId);
    // "assets/images/arcade/game_tiles/" + id + "_v2.jpg" for those, else + ".jpg".
    static QString art(const QString& gameId);

    // `interfaceLanguage` is the surrounding arcade's ("af" for Afrikaans texts).
    KidGameTile(ArcadeGameDefinition definition, QString title, std::function<void()> onTap,
                bool preparing, QString interfaceLanguage, QWidget* parent = nullptr);

    const ArcadeGameDefinition& definition() const { return definition_; }
    const QString& title() const { return title_; }
    QString subtitle() const;
    QString statusText() const;
    bool tappable() const { return bool(onTap_); }
    // "kid-game-fallback-" + id while the picture could not be loaded, else empty.
    QString fallbackId() const;
    double scale() const { return scale_; }
    bool hovered() const { return hovered_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHovered(bool hovered);

    ArcadeGameDefinition definition_;
    QString title_;
    std::function<void()> onTap_;
    bool preparing_;
    QString language_;
    QImage picture_;
    bool hovered_ = false;
    bool focused_ = false;
    double scale_ = 1.0;
    QVariantAnimation* lift_ = nullptr;
};

// The tiles of one section in rows: 4, 3, 2 or 1 columns by width, fewer with large text.
class KidLibraryGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 16;
    static int columnsFor(double width, double textScale);
    static double cellHeightFor(double width, int columns, double textScale);

    explicit KidLibraryGrid(QWidget* parent = nullptr);
    void setTiles(QList<KidGameTile*> tiles);
    int columns() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QList<KidGameTile*> tiles_;
};

struct KidGameLibraryOptions {
    // Without it no tile can be tapped.
    std::function<void(const ArcadeGameDefinition&)> onPlay;
    bool preparing = false;
    std::optional<QString> error;
    std::function<void()> onRetry;
    // Shows the player's discovery journey.
    std::optional<QString> walletSlug;
    int generation = 0;
    // The player catalogue; none: the merged catalogue.
    std::optional<QList<PlayerCatalogueEntry>> entries;
    // "af" for the library's Afrikaans texts.
    QString language = QStringLiteral("en");
    // With it the library shows the language button; a failure is shown as a short message.
    std::function<QCoro::Task<void>(QString code)> onLanguage;
    // The surrounding arcade language of the tiles and the showcase; empty: `language`.
    QString interfaceLanguage;
    // Makes the discovery journey of a player; it reports a chosen world by its id.
    std::function<QWidget*(QString slug, int generation, std::function<void(QString)> openWorld)>
        journey;
};

// The child's game grid: a header, chips by developmental section, one grid per section, the
// games still being built and the coming collections.
class KidGameLibrary : public QWidget {
    Q_OBJECT
public:
    explicit KidGameLibrary(KidGameLibraryOptions options, QWidget* parent = nullptr);

    const std::optional<DevelopmentalSection>& chosenSection() const { return chosenSection_; }
    const std::optional<QString>& journeySection() const { return journeySection_; }
    // The journey reported a world (one of the seven section names).
    void chooseWorld(const QString& worldId);
    void chooseSection(std::optional<DevelopmentalSection> section);

    // What is shown, for tests and the bench.
    QStringList chipLabels() const;
    QString selectedChip() const;
    QStringList sectionHeadings() const;
    QList<KidGameTile*> tiles() const;
    bool comingSoonShown() const;
    QStringList comingSoonTitles() const;
    KidLibraryGrid* gridOf(DevelopmentalSection section) const;
    QString languageError() const;

private:
    void rebuild();
    QWidget* header();
    QWidget* comingSoon();
    bool visible(const PlayerCatalogueEntry& entry) const;
    QString text(const char* key) const;
    static QCoro::Task<void> changeLanguage(QPointer<KidGameLibrary> self, QString code);

    KidGameLibraryOptions options_;
    QList<PlayerCatalogueEntry> entries_;
    std::optional<DevelopmentalSection> chosenSection_;
    std::optional<QString> journeySection_;
    bool comingSoonOpen_ = false;
    QVBoxLayout* dynamic_ = nullptr;
    QWidget* dynamicHolder_ = nullptr;
    QLabel* languageError_ = nullptr;
    std::map<QString, KidGameTile*> tiles_;
    std::map<int, KidLibraryGrid*> grids_;
    QList<QPushButton*> chips_;
    QStringList headings_;
    QWidget* comingSoon_ = nullptr;
};

} // namespace tessaly::arcade
