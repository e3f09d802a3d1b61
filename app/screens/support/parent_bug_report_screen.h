#pragma once

#include "app/core/owned_task.h"
#include "app/features/notifications/problem_report.h"

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::support {

inline const QString kParentBugReportScreen = QStringLiteral("ParentBugReportScreen");

// A parent tells us about a problem: the page it happened on and a description, sent to the
// gateway. It closes with true once the report was taken; a failure keeps the text and says so.
class ParentBugReportScreen : public QWidget {
    Q_OBJECT
public:
    ParentBugReportScreen(std::shared_ptr<const notifications::ProblemReportServices> services,
                          QString context, QString languageCode = {}, QWidget* parent = nullptr);

    bool sending() const { return sending_; }
    QString statusText() const;
    QPlainTextEdit* descriptionField() const { return description_; }
    QPushButton* sendButton() const { return send_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    async::OwnedTask send();
    void render();
    void goBack();
    QString text(const char* key) const;

    std::shared_ptr<const notifications::ProblemReportServices> services_;
    QString context_;
    bool sending_ = false;
    QPushButton* back_;
    QLabel* title_;
    QLabel* where_;
    QLabel* hint_;
    QPlainTextEdit* description_;
    QLabel* status_;
    QPushButton* send_;
};

// "ParentBugReportScreen", pushed by name with "context" (the page's name).
void registerProblemReportScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::support
