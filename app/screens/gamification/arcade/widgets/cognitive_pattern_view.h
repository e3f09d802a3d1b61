#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace tessaly::arcade {

inline constexpr quint32 kPatternColour = 0xFF75E6CE;

// Draws a "cg2:" track into the square of the shortest side of `area`, from its top left: one
// tile per cell, row by row; nothing for a text that is no track.
void paintCognitivePattern(QPainter& painter, const QRectF& area, const QString& track,
                           const QColor& colour);

// A track shown as a square picture, described to screen readers in words.
class CognitivePatternView : public QWidget {
    Q_OBJECT
public:
    CognitivePatternView(QString reference, QString language, int size,
                         QColor colour = QColor::fromRgba(kPatternColour),
                         QWidget* parent = nullptr);
    const QString& reference() const { return reference_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString reference_;
    QColor colour_;
};

} // namespace tessaly::arcade
