/*
 * Checks two layouts by asking for their sizes and reading where their child widgets end up. The
 * wrapping layout is driven through heightForWidth() and setGeometry() on hosts that are never
 * shown, with boxes of fixed size. The stacking layout gets widgets whose hints, minimums and
 * width-dependent heights differ, so a size taken from the wrong one shows. Each host owns its
 * layout and boxes and has to outlive every read of them.
 */
#include "app/widgets/flow_layout.h"

#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using tessaly::widgets::FlowLayout;
using tessaly::widgets::OverlayLayout;

namespace {

class Box : public QWidget {
public:
    Box(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

struct Laid {
    std::unique_ptr<QWidget> host;
    FlowLayout* flow = nullptr;
    std::vector<Box*> boxes;
};

// The flow must already be set on the host, as the boxes become children of that host. Moving the
// unique_ptr leaves the QWidget where it is, so the flow pointer stays good.
Laid lay(FlowLayout* flow, std::unique_ptr<QWidget> host, const std::vector<QSize>& sizes) {
    Laid out{std::move(host), flow, {}};
    for (const QSize& s : sizes) {
        auto* box = new Box(s, out.host.get());
        flow->addWidget(box);
        out.boxes.push_back(box);
    }
    return out;
}

} // namespace

TEST(FlowLayout, WrapsRowsAndPlacesThemByAlignment) {
    const std::vector<QSize> sizes{{40, 10}, {40, 20}, {40, 10}};
    // With gap 6 at width 100, two boxes take 40 + 6 + 40 = 86 and a third would need 132, so it
    // wraps to y = 20 + 6 = 26. In the centred case the rows are 90 and 40 wide, so they start at
    // 5 and 30; a 10-high box sits 5 down in the 20-high row.
    struct Case {
        const char* name;
        std::function<FlowLayout*(QWidget*)> make;
        QList<QPoint> at; // of each box at width 100
        int height;
    };
    const Case cases[] = {
        {"left, top, one gap",
         [](QWidget* h) { return new FlowLayout(h, 6); },
         {{0, 0}, {46, 0}, {0, 26}},
         36},
        {"centred rows, items centred in their row, run gap apart",
         [](QWidget* h) { return new FlowLayout(10, 4, Qt::AlignHCenter, h); },
         {{5, 5}, {55, 0}, {30, 24}},
         34},
    };
    for (const auto& c : cases) {
        auto host = std::make_unique<QWidget>();
        FlowLayout* flow = c.make(host.get());
        Laid laid = lay(flow, std::move(host), sizes);
        EXPECT_EQ(flow->heightForWidth(100), c.height) << c.name;
        flow->setGeometry(QRect(0, 0, 100, c.height));
        for (int i = 0; i < int(sizes.size()); ++i)
            EXPECT_EQ(laid.boxes[i]->geometry().topLeft(), c.at[i]) << c.name << " box " << i;
    }
}

// The heights it keeps per width follow every change of its items.
TEST(FlowLayout, KeptHeightsFollowItsItems) {
    auto host = std::make_unique<QWidget>();
    auto* flow = new FlowLayout(host.get(), 6);
    Laid laid = lay(flow, std::move(host), {{40, 10}, {40, 10}, {40, 10}});
    // Asking at both widths first gives the layout heights to keep, which the later changes must
    // discard: 10 + 6 + 10 = 26 for two rows, one row once 132 fits.
    EXPECT_EQ(flow->heightForWidth(100), 26) << "two rows";
    EXPECT_EQ(flow->heightForWidth(200), 10) << "one row";
    laid.boxes[2]->hide();
    EXPECT_EQ(flow->heightForWidth(100), 10) << "a hidden box leaves one row";
    laid.boxes[2]->show();
    EXPECT_EQ(flow->heightForWidth(100), 26) << "shown again";
    auto* tall = new Box({40, 30}, laid.host.get());
    flow->addWidget(tall);
    EXPECT_EQ(flow->heightForWidth(200), 30) << "an added box";
    // takeAt() hands over the layout item, which the caller deletes; the box stays a child of the
    // host.
    delete flow->takeAt(flow->count() - 1);
    EXPECT_EQ(flow->heightForWidth(200), 10) << "a taken box";
}

TEST(FlowLayout, HiddenWidgetsTakeNoRoom) {
    auto host = std::make_unique<QWidget>();
    auto* flow = new FlowLayout(10, 4, Qt::AlignHCenter, host.get());
    Laid laid = lay(flow, std::move(host), {{40, 10}, {40, 10}, {40, 10}});
    // The host is never shown, so the explicit hide() is what takes a box out, not mere
    // invisibility. The two left need 40 + 10 + 40 = 90.
    laid.boxes[1]->hide();
    EXPECT_EQ(flow->sizeHint(), QSize(90, 10));
    EXPECT_EQ(flow->heightForWidth(100), 10) << "two boxes fit one row";
    flow->setGeometry(QRect(0, 0, 100, 10));
    EXPECT_EQ(laid.boxes[0]->geometry().topLeft(), QPoint(5, 0)) << "centred as if alone";
    EXPECT_EQ(laid.boxes[2]->geometry().topLeft(), QPoint(55, 0));
}

namespace {

// A widget of given hints whose height follows its width when `area` is set.
class Sized : public QWidget {
public:
    Sized(QSize hint, QSize least, int area, QWidget* parent)
        : QWidget(parent), hint_(hint), least_(least), area_(area) {}
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return least_; }
    bool hasHeightForWidth() const override { return area_ > 0; }
    int heightForWidth(int width) const override { return area_ > 0 ? area_ / width : -1; }

private:
    QSize hint_;
    QSize least_;
    int area_;
};

} // namespace

// Only the first item sizes the layout: a cover over it, shown or hidden, asks for no room, so
// the widget holding both is sized as the content alone would be.
TEST(OverlayLayout, OnlyTheFirstItemSizesIt) {
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new Sized({100, 30}, {50, 30}, 0, &host);
    column->addWidget(bar);
    auto* over = new OverlayLayout;
    column->addLayout(over, 1);
    auto* content = new Sized({200, 100}, {80, 60}, 20000, &host);
    auto* cover = new Sized({600, 500}, {400, 300}, 0, &host);
    over->addWidget(content);
    over->addWidget(cover);
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        cover->setVisible(shown);
        // The box layout caches its size data, so it has to drop them before each reading. The
        // host then needs a width of max(50, 80) = 80 and a height of 30 + 60 = 90, or 30 + 20000
        // / 200 = 130 at width 200.
        column->invalidate();
        EXPECT_EQ(over->sizeHint(), QSize(200, 100));
        EXPECT_EQ(over->minimumSize(), QSize(80, 60));
        EXPECT_TRUE(over->hasHeightForWidth());
        EXPECT_EQ(over->heightForWidth(100), 200) << "the content's height for the width";
        EXPECT_EQ(host.minimumSizeHint(), QSize(80, 90));
        EXPECT_EQ(host.heightForWidth(200), 130);
    }
    // The cover is still set to show from the last pass, so falling back to the next item would
    // give 600 x 500.
    content->hide();
    column->invalidate();
    EXPECT_EQ(over->sizeHint(), QSize(0, 0)) << "a hidden first item gives no size to the cover";
    EXPECT_FALSE(over->hasHeightForWidth());
}

// Every item takes the whole rectangle, a hidden one too, so it stands in place once shown.
TEST(OverlayLayout, EveryItemTakesTheWholeRectangle) {
    QWidget host;
    auto* over = new OverlayLayout(&host);
    auto* back = new Sized({10, 10}, {0, 0}, 0, &host);
    auto* page = new Sized({300, 200}, {0, 0}, 0, &host);
    auto* cover = new Sized({50, 50}, {0, 0}, 0, &host);
    for (QWidget* w : {back, page, cover})
        over->addWidget(w);
    cover->hide();
    host.resize(320, 240);
    host.show();
    // The last size is below the page's hint of 300 x 200, so it shows that items shrink with the
    // rectangle.
    for (const QSize size : {QSize(320, 240), QSize(800, 600), QSize(120, 90)}) {
        SCOPED_TRACE(size.width());
        host.resize(size);
        for (QWidget* w : {back, page, cover})
            EXPECT_EQ(w->geometry(), QRect(QPoint(0, 0), size));
    }
    cover->show();
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 120, 90)) << "in place as it shows";
}
