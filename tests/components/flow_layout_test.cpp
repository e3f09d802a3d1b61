#include "app/widgets/flow_layout.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using tessaly::widgets::FlowLayout;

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

TEST(FlowLayout, HiddenWidgetsTakeNoRoom) {
    auto host = std::make_unique<QWidget>();
    auto* flow = new FlowLayout(10, 4, Qt::AlignHCenter, host.get());
    Laid laid = lay(flow, std::move(host), {{40, 10}, {40, 10}, {40, 10}});
    laid.boxes[1]->hide();
    EXPECT_EQ(flow->sizeHint(), QSize(90, 10));
    EXPECT_EQ(flow->heightForWidth(100), 10) << "two boxes fit one row";
    flow->setGeometry(QRect(0, 0, 100, 10));
    EXPECT_EQ(laid.boxes[0]->geometry().topLeft(), QPoint(5, 0)) << "centred as if alone";
    EXPECT_EQ(laid.boxes[2]->geometry().topLeft(), QPoint(55, 0));
}
