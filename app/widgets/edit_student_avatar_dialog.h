#pragma once

#include "app/core/owned_task.h"
#include "app/widgets/player_portrait.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QHBoxLayout;

namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::widgets {

class DesktopHorizontalScroll;

// What Save hands back; every value may be none.
struct EditedStudent {
    std::optional<QString> selectedAvatarPath;
    std::optional<QString> name;
    std::optional<QString> level;
    std::optional<QString> language;
    std::optional<QString> birthDate;
    std::optional<QString> schoolGrade;
};

// The dialog in which a learner's character and profile change; it equips a chosen store
// avatar and hands every value back to its opener, which stores them.
class EditStudentAvatarDialog : public QDialog {
    Q_OBJECT
public:
    struct Inputs {
        QString slug;
        std::optional<QString> avatar;
        std::optional<QString> name;
        std::optional<QString> onlineLevel;
        std::optional<QString> learningLanguage;
        std::optional<QString> birthDate;
        std::optional<QString> schoolGrade;
        std::function<void(const EditedStudent&)> onSaved;
    };
    static inline const QString kDefaultCharacter =
        QStringLiteral("assets/images/lumarok/vessa.png");
    static inline const QString kEquipFailed =
        QStringLiteral("Could not save your avatar. Please try again.");

    EditStudentAvatarDialog(const LearnerComponentServices& services, Inputs inputs,
                            QWidget* parent = nullptr);

    static QStringList levelOptions();
    static QStringList languageOptions();
    static QStringList gradeOptions();

    // The picker's images in display order, and the selected one.
    const QStringList& pickerList() const { return picker_; }
    const QString& selectedAvatar() const { return avatarPath_; }
    void choose(const QString& image); // as a tap on the picker does
    QComboBox* levelBox() const { return level_; }
    QComboBox* languageBox() const { return language_; }
    QComboBox* gradeBox() const { return grade_; }
    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* birthDateField() const { return birthDate_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    DesktopHorizontalScroll* strip() const { return strip_; }
    bool saving() const { return saving_; }
    QString notice() const;
    // Opens the birth date picker (a tap on the field).
    QDialog* openBirthDatePicker();

signals:
    void walletLoaded();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    async::OwnedTask loadOwned();
    async::OwnedTask runSave();
    void append(const QString& image);
    void renderPicker();
    void renderChoices();
    EditedStudent values() const;

    LearnerComponentServices services_;
    Inputs in_;
    QStringList picker_;
    QHash<QString, QString> storeAvatars_; // image -> cosmetic id
    QString avatarPath_;
    bool avatarChosen_ = false;
    bool saving_ = false;
    bool closed_ = false;
    bool levelTouched_ = false;
    bool gradeTouched_ = false;
    QString levelValue_;
    QWidget* stripRow_ = nullptr;
    QHBoxLayout* stripLayout_ = nullptr;
    DesktopHorizontalScroll* strip_ = nullptr;
    QLineEdit* nameField_;
    QComboBox* level_;
    QComboBox* language_;
    QLineEdit* birthDate_;
    QComboBox* grade_;
    QPushButton* cancel_;
    QPushButton* save_;
    ui::SnackBarHost* notices_;
};

} // namespace tessaly::widgets
