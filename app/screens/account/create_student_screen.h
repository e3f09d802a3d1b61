#pragma once

#include "app/core/owned_task.h"
#include "app/features/account/account_services.h"
#include "app/screens/account/learner_form.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaly::screens {

class AvatarRow;

// How the screen was opened: from the route with a centre, or by the parent dashboard for a
// guardian with the child's first details.
struct CreateStudentOptions {
    QString franchiseId;
    std::optional<qint64> parentId;
    bool offerCentreApproval = false;
    QString screenName;
    QString language;
    QString avatar;
};

// Creates a learner on this device with the lesson defaults of its language and level, queues
// its settings for the gateway and closes with {slug, franchiseId}.
class CreateStudentScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QStringList kLanguages = learnerLanguages();
    static const QStringList& grades();
    static inline const QStringList kAvatars{QStringLiteral("assets/images/lumarok/vessa.png")};
    static inline const QDate kFirstBirthDate{2000, 1, 1};
    static inline const QDate kPickerStart{2015, 1, 1};

    CreateStudentScreen(std::shared_ptr<const LearnerScreenServices> services,
                        CreateStudentOptions options, QWidget* parent = nullptr);

    const QString& language() const { return language_; }
    const QString& grade() const { return grade_; }
    const QString& avatar() const { return avatar_; }
    const std::optional<QDate>& birthDate() const { return birthDate_; }
    bool saving() const { return saving_; }

    // Opens the birth-date picker (the button does the same).
    void openDatePicker();

Q_SIGNALS:
    // After a successful save, with the map the screen closes with.
    void created(const QVariantMap& result);

private:
    async::OwnedTask save();
    void render();
    void keepChoicesConsistent();
    bool formValid();

    std::shared_ptr<const LearnerScreenServices> services_;
    CreateStudentOptions options_;
    QString language_;
    QString grade_;
    QString avatar_;
    std::optional<QDate> birthDate_;
    bool approval_ = false;
    bool online_ = false;
    bool saving_ = false;
    // Made at the first attempt and kept, so a retry updates the half-saved learner.
    QString slug_;

    AvatarRow* avatars_;
    QLineEdit* name_;
    QLabel* nameError_;
    QComboBox* gradeBox_;
    QCheckBox* approvalBox_ = nullptr;
    QCheckBox* onlineBox_;
    QComboBox* languageBox_;
    QPushButton* birthButton_;
    QPushButton* saveButton_;
};

} // namespace tessaly::screens
