#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace tessaly::family {

// One item of the parent home's feed, drawn as the missions kit draws a destination tile (the
// tinted panel, the icon in its circle, the title over the wrapped detail line, the forward
// arrow) but in one widget: the home makes up to nine of them on every rebuild, and as seven
// widgets in nested layouts each, their polish and their wrapped texts measured again at every
// level of the page's layout were most of the cost of a rebuild. Unlike the kit's tile, it
// always takes its height for its width, so a title wrapped into more lines than at its
// preferred width never runs over the detail line.
class HomeFeedTile : public QAbstractButton {
    Q_OBJECT
public:
    HomeFeedTile(QString title, QString subtitle, const QIcon& icon, QColor accent,
                 std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    // The tile shows another item (or the same one again): only what changed is measured and
    // drawn again; the tap always goes to the newest callback.
    void setContent(QString title, QString subtitle, const QIcon& icon, QColor accent,
                    std::function<void()> onTap);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The two texts' heights at one width of the tile.
    struct Measure {
        int width = -1;
        int title = 0;
        int subtitle = 0;
    };
    const Measure& measure(int width) const;
    void forget();

    QString title_;
    QString subtitle_;
    QColor accent_;
    QFont titleFont_;
    QFont subtitleFont_;
    // The icon as the circle shows it, to tell a new icon that draws the same from another.
    qint64 iconKey_ = 0;
    QImage iconPicture_;
    QPixmap disc_;
    QPixmap arrow_;
    // The two pictures as last drawn, at that screen's pixel ratio.
    qreal shownRatio_ = 0;
    QPixmap shownDisc_;
    QPixmap shownArrow_;
    std::function<void()> onTap_;
    // A layout asks at a few widths only (the page's, with and without its scroll bar).
    mutable std::array<Measure, 4> measures_;
    mutable size_t nextMeasure_ = 0;
    mutable std::optional<QSize> hint_;
    mutable std::optional<QSize> minimum_;
};

} // namespace tessaly::family
