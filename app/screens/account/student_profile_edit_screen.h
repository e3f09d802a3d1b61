#pragma once

#include "app/core/owned_task.h"
#include "app/features/account/account_services.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace tessaly::screens {

// A parent changes a learner's school grade and learning language. The gateway takes the change
// first; the local copy follows only while the account that opened the screen is still in force.
class StudentProfileEditScreen : public QWidget {
    Q_OBJECT
public:
    StudentProfileEditScreen(std::shared_ptr<const LearnerScreenServices> services,
                             QVariantMap student, QWidget* parent = nullptr);

    static inline const QString kAccountChanged =
        QStringLiteral("Your account changed. Reopen the student profile.");

    const QString& slug() const { return slug_; }
    bool saving() const { return saving_; }
    // The chosen values; empty when nothing is chosen.
    QString chosenGrade() const;
    QString chosenLanguage() const;

Q_SIGNALS:
    // After a successful save, just before the screen closes with true.
    void saved();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    async::OwnedTask save();
    void goBack();
    void render();
    bool formValid();
    // Throws kAccountChanged when the scope of the opening is no longer in force.
    static void requireCurrent(int revision, const std::optional<QString>& scope,
                               const std::function<std::optional<QString>()>& currentScope);

    std::shared_ptr<const LearnerScreenServices> services_;
    QString slug_;
    QString name_;
    std::optional<QString> originalGrade_;
    std::optional<QString> originalLanguage_;
    int revision_ = 0;
    std::optional<QString> scope_;
    bool saving_ = false;

    QPushButton* back_;
    QComboBox* grade_;
    QComboBox* language_;
    QLabel* gradeError_;
    QLabel* languageError_;
    QPushButton* saveButton_;
};

} // namespace tessaly::screens
