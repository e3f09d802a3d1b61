/*
 * Lists notices, reloads them on a timer and hands the chosen one to the close callback. The
 * constructor builds an empty frame and starts the first load; each load stores its result and
 * calls render, which rebuilds the rows from the stored items. The family home can supply items
 * before that load answers, and its own rule for what is new. A click goes through openItem to
 * open, which marks the notice read where that applies and then closes the screen. Both coroutines
 * check that the screen still exists after they have waited.
 */
#include "app/screens/notifications/activity_inbox_screen.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/screens/notifications/notifications_copy.h"
#include "app/ui/laid_out_button.h"
#include "app/ui/language_scope.h"
#include "app/ui/outside_text.h"
#include "app/ui/screen_task.h"
#include "app/ui/text_label.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::notifications {

namespace {

// A missing key and a blank value both come back as an empty string, so callers need only one
// test.
QString inboxRowText(const QVariantMap& item, const char* key) {
    return item.value(QString::fromLatin1(key)).toString().trimmed();
}

// Any read time outweighs the new flag: a notice with "readAt" filled in counts as read even when
// "isNew" is true.
bool inboxRowUnread(const QVariantMap& item) {
    for (const char* key : {"openedAt", "readAt", "read_at"})
        if (!inboxRowText(item, key).isEmpty())
            return false;
    // The second spelling is used only when "isNew" is absent, so a false "isNew" is not
    // overruled. With neither key the value is invalid and the notice counts as read.
    const QVariant isNew =
        item.value(QStringLiteral("isNew"), item.value(QStringLiteral("is_new")));
    return isNew.toBool() || isNew.toString() == u"1";
}

// A notice's row: a button that holds its lines as labels, so that a title or a body from
// outside (a learner's name) is isolated, cut to the row and never turns the time round.
class InboxRow : public ui::LaidOutButton {
public:
    InboxRow(const QString& title, const QString& body, const QString& time, bool unread,
             QWidget* parent)
        : ui::LaidOutButton(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(2);
        QStringList spoken{title};
        const auto add = [&](const QString& text, int lines, const QString& name) {
            auto* label = new ui::TextLabel(ui::TextLabel::Outside{lines}, this);
            label->setText(text);
            label->setObjectName(name);
            label->setInk(QColor(0x0F, 0x17, 0x2A));
            // Lets clicks and hover pass through the label to the button beneath it.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
        };
        // The dot stays outside the isolated text, so the direction of the title cannot move it.
        add((unread ? QStringLiteral("● ") : QString()) + ui::isolatedOutsideText(title), 2,
            QStringLiteral("inbox-row-title"));
        if (!body.isEmpty()) {
            add(ui::isolatedOutsideText(body), 3, QStringLiteral("inbox-row-body"));
            spoken << body;
        }
        if (!time.isEmpty()) {
            auto* label = new QLabel(time, this);
            label->setObjectName(QStringLiteral("inbox-row-time"));
            label->setStyleSheet(QStringLiteral("color: #475569;"));
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
            spoken << time;
        }
        // The labels are separate children, so the button needs a name of its own. It joins the
        // plain title, body and time, without the dot or the isolation marks.
        setAccessibleName(spoken.join(u'\n'));
    }
};

} // namespace

// A notice from 04:40 UTC reads 06:40 on a computer set to South African time. Day and month names
// follow the chosen locale.
QString inboxTimeLabel(const QDateTime& at, bool afrikaans) {
    const QLocale locale =
        afrikaans ? QLocale(QLocale::Afrikaans, QLocale::SouthAfrica) : QLocale();
    return locale.toString(at.toLocalTime(), QStringLiteral("ddd, d MMM · HH:mm"));
}

ActivityInboxScreen::ActivityInboxScreen(bool institution,
                                         std::shared_ptr<ActivityInboxRepository> inbox,
                                         Close close, QWidget* parent)
    : QWidget(parent), institution_(institution), inbox_(std::move(inbox)),
      close_(std::move(close)) {
    // Back and open call the callback without testing it, so an empty one is refused here.
    if (!inbox_ || !close_)
        throw std::invalid_argument("ActivityInboxScreen needs its inbox and a way to close");
    setObjectName(QStringLiteral("ActivityInboxScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#ActivityInboxScreen { background: #F1F5F9; }"
        "#activity-inbox-title { font-size: 24px; font-weight: 800; color: #0F172A; }"
        "#activity-inbox-status { color: #475569; font-size: 15px; }"
        "QPushButton#activity-inbox-back, QPushButton#activity-inbox-retry { padding: 6px 14px; "
        "border-radius: 12px; background: #E2E8F0; color: #0F172A; border: none; }"
        "QPushButton[inboxRow=\"true\"] { text-align: left; padding: 0; "
        "border-radius: 16px; background: #FFFFFF; border: 1px solid #E2E8F0; color: #0F172A; "
        "font-size: 14px; }"
        "QPushButton[inboxRow=\"true\"]:hover { background: #F8FAFC; }"
        "QPushButton[inboxUnread=\"true\"] { border: 2px solid #38BDF8; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 20, 28, 20);
    column->setSpacing(12);
    auto* bar = new QHBoxLayout;
    back_ = new QPushButton(this);
    back_->setObjectName(QStringLiteral("activity-inbox-back"));
    back_->setCursor(Qt::PointingHandCursor);
    // No item tells the opener that the user left without choosing.
    connect(back_, &QPushButton::clicked, this, [this] { close_(std::nullopt); });
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("activity-inbox-title"));
    bar->addWidget(back_);
    bar->addSpacing(12);
    bar->addWidget(title_, 1);
    column->addLayout(bar);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("activity-inbox-status"));
    status_->setWordWrap(true);
    column->addWidget(status_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    list_ = new QWidget(scroll);
    list_->setObjectName(QStringLiteral("activity-inbox-list"));
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);
    // This stretch stays the last entry of the layout and pushes the rows to the top. The render
    // loop relies on it being there.
    rows_->addStretch(1);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    // The page may be kept while the language changes, or built before it joins its scope.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        back_->setText(QStringLiteral("← ") + text("inbox.back"));
        title_->setText(text("inbox.title"));
        render();
    });
    // Started once the widgets exist, because every load ends in render.
    ui::runOn(this, reload(false));
    poll_.setInterval(kPollMs);
    // Ticks every 15 seconds, but a hidden screen skips the load.
    connect(&poll_, &QTimer::timeout, this, [this] {
        if (isVisible())
            ui::runOn(this, reload(true));
    });
    poll_.start();
}

// Looked up on each call, so the text follows the language of the moment.
QString ActivityInboxScreen::text(const char* key) const {
    return activityInboxCopy(support::CopyLookup::afrikaansFor(this)).text(key);
}

async::OwnedTask ActivityInboxScreen::reload(bool force) {
    // The screen may be destroyed during the wait. Results are held in locals until this pointer
    // has been checked, and no member is touched before that.
    QPointer<ActivityInboxScreen> self(this);
    std::optional<QList<QVariantMap>> items;
    std::optional<QString> failure;
    try {
        auto load = inbox_->load(force);
        items = co_await std::move(load);
    } catch (...) {
        failure = userErrorText(std::current_exception());
        debugLog(QStringLiteral("[inbox] load failed: ") + logErrorText(std::current_exception()));
    }
    if (!self)
        co_return;
    loaded_ = true;
    if (items) {
        items_ = *items;
        // A success clears an earlier failure, even when the list comes back empty.
        failure_.reset();
    } else if (items_.isEmpty()) {
        // Recorded only when there is nothing to show. If three notices are listed and a poll
        // fails, they stay and no error appears. A set failure therefore means an empty list.
        failure_ = failure;
    }
    render();
}

void ActivityInboxScreen::render() {
    // Stops at one entry to spare the closing stretch: three rows make a count of four, so the
    // loop runs three times.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        if (QWidget* w = item->widget()) {
            // Gone from sight and from lookups by name now, deleted on the next turn.
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        // takeAt hands over the layout item, which is separate from its widget and must be deleted
        // as well.
        delete item;
    }
    if (!loaded_)
        status_->setText(text("inbox.loading"));
    else if (failure_)
        status_->setText(text("inbox.failed") + *failure_);
    else if (items_.isEmpty())
        status_->setText(text("inbox.empty"));
    // Old text may remain in the label when there are rows, but it is hidden then.
    status_->setVisible(!loaded_ || failure_ || items_.isEmpty());
    if (loaded_ && failure_) {
        auto* retry = new QPushButton(text("inbox.retry"), list_);
        retry->setObjectName(QStringLiteral("activity-inbox-retry"));
        connect(retry, &QPushButton::clicked, this, [this] { ui::runOn(this, reload(true)); });
        rows_->insertWidget(0, retry, 0, Qt::AlignLeft);
        return;
    }
    for (int i = 0; i < items_.size(); ++i) {
        const QVariantMap& item = items_[i];
        QString title = inboxRowText(item, "title");
        if (title.isEmpty())
            title = text("inbox.untitled");
        // The family rule, when set, replaces the default test completely.
        const bool unread = isNew_ ? isNew_(item) : inboxRowUnread(item);
        QString body;
        // The first key with text wins, so "message" is read only when "body" is blank.
        for (const char* key : {"body", "message"}) {
            body = inboxRowText(item, key);
            if (!body.isEmpty())
                break;
        }
        // A missing or unreadable date gives an invalid value, and the row then has no time line.
        const QDateTime at =
            QDateTime::fromString(inboxRowText(item, "createdAt"), Qt::ISODateWithMs);
        const QString time =
            at.isValid() ? inboxTimeLabel(at, support::CopyLookup::afrikaansFor(this)) : QString();
        auto* row = new InboxRow(title, body, time, unread, list_);
        row->setObjectName(QStringLiteral("activity-inbox-item-%1").arg(i));
        row->setProperty("inboxRow", true);
        row->setProperty("inboxUnread", unread);
        row->setCursor(Qt::PointingHandCursor);
        // The row keeps an index, not the item. This works because every change to the items is
        // followed by render in the same step, so rows and list stay matched.
        connect(row, &QPushButton::clicked, this, [this, i] { openItem(i); });
        rows_->insertWidget(i, row);
    }
}

// The load begun by the constructor still replaces these items if it succeeds later; if it fails,
// they stay. A supplied empty list counts as loaded and shows the empty text.
void ActivityInboxScreen::useFamilyItems(std::optional<QList<QVariantMap>> initialItems,
                                         std::function<bool(const QVariantMap&)> isNew) {
    isNew_ = std::move(isNew);
    // A load already answered is newer than the home's copy.
    if (initialItems && !loaded_) {
        items_ = std::move(*initialItems);
        loaded_ = true;
        failure_.reset();
    }
    // Needed even when no items were taken, because the new rule can change which rows are marked
    // unread.
    render();
}

void ActivityInboxScreen::openItem(int index) {
    // Ignores clicks while another notice is being opened, so the screen closes with one item
    // only.
    if (opening_ || index < 0 || index >= items_.size())
        return;
    ui::runOn(this, open(items_[index]));
}

// Takes the item by value, since a poll may replace the list while the read mark is being stored.
async::OwnedTask ActivityInboxScreen::open(QVariantMap item) {
    opening_ = true;
    QPointer<ActivityInboxScreen> self(this);
    if (marksReadOnOpen(item)) {
        try {
            auto read = inbox_->markRead(item.value(QStringLiteral("id")).toString());
            co_await std::move(read);
        } catch (...) {
            // Still opened: it stays unread and is counted again on the next load.
            debugLog(QStringLiteral("[inbox] marking read failed: ") +
                     logErrorText(std::current_exception()));
        }
    }
    // If the screen has gone in the meantime, the callback is not called.
    if (!self)
        co_return;
    // Reset before closing, because the callback may destroy the screen. Nothing may touch a
    // member after that call.
    opening_ = false;
    close_(item);
}

} // namespace tessaly::notifications
