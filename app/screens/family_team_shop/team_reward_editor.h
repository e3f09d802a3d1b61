#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/family_team_shop/team_shop_controller.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaly::family {

class ZovuSheet;

struct TeamRewardEditorInput {
    // The reward to edit or start from; none for a new reward.
    std::optional<TeamRewardFields> reward;
    // Asked again whenever refreshSaveArea() runs.
    std::function<bool()> canSave;
    std::function<QString()> blockedMessage;
    // The valid form's result; the caller closes the sheet.
    std::function<void(Json result)> onSave;
};

// The form in which a parent makes or edits one of the family's own rewards: picture, name,
// what is included, price and remaining stock. Fields are checked only when saving; the save
// button follows the shop's state, so the parent can keep typing while it refreshes. Its texts
// are English in every interface language.
class TeamRewardEditor : public QWidget {
    Q_OBJECT
public:
    static inline const QString kDefaultVisual = QStringLiteral("reward_ice_cream");
    static constexpr int kMaxName = 80;
    static constexpr int kMaxDescription = 500;

    explicit TeamRewardEditor(TeamRewardEditorInput input, QWidget* parent = nullptr);

    // A field's error text, empty when it is valid.
    static QString nameError(const QString& text);
    static QString priceError(const QString& text);
    static QString stockError(const QString& text);

    QLineEdit* nameField() const { return name_; }
    QLineEdit* descriptionField() const { return description_; }
    QLineEdit* priceField() const { return price_; }
    QLineEdit* stockField() const { return stock_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* pictureButton() const { return picture_; }
    const QString& visual() const { return visual_; }
    void setVisual(const QString& visualId);

    // Reads canSave and blockedMessage again (the shop's state moved on).
    void refreshSaveArea();
    // Checks every field and shows the errors; the result when all are valid.
    std::optional<Json> validate();

    // The editor in a sheet over the page, its body held for the signed-in scope of `revision`;
    // the sheet deletes itself when it closes.
    static ZovuSheet* open(QWidget* page, int revision, TeamRewardEditor* body);
    // Opens the sheet and waits: the result, or none when it was closed.
    static QCoro::Task<std::optional<Json>> ask(QWidget* page, int revision,
                                                TeamRewardEditorInput input,
                                                std::function<void(TeamRewardEditor*)> opened = {});

private:
    async::OwnedTask choosePicture();
    void showPicture();

    TeamRewardEditorInput input_;
    QString visual_;
    QPushButton* picture_;
    QLineEdit* name_;
    QLineEdit* description_;
    QLineEdit* price_;
    QLineEdit* stock_;
    QLabel* nameError_;
    QLabel* priceError_;
    QLabel* stockError_;
    QLabel* blocked_;
    QPushButton* save_;
};

} // namespace tessaly::family
