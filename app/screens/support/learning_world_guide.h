#pragma once

#include "app/widgets/modal_layer.h"

#include <QPointer>
#include <QPushButton>

namespace tessaly::support {

// The short Learning Worlds guide, in a sheet that slides up from the bottom of the window. A
// press outside the sheet, Escape or its close button closes it.
class LearningWorldGuideSheet : public ModalLayer {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;

    explicit LearningWorldGuideSheet(QWidget* page);
    QWidget* sheet() const { return sheet_; }

protected:
    void placeContent() override;

private:
    QRect sheetRect() const;
    QPointer<QWidget> sheet_;
};

// Opens the guide over the window of `context`; the sheet deletes itself when it closes.
LearningWorldGuideSheet* openLearningWorldGuide(QWidget* context);

// "Reze: how Learning Worlds work" with a sparkle icon; opens the guide. The compact form shows
// the icon alone, with the text as its tooltip.
class LearningWorldGuideButton : public QPushButton {
    Q_OBJECT
public:
    explicit LearningWorldGuideButton(bool compact = false, QWidget* parent = nullptr);
    bool isCompact() const { return compact_; }

private:
    bool compact_;
};

// "Help & support": opens the assistant's popup on the support page.
class SupportChatButton : public QPushButton {
    Q_OBJECT
public:
    explicit SupportChatButton(QWidget* parent = nullptr);
};

// The support page of the assistant's popup; `dismiss` closes it.
QWidget* buildSupportChatPage(std::function<void()> dismiss, bool afrikaans);

// A sparkle drawn at the given size, in the given colour.
QIcon sparkleIcon(int size, QColor colour);

} // namespace tessaly::support
