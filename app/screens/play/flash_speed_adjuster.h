#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace tessaly::play {

// Sets how long a flashed word stays visible: a number field, three quicker-by buttons and a
// slider in 5 ms steps. Reports every accepted value, never the starting one.
class FlashSpeedAdjuster : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinMs = 10;
    static constexpr int kMaxMs = 2500;
    static constexpr int kDivisions = 498;

    FlashSpeedAdjuster(int initialMs, std::function<void(int)> onChanged,
                       QWidget* parent = nullptr);

    int ms() const { return ms_; }
    // The field's error text, empty when valid; a surrounding form calls validate().
    QString errorText() const;
    bool validate();

    QLineEdit* field() const { return field_; }
    QSlider* slider() const { return slider_; }
    QPushButton* stepButton(int step) const;

private:
    void setSpeed(int value);
    void typed(const QString& text);
    void showError(bool show);
    void syncSlider();

    int ms_;
    bool interacted_ = false;
    std::function<void(int)> onChanged_;
    QLineEdit* field_;
    QLabel* error_;
    QLabel* helper_;
    QSlider* slider_;
    QLabel* sliderValue_;
    QList<QPushButton*> steps_;
};

} // namespace tessaly::play
