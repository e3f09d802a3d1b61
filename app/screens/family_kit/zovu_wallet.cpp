/*
 * Paints the Zovu coin and builds the two views that carry it: the large wallet card and the
 * parent's tappable budget banner. Card and banner keep the input they were given and turn it into
 * labels in build(), which the constructor runs first and event() runs again when the language of
 * the surrounding page differs from the one last built in. A rebuild replaces the earlier content,
 * so build() can run repeatedly on the same input. The strings put into the labels also make up
 * the accessible name, so what is read out follows what is shown. Amounts are optional throughout,
 * and an unknown one is kept apart from zero.
 */
#include "app/screens/family_kit/zovu_wallet.h"

#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/decorative.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace tessaly::family {

using bits::familyFont;
using bits::plainLabel;

// `size` is the diameter of the circle, not of the widget: 58 gives a 74-pixel square with 8
// pixels free on each side. paintEvent() works the diameter back out of the width, so the 16 here
// and the 16 and 8 there have to change together.
ZovuCoin::ZovuCoin(int size, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zovu-coin"));
    // Room around the circle for its glow.
    setFixedSize(size + 16, size + 16);
    // The coin sits inside the budget banner, where a press on it must reach the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::markDecorative(this);
}

// Paints from the back forwards: glow, face with its rim, then the sparkle. All measures come from
// the widget's width, so the coin keeps its proportions at any size.
void ZovuCoin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = width() - 16;
    const QRectF circle(8, 8, d, d);
    QRadialGradient glow(circle.center(), d / 2 + 8);
    // The glow reaches 8 pixels past the circle, to the widget's edge. At a diameter of 58 its
    // radius is 37, so it is at full strength up to 0.75 × 37, about 28 pixels, just under the
    // face's edge at 29, and the fade is what shows around the coin.
    glow.setColorAt(0.75, QColor(0xB6, 0xA0, 0xFF, 46));
    glow.setColorAt(1.0, QColor(0xB6, 0xA0, 0xFF, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(circle.center(), d / 2 + 8, d / 2 + 8);
    QLinearGradient face(circle.topLeft(), circle.bottomRight());
    face.setColorAt(0.0, QColor(0xE7, 0xD9, 0xFF));
    face.setColorAt(0.5, QColor(0xAA, 0x82, 0xFA));
    face.setColorAt(1.0, QColor(0x64, 0x40, 0xAC));
    p.setPen(QPen(QColor(0xD8, 0xC4, 0xFF), 2));
    p.setBrush(face);
    // Drawn 1 pixel smaller all round, since half of the 2-pixel rim falls outside the outline;
    // the rim then ends exactly on the circle.
    p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    // The sparkle at 55 % of the diameter.
    const QPointF c = circle.center();
    // For a diameter of 58 the points reach r = 15.95 from the centre, and w is about 4.5. The
    // control points lie that close to the centre on the diagonals, which bends the four sides
    // inwards; a larger factor than 0.28 makes the star fatter.
    const double r = d * 0.55 / 2;
    const double w = r * 0.28;
    QPainterPath star;
    star.moveTo(c.x(), c.y() - r);
    star.quadTo(c.x() + w, c.y() - w, c.x() + r, c.y());
    star.quadTo(c.x() + w, c.y() + w, c.x(), c.y() + r);
    star.quadTo(c.x() - w, c.y() + w, c.x() - r, c.y());
    star.quadTo(c.x() - w, c.y() - w, c.x(), c.y() - r);
    p.fillPath(star, QColor(0x30, 0x20, 0x52));
}

// The layout has to exist before build(), which fetches it through layout() and casts it without a
// check. The object name tells a parent's card from a player's and stays the same through
// rebuilds.
ZovuWalletCard::ZovuWalletCard(ZovuWalletInput input, QWidget* parent)
    : QFrame(parent), input_(std::move(input)) {
    setObjectName(input_.parentWallet ? QStringLiteral("parent-zovu-wallet")
                                      : QStringLiteral("player-zovu-wallet"));
    new QVBoxLayout(this);
    build();
}

// The base class handles the event first, so the new parent or the showing has taken effect when
// the language is looked up. The comparison keeps ordinary shows cheap: without it each one would
// throw away and remake all the labels.
bool ZovuWalletCard::event(QEvent* event) {
    const bool handled = QFrame::event(event);
    // Built before it was placed, it takes its page's language once it sits there.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) &&
        FamilyV3Copy::of(this).isAfrikaans() != builtAfrikaans_)
        build();
    return handled;
}

// Fills the card from input_, which is only read, so a later call starts from the same data. The
// column layout itself is kept and emptied first; otherwise a change of language would add a
// second set of rows under the first.
void ZovuWalletCard::build() {
    const ZovuWalletInput& input = input_;
    auto* column = static_cast<QVBoxLayout*>(layout());
    bits::clearLayout(column);
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    builtAfrikaans_ = copy.isAfrikaans();
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(6);
    // Hands the label back so that it can be created and coloured in one expression.
    auto tone = [](QLabel* label, const char* css) {
        label->setStyleSheet(QString::fromLatin1(css));
        return label;
    };

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* wallet = new QLabel(this);
    // 44 device pixels at a ratio of 2 make a 22 by 22 drawing area, and the coordinates below are
    // in those units. The fill is needed because a new pixmap has undefined content.
    QPixmap pm(44, 44);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    {
        // The painter has its own block so that it has finished with the pixmap before the label
        // is given it.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(zovu::kLavender), 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 5.5, 17, 12), 2.5, 2.5);
        p.drawRoundedRect(QRectF(13, 9.5, 6.5, 4), 1.5, 1.5);
    }
    wallet->setPixmap(pm);
    heading->addWidget(wallet);
    // A parent's card ignores input.title. A player's card takes any title that is set, even an
    // empty one; only an absent title falls back to the translated default.
    const QString title = input.parentWallet
                              ? copy.text(QStringLiteral("Parent Zovu wallet"))
                              : input.title.value_or(copy.text(QStringLiteral("Zovu wallet")));
    QLabel* titleLabel = tone(plainLabel(title, this, false), "color: #F5F6FF;");
    titleLabel->setObjectName(QStringLiteral("zovu-wallet-title"));
    titleLabel->setFont(familyFont(16, QFont::ExtraBold));
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);

    column->addWidget(new ZovuCoin(58, this), 0, Qt::AlignHCenter);

    // Plain digits without grouping; a missing amount is a dash.
    const QString amount = input.amount ? QString::number(*input.amount) : QStringLiteral("—");
    // The stretches on both sides keep the number and its unit centred as a pair. Their gap is the
    // space in front of the unit, not layout spacing, and the baseline alignment puts the small
    // unit on the same line as the large digits. An amount of 0 reads "0 Raviz to use", as the
    // test above is for presence and not for value.
    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(0);
    amountRow->addStretch(1);
    QLabel* amountLabel = tone(plainLabel(amount, this, false), "color: #F5F6FF;");
    amountLabel->setObjectName(QStringLiteral("zovu-wallet-amount"));
    amountLabel->setFont(familyFont(40, QFont::Black));
    amountRow->addWidget(amountLabel, 0, Qt::AlignBaseline);
    const QString unit = copy.text(input.parentWallet ? QStringLiteral("Raviz to give")
                                                      : QStringLiteral("Raviz to use"));
    QLabel* unitLabel =
        tone(plainLabel(QStringLiteral(" ") + unit, this, false), "color: #B6A0FF;");
    unitLabel->setObjectName(QStringLiteral("zovu-wallet-unit"));
    unitLabel->setFont(familyFont(14, QFont::Bold));
    amountRow->addWidget(unitLabel, 0, Qt::AlignBaseline);
    amountRow->addStretch(1);
    column->addLayout(amountRow);

    const QString label = copy.text(input.parentWallet ? QStringLiteral("Family Raviz available")
                                                       : QStringLiteral("My Raviz"));
    QLabel* labelLabel = tone(plainLabel(label, this), "color: #B6A0FF;");
    labelLabel->setObjectName(QStringLiteral("zovu-wallet-label"));
    labelLabel->setFont(familyFont(16, QFont::ExtraBold));
    labelLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(labelLabel);

    const QString explanation = copy.text(
        input.parentWallet
            ? QStringLiteral("Give Raviz through missions. Your child earns them when a mission is "
                             "checked or approved.")
            : QStringLiteral("Earn Raviz through family missions. Use them for Family Rewards."));
    QLabel* explain = tone(plainLabel(explanation, this), "color: #BCC6D9;");
    explain->setObjectName(QStringLiteral("zovu-wallet-explanation"));
    explain->setFont(familyFont(13));
    explain->setAlignment(Qt::AlignCenter);
    column->addWidget(explain);

    // Collects the texts in the order they stand on the card; the note and the connection line
    // join only when they are shown.
    QStringList spoken{title, amount + QStringLiteral(" ") + unit, label, explanation};
    if (input.note) {
        QLabel* note = tone(plainLabel(*input.note, this), "color: #BCC6D9;");
        note->setObjectName(QStringLiteral("zovu-wallet-note"));
        note->setFont(familyFont(12));
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
        spoken << *input.note;
    }
    // A missing amount comes before lastConfirmed: with no amount and lastConfirmed set, the line
    // asks to connect, because there is no figure to call confirmed. With an amount that is
    // current, the string stays empty and no row is added.
    QString connection;
    if (!input.amount)
        connection = copy.text(QStringLiteral("Connect to check"));
    else if (input.lastConfirmed)
        connection = copy.text(QStringLiteral("Last confirmed · connect to refresh"));
    if (!connection.isEmpty()) {
        QLabel* line = tone(plainLabel(connection, this), "color: #BCC6D9;");
        line->setObjectName(QStringLiteral("zovu-wallet-connection"));
        line->setFont(familyFont(12));
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
        spoken << connection;
    }
    setAccessibleName(spoken.join(QStringLiteral(". ")));
}

// Replaces the frame's own painting entirely, so the card's look does not depend on a frame style.
// The labels are child widgets and are painted on top afterwards.
void ZovuWalletCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0.0, QColor(0x35, 0x26, 0x55));
    gradient.setColorAt(0.5, QColor(0x24, 0x1C, 0x3D));
    gradient.setColorAt(1.0, QColor(0x19, 0x17, 0x2E));
    p.setPen(QPen(QColor(0xB6, 0xA0, 0xFF, 115), 1));
    p.setBrush(gradient);
    // The half-pixel inset puts the middle of the 1-pixel border on pixel centres, which keeps it
    // sharp on the straight sides and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 26, 26);
}

// --- budget banner --------------------------------------------------------------------------

namespace {

// Works in a 20 by 20 area, 40 pixels at a ratio of 2. The two strokes are separate lines that
// meet at (14, 10), where their round caps close the tip.
QPixmap budgetChevron(const QColor& colour) {
    QPixmap pm(40, 40);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(8, 4), QPointF(14, 10));
    p.drawLine(QPointF(14, 10), QPointF(8, 16));
    return pm;
}

} // namespace

// The layout is made once here and stays; build() only swaps the panel inside it. The fixed
// vertical policy lets the banner widen with its page without stretching in height.
ParentZovuBudgetBanner::ParentZovuBudgetBanner(ParentZovuBudgetInput input, QWidget* parent)
    : QAbstractButton(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("team-parent-budget"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // onTap is optional: without one the banner still takes focus and clicks, and nothing follows.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (input_.onTap)
            input_.onTap();
    });
    build();
}

// Follows the page's language as the wallet card does. A rebuild changes only the panel, so the
// button keeps its focus and its click connection.
bool ParentZovuBudgetBanner::event(QEvent* event) {
    const bool handled = QAbstractButton::event(event);
    // Built before it was placed, it takes its page's language once it sits there.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) &&
        FamilyV3Copy::of(this).isAfrikaans() != builtAfrikaans_)
        build();
    return handled;
}

// Makes a new panel from input_ and then puts it into the constructor's layout. The labels are
// built under a loose `content` widget first, which the panel is given when it is complete.
void ParentZovuBudgetBanner::build() {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    builtAfrikaans_ = copy.isAfrikaans();
    // Null on the first run, where delete does nothing. Later, Qt takes a deleted widget out of
    // its layout, so the old panel never stands beside the new one.
    delete panel_;
    const QString dash = QStringLiteral("—");
    const QString budget = input_.budget ? QString::number(*input_.budget) : dash;
    const QString earned = input_.earned ? QString::number(*input_.earned) : dash;

    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new ZovuCoin(46, content), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* heading = plainLabel(copy.text(QStringLiteral("Your Team’s reward budget")), content);
    heading->setObjectName(QStringLiteral("zovu-budget-heading"));
    heading->setFont(familyFont(14, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color: #B6A0FF;"));
    titles->addWidget(heading);
    // The amount goes in first: a name holding a placeholder must not be filled in.
    QLabel* amount = plainLabel(copy.format(QStringLiteral("{amount} Raviz to reward with"),
                                            {{QStringLiteral("amount"), budget}}),
                                content);
    amount->setObjectName(QStringLiteral("zovu-budget-amount"));
    amount->setFont(familyFont(24, QFont::ExtraBold));
    amount->setStyleSheet(QStringLiteral("color: #F5F6FF;"));
    titles->addWidget(amount);
    top->addLayout(titles, 1);
    auto* chevron = new QLabel(content);
    chevron->setPixmap(budgetChevron(QColor::fromRgba(zovu::kLavender)));
    top->addWidget(chevron, 0, Qt::AlignVCenter);
    column->addLayout(top);

    QLabel* funds = plainLabel(
        copy.text(QStringLiteral("Your parent budget funds missions and ready-made shop stock.")),
        content);
    funds->setObjectName(QStringLiteral("zovu-budget-funds"));
    funds->setFont(familyFont(13));
    funds->setStyleSheet(QStringLiteral("color: #F5F6FF;"));
    column->addWidget(funds);

    // The order of the pairs matters here: with 30 earned, a child whose name is written
    // "{amount}" reads "{amount} has earned 30 Raviz to spend". With the name first, the 30 would
    // land in the name as well.
    QLabel* child =
        plainLabel(copy.format(QStringLiteral("{name} has earned {amount} Raviz to spend"),
                               {{QStringLiteral("amount"), earned},
                                {QStringLiteral("name"), input_.childName}}),
                   content);
    child->setObjectName(QStringLiteral("zovu-budget-earned"));
    child->setFont(familyFont(13, QFont::Bold));
    child->setContentsMargins(12, 10, 12, 10);
    child->setStyleSheet(
        QStringLiteral("QLabel { color: #9BDCFF; background: rgba(155, 220, 255, 0.10); "
                       "border-radius: 14px; }"));
    column->addWidget(child);

    // Taken from the labels themselves, so the spoken wording has the amounts and the name already
    // filled in.
    QStringList spoken{heading->text(), amount->text(), funds->text(), child->text()};
    // Only the budget decides: an unknown earned amount alone is a dash, with no line.
    QString connection;
    if (!input_.budget)
        connection = copy.text(QStringLiteral("Connect to check"));
    else if (input_.lastConfirmed)
        connection = copy.text(QStringLiteral("Last confirmed · connect to refresh"));
    if (!connection.isEmpty()) {
        QLabel* line = plainLabel(connection, content);
        line->setObjectName(QStringLiteral("zovu-budget-connection"));
        line->setFont(familyFont(11));
        line->setStyleSheet(QStringLiteral("color: #BCC6D9;"));
        column->addWidget(line);
        spoken << connection;
    }
    // The button's own text is never set, so this name is what assistive technology has to
    // announce for the whole banner.
    setAccessibleName(spoken.join(QStringLiteral(". ")));

    auto* panel = new ZovuPanel(content, QColor::fromRgba(zovu::kLavender), 18, this);
    // Presses on the panel and the labels in it fall through to the button, which makes the banner
    // one target.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_ = panel;
    layout()->addWidget(panel);
    // A rebuild in the other language can wrap differently and need another height, so the
    // surrounding layout is told to ask again.
    updateGeometry();
}

// Relies on the layout made in the constructor, and follows whichever panel build() last put
// there.
QSize ParentZovuBudgetBanner::sizeHint() const {
    return layout()->sizeHint();
}

QSize ParentZovuBudgetBanner::minimumSizeHint() const {
    return layout()->minimumSize();
}

// Adds a ring only while the banner is focused or held down. When both apply, the pressed strength
// of 0.9 is used instead of 0.7.
void ParentZovuBudgetBanner::paintEvent(QPaintEvent*) {
    if (!hasFocus() && !isDown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor lavender = QColor::fromRgba(zovu::kLavender);
    p.setPen(QPen(bits::withAlpha(lavender, isDown() ? 0.9 : 0.7), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 26, 26);
}

} // namespace tessaly::family
