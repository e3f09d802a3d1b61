#pragma once

#include "app/features/family_presentation/home_lesson.h"

#include <QFrame>
#include <memory>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace tessaly::http {
class HttpTransport;
}

namespace tessaly::family {

class LearningProviderMark;

// The child's home lesson and the button that starts it ("kid-home-lesson",
// "kid-home-lesson-play"). The card's texts are English in both interface languages.
class HomeLessonCard : public QFrame {
    Q_OBJECT
public:
    explicit HomeLessonCard(HomeLessonCardInput input,
                            std::shared_ptr<http::HttpTransport> transport = nullptr,
                            QWidget* parent = nullptr);

    // A rebuild with new inputs; a changed state is announced.
    void setInput(HomeLessonCardInput input);
    const HomeLessonCardView& view() const { return view_; }
    QPushButton* playButton() const { return button_; }
    LearningProviderMark* mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    HomeLessonCardInput input_;
    std::shared_ptr<http::HttpTransport> transport_;
    HomeLessonCardView view_;
    QHBoxLayout* leadRow_;
    QWidget* lead_ = nullptr;
    LearningProviderMark* mark_ = nullptr;
    QLabel* title_;
    QLabel* provider_;
    QLabel* message_;
    QPushButton* button_;
};

} // namespace tessaly::family
