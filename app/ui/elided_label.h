#pragma once

#include <QLabel>

namespace tessaly::ui {

// A wrapping label that shows at most a number of lines and ends the last one with an ellipsis.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, int maxLines = 2, QWidget* parent = nullptr);

    int maxLines() const { return maxLines_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The lines as drawn at a width.
    QStringList visibleLines(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxLines_;
};

} // namespace tessaly::ui
