/*
 * Shows a promotional card with a fold-out list and two buttons: one runs the caller's callback,
 * the other opens a web address through a replaceable coroutine. A click on the second starts
 * openWebsite(), which builds the address with websiteAddress() and awaits the launcher. An
 * unusable address, a false answer and an exception all end in showFailure(), so the parent gets
 * the same notice for each. The wait can outlast the card, so the coroutine holds a guarded
 * pointer and tests it before it touches the card again.
 */
#include "app/screens/parent_dashboard/vessa_dravek_promo.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::parent {

namespace {

// The centre's mark, drawn here: an open book in a rounded badge.
class PromoLogo : public QWidget {
public:
    // The size is fixed because the drawing below uses pixel offsets from the centre and does not
    // scale with the widget.
    explicit PromoLogo(QWidget* parent) : QWidget(parent) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Two pixels inwards leaves a 60 by 60 badge with its centre at (32, 32).
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(0x2F, 0x6F, 0xE4));
        g.setColorAt(1, QColor(0x7B, 0x3F, 0xE4));
        QPainterPath badge;
        badge.addRoundedRect(r, 16, 16);
        p.fillPath(badge, g);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = r.center();
        QPainterPath book;
        // One stroke draws the whole book: from the top of the spine around the left page to the
        // foot, back up around the right page as its mirror image, then down the spine. The pages
        // reach 18 pixels to each side, so they span x from 14 to 50.
        book.moveTo(c.x(), c.y() - 10);
        book.cubicTo(c.x() - 8, c.y() - 15, c.x() - 16, c.y() - 13, c.x() - 18, c.y() - 10);
        book.lineTo(c.x() - 18, c.y() + 12);
        book.cubicTo(c.x() - 14, c.y() + 9, c.x() - 6, c.y() + 9, c.x(), c.y() + 14);
        book.cubicTo(c.x() + 6, c.y() + 9, c.x() + 14, c.y() + 9, c.x() + 18, c.y() + 12);
        book.lineTo(c.x() + 18, c.y() - 10);
        book.cubicTo(c.x() + 16, c.y() - 13, c.x() + 8, c.y() - 15, c.x(), c.y() - 10);
        book.lineTo(c.x(), c.y() + 14);
        // No brush is set on the painter, so the path is stroked and not filled, and the gradient
        // shows inside the pages.
        p.drawPath(book);
    }
};

// Plain text keeps Qt from guessing at rich text, so a character such as < in a translation
// appears as written. The parent owns the label that is returned.
QLabel* promoText(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

// The default launcher. openUrl() answers without waiting, and the coroutine only gives that
// answer the type that Launcher asks for. True means the desktop took the request, not that the
// page loaded. The address is taken by value so the coroutine holds its own copy.
QCoro::Task<bool> promoDesktopLauncher(QUrl url) {
    co_return QDesktopServices::openUrl(url);
}

} // namespace

// The default launcher is set here, so openWebsite() can call launcher_ without testing it. The
// enrolment label is shown as the caller gives it, without a lookup, so it must arrive already
// translated.
VessaDravekPromo::VessaDravekPromo(std::function<void()> onEnrol, QString enrolLabel,
                                   QWidget* parent)
    : QFrame(parent), launcher_(promoDesktopLauncher) {
    setObjectName(QStringLiteral("vessa-dravek-promo"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#vessa-dravek-promo { background: #1B2040; border-radius: 22px; "
                                 "border: 1px solid rgba(155,220,255,70); }"));
    const bool af = ui::TessalyCopy::of(parent).isAfrikaans();
    const auto t = [af](const char* english) {
        return parentHomeText(QString::fromUtf8(english), af);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(12);

    auto* brand = new QHBoxLayout;
    brand->setSpacing(14);
    auto* logo = new PromoLogo(this);
    logo->setObjectName(QStringLiteral("promo-logo"));
    logo->setAccessibleName(t("Vessa Dravek Reading Centre logo"));
    brand->addWidget(logo, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(promoText(t("READERS ARE ACHIEVERS"),
                               QStringLiteral("color: #FFD166; font-size: 11px; font-weight: 700; "
                                              "letter-spacing: 1px;"),
                               this));
    names->addWidget(promoText(t("Vessa Dravek\nReading Centre"),
                               QStringLiteral("color: white; font-size: 20px; font-weight: 800;"),
                               this));
    brand->addLayout(names, 1);
    column->addLayout(brand);

    column->addWidget(promoText(t("A world of confident readers."),
                                QStringLiteral("color: white; font-size: 18px; font-weight: 700;"),
                                this));
    column->addWidget(promoText(
        t("Discover your child’s strengths. Build their reading confidence, one step at a time."),
        QStringLiteral("color: rgba(255,255,255,200); font-size: 14px;"), this));

    toggle_ = new QToolButton(this);
    toggle_->setObjectName(QStringLiteral("promo-benefits-toggle"));
    toggle_->setText(t("Why choose Vessa Dravek?"));
    // The button's checked state is the switch for the section; the arrow does not follow it by
    // itself and is changed in the toggled handler below.
    toggle_->setCheckable(true);
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setArrowType(Qt::RightArrow);
    toggle_->setCursor(Qt::PointingHandCursor);
    toggle_->setStyleSheet(QStringLiteral("QToolButton { color: #9BDCFF; background: transparent; "
                                          "border: none; font-size: 14px; font-weight: 700; }"));
    column->addWidget(toggle_, 0, Qt::AlignLeft);

    benefits_ = new QWidget(this);
    benefits_->setObjectName(QStringLiteral("promo-benefits"));
    auto* list = new QVBoxLayout(benefits_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    // The titles and descriptions are the English lookup texts that go through t() in the loop;
    // the glyphs are shown unchanged.
    const struct {
        const char* glyph;
        const char* title;
        const char* description;
    } benefits[] = {
        {"📊", "Scientific Evaluation",
         "Every learner receives a comprehensive assessment to identify their unique reading "
         "challenges and strengths."},
        {"🧭", "Personalised Programme",
         "Custom-designed lessons that adapt to each child's learning pace and style for maximum "
         "progress."},
        {"♥", "Qualified Therapists",
         "Our trained reading therapists are passionate about helping every child become a "
         "confident reader."},
        {"✦", "Proven Results",
         "Thousands of success stories from learners who now love reading and excel "
         "academically."},
    };
    for (const auto& b : benefits) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* icon = new QLabel(QString::fromUtf8(b.glyph), benefits_);
        // A fixed width lines up the texts of the four rows although their glyphs differ in width.
        icon->setFixedWidth(28);
        icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        icon->setStyleSheet(QStringLiteral("color: #9BDCFF; font-size: 18px;"));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = promoText(
            t(b.title), QStringLiteral("color: white; font-size: 14px; font-weight: 700;"),
            benefits_);
        title->setObjectName(QStringLiteral("promo-benefit-title"));
        texts->addWidget(title);
        texts->addWidget(promoText(t(b.description),
                                   QStringLiteral("color: rgba(255,255,255,190); font-size: 13px;"),
                                   benefits_));
        row->addLayout(texts, 1);
        list->addLayout(row);
    }
    // Matches the toggle's unchecked start and its right-pointing arrow. While hidden, the section
    // takes no room in the column.
    benefits_->setVisible(false);
    column->addWidget(benefits_);
    // The arrow and the section change together here, so they cannot disagree. The toggled signal
    // also fires when code checks the button, so that path works the same way as a click.
    connect(toggle_, &QToolButton::toggled, this, [this](bool open) {
        toggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        benefits_->setVisible(open);
    });

    // Two buttons side by side; a narrow card stacks them.
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("promo-buttons"));
    // The layout is kept in buttons_ so that resizeEvent() can turn the row into a column in
    // place, without moving the buttons to another layout.
    auto* flow = new QBoxLayout(QBoxLayout::LeftToRight, buttons);
    buttons_ = flow;
    flow->setContentsMargins(0, 4, 0, 0);
    flow->setSpacing(10);
    auto* enrol = new QPushButton(QStringLiteral("💬  ") + enrolLabel, buttons);
    enrol->setObjectName(QStringLiteral("promo-enrol"));
    enrol->setCursor(Qt::PointingHandCursor);
    enrol->setStyleSheet(QStringLiteral("QPushButton { background: #9BDCFF; color: #101425; "
                                        "border: none; border-radius: 14px; padding: 10px 18px; "
                                        "font-weight: 700; }"));
    connect(enrol, &QPushButton::clicked, this, [onEnrol] {
        if (onEnrol)
            onEnrol();
    });
    flow->addWidget(enrol);
    // The arrow is joined on after the lookup, so t() receives the bare English text.
    auto* website = new QPushButton(t("Visit website") + QStringLiteral("  ↗"), buttons);
    website->setObjectName(QStringLiteral("promo-website"));
    website->setCursor(Qt::PointingHandCursor);
    website->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #9BDCFF; "
                                          "border: 1px solid #9BDCFF; border-radius: 14px; "
                                          "padding: 10px 18px; font-weight: 700; }"));
    // The click handler cannot await, so it hands the task to async::detach() under a name for it.
    // The guarded pointer becomes null once the card is destroyed.
    QPointer<VessaDravekPromo> self(this);
    connect(website, &QPushButton::clicked, this, [self] {
        if (self)
            async::detach(QStringLiteral("parent.promo.website"), self->openWebsite());
    });
    flow->addWidget(website);
    flow->addStretch(1);
    column->addWidget(buttons);

    column->addWidget(promoText(QStringLiteral("🕒  ") + t("Enrol through app — coming soon"),
                                QStringLiteral("color: rgba(255,255,255,160); font-size: 12px;"),
                                this));
}

void VessaDravekPromo::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // At 379 pixels the buttons stack, at 380 they sit side by side. The width is the whole
    // card's: with margins of 22 on both sides, a 380-pixel card leaves the buttons at most 336.
    buttons_->setDirection(width() < 380 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Asks whether the section would show if the card did, so an open section counts as open even
// while the card is hidden; isVisible() would answer false then.
bool VessaDravekPromo::benefitsOpen() const {
    return benefits_->isVisibleTo(this);
}

// Sets the parts one by one instead of parsing a text, so the scheme and the path stay fixed
// whatever the host says. A blank host gives none.
std::optional<QUrl> VessaDravekPromo::websiteAddress(const QString& host) {
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Strict mode refuses a host with characters that do not belong in one instead of repairing
    // it: "a/b" leaves the address invalid, and the check below turns that into none.
    url.setHost(trimmed, QUrl::StrictMode);
    url.setPath(QStringLiteral("/"));
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QCoro::Task<void> VessaDravekPromo::openWebsite() {
    // Taken before the first suspension, because after the await the card may be gone and its
    // members must not be read.
    QPointer<VessaDravekPromo> self(this);
    const std::optional<QUrl> url = websiteAddress(host_);
    bool opened = false;
    if (url) {
        try {
            // The launcher is called inside the try as well as awaited there, so an exception from
            // the call itself and one from the running task land in the same handler.
            auto launch = launcher_(*url);
            opened = co_await std::move(launch);
        } catch (...) {
            // The reason goes to the log. The flag stays false, so the general notice below still
            // follows.
            debugLog(QStringLiteral("[promo] the website did not open: ") +
                     logErrorText(std::current_exception()));
        }
    }
    if (!opened && self)
        self->showFailure();
}

// The language is read at this moment, not kept from construction, so the notice follows a change
// made since. With no snack bar host around the card, the text goes to the log instead.
void VessaDravekPromo::showFailure() {
    const QString text = parentHomeText(kWebsiteFailed, ui::TessalyCopy::of(this).isAfrikaans());
    if (auto* host = ui::SnackBarHost::of(this))
        host->showNotice(text, 4000);
    else
        debugLog(QStringLiteral("[promo] ") + text);
}

} // namespace tessaly::parent
