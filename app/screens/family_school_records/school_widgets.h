#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The small parts the school pages are made of. Every text is shown as plain text: titles,
// subjects, notes and detected rows come from the server or a report.
namespace tessaly::family::school_ui {

// The style sheet of the school pages over the family look: inputs, chips, check boxes and the
// three kinds of button.
const QString& styleSheet();
// Puts the family look and the sheet above on a page.
void applyLook(QWidget* page);

// The application's font at a pixel size and weight.
QFont sharedFont(int pixels, int weight = QFont::Normal);

enum class Text { body, heading, title, muted, small, warning };
QLabel* label(const QString& text, Text kind = Text::body, const QString& objectName = {},
              QWidget* parent = nullptr);
QLabel* colouredLabel(const QString& text, QColor colour, int pixels, bool bold = false,
                      const QString& objectName = {}, int weight = 400, QWidget* parent = nullptr);
// A text from outside (a learner's name) as `label` shows it: isolated and cut to at most
// `lines` lines, each clipped to its own.
QLabel* outsideLabel(const QString& outside, Text kind, const QString& objectName, int lines,
                     QWidget* parent = nullptr);

enum class Button { filled, outlined, text };
// "&" is shown as written, never a shortcut mark.
QPushButton* button(const QString& text, const QString& objectName, Button kind = Button::filled,
                    QWidget* parent = nullptr);
// A selectable chip that draws itself (a page shows dozens); `colour` tints its text.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    Chip(const QString& text, QColor colour, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor colour_;
    mutable int width_ = -1; // measured once per font
};
Chip* chip(const QString& text, const QString& objectName, bool selected,
           QColor colour = QColor(0xF4, 0xF6, 0xFF), QWidget* parent = nullptr);
QString buttonText(QString text);

// A wrapping row of selectable chips drawn by one widget (a chart may have 40 periods): a tap or
// Space on the focused chip reports its index; Left and Right move the focus.
class ChipRow : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString text;
        QString key;
        bool checked = false;
        QColor colour = QColor(0xF4, 0xF6, 0xFF);
    };
    explicit ChipRow(QList<Item> items, QWidget* parent = nullptr);

    int count() const { return int(items_.size()); }
    const Item& item(int index) const { return items_[index]; }
    int indexOf(const QString& key) const;
    // As a tap on the chip would.
    void click(int index);
    QRect chipRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Chip rectangles at a width and the height they take.
    int place(int width, QList<QRect>* rects) const;

    QList<Item> items_;
    QList<int> widths_;
    QList<QRect> rects_;
    int focus_ = 0;
};

// A drop-down choice that the wheel changes only once it has the focus: scrolling a page over it
// scrolls the page.
class Choice : public QComboBox {
    Q_OBJECT
public:
    explicit Choice(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A rounded card with a thin border and a faint ground; its column is `column()`.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(const QString& objectName = {}, QColor accent = QColor(0x64, 0x73, 0x8D),
                   QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }
    // A band of colour on the left edge (a subject card's).
    void setEdge(QColor colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    QColor accent_;
    QColor edge_;
};

// A titled section that opens in place; closed at first. Its body is made on first opening.
class Collapsible : public QWidget {
    Q_OBJECT
public:
    Collapsible(const QString& title, const QString& objectName, std::function<QWidget*()> body,
                QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    QWidget* body() const { return body_; }
    QPushButton* header() const { return header_; }

private:
    QPushButton* header_;
    std::function<QWidget*()> make_;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_;
    bool open_ = false;
};

// A bar 12 high filled to a fraction of its width.
class Bar : public QWidget {
    Q_OBJECT
public:
    Bar(double fraction, QColor colour, QWidget* parent = nullptr);
    double fraction() const { return fraction_; }
    QSize sizeHint() const override { return {120, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    QColor colour_;
};

// A scroll area the page's ground shows through.
QScrollArea* scrollArea(const QString& objectName);

// Takes a built part out of its page at once (so nothing finds it any more) and deletes it once
// control returns to the event loop: one of its buttons may still be delivering a click.
void retire(QWidget* part);

// An indeterminate progress bar.
QWidget* busyBar(const QString& objectName);

} // namespace tessaly::family::school_ui
