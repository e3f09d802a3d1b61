#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace tessaly::family {

class ZovuCardGroup;

// What the component page shows of one child's rewards, as the device's cache holds them.
struct FamilyComponentsSample {
    QString learner;
    std::optional<qint64> razurUnits; // thousandths; none when no account is cached
    std::optional<qint64> xp;
    bool saved = true; // read from the device, not confirmed since the page opened
};

// One page of the family components together, for trying them out before their screens exist:
// wallet, balance chip, tiles, header, loading panel, bubbles, the missions kit and the
// navigation (bottom bar, or the rail on the desktop layout), with the orbs, world labels,
// expandable cards, budget banners and a sheet.
class FamilyComponentsPage : public QWidget {
    Q_OBJECT
public:
    explicit FamilyComponentsPage(FamilyComponentsSample sample, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void build();
    void openSheet();
    void followLanguage();

    FamilyComponentsSample sample_;
    QString selected_ = QStringLiteral("Do");
    QPointer<QObject> followed_;
    ZovuCardGroup* cards_ = nullptr; // the page's expandable cards, one open at a time
    QString selectedOrb_ = QStringLiteral("Kiran");
    bool builtAfrikaans_ = false;
};

} // namespace tessaly::family
