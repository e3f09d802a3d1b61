/*
 * Shows a modal box in which the user picks one entry from a shared FamilyLinkChoice. The
 * constructor builds the title and scroll area, and fill() rebuilds the rows and button line then
 * and whenever the choice emits changed. A row finishes the layer with its index, while Cancel and
 * closeRequested finish it with no answer. askFamilyLinkCandidate() opens the box, waits for that
 * answer and turns the index back into a candidate. Size and position come from placeContent(),
 * which has to run again after each rebuild.
 */
#include "app/screens/family_hub/family_link_dialog.h"

#include "app/core/json.h"
#include "app/features/family_hub/family_hub_copy.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::family {
namespace {

QLabel* linkLabel(const QString& text, const char* name, const QString& style, QWidget* parent) {
    return bits::namedPlainLabel(text, QString::fromLatin1(name), style, parent);
}

QPushButton* linkButton(const QString& text, const char* name, bool filled, QWidget* parent) {
    return bits::pillButton(text, QString::fromLatin1(name), filled,
                            bits::PillLook{"#B6A0FF", "#5B5480", 44, 16, 18, 18}, parent);
}

} // namespace

FamilyLinkDialog::FamilyLinkDialog(QWidget* page, std::shared_ptr<FamilyLinkChoice> choice,
                                   QPointer<FamilyHubController> hub, bool afrikaans)
    : support::ModalLayer(page,
                          [] {
                              // Built in a lambda called on the spot, because the base class is
                              // initialised before the members and the constructor body. Alpha 138
                              // of 255 dims the page by about 54 percent.
                              support::ModalLayerOptions o;
                              o.barrier = QColor(0, 0, 0, 138);
                              o.barrierDismisses = true;
                              o.escapeDismisses = true;
                              return o;
                          }()),
      choice_(std::move(choice)), hub_(std::move(hub)), afrikaans_(afrikaans) {
    setObjectName(QStringLiteral("family-link-dialog"));
    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("family-link-box"));
    // The rule names the box by its id: QLabel and QScrollArea are QFrames too, and a bare QFrame
    // rule would give them the border as well.
    box_->setStyleSheet(QStringLiteral("QFrame#family-link-box { background: #20283D; "
                                       "border: 1px solid #3C4860; border-radius: 22px; }"));
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(12);
    title_ = linkLabel(t(QStringLiteral("Link an existing Player")), "family-link-title",
                       QStringLiteral("color: #F5F6FF; font-size: 19px; font-weight: 800;"), box_);
    column->addWidget(title_);
    auto* scroll = new QScrollArea(box_);
    scroll->setObjectName(QStringLiteral("family-link-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea#family-link-scroll, QWidget#family-link-rows { background: transparent; }"));
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("family-link-rows"));
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 4, 0);
    rows_->setSpacing(8);
    scroll->setWidget(list);
    // The viewport would otherwise paint its own palette colour between the box and the rows.
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // Needs rows_ and the box's column in place. The button line is appended to that column, so it
    // lands below the scroll area and stays put while the rows scroll.
    fill();
    // With this as the context object the connection ends with the dialog, even though the choice
    // is shared and may outlive it.
    connect(choice_.get(), &FamilyLinkChoice::changed, this, [this] {
        fill();
        placeContent();
        // New rows measure their full height once polished, on the next turn.
        QTimer::singleShot(0, this, [this] { placeContent(); });
    });
    connect(choice_.get(), &FamilyLinkChoice::closeRequested, this, [this] { finish({}); });
    // The rows measure their full height once polished, on the next turn.
    QTimer::singleShot(0, this, [this] { placeContent(); });
}

QString FamilyLinkDialog::t(const QString& english) const {
    return familyHubText(english, afrikaans_);
}

// Rebuilds everything from the choice's present state instead of patching it, so the index each
// row captures matches the list it was built from.
void FamilyLinkDialog::fill() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden and unparented at once, but deleted later, since a rebuild may start from a
            // signal of a widget that is being replaced. The trailing stretch has no widget, so
            // only its item is deleted.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    QWidget* list = rows_->parentWidget();
    const QList<FamilyLinkCandidate>& candidates = choice_->candidates();
    if (candidates.isEmpty())
        rows_->addWidget(linkLabel(t(QStringLiteral("No linked profiles are available. Add a "
                                                    "Player from your parent dashboard, then "
                                                    "refresh.")),
                                   "family-link-empty",
                                   QStringLiteral("color: #BCC6D9; font-size: 15px;"), list));
    for (int i = 0; i < candidates.size(); ++i) {
        const FamilyLinkCandidate& candidate = candidates[i];
        auto* row = new QPushButton(list);
        row->setObjectName(QStringLiteral("family-link-candidate-%1").arg(i));
        row->setCursor(Qt::PointingHandCursor);
        // QPushButton takes its size hint from its own text, which is empty here, and not from the
        // layout inside it. The minimum height is what makes room for the two lines.
        row->setMinimumHeight(60);
        row->setStyleSheet(QStringLiteral(
            "QPushButton { background: #181E31; border: 1px solid #3C4860; border-radius: 14px; "
            "text-align: left; } QPushButton:hover { border-color: #B6A0FF; }"));
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(14, 8, 14, 8);
        lines->setSpacing(2);
        const bool student = candidate.student;
        QLabel* name = linkLabel(candidate.displayName, "family-link-name",
                                 QStringLiteral("color: #F5F6FF; font-size: 15px; "
                                                "font-weight: 700; background: transparent;"),
                                 row);
        QLabel* what = linkLabel(
            t(student ? QStringLiteral("Linked learner") : QStringLiteral("Home Player")),
            "family-link-kind",
            QStringLiteral("color: #BCC6D9; font-size: 13px; background: transparent;"), row);
        for (QLabel* label : {name, what}) {
            // The labels cover most of the button, so the mouse has to pass through them to the
            // row.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            lines->addWidget(label);
        }
        // The button has no text of its own to read out. A home player called Sam gives "Sam, Home
        // Player" in English.
        row->setAccessibleName(candidate.displayName + QStringLiteral(", ") + what->text());
        // i is captured by value, as the loop variable is gone by the time of a click.
        connect(row, &QPushButton::clicked, this, [this, i] { finish(i); });
        rows_->addWidget(row);
    }
    // Keeps a short list at the top instead of spreading the rows over the viewport.
    rows_->addStretch(1);

    // The buttons under the list.
    if (actions_) {
        // The button line is replaced as a whole, since both the cursor and the loading state
        // decide what it holds. Unparenting also takes it out of the box's column.
        actions_->hide();
        actions_->setParent(nullptr);
        actions_->deleteLater();
    }
    auto* actions = new QWidget(box_);
    actions_ = actions;
    actions->setObjectName(QStringLiteral("family-link-actions"));
    auto* line = new QHBoxLayout(actions);
    line->setContentsMargins(0, 0, 0, 0);
    if (choice_->cursor()) {
        auto* more =
            linkButton(t(QStringLiteral("More Players")), "family-link-more", false, actions);
        // Disabled while a page is loading, so a second click can't ask for another one.
        more->setEnabled(!choice_->loadingMore());
        // The dialog stays open here. hub_ is a guarded pointer and reads null once the hub has
        // been destroyed.
        connect(more, &QPushButton::clicked, this, [this] {
            if (hub_)
                hub_->moreCandidates();
        });
        line->addWidget(more);
    }
    line->addStretch(1);
    auto* cancel = linkButton(t(QStringLiteral("Cancel")), "family-link-cancel", false, actions);
    connect(cancel, &QPushButton::clicked, this, [this] { finish({}); });
    line->addWidget(cancel);
    static_cast<QVBoxLayout*>(box_->layout())->addWidget(actions);
}

// Centres the box, at most 420 wide with 16 to spare on each side: a 360 wide window gives 328.
// The numbers 44, 20, 12 and 16 repeat the column's margins and spacing from the constructor and
// must change with them.
void FamilyLinkDialog::placeContent() {
    const int w = std::min(kMaxWidth, width() - 32);
    if (w <= 0)
        return;
    // Tall enough for every row when the window allows, else the list scrolls.
    const int inner = w - 44;
    const int titleHeight = title_->heightForWidth(inner);
    // Brings the row layout up to date after a rebuild, before its size hint is read.
    rows_->activate();
    const int listHeight = rows_->totalSizeHint().height();
    const int actionsHeight = actions_ ? actions_->sizeHint().height() : 0;
    const int wanted = 20 + titleHeight + 12 + listHeight + 12 + actionsHeight + 16;
    // With a title of 25, rows of 300 and buttons of 44, wanted is 429; a window 400 high caps it
    // at 352 and the rows scroll. The inner max keeps the upper bound from dropping below 160,
    // which std::clamp doesn't allow.
    const int h = std::clamp(wanted, 160, std::max(160, height() - 48));
    box_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

bool FamilyLinkDialog::onContent(const QPoint& point) const {
    return box_->geometry().contains(point);
}

// The parameters are taken by value so that they live in the coroutine's frame across the wait.
QCoro::Task<std::optional<FamilyLinkCandidate>>
askFamilyLinkCandidate(QPointer<QWidget> page, std::shared_ptr<FamilyLinkChoice> choice,
                       QPointer<FamilyHubController> hub, bool afrikaans) {
    if (!page || choice->closing())
        co_return std::nullopt;
    // choice is copied, not moved, because it is read again after the answer.
    auto* dialog = new FamilyLinkDialog(page, choice, std::move(hub), afrikaans);
    dialog->open();
    auto wait = support::ModalLayer::wait(dialog->state());
    const std::optional<int> answer = co_await std::move(wait);
    std::optional<FamilyLinkCandidate> chosen;
    // The list may have changed during the wait, so the index is checked against its present size:
    // index 3 in a list of 3 yields none. An answer is also dropped once the choice is closing.
    if (answer && *answer >= 0 && *answer < choice->candidates().size() && !choice->closing())
        chosen = choice->candidates().at(*answer);
    co_return chosen;
}

} // namespace tessaly::family
