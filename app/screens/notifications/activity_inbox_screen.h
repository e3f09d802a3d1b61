#pragma once

#include "app/core/owned_task.h"
#include "app/features/notifications/activity_inbox.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessaly::notifications {

// When a notice came, as the family home shows its times ("Mon, 28 Dec · 06:40"), in the
// screen's language; local time.
QString inboxTimeLabel(const QDateTime& at, bool afrikaans);

// The inbox: its items newest first as the inbox lists them, polled while open. Opening an
// item marks it read (not reports or invoices) and closes the screen with the item; "Back"
// closes it with none.
class ActivityInboxScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollMs = 15000;
    // Closes the page with the chosen item, or with none.
    using Close = std::function<void(std::optional<QVariantMap> item)>;

    ActivityInboxScreen(bool institution, std::shared_ptr<ActivityInboxRepository> inbox,
                        Close close, QWidget* parent = nullptr);

    bool institution() const { return institution_; }
    const QList<QVariantMap>& items() const { return items_; }
    // Opens the item at that place of the list.
    void openItem(int index);
    async::OwnedTask reload(bool force);
    // Family mode: the home's items shown at once (when it has loaded them) and its own rule
    // for which notices count as new.
    void useFamilyItems(std::optional<QList<QVariantMap>> initialItems,
                        std::function<bool(const QVariantMap&)> isNew);

private:
    async::OwnedTask open(QVariantMap item);
    void render();
    QString text(const char* key) const;

    bool institution_;
    std::shared_ptr<ActivityInboxRepository> inbox_;
    Close close_;
    QList<QVariantMap> items_;
    std::optional<QString> failure_;
    bool loaded_ = false;
    bool opening_ = false;
    std::function<bool(const QVariantMap&)> isNew_;
    QTimer poll_;
    QPushButton* back_;
    QLabel* title_;
    QLabel* status_;
    QWidget* list_;
    QVBoxLayout* rows_;
};

} // namespace tessaly::notifications
