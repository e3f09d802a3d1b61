#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tessaly::arcade {

// One answer of a mission board, painted in its game's look: a filled shape with the option's
// position icon and its text, its symbols or its pattern.
class MissionOptionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { rounded, bevelled, stadium };
    enum class Content { text, symbols, pattern };

    struct Look {
        QColor fill;
        QColor ink = QColor::fromRgba(0xFF211B40);
        Shape shape = Shape::rounded;
        double radius = 17;
        Content content = Content::text;
        int fontSize = 20;
        // A symbol's or pattern's size; for a pattern, 0 sizes it by the button's width
        // (less 20, held within 60..126).
        int contentSize = 28;
        QString icon; // drawn before the text
        int minimumHeight = 54;
        bool numberUnder = false; // the position under a pattern
    };

    MissionOptionButton(QString option, int position, Look look, QString accessibleLabel,
                        QWidget* parent = nullptr);
    const QString& option() const { return option_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int patternSize(int width) const;

    QString option_;
    int position_;
    Look look_;
};

} // namespace tessaly::arcade
