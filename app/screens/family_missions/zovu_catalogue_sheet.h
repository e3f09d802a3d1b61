#pragma once

#include "app/core/owned_task.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_missions/zovu_catalogue.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessaly::family {

class FamilyRepository;
class ZovuSheet;

struct ZovuCatalogueSheetInputs {
    std::shared_ptr<FamilyRepository> repository; // the controller's, on the parent's path
    QString familyId;
    QString initialPlayerId;
    QString timeZone; // the Zovu home's; the default zone when empty
    QList<FamilyPlayer> players;
};

// The reward ideas sheet: loads one child's catalogue, lists its reward ideas, lets the parent
// pick one, set its price within the idea's range and preview what the child will see, and
// closes with a draft of the activation command. It sends nothing itself.
class ZovuCatalogueSheet : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Family reward ideas");
    static inline const QString kSubtitle =
        QStringLiteral("Your choice. Your family. Raviz stay separate from Razur.");

    // `result` receives the draft when "Add family reward" is accepted.
    ZovuCatalogueSheet(ZovuCatalogueSheetInputs inputs,
                       std::shared_ptr<std::optional<ZovuDraft>> result, QWidget* parent = nullptr);
    ~ZovuCatalogueSheet() override;

    // Opens the sheet over `page` and completes with the draft, or none when it was closed.
    static QCoro::Task<std::optional<ZovuDraft>> open(QWidget* page,
                                                      ZovuCatalogueSheetInputs inputs);

    // The sheet and its main button, once it sits in one.
    void attach(ZovuSheet* sheet, QPushButton* mainButton);

    const QString& player() const { return player_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const QList<ZovuCatalogueIdea>& items() const { return items_; }
    const std::optional<ZovuCatalogueIdea>& selected() const { return selected_; }
    bool current() const;

    void pick(int index);
    void activate();
    void choosePlayer(const QString& playerId);
    void setPrice(const QString& text);

private:
    async::OwnedTask load();
    void invalidate();
    void rebuild();
    QWidget* ideaPanel(int index);
    QWidget* selectedView();

    ZovuCatalogueSheetInputs inputs_;
    std::shared_ptr<std::optional<ZovuDraft>> result_;
    QString player_;
    int revision_ = 0;
    int generation_ = 0;
    bool loading_ = true;
    bool invalidated_ = false;
    std::optional<QString> error_;
    QList<ZovuCatalogueIdea> items_;
    std::optional<ZovuCatalogueIdea> selected_;
    QString price_;
    QPointer<ZovuSheet> sheet_;
    QPointer<QPushButton> mainButton_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
};

} // namespace tessaly::family
