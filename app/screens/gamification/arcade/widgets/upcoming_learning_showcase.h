#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QLabel;

namespace tessaly::arcade {

// Three learning collections, each card and item marked "Available" where the arcade's catalogue
// plays it and "Coming soon" where it does not; nothing in it opens.
class UpcomingLearningShowcase : public QWidget {
    Q_OBJECT
public:
    // `language` is the surrounding arcade language ("af" for Afrikaans).
    UpcomingLearningShowcase(std::optional<QString> learnerName, QString language,
                             QWidget* parent = nullptr);

    QString title() const;
    // The fold-out entries as shown ("Explore the collection (5)"), one per card that has items.
    QStringList foldOuts() const;
    bool sideBySide() const { return sideBySide_; }
    // Something of it plays in the arcade.
    bool playable() const { return playable_; }
    // Side by side from a width of 640 and below a text scale of 1.5.
    static bool sideBySideFor(int width, double textScale);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    bool afrikaans_;
    QLabel* title_ = nullptr;
    QBoxLayout* cards_ = nullptr;
    bool sideBySide_ = true;
    bool playable_ = false;
};

} // namespace tessaly::arcade
