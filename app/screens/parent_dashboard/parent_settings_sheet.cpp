/*
 * Shows a bottom sheet over a host widget: a dimmed overlay that fills the host, and a panel at
 * its lower edge with two rows and a drag handle. One height fraction drives the layout: dragging
 * the handle changes it, and both that and a host resize recompute the geometry from it. The sheet
 * filters the events of its host and its handle, so those two react without classes of their own.
 * A row, Escape or a press beside the panel leads to the same closing step, after which the sheet
 * deletes itself.
 */
#include "app/screens/parent_dashboard/parent_settings_sheet.h"

#include "app/features/parent_dashboard/parent_actions_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/tessaly_copy.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::parent {

namespace {

constexpr int kParentSheetMaxWidth = 680;

QString parentSheetRowStyle() {
    return QStringLiteral(
        "QPushButton { text-align: left; color: white; font-size: 16px; font-weight: 600;"
        " background: rgba(255,255,255,10); border: 1px solid rgba(255,255,255,20);"
        " border-radius: 14px; padding: 14px 16px; }"
        "QPushButton:hover { background: rgba(255,255,255,22); }");
}

} // namespace

// The host is the sheet's parent, so the returned pointer is not the caller's to delete and
// dangles once the sheet has closed. Focus is taken after showing so that Escape reaches
// keyPressEvent.
ParentSettingsSheet* ParentSettingsSheet::open(QWidget* host, ParentSettingsActions actions) {
    auto* sheet = new ParentSettingsSheet(host, std::move(actions));
    sheet->show();
    sheet->raise();
    sheet->setFocus();
    return sheet;
}

ParentSettingsSheet::ParentSettingsSheet(QWidget* host, ParentSettingsActions actions)
    : QWidget(host), host_(host), actions_(std::move(actions)), panel_(new QWidget(this)),
      handle_(new QWidget), title_(new QLabel), legal_(nullptr), logOut_(nullptr) {
    setObjectName(QStringLiteral("parent-settings-overlay"));
    // Without this attribute a QWidget subclass doesn't paint its style sheet background, and the
    // dimming would be missing.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#parent-settings-overlay { background: rgba(0,0,0,140); }"));
    setFocusPolicy(Qt::StrongFocus);

    // The glass panel: rounded, faintly white over the dashboard, with a thin light border.
    panel_->setObjectName(QStringLiteral("parent-settings-sheet"));
    panel_->setAttribute(Qt::WA_StyledBackground, true);
    panel_->setStyleSheet(
        QStringLiteral("#parent-settings-sheet { background: rgba(34,40,64,235);"
                       " border: 1px solid rgba(255,255,255,20); border-top-left-radius: 18px;"
                       " border-top-right-radius: 18px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(panel_);
    shadow->setBlurRadius(24);
    // The shadow falls upwards, since the panel sits on the host's bottom edge.
    shadow->setOffset(0, -4);
    shadow->setColor(QColor(0, 0, 0, 90));
    panel_->setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);

    handle_->setObjectName(QStringLiteral("settings-sheet-handle"));
    handle_->setFixedHeight(22);
    handle_->setCursor(Qt::SizeVerCursor);
    handle_->installEventFilter(this);
    auto* grip = new QWidget(handle_);
    grip->setAttribute(Qt::WA_StyledBackground, true);
    grip->setFixedSize(44, 5);
    grip->setStyleSheet(QStringLiteral("background: rgba(255,255,255,90); border-radius: 2px;"));
    // Presses on the grip go straight to the handle, the widget whose events are filtered.
    grip->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* gripRow = new QHBoxLayout(handle_);
    gripRow->setContentsMargins(0, 0, 0, 0);
    gripRow->addWidget(grip, 0, Qt::AlignCenter);
    column->addWidget(handle_);

    title_->setObjectName(QStringLiteral("settings-sheet-title"));
    title_->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: 700;"));
    column->addWidget(title_);

    legal_ = row(QStringLiteral("settings-legal"), QStringLiteral("§"));
    logOut_ = row(QStringLiteral("settings-logout"), QStringLiteral("⎋"));
    column->addWidget(legal_);
    column->addWidget(logOut_);
    column->addStretch(1);
    connect(legal_, &QPushButton::clicked, this, [this] { runRow(actions_.openLegal); });
    connect(logOut_, &QPushButton::clicked, this, [this] { runRow(actions_.logOut); });

    if (host)
        host->installEventFilter(this);
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { retranslate(); });
    retranslate();
    place();
}

QPushButton* ParentSettingsSheet::row(const QString& key, const QString& glyph) {
    auto* button = new QPushButton;
    button->setObjectName(key);
    // Kept on the button so that retranslate can rebuild the whole label in another language.
    button->setProperty("glyph", glyph);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(parentSheetRowStyle());
    return button;
}

void ParentSettingsSheet::retranslate() {
    const bool af = ui::TessalyCopy::of(this).isAfrikaans();
    const auto text = [af](const char* english) {
        return parentActionsText(QString::fromUtf8(english), af);
    };
    title_->setText(text("Account & Settings"));
    // The chevron says each row leads on; the glyph stands for the row's icon.
    const auto label = [](QPushButton* b, const QString& t) {
        // A lone "&" would mark a shortcut instead of showing.
        QString shown = t;
        // "Legal & Policies" becomes "Legal && Policies" for the button. The title needs no such
        // step, as a QLabel without a buddy shows "&" as it is.
        shown.replace(u'&', QStringLiteral("&&"));
        b->setText(b->property("glyph").toString() + QStringLiteral("   ") + shown +
                   QStringLiteral("   ›"));
    };
    label(legal_, text("Legal & Policies"));
    label(logOut_, text("Log out"));
}

void ParentSettingsSheet::setHeightFraction(double fraction) {
    fraction_ = std::clamp(fraction, kMinFraction, kMaxFraction);
    place();
}

int ParentSettingsSheet::panelHeight() const {
    // Adding 0.5 rounds to the nearest pixel: a 701 px host at fraction 0.5 gives 351. Without a
    // host the height is 0.
    return host_ ? int(host_->height() * fraction_ + 0.5) : 0;
}

void ParentSettingsSheet::place() {
    if (!host_)
        return;
    setGeometry(host_->rect());
    const int width = std::min(host_->width(), kParentSheetMaxWidth);
    const int height = panelHeight();
    // Centred and flush with the bottom: a host 1000 px wide gets a 680 px panel at x = 160, one
    // 400 px wide a panel of its full width at x = 0.
    panel_->setGeometry((host_->width() - width) / 2, host_->height() - height, width, height);
}

void ParentSettingsSheet::runRow(const std::function<void()>& action) {
    // The sheet goes first; the action may replace the whole stack.
    const std::function<void()> run = action;
    close();
    // The timer holds its own copy and isn't tied to the sheet, so the action still runs from the
    // event loop if the sheet is deleted first.
    if (run)
        QTimer::singleShot(0, run);
}

void ParentSettingsSheet::close() {
    // Stops host resizes from laying out a sheet that is only waiting for deletion.
    if (host_)
        host_->removeEventFilter(this);
    hide();
    // Deferred because this can run inside a click or key handler of the sheet or its buttons,
    // which must return before they are destroyed.
    deleteLater();
}

bool ParentSettingsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        place();
        // The host must still handle its own resize, so the event is only observed.
        return false;
    }
    if (watched != handle_ || !host_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        dragging_ = true;
        // Global coordinates, because the handle moves with the panel during the drag and local
        // ones would shift under the pointer.
        dragStartY_ = int(e->globalPosition().y());
        dragStartFraction_ = fraction_;
        return true;
    }
    case QEvent::MouseMove: {
        if (!dragging_ || host_->height() <= 0)
            return true;
        auto* e = static_cast<QMouseEvent*>(event);
        // Dragging up grows the sheet.
        const double moved = dragStartY_ - e->globalPosition().y();
        // Measured from the press, not from the last move, so rounding doesn't add up. From 0.5 on
        // an 800 px host, 80 px upwards asks for 0.6, which is then clamped.
        setHeightFraction(dragStartFraction_ + moved / host_->height());
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ParentSettingsSheet::mousePressEvent(QMouseEvent* event) {
    // Presses that the panel's children leave unhandled arrive here too, so the position decides.
    // Inside the panel they end here without closing or reaching the host.
    if (!panel_->geometry().contains(event->position().toPoint()))
        close();
}

void ParentSettingsSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tessaly::parent
