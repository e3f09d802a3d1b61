#pragma once

#include "app/core/owned_task.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::report_cards {
class ReportCardFileService;
}
namespace tessaly::ui {
class SnackBarHost;
}
namespace tessaly::widgets {
class PdfDocument;
enum class PdfPrintAnswer;
} // namespace tessaly::widgets

namespace tessaly::centre_schedule {

// The full page that shows the fridge roster's pages with print and share. Where the host has
// no share window, share saves the file into Downloads (else Documents) and says where.
class FridgeRosterPreview : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFileName = QStringLiteral("tessaly-fridge-roster.pdf");

    using Print = std::function<QCoro::Task<widgets::PdfPrintAnswer>(
        QByteArray pdf, QString jobName, QPointer<QWidget> over)>;
    struct Inputs {
        QByteArray bytes;
        std::shared_ptr<report_cards::ReportCardFileService> files;
        // A share window exists.
        bool canShare = false;
        // Where a file to share is written first; none: the system's temporary folder.
        QString shareFolder;
        QString languageCode;
        // none: the platform's print dialog.
        Print print;
    };

    explicit FridgeRosterPreview(Inputs inputs, QWidget* parent = nullptr);
    ~FridgeRosterPreview() override;

    int pageCount() const;
    QString errorText() const;
    QString notice() const;
    // The saved file's line with its "Open" action; empty when none is shown.
    QString savedText() const;
    QString savedPath() const { return savedPath_; }

signals:
    void shareFinished();
    void printFinished();
    void openFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTexts(bool afrikaans);
    QString text(const char* english) const;
    void render();
    // Saving also tells on the share button.
    void setBusy(bool busy, bool saving = false);
    QString shareLabel() const;
    async::OwnedTask share();
    async::OwnedTask print();
    async::OwnedTask openSaved();

    Inputs in_;
    bool afrikaans_ = false;
    bool busy_ = false;
    bool saving_ = false;
    int renderedWidth_ = 0;
    QString savedPath_;
    std::unique_ptr<widgets::PdfDocument> document_;
    QPushButton* back_;
    QLabel* title_;
    QPushButton* print_;
    QPushButton* share_;
    QWidget* savedBar_;
    QLabel* savedText_;
    QPushButton* open_;
    QPushButton* dismiss_;
    QScrollArea* scroll_;
    QWidget* pagesHost_;
    QVBoxLayout* pagesLayout_;
    QLabel* error_;
    ui::SnackBarHost* notices_;
};

} // namespace tessaly::centre_schedule
