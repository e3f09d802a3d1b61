#pragma once

#include <QLayout>
#include <QList>
#include <functional>

namespace tessaly::widgets {

// Lays its items out in rows, wrapping to the next row when the width runs out. Hidden widgets
// take no room.
class FlowLayout : public QLayout {
public:
    // Rows left-aligned, items at the top of their row, the same gap across and down.
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6);
    // Rows placed by the horizontal part of rowAlignment (left or centred); items centred in
    // their row's height unless it holds Qt::AlignTop.
    FlowLayout(int spacing, int runSpacing, Qt::Alignment rowAlignment, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int gap_;
    int runGap_;
    Qt::Alignment rowAlignment_;
    // The heights at the last few widths asked: the layouts above ask again and again while a
    // page settles. Qt invalidates the layout whenever an item's size or visibility changes.
    mutable QList<std::pair<int, int>> heights_;
};

// Places the widgets it holds by a rule of their widget's own (a breakpoint, a fixed column, a
// side column at a measured width), in one function of the rectangle: it places them when `apply`
// is true and answers the height they take at the rectangle's width either way. Being a layout,
// it places them again when the widget is resized or one of them asks for another size.
class ArrangedLayout : public QLayout {
public:
    using Arrange = std::function<int(const QRect& rect, bool apply)>;

    // `hintWidth`: the width its size hint is measured at. Without `heightForWidth` its widget
    // keeps a height of its own, whatever width it is given.
    ArrangedLayout(QWidget* parent, Arrange arrange, int hintWidth, bool heightForWidth = true);
    ~ArrangedLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return heightForWidth_; }
    int heightForWidth(int width) const override { return arrange_(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override { return {0, 0}; }
    QSize sizeHint() const override { return {hintWidth_, heightForWidth(hintWidth_)}; }
    void setGeometry(const QRect& rect) override;

private:
    Arrange arrange_;
    int hintWidth_;
    bool heightForWidth_;
    QList<QLayoutItem*> items_;
};

// Lays each item over the whole rectangle, later ones over earlier ones (a backdrop under a
// page, a cover over content). Only the first item sizes it: what lies over it takes that room
// and asks for none. Hidden widgets are placed too, so one shown later is in place at once.
class OverlayLayout : public QLayout {
public:
    explicit OverlayLayout(QWidget* parent = nullptr);
    ~OverlayLayout() override;

    void addLayout(QLayout* layout);
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The first item while it takes room.
    const QLayoutItem* base() const;
    QList<QLayoutItem*> items_;
};

} // namespace tessaly::widgets
