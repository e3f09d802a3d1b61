#pragma once

#include <QSize>
#include <QWidget>
#include <array>
#include <optional>

namespace tessaly::family {

// Holds one part of the parent home and answers the page's layout for it from what it measured
// last. The home's cards and headings have wrapped texts in nested layouts; the page's layout
// asks every level for its height at each width it tries (with and without the scroll bar, the
// grid's columns, the minimum), and Qt keeps none of the minimum heights, so without this each
// wrapped text was measured hundreds of times per rebuild. What it measured is dropped whenever
// the part's size could have changed: its polish, a change of its style or font, or a layout
// request from inside it.
class HomeMeasured : public QWidget {
public:
    explicit HomeMeasured(QWidget* parent = nullptr);

    // The part, best made with the holder as its parent: moved in later, it is styled twice.
    // A part held before goes (later: it may own the button whose click led here).
    void hold(QWidget* part);
    QWidget* part() const { return part_; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void forget();

    QWidget* part_ = nullptr;
    mutable std::array<QPoint, 4> heights_; // (width, height); width -1 when empty
    mutable size_t nextHeight_ = 0;
    mutable std::optional<QSize> hint_;
    mutable std::optional<QSize> minimum_;
};

} // namespace tessaly::family
