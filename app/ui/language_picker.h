#pragma once

#include <QToolButton>

class QAction;

namespace tessaly::ui {

// The header's language choice: shows "EN" or "AF"; its list offers English and Afrikaans.
class TessalyLanguagePicker : public QToolButton {
    Q_OBJECT
public:
    static inline const QString kObjectName = QStringLiteral("tessaly-language-picker");

    explicit TessalyLanguagePicker(QWidget* parent = nullptr);

    QAction* englishAction() const { return english_; }
    QAction* afrikaansAction() const { return afrikaans_; }

private:
    QAction* english_;
    QAction* afrikaans_;
};

// A small globe for the language picker.
QIcon languageIcon(const QColor& color);

} // namespace tessaly::ui
