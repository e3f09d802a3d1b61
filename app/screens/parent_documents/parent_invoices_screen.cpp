#include "app/screens/parent_documents/parent_invoices_screen.h"

#include "app/core/detach.h"
#include "app/features/report_cards/parent_document_copy.h"
#include "app/features/report_cards/parent_reports_page.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/ui/language_scope.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/text_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessaly::parent_documents {

namespace {

// Cards for about a screen and a half; more are made as the list nears its end.
constexpr int kCardBatch = 3;

// One sheet for the whole list: a sheet on every label would be parsed and matched label by
// label. Plain labels paint no background of their own, so they are given none to paint.
const QString kInvoiceListSheet = QStringLiteral(
    "QLabel{color:#F4F1FF;}"
    "QLabel#new-pill{color:#1B1833;background:#D4F787;border-radius:8px;padding:2px 8px;}"
    "QLabel#invoice-status{color:#1B1833;border-radius:8px;padding:2px 8px;"
    "background:#B6A0FF;}"
    "QLabel#invoice-status[paid=\"true\"]{background:#9BE7CF;}");

const QString kReceipt = QStringLiteral("\U0001F9FE");

// The header's receipt glyph, drawn once: it comes from a colour bitmap font whose glyphs are
// decoded afresh each time they are shaped or drawn, so it is shaped once, for its width and its
// drawing, and placed as text drawn left and centred in its box is.
QPixmap receiptIcon(const QFont& font, qreal ratio) {
    const QString key = QStringLiteral("tessaly-invoices-receipt:%1@%2").arg(font.key()).arg(ratio);
    QPixmap icon;
    if (QPixmapCache::find(key, &icon))
        return icon;
    QTextLayout layout(kReceipt, font);
    layout.setCacheEnabled(true);
    QTextOption option = layout.textOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QRect box(0, 0, qRound(line.horizontalAdvance()), QFontMetrics(font).height());
    const qreal height = line.ascent() + line.descent();
    const QPointF at(0, (box.height() - height) / 2);
    icon = QPixmap(box.size() * ratio);
    icon.setDevicePixelRatio(ratio);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setFont(font);
    painter.setPen(QColor(0xF4, 0xF1, 0xFF));
    if (!QRectF(box).contains(QRectF(at, QSizeF(line.naturalTextWidth(), height))))
        painter.setClipRect(box);
    line.draw(&painter, at);
    painter.end();
    QPixmapCache::insert(key, icon);
    return icon;
}

// The panel's corners reach 32 in from each side and 40 down from the top and up from the
// bottom (the radius, the shadow's spread and its drop); between them every row, and every column,
// repeats the one next to the corners.
constexpr int kPanelSide = 32;
constexpr int kPanelEnd = 40;
constexpr int kPanelMiddle = 8;

// The panel's look painted by the stamp, a hidden panel of the page, at `size`.
QImage stampedPanel(arcade::SpacePanel* stamp, QColor border, QSize size, qreal ratio) {
    QImage look(size * ratio, QImage::Format_ARGB32_Premultiplied);
    look.setDevicePixelRatio(ratio);
    look.fill(Qt::transparent);
    stamp->setBorderColor(border);
    stamp->resize(size);
    stamp->render(&look, QPoint(), QRegion(), {}); // the panel alone, no backdrop
    return look;
}

// The look at `size` in device pixels, made from `small` (the same look at the smallest size
// that holds the corners and a few repeated rows and columns): the corners copied, the rows and
// columns between them repeated. The look of painting it at that size (to a level of smoothing on
// an edge) for a fraction of the cost: the shadow's wide translucent paths are filled once, small.
QImage stretchedPanel(const QImage& small, QSize size, qreal ratio) {
    const int side = kPanelSide * int(ratio);
    const int end = kPanelEnd * int(ratio);
    const int width = size.width();
    const int smallWidth = small.width();
    QImage look(size, QImage::Format_ARGB32_Premultiplied);
    look.setDevicePixelRatio(ratio);
    const auto row = [&](int y, int from) {
        const auto* in = reinterpret_cast<const quint32*>(small.constScanLine(from));
        auto* out = reinterpret_cast<quint32*>(look.scanLine(y));
        std::copy(in, in + side, out);
        std::fill(out + side, out + width - side, in[side]);
        std::copy(in + smallWidth - side, in + smallWidth, out + width - side);
    };
    const int height = size.height();
    for (int y = 0; y < end; ++y)
        row(y, y);
    row(end, end);
    const qsizetype bytes = look.bytesPerLine();
    for (int y = end + 1; y < height - end; ++y)
        std::memcpy(look.scanLine(y), look.constScanLine(end), size_t(bytes));
    for (int y = height - end; y < height; ++y)
        row(y, y - (height - small.height()));
    return look;
}

// The rounded panel and its soft shadow, made once for each size and look and then copied: the
// cards of a list share a few sizes, and the shadow is the costliest part of a frame.
class InvoicePanel : public arcade::SpacePanel {
public:
    InvoicePanel(std::optional<QColor> border, arcade::SpacePanel* stamp, QWidget* parent)
        : SpacePanel(20, std::nullopt, border, parent), stamp_(stamp) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal ratio = devicePixelRatioF();
        const QString look =
            QStringLiteral("%1:%2@%3").arg(fillColor().rgba()).arg(borderColor().rgba()).arg(ratio);
        const QString key =
            QStringLiteral("tessaly-invoice-panel:%1x%2:").arg(width()).arg(height()) + look;
        QPixmap drawn;
        if (!QPixmapCache::find(key, &drawn)) {
            const QSize small(2 * kPanelSide + kPanelMiddle, 2 * kPanelEnd + kPanelMiddle);
            // Whole device pixels keep the corners' pixels the same at every size.
            const bool stretches =
                ratio == std::floor(ratio) && width() > small.width() && height() > small.height();
            if (stretches) {
                const QString smallKey = QStringLiteral("tessaly-invoice-panel-small:") + look;
                QPixmap smallLook;
                if (!QPixmapCache::find(smallKey, &smallLook)) {
                    smallLook =
                        QPixmap::fromImage(stampedPanel(stamp_, borderColor(), small, ratio));
                    QPixmapCache::insert(smallKey, smallLook);
                }
                const QImage corners =
                    smallLook.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                drawn = QPixmap::fromImage(stretchedPanel(corners, size() * ratio, ratio));
            } else {
                drawn = QPixmap::fromImage(stampedPanel(stamp_, borderColor(), size(), ratio));
            }
            QPixmapCache::insert(key, drawn);
        }
        QPainter(this).drawPixmap(0, 0, drawn);
    }

private:
    arcade::SpacePanel* stamp_;
};

// A rounded panel made in its final parent; with a lime border for a new invoice.
QWidget* invoicePanel(QWidget* parent, arcade::SpacePanel* stamp, bool highlighted = false) {
    std::optional<QColor> border;
    if (highlighted) {
        QColor lime(0xFFD4F787);
        lime.setAlphaF(0.6);
        border = lime;
    }
    auto* panel = new InvoicePanel(border, stamp, parent);
    // A frame polished under a style sheet takes its frame's margins and drops the panel's own
    // padding (20, and 8 more below for the shadow), so the layout carries all of it.
    panel->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(6);
    layout->setContentsMargins(20 + 20, 18 + 20, 20 + 20, 18 + 28);
    panel->setProperty("highlighted", highlighted);
    return panel;
}

} // namespace

ParentInvoicesScreen::ParentInvoicesScreen(Args args, QWidget* parent)
    : QWidget(parent), files_(std::move(args.files)) {
    setObjectName(QStringLiteral("ParentInvoicesScreen"));
    QPointer<ParentInvoicesScreen> self(this);
    if (!args.deps.notice) {
        args.deps.notice = [self](QString text) {
            if (self)
                self->frame_.notices->showNotice(self->t(text.toUtf8().constData()), 4000);
        };
    }
    if (!args.deps.showPreview) {
        args.deps.showPreview = [self](invoices::ParentInvoice invoice,
                                       report_cards::ReportCardBinaryFile file,
                                       std::function<QCoro::Task<void>()> onViewed) {
            if (!self)
                throw std::runtime_error("the invoices page has closed");
            const QString title = invoice.number.isEmpty() ? self->t("Invoice")
                                                           : self->t("Invoice ") + invoice.number;
            return showDocumentPreview(self, title, QStringLiteral("invoice"), std::move(file),
                                       self->files_, std::move(onViewed));
        };
    }
    afrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();
    frame_ = documentPageFrame(
        this, report_cards::parentDocumentText(QStringLiteral("Invoices"), afrikaans_),
        report_cards::parentDocumentText(QStringLiteral("Refresh invoices"), afrikaans_));
    frame_.column->setStyleSheet(kInvoiceListSheet);
    stamp_ = new arcade::SpacePanel(20, std::nullopt, std::nullopt, this);
    stamp_->setObjectName(QStringLiteral("invoices-panel-stamp"));
    stamp_->hide();
    QScrollBar* bar = frame_.scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ParentInvoicesScreen::scrolled);
    connect(bar, &QScrollBar::rangeChanged, this, &ParentInvoicesScreen::scrolled);
    page_ = new invoices::ParentInvoicesPage(std::move(args.deps), std::move(args.students),
                                             std::move(args.initialInvoices),
                                             std::move(args.focusInvoiceId), this);
    connect(page_, &invoices::ParentInvoicesPage::changed, this,
            &ParentInvoicesScreen::scheduleRebuild);
    connect(frame_.refresh, &QToolButton::clicked, this,
            [this] { async::detach(QStringLiteral("parent.invoices"), page_->load(true)); });
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        frame_.title->setText(t("Invoices"));
        frame_.refresh->setToolTip(t("Refresh invoices"));
        scheduleRebuild();
    });
    page_->start();
    rebuild();
}

QString ParentInvoicesScreen::t(const char* english) const {
    return report_cards::parentDocumentText(QString::fromUtf8(english), afrikaans_);
}

QString ParentInvoicesScreen::noticeText() const {
    return frame_.notices->currentText();
}

QLabel* ParentInvoicesScreen::text(QWidget* parent, const QString& text, int pointSize, bool bold,
                                   const QString& objectName) const {
    auto* label = new ui::TextLabel({}, parent);
    label->setTextFormat(Qt::PlainText); // server texts are never markup
    label->setWordWrap(true);
    label->setText(text);
    QFont font = parent->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

void ParentInvoicesScreen::scheduleRebuild() {
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (rebuildQueued_)
                rebuild();
        },
        Qt::QueuedConnection);
}

void ParentInvoicesScreen::rebuild() {
    rebuildQueued_ = false;
    const invoices::ParentInvoicesPage& p = *page_;
    frame_.refresh->setEnabled(!p.anyRefreshing());
    showDocumentSpinner(frame_, p.loading());
    texts_ = {t("Not supplied"),
              t("Invoice "),
              t("Invoice from your centre"),
              t("Invoice date \u00b7 "),
              t("Amount outstanding"),
              t("Invoice total \u00b7 "),
              t("What this invoice covers"),
              t("Subtotal"),
              t("Tax"),
              t("View invoice"),
              t("Opening\u2026"),
              t("NEW"),
              t("Issued"),
              t("Partly paid"),
              t("Paid"),
              t("Status unavailable"),
              report_cards::parentDocumentLocale(afrikaans_)};

    // The old build goes at once, so a test or a repaint sees only the new panels. This runs
    // from the event loop (or the constructor), never inside one of the old buttons' handlers.
    delete content_;
    content_ = nullptr;
    entries_ = nullptr;
    QVBoxLayout* column = resetDocumentColumn(frame_);
    content_ = new QWidget(frame_.column);
    content_->setObjectName(QStringLiteral("invoices-list"));
    entries_ = new QVBoxLayout(content_);
    entries_->setContentsMargins(0, 0, 0, 0);
    entries_->setSpacing(12);
    const auto& students = p.students();

    QWidget* header = invoicePanel(content_, stamp_);
    header->setObjectName(QStringLiteral("invoices-header"));
    auto* icon = new QLabel(header);
    QFont iconFont = header->font();
    iconFont.setPointSize(20);
    icon->setPixmap(receiptIcon(iconFont, devicePixelRatioF()));
    icon->setAccessibleName(kReceipt);
    header->layout()->addWidget(icon);
    header->layout()->addWidget(text(header,
                                     students.size() == 1
                                         ? students.first().name + t("\u2019s invoices")
                                         : t("Your family\u2019s invoices"),
                                     18, true, QStringLiteral("invoices-title")));
    header->layout()->addWidget(
        text(header, t("Invoices and payment updates from your centre."), 11));
    if (const int n = p.newCount(); n > 0)
        header->layout()->addWidget(text(header,
                                         QString::number(n) + t(" new ") +
                                             (n == 1 ? t("invoice") : t("invoices")) +
                                             t(" to view"),
                                         11, true, QStringLiteral("invoices-new-line")));
    entries_->addWidget(header);

    if (students.isEmpty()) {
        QWidget* none = invoicePanel(content_, stamp_);
        none->layout()->addWidget(text(
            none, t("Invoices will appear here when your centre shares them for a linked student."),
            11));
        entries_->addWidget(none);
    }
    entries_->addWidget(text(content_,
                             t("View the invoice for payment details. Your centre can help "
                               "with any questions about charges or payments."),
                             10));

    shown_.clear();
    for (const invoices::ParentInvoiceStudent& s : students)
        shown_.append(p.invoices(s.slug));
    nextLearner_ = 0;
    nextInvoice_ = 0;
    learnerHeadBuilt_ = false;
    cardsBuilt_ = 0;
    // A list scrolled down keeps as many cards as it had, so the view stays where it was.
    cardsWanted_ = std::max(cardsWanted_, kCardBatch);
    buildMore();

    // Shown by the column's layout once it is placed, so it is laid out once, at its width.
    column->addWidget(content_);
    column->addStretch();
}

// Before the closing note, which stays last.
void ParentInvoicesScreen::addEntry(QWidget* entry) {
    entries_->insertWidget(entries_->count() - 1, entry);
}

void ParentInvoicesScreen::addLearnerHead(int learner) {
    const invoices::ParentInvoicesPage& p = *page_;
    const invoices::ParentInvoiceStudent& s = p.students().at(learner);
    if (p.students().size() != 1)
        addEntry(text(content_, s.name, 14, true, QStringLiteral("invoices-learner")));
    const bool refreshing = p.refreshing(s.slug);
    if (refreshing) {
        addEntry(documentBusyBar(content_, 4));
        addEntry(text(content_, t("Updating invoice details\u2026"), 10));
    }
    if (p.failed(s.slug)) {
        QWidget* error = invoicePanel(content_, stamp_);
        error->setObjectName(QStringLiteral("invoices-error"));
        error->layout()->addWidget(text(error, t("Invoices couldn\u2019t be refreshed"), 12, true));
        error->layout()->addWidget(text(error, t("Check your connection and try again."), 10));
        auto* retry = new QPushButton(t("Try again"), error);
        retry->setObjectName(QStringLiteral("invoices-retry"));
        connect(retry, &QPushButton::clicked, this,
                [this] { async::detach(QStringLiteral("parent.invoices"), page_->load(true)); });
        error->layout()->addWidget(retry);
        addEntry(error);
    } else if (!refreshing && shown_.at(learner).isEmpty()) {
        QWidget* empty = invoicePanel(content_, stamp_);
        empty->setObjectName(QStringLiteral("invoices-empty"));
        empty->layout()->addWidget(text(empty, t("No invoices shared yet"), 12, true));
        empty->layout()->addWidget(
            text(empty,
                 t("When a new invoice is available, the Invoices bubble will show NEW until you "
                   "view it."),
                 10));
        addEntry(empty);
    }
}

void ParentInvoicesScreen::buildMore() {
    if (!content_)
        return;
    while (nextLearner_ < shown_.size()) {
        if (!learnerHeadBuilt_) {
            addLearnerHead(nextLearner_);
            learnerHeadBuilt_ = true;
            continue;
        }
        const QList<invoices::ParentInvoice>& list = shown_.at(nextLearner_);
        if (nextInvoice_ < list.size()) {
            if (cardsBuilt_ >= cardsWanted_)
                return;
            addEntry(card(list.at(nextInvoice_++)));
            ++cardsBuilt_;
            continue;
        }
        ++nextLearner_;
        nextInvoice_ = 0;
        learnerHeadBuilt_ = false;
    }
}

void ParentInvoicesScreen::scrolled() {
    if (!content_ || nextLearner_ >= shown_.size())
        return;
    // Within half a screen of the end: the next batch, made before the end comes into view.
    const QScrollBar* bar = frame_.scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() > frame_.scroll->viewport()->height() / 2)
        return;
    cardsWanted_ = cardsBuilt_ + kCardBatch;
    buildMore();
}

QWidget* ParentInvoicesScreen::card(const invoices::ParentInvoice& invoice) {
    const bool isNew = invoice.hasNewNotice();
    QWidget* panel = invoicePanel(content_, stamp_, isNew);
    panel->setObjectName(QStringLiteral("invoice-card"));
    panel->setProperty("invoiceSlug", invoice.slug);
    auto* layout = static_cast<QVBoxLayout*>(panel->layout());
    const CardTexts& tx = texts_;

    auto* chips = new QHBoxLayout;
    const QString status = invoices::parentInvoiceStatusLabel(invoice.status);
    auto* chip = text(panel,
                      status == u"Issued"        ? tx.issued
                      : status == u"Partly paid" ? tx.partlyPaid
                      : status == u"Paid"        ? tx.paid
                                                 : tx.unavailable,
                      9, true, QStringLiteral("invoice-status"));
    chip->setWordWrap(false);
    chip->setProperty("paid", invoice.status == u"paid");
    chips->addWidget(chip);
    if (isNew) {
        auto* pill = text(panel, tx.fresh, 9, true, QStringLiteral("new-pill"));
        pill->setWordWrap(false);
        chips->addWidget(pill);
    }
    chips->addStretch();
    layout->addLayout(chips);

    layout->addWidget(text(panel,
                           invoice.number.isEmpty() ? tx.fromCentre : tx.invoice + invoice.number,
                           14, true, QStringLiteral("invoice-title")));
    if (!invoice.invoiceDate.isEmpty())
        layout->addWidget(
            text(panel, tx.date + report_cards::parentDocumentDate(invoice.invoiceDate, tx.locale),
                 10, false, QStringLiteral("invoice-date")));
    layout->addWidget(text(panel, tx.outstanding, 10));
    layout->addWidget(text(panel, invoice.balance.isEmpty() ? tx.missing : invoice.balance, 20,
                           true, QStringLiteral("invoice-balance")));
    layout->addWidget(
        text(panel, tx.total + (invoice.total.isEmpty() ? tx.missing : invoice.total), 10));
    if (!invoice.lineItems.isEmpty() || !invoice.subTotal.isEmpty() ||
        !invoice.taxTotal.isEmpty()) {
        auto* toggle = new QToolButton(panel);
        toggle->setObjectName(QStringLiteral("invoice-covers"));
        toggle->setText(QStringLiteral("\u25B8 ") + tx.covers);
        toggle->setCheckable(true);
        toggle->setAutoRaise(true);
        // The section is made the first time it opens: most are never opened.
        connect(toggle, &QToolButton::toggled, panel,
                [this, toggle, panel, layout, invoice, tx](bool open) {
                    auto* details = panel->findChild<QWidget*>(
                        QStringLiteral("invoice-covers-details"), Qt::FindDirectChildrenOnly);
                    if (open && !details) {
                        details = new QWidget(panel);
                        details->setObjectName(QStringLiteral("invoice-covers-details"));
                        auto* rows = new QVBoxLayout(details);
                        rows->setContentsMargins(12, 0, 0, 0);
                        const auto row = [&](const QString& label, const QString& value) {
                            auto* line = new QHBoxLayout;
                            line->addWidget(text(details, label, 10), 1);
                            auto* amount = text(details, value.isEmpty() ? tx.missing : value, 10);
                            amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                            line->addWidget(amount);
                            rows->addLayout(line);
                        };
                        for (const invoices::ParentInvoiceItem& item : invoice.lineItems)
                            row(item.description, item.amount);
                        if (!invoice.subTotal.isEmpty())
                            row(tx.subtotal, invoice.subTotal);
                        if (!invoice.taxTotal.isEmpty())
                            row(tx.tax, invoice.taxTotal);
                        layout->insertWidget(layout->indexOf(toggle) + 1, details);
                    }
                    if (details)
                        details->setVisible(open);
                    toggle->setText((open ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) +
                                    tx.covers);
                });
        layout->addWidget(toggle);
    }
    const bool openingThis =
        page_->openingKey() == invoices::ParentInvoicesPage::openingKeyOf(invoice);
    auto* view = new QPushButton(openingThis ? tx.opening : tx.view, panel);
    view->setObjectName(QStringLiteral("invoice-view"));
    view->setEnabled(!page_->openingKey().has_value());
    connect(view, &QPushButton::clicked, this, [this, invoice] {
        async::detach(QStringLiteral("parent.invoices"), page_->open(invoice));
    });
    layout->addWidget(view, 0, Qt::AlignLeft);
    return panel;
}

} // namespace tessaly::parent_documents
