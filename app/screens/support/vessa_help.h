#pragma once

#include "app/ui/target_key.h"
#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessaly::support {

// One help action offered in the assistant's popup; the action runs with the page's context.
struct VessaScreenHelpAction {
    QString title;
    QString description;
    QString icon; // a short glyph shown beside the title
    std::function<QCoro::Task<void>(QWidget* context)> action;
    QStringList keywords;
};

// The assistant robot's picture, drawn at a square size and hidden from accessibility.
class ReziAvatar : public QWidget {
    Q_OBJECT
public:
    explicit ReziAvatar(int size, bool animated = false, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool animated_;
    int phase_ = 0;
};

// The layer of the assistant popup: dark blue barrier, content centred at most 760 by 820.
class VessaPopupLayer : public ModalLayer {
    Q_OBJECT
public:
    static constexpr QRgb kBarrier = 0xCC090F23;
    static constexpr int kMaxWidth = 760;
    static constexpr int kMaxHeight = 820;

    explicit VessaPopupLayer(QWidget* page);
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

protected:
    void placeContent() override;

private:
    QPointer<QWidget> content_;
};

// Shows the assistant popup over the page's window (a press outside does not close it) and
// completes with what the popup closes with, or nothing. The builder gets the two ways to close.
template <class T>
QCoro::Task<std::optional<T>> showVessaPopup(
    QWidget* context,
    std::function<QWidget*(std::function<void(T)> choose, std::function<void()> dismiss)> builder) {
    auto* layer = new VessaPopupLayer(context);
    auto chosen = std::make_shared<std::optional<T>>();
    QPointer<VessaPopupLayer> l(layer);
    std::function<void(T)> choose = [chosen, l](T value) {
        if (!l || l->isFinished())
            return;
        *chosen = std::move(value);
        l->finish(0);
    };
    std::function<void()> dismiss = [l] {
        if (l)
            l->finish(std::nullopt);
    };
    layer->setContent(builder(std::move(choose), std::move(dismiss)));
    layer->open();
    auto done = ModalLayer::wait(layer->state());
    co_await std::move(done);
    std::optional<T> result = *chosen;
    co_return result;
}

// The assistant's help popup: a title, a subtitle, a search field and the actions that match
// it. Choosing an action closes with it; Close or Escape closes with nothing.
class VessaHelpPopup : public QWidget {
    Q_OBJECT
public:
    VessaHelpPopup(QString title, QString subtitle, std::vector<VessaScreenHelpAction> actions,
                   std::function<void(VessaScreenHelpAction)> choose, std::function<void()> dismiss,
                   QWidget* parent = nullptr);

    // The titles now listed, in order.
    QStringList visibleTitles() const;
    void setQuery(const QString& query);

    // Every word of the query must be found in the title, the description or a keyword.
    static bool matches(const VessaScreenHelpAction& action, const QString& query);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<VessaScreenHelpAction> actions_;
    std::vector<QPushButton*> buttons_;
    QLineEdit* search_ = nullptr;
    QLabel* empty_ = nullptr;
    std::function<void()> dismiss_;
};

// Shows the help popup and completes with the chosen action, or nothing.
QCoro::Task<std::optional<VessaScreenHelpAction>>
showVessaHelpPopup(QWidget* context, QString title, QString subtitle,
                   std::vector<VessaScreenHelpAction> actions);

// The floating "Ask Reze" button. One opening runs at a time: a press while the open action
// runs does nothing.
class ReziHelpLauncher : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 280;

    ReziHelpLauncher(std::function<QCoro::Task<void>()> open,
                     std::optional<onboarding::TargetKey> anchor, bool compact, int availableWidth,
                     QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    bool isOpening() const { return opening_; }
    int launcherWidth() const { return width_; }
    void setAvailableWidth(int availableWidth);

    // What a press does; public so a keyboard shortcut can share it.
    void trigger();

private:
    std::function<QCoro::Task<void>()> open_;
    bool compact_;
    bool opening_ = false;
    int width_ = kMaxWidth;
    QPushButton* button_ = nullptr;
};

} // namespace tessaly::support
