#pragma once

#include "app/features/family_presentation/kid_stuff_controller.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/player_portrait.h"

#include <QString>
#include <QWidget>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tessaly::family {

class ZovuShell;

inline const QString kKidStuffScreen = QStringLiteral("KidStuffScreen");
// The name the child's home opens "My stuff" under.
inline const QString kKidStuffPageName = QStringLiteral("/family/my-stuff");

// A small picture of one look as it would sit on the child.
QWidget* kidItemPreview(const widgets::LearnerComponentServices& services,
                        const arcade::ArcadeCosmetic& item, const arcade::DodarAderur& wallet,
                        int size, QWidget* parent = nullptr);
// The glyph of a look's kind (face, frame, palette, text, badge), also the galaxy's fallback.
QWidget* kidKindGlyph(arcade::CosmeticKind kind, QColor colour, int size,
                      QWidget* parent = nullptr);

// The dark scroll bar of the child's pages.
QString kidStuffScrollStyle();

// "My stuff": the child's achievements and owned Razur items, read-only.
class KidStuffScreen : public QWidget {
    Q_OBJECT
public:
    KidStuffScreen(const widgets::LearnerComponentServices& services,
                   std::optional<QString> arcadeId, std::optional<QString> rewardPlayerId,
                   KidStuffOptions options = {}, QWidget* parent = nullptr);
    ~KidStuffScreen() override;

    KidStuffController* controller() const { return controller_; }
    // The side margins of the list for the window's width now.
    int sideMargin() const;
    void refresh();
    // Wheel turns upwards past the top of the list that start a refresh, as a pull does.
    static constexpr int kPullToRefresh = 360;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* buildList();

    widgets::LearnerComponentServices services_;
    KidStuffController* controller_;
    ZovuShell* shell_ = nullptr;
    QVBoxLayout* holder_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    int margin_ = -1;
    bool refreshedOnOpen_ = false;
    int pull_ = 0; // wheel turns upwards past the top, towards a refresh
};

void registerKidStuffScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::family
