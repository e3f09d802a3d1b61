/*
 * Shows a scrolling white card over a dimmed page and gives the evaluation dialogs their shared
 * helpers. askEvaluationDialog builds the card, opens an EvaluationCardLayer around it and stays
 * suspended until a button or a dismissal finishes the layer. The layer lies over the window and
 * not inside the page, so pageNavigator goes through the page the layer remembers, and LayerAside
 * hides the nearest layer while a page is pushed beneath it.
 */
#include "app/screens/evaluation/evaluation_dialogs.h"

#include "app/ui/navigator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::evaluation {

EvaluationCardLayer::EvaluationCardLayer(QWidget* page, support::ModalLayerOptions options,
                                         QWidget* content, int maxWidth)
    : ModalLayer(page, options), content_(content), page_(page), maxWidth_(maxWidth) {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("evaluation-dialog-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea { background: white; border-radius: 16px; }"));
    content_->setObjectName(content_->objectName().isEmpty() ? QStringLiteral("evaluation-dialog")
                                                             : content_->objectName());
    content_->setAutoFillBackground(true);
    QPalette p = content_->palette();
    p.setColor(QPalette::Window, Qt::white);
    content_->setPalette(p);
    // The scroll area takes ownership of the content here. Qt wants the content's layout in place
    // before this call, so a caller gives the widget its layout first; rows may still be added to
    // that layout afterwards, as askEvaluationDialog does.
    scroll_->setWidget(content_);
    content_->installEventFilter(this);
}

// The new placement waits for the next turn of the event loop, when the content has handled the
// request and its size hints are current. The event is passed on, not consumed, and the timer is
// dropped if the layer goes first.
bool EvaluationCardLayer::eventFilter(QObject* watched, QEvent* event) {
    // Content that grows or shrinks (a list loaded) takes the card with it.
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { placeContent(); });
    return ModalLayer::eventFilter(watched, event);
}

void EvaluationCardLayer::placeContent() {
    // Never narrower than the content's own minimum (a row of buttons), which would clip it.
    const int least =
        content_->minimumSizeHint().width() + scroll_->verticalScrollBar()->sizeHint().width();
    // The window less 48 pixels caps the width, and 200 is the floor. With maxWidth_ 560 and least
    // 400, a window 1000 wide gives 560 and one 500 wide gives 452.
    const int w = std::max(200, std::min(std::max(maxWidth_, least), width() - 48));
    const int wanted =
        content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
    // Content wanting 900 in a window 700 high gets 652, and the rest is reached by scrolling.
    const int h = std::max(80, std::min(wanted, height() - 48));
    scroll_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

bool EvaluationCardLayer::onContent(const QPoint& point) const {
    return scroll_->geometry().contains(point);
}

// Climbs the parents until it meets a navigator or a card layer, whichever is nearer. A layer ends
// the climb even when its page is gone, and the result is then null.
app::Navigator* pageNavigator(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<app::Navigator*>(w))
            return nav;
        if (auto* layer = qobject_cast<EvaluationCardLayer*>(w))
            return layer->page() ? app::Navigator::of(layer->page()) : nullptr;
    }
    return nullptr;
}

// The search starts at the parent, so a layer passed in as the widget itself is not the one
// hidden. With no layer around, or a null widget, both constructor and destructor do nothing.
LayerAside::LayerAside(QWidget* inside) {
    for (QWidget* w = inside ? inside->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<support::ModalLayer*>(w)) {
            layer_ = w;
            break;
        }
    if (layer_)
        layer_->hide();
}

LayerAside::~LayerAside() {
    if (layer_) {
        layer_->show();
        // Showing alone keeps the old stacking order, so the layer is also lifted above whatever
        // was put on top meanwhile.
        layer_->raise();
    }
}

QLabel* wrapped(const QString& text, QWidget* parent, const QString& name) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    // Without this, Qt guesses the format, and text that looks like markup would be rendered as
    // such.
    l->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

support::ModalLayerOptions evaluationDialogOptions(bool outsideCloses) {
    support::ModalLayerOptions options;
    options.barrier = QColor(9, 15, 35, 150);
    options.barrierDismisses = outsideCloses;
    options.escapeDismisses = true;
    return options;
}

QCoro::Task<std::optional<int>> askEvaluationDialog(QWidget* page, QString name, QString title,
                                                    QString text, QString cancel, QString confirm) {
    auto* card = new QWidget;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    auto* heading = new QLabel(title, card);
    heading->setObjectName(name + QStringLiteral("-title"));
    QFont f = heading->font();
    f.setPointSizeF(15);
    f.setBold(true);
    heading->setFont(f);
    heading->setWordWrap(true);
    auto* body = new QLabel(text, card);
    body->setObjectName(name + QStringLiteral("-text"));
    body->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* layer = new EvaluationCardLayer(page, evaluationDialogOptions(true), card, 560);
    QPointer<EvaluationCardLayer> l(layer);
    auto* no = new QPushButton(cancel, card);
    no->setObjectName(name + QStringLiteral("-cancel"));
    no->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; border-radius: 8px; "
                                     "border: 1px solid #9aa8b6; background: #f4f6f8; "
                                     "color: #1f2937; }"));
    QObject::connect(no, &QPushButton::clicked, layer, [l] {
        if (l)
            l->finish(0);
    });
    auto* yes = new QPushButton(confirm, card);
    yes->setObjectName(name + QStringLiteral("-confirm"));
    yes->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; border-radius: 8px; "
                                      "border: none; background: #0f766e; color: white; "
                                      "font-weight: bold; }"));
    QObject::connect(yes, &QPushButton::clicked, layer, [l] {
        if (l)
            l->finish(1);
    });
    buttons->addWidget(no);
    buttons->addWidget(yes);
    layout->addLayout(buttons);
    layer->open();
    auto wait = support::ModalLayer::wait(layer->state());
    // Nothing after this point touches the page, the card or the layer, so they may be gone when
    // the answer arrives.
    std::optional<int> answer = co_await std::move(wait);
    co_return answer;
}

} // namespace tessaly::evaluation
