/*
 * Frames a page with a fixed-height header above a backdrop that centres the content. The shell
 * looks up its navigator whenever it is reparented or shown, and listens to that navigator's stack
 * changes, so the back button appears only when its page is on top and can be popped. A click goes
 * through the route-closing request, where a guard may hold it back. A second, separate header
 * widget shares the label helper but takes no part in navigation.
 */
#include "app/ui/tessaly_shell.h"

#include "app/core/platform/ui_platform.h"
#include "app/ui/language_picker.h"
#include "app/ui/navigator.h"
#include "app/ui/route_close.h"
#include "app/ui/text_label.h"
#include "app/ui/theme.h"
#include "app/ui/zovu_look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <cmath>

namespace tessaly::ui {

namespace {

// A header's line: a name in it is isolated where the text is composed; here it is cut to at
// most `lines` lines, so it never widens the page or runs into the line below.
TextLabel* headerLabel(const QString& text, int lines) {
    // Made without a parent; the layout it is added to supplies one.
    auto* label = new TextLabel(TextLabel::Outside{lines});
    label->setText(text);
    return label;
}

} // namespace

int TessalyShell::headerHeight(bool hasSubtitle, double textScale) {
    // Only the text part scales; the 16 covers the bar's margins of 8 above and 8 below. At scale
    // 1.5 a header with a subtitle is 126 + 16 = 142 high, one without is 78 + 16 = 94.
    return int(std::lround(textScale * (hasSubtitle ? 84 : 52) + 16));
}

TessalyShell::TessalyShell(QString title, std::optional<QString> subtitle, QWidget* content,
                           QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent), header_(new QFrame), back_(new QToolButton),
      picker_(new TessalyLanguagePicker) {
    setObjectName(QStringLiteral("tessaly-shell"));
    family::ZovuLook::applyTo(this);

    header_->setObjectName(QStringLiteral("tessaly-shell-header"));
    header_->setFixedHeight(headerHeight(subtitle.has_value(), platform::textScaleFactor()));
    auto* bar = new QHBoxLayout(header_);
    bar->setContentsMargins(16, 8, 16, 8);
    bar->setSpacing(12);

    back_->setObjectName(QStringLiteral("tessaly-shell-back"));
    back_->setText(QStringLiteral("‹"));
    back_->setToolTip(QStringLiteral("Back"));
    back_->setAccessibleName(QStringLiteral("Back"));
    back_->setMinimumSize(40, 40);
    // Stays hidden until refreshBack finds a stack that can go back.
    back_->setVisible(false);
    connect(back_, &QToolButton::clicked, this, [this] {
        // The member is read at the click, so the button acts on the navigator the shell is under
        // by then.
        if (navigator_)
            app::requestRouteClose(*navigator_);
    });
    bar->addWidget(back_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The header keeps its height: a title or subtitle that holds a name from outside is cut
    // to its lines, each clipped to its own.
    auto* titleLabel = headerLabel(title, 2);
    titleLabel->setObjectName(QStringLiteral("tessaly-shell-title"));
    setRole(titleLabel, "heading");
    // Together with the stretch after the texts, this centres them in the fixed height.
    texts->addStretch();
    texts->addWidget(titleLabel);
    if (subtitle) {
        auto* sub = headerLabel(*subtitle, 1);
        sub->setObjectName(QStringLiteral("tessaly-shell-subtitle"));
        setRole(sub, "subtitle");
        texts->addWidget(sub);
    }
    texts->addStretch();
    bar->addLayout(texts, 1);
    // Adding a widget to the layout reparents it, so the header owns the actions from here on, as
    // the column below owns the content.
    for (QWidget* action : actions)
        bar->addWidget(action);
    bar->addWidget(picker_);

    // The body: the backdrop with the content centred, at most 1000 wide.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("tessaly-shell-content"));
    column->setMaximumWidth(kMaxContentWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    if (content)
        columnLayout->addWidget(content);
    auto* centred = new QWidget;
    auto* row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    // The side stretches have factor 0, so the column takes the width first and they share what is
    // left beyond its maximum. A row 1400 wide leaves 200 on each side; one 800 wide is filled.
    row->addWidget(column, 100);
    row->addStretch();
    auto* backdrop = new family::ZovuBackdrop(centred);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(backdrop, 1);
}

bool TessalyShell::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // ParentChange reaches only the widget that is moved. When a page holding the shell is placed
    // under a navigator, the shell itself hears nothing, so Show is the second chance to look.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followNavigator();
    return handled;
}

void TessalyShell::followNavigator() {
    auto* nav = app::Navigator::of(this);
    // Connecting only on a change keeps repeated Show events from stacking up connections, and the
    // old navigator is dropped first so it can't drive this button any more.
    if (nav != navigator_) {
        if (navigator_)
            disconnect(navigator_, nullptr, this, nullptr);
        navigator_ = nav;
        if (navigator_)
            connect(navigator_, &app::Navigator::stackChanged, this, &TessalyShell::refreshBack);
    }
    // Runs even with the same navigator, since its stack may have changed the answer.
    refreshBack();
}

void TessalyShell::refreshBack() {
    // Only the top page of a stack that can go back offers it.
    bool canGoBack = false;
    if (navigator_ && navigator_->canPop()) {
        QWidget* page = navigator_->currentPage();
        // A widget is not its own ancestor, so a shell that is itself the page needs its own test.
        // A shell on a covered page matches neither and hides its button.
        canGoBack = page && (page == this || page->isAncestorOf(this));
    }
    back_->setVisible(canGoBack);
}

// Stacks brand, title and optional subtitle beside the actions. No height is fixed here, so the
// subtitle may take two lines where the shell allows one.
TessalyHeader::TessalyHeader(QString title, std::optional<QString> subtitle,
                             QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tessaly-header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* brand = new QLabel(QStringLiteral("TESSALY"));
    brand->setObjectName(QStringLiteral("tessaly-header-brand"));
    setRole(brand, "brand");
    column->addWidget(brand);
    auto* titleLabel = headerLabel(title, 2);
    titleLabel->setObjectName(QStringLiteral("tessaly-header-title"));
    setRole(titleLabel, "title");
    column->addWidget(titleLabel);
    if (subtitle) {
        auto* sub = headerLabel(*subtitle, 2);
        sub->setObjectName(QStringLiteral("tessaly-header-subtitle"));
        setRole(sub, "subtitle");
        column->addWidget(sub);
    }
    row->addLayout(column, 1);
    // Aligned to the top, the actions stay level with the brand line however tall the texts grow.
    for (QWidget* action : actions)
        row->addWidget(action, 0, Qt::AlignTop);
}

} // namespace tessaly::ui
