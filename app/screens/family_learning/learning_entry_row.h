#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace tessaly::family {

// The game whose picture stands for a learning entry: a built-in Skill Pack's first linked game,
// else a fixed game per check id.
QString learningEntryGame(const QString& kind, const QString& id);
// The game's tile picture at w × h, cropped to cover and rounded; a tinted box when the bundle
// has no picture.
QWidget* learningTilePicture(const QString& gameId, int width, int height, int decodeWidth);

struct LearningEntryRowLook {
    QWidget* leading = nullptr; // a picture or an icon, taken over
    QString title;
    QString subtitle;
    QString trailing; // a glyph at the end
    QColor accent;
};

// One tappable row of the shelf and the hub lists, in a framed panel; disabled without a tap.
class LearningEntryRow : public QAbstractButton {
    Q_OBJECT
public:
    LearningEntryRow(LearningEntryRowLook look, std::function<void()> onTap,
                     QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* panel_;
    QString title_;
    QString subtitle_;
};

} // namespace tessaly::family
