#pragma once

#include "app/features/report_cards/report_card_binary_file.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessaly::report_cards {
class ReportCardFileService;
}
namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::parent_documents {

// The frame both document pages share: a bar with the way back, the title and a refresh
// button, then either a centred spinner or a scrolling column at most 820 wide.
struct DocumentPageFrame {
    QWidget* root = nullptr; // the parent surface, the page itself
    QToolButton* back = nullptr;
    QLabel* title = nullptr;
    QToolButton* refresh = nullptr;
    QStackedWidget* body = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* column = nullptr; // rebuilt on every change
    ui::SnackBarHost* notices = nullptr;
};
DocumentPageFrame documentPageFrame(QWidget* page, const QString& title, const QString& refreshTip);
void showDocumentSpinner(DocumentPageFrame& frame, bool spinning);
// Empties the column and gives back its layout.
QVBoxLayout* resetDocumentColumn(DocumentPageFrame& frame);

// A rounded panel; with a lime border for a new document.
QWidget* documentPanel(bool highlighted = false);
QLabel* documentText(const QString& text, int pointSize, bool bold = false,
                     const QString& objectName = {}, QWidget* parent = nullptr);
// A busy bar of the given height in the family look's accent, a band sweeping along its track.
QProgressBar* documentBusyBar(QWidget* parent, int height);
QWidget* newPill(const QString& text);

// Pushes the document preview page and completes when it is closed. Throws when it could not
// be pushed.
QCoro::Task<void> showDocumentPreview(QWidget* from, QString title, QString kind,
                                      report_cards::ReportCardBinaryFile file,
                                      std::shared_ptr<report_cards::ReportCardFileService> files,
                                      std::function<QCoro::Task<void>()> onViewed);

} // namespace tessaly::parent_documents
