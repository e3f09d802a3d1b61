#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::screens {

// A picture of the asset folder ("assets/images/login_brand.png"), or a plain drawn stand-in
// of the same size when the file is missing, so a screen never shows a hole.
QPixmap authImage(const QString& assetKey, int size, int radius);

// The dark full-screen frame of the sign-in screen: the brand and the card that holds the
// sign-in form. From 900 wide it lays out two columns (brand left, card right), narrower one
// column with a small header over the card. The content scrolls vertically and is at most
// 1040 wide; the card at most 480.
class AuthWelcome : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 900;
    static constexpr int kMaxContentWidth = 1040;
    static constexpr int kMaxCardWidth = 480;

    // cardContent is reparented into the card.
    explicit AuthWelcome(QWidget* cardContent, QWidget* parent = nullptr);

    // Puts the card's content in; one built as a child of card() is styled only once.
    void setCardContent(QWidget* content);

    bool twoColumns() const;
    QWidget* card() const { return card_; }
    QWidget* cardContent() const { return cardContent_; }
    int cardMargin() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange(int width);
    void retranslate(bool afrikaans);

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QBoxLayout* columns_ = nullptr;
    QWidget* brand_ = nullptr;
    QWidget* narrowHeader_ = nullptr;
    QFrame* card_ = nullptr;
    QVBoxLayout* cardLayout_ = nullptr;
    QPointer<QWidget> cardContent_;
    QLabel* product_ = nullptr;
    QLabel* productNarrow_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* tagline_ = nullptr;
    QLabel* taglineNarrow_ = nullptr;
    bool twoColumns_ = false;
};

// The control with which the user says which kind of account to sign in with: a caption, a
// drop-down showing the chosen kind, the explanation of that kind and a closing line. It keeps
// no choice of its own: it shows the value it is given and reports a pick through the callback.
class AuthAccountChoice : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinListWidth = 200;
    static constexpr int kMaxListWidth = 400;
    static constexpr double kDisabledOpacity = 0.55;

    explicit AuthAccountChoice(QWidget* parent = nullptr);

    // true: the centre account; false: the family account.
    void setValue(bool centreAccount);
    bool value() const { return value_; }
    // An empty callback disables the drop-down (drawn at 55 % opacity) and closes an open list.
    void setOnSelected(std::function<void(bool)> onSelected);

    QPushButton* dropdown() const { return dropdown_; }
    // The open list, or null while it is closed.
    QListWidget* openList() const;
    // Opens the list under the drop-down; does nothing while disabled.
    void openDropdown();

private:
    void refresh();
    void pick(bool centreAccount);
    void retranslate(bool afrikaans);

    bool value_ = false;
    bool afrikaans_ = false;
    std::function<void(bool)> onSelected_;
    QPushButton* dropdown_ = nullptr;
    QLabel* image_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* familyExplanation_ = nullptr;
    QLabel* centreHeading_ = nullptr;
    QLabel* centreText_ = nullptr;
    QLabel* connect_ = nullptr;
    QWidget* centreExplanation_ = nullptr;
    QPointer<QFrame> popup_;
    QPointer<QListWidget> list_;
};

} // namespace tessaly::screens
