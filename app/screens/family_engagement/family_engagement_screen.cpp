#include "app/screens/family_engagement/family_engagement_screen.h"

#include "app/features/family_core/family_repository.h"
#include "app/features/family_engagement/family_engagement_copy.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/text_label.h"
#include "app/widgets/flow_layout.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantMap>
#include <algorithm>

namespace tessaly::family {
namespace {

const QColor kEngagementAccent = QColor::fromRgba(zovu::kPeach);
// A closed card's usual height, until the first ones are laid out.
constexpr int kCardEstimate = 76;
// No card is shorter than its header's tap target.
constexpr int kCardMinimum = 48;

QIcon engagementHeart(const QColor& colour, int size = 24) {
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 24.0;
    QPainterPath heart;
    heart.moveTo(12 * s, 20.5 * s);
    heart.cubicTo(4 * s, 15 * s, 2 * s, 11 * s, 2 * s, 8 * s);
    heart.cubicTo(2 * s, 5 * s, 4.5 * s, 3 * s, 7.2 * s, 3 * s);
    heart.cubicTo(9.2 * s, 3 * s, 11 * s, 4.2 * s, 12 * s, 6 * s);
    heart.cubicTo(13 * s, 4.2 * s, 14.8 * s, 3 * s, 16.8 * s, 3 * s);
    heart.cubicTo(19.5 * s, 3 * s, 22 * s, 5 * s, 22 * s, 8 * s);
    heart.cubicTo(22 * s, 11 * s, 20 * s, 15 * s, 12 * s, 20.5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(heart);
    return QIcon(pm);
}

// Wrapped plain text that keeps its heights per width while the page settles. No style sheet
// is over the page's body, so its colour and font are its own as a sheet would set them (the
// size and weight given, the rest inherited), without one.
QLabel* engagementLabel(const QString& text, const char* name, QRgb colour, int pixels,
                        QWidget* parent, int weight = -1) {
    auto* label = new ui::TextLabel({}, parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(name));
    QPalette palette;
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, QColor::fromRgba(colour));
    label->setPalette(palette);
    QFont font;
    font.setPixelSize(pixels);
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

// A button's text is shown as given: "&" would otherwise mark a shortcut.
QString engagementButtonText(QString text) {
    return text.replace(u'&', QStringLiteral("&&"));
}

QPushButton* engagementButton(const QString& text, const QString& name, bool filled,
                              QWidget* parent) {
    return bits::pillButton(engagementButtonText(text), name, filled,
                            bits::PillLook{"#FFBD9A", "#6B5A55", 44, 18, 20, 20, true}, parent);
}

} // namespace

void registerFamilyEngagementScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("FamilyEngagementScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               FamilyEngagementInput input;
                               input.familyId = o.value(QStringLiteral("familyId")).toString();
                               input.playerId = o.value(QStringLiteral("playerId")).toString();
                               input.playerName = o.value(QStringLiteral("playerName")).toString();
                               input.childView = o.value(QStringLiteral("childView")).toBool();
                               if (o.contains(QString::fromLatin1(kEngagementRepository.name)))
                                   input.repository = ui::screenArgument(o, kEngagementRepository);
                               // Made inside the navigator that shows it, so it is styled
                               // only once.
                               return new FamilyEngagementScreen(
                                   std::move(input), c.languageCode(),
                                   c.navigator ? c.navigator->context() : nullptr);
                           });
}

FamilyEngagementScreen::FamilyEngagementScreen(FamilyEngagementInput input,
                                               const QString& languageCode, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FamilyEngagementScreen"));
    ui::opensInLanguage(this, languageCode);
    const bool child = input.childView;
    state_ = new FamilyEngagementState(std::move(input), this);
    group_ = new ZovuCardGroup(this);
    heart_ = engagementHeart(kEngagementAccent);
    chipHeart_ = engagementHeart(kEngagementAccent, 18);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    afrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();
    ZovuShellOptions shell;
    shell.title = t(QStringLiteral("Family encouragement"));
    shell.childMode = child;
    shell.showBack = true;
    shell.maxContentWidth = 980;
    // Every widget of the page's body is styled by itself.
    shell.lookOnBody = false;
    auto* frame = new ZovuShell(std::move(shell), this);
    layout->addWidget(frame);

    // The list is made in its place in the shell, so nothing in it is styled twice. The family
    // backdrop shows through it: the area, its viewport and the body are clear, and only the bar
    // has a style sheet, so no widget of the list is matched against rules it does not need.
    scroll_ = new QScrollArea(frame->bodyHolder());
    scroll_->setObjectName(QStringLiteral("family-engagement-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; } "
        "QScrollBar::handle:vertical { background: rgba(245, 246, 255, 0.28); "
        "border-radius: 3px; min-height: 40px; } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    connect(bar, &QScrollBar::valueChanged, this, &FamilyEngagementScreen::scrolled);
    connect(bar, &QScrollBar::rangeChanged, this,
            [this, bar](int, int) { scrolled(bar->value()); });
    body_ = new QWidget(scroll_->viewport());
    body_->setObjectName(QStringLiteral("family-engagement-body"));
    body_->setAttribute(Qt::WA_TranslucentBackground);
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(20, 16, 20, 32);
    column_->setSpacing(12);
    column_->addStretch(1);
    scroll_->setWidget(body_);
    // The area fills its widget's background; the backdrop shows through instead.
    body_->setAutoFillBackground(false);
    frame->bodyHolder()->layout()->addWidget(scroll_);

    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        afrikaans_ = copy.isAfrikaans();
        if (auto* title = findChild<QLabel*>(QStringLiteral("zovu-shell-title")))
            title->setText(t(QStringLiteral("Family encouragement")));
        render();
    });
    connect(state_, &FamilyEngagementState::changed, this, &FamilyEngagementScreen::scheduleRender);
    render();
    state_->start();
}

FamilyEngagementScreen::~FamilyEngagementScreen() {
    state_->dispose();
    group_->dispose();
}

QString FamilyEngagementScreen::t(const QString& english) const {
    return familyEngagementText(english, afrikaans_);
}

void FamilyEngagementScreen::scheduleRender() {
    if (renderQueued_)
        return;
    renderQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            renderQueued_ = false;
            render();
        },
        Qt::QueuedConnection);
}

QStringList FamilyEngagementScreen::topShape() const {
    // The lines of the top that stay while its notes and chips come and go.
    return {QString::number(int(afrikaans_) | int(state_->accountChanged()) << 1 |
                            int(state_->childView()) << 2),
            state_->input().playerName};
}

QStringList FamilyEngagementScreen::topNotesShape() const {
    // What the notes and chips show; whether a chip may be pressed is not part of it.
    QStringList shape;
    for (const auto& text : {state_->error(), state_->notice()})
        shape << (text ? QStringLiteral("+") + *text : QStringLiteral("-"));
    if (state_->offersPresets())
        for (const EngagementPreset& preset : state_->presets())
            shape << preset.id << preset.label;
    return shape;
}

QStringList FamilyEngagementScreen::bottomShape() const {
    // Which of its panel and buttons the bottom shows; whether they may be pressed is not part
    // of it.
    return {QString::number(
        int(afrikaans_) | int(state_->accountChanged()) << 1 | int(state_->messagesEmpty()) << 2 |
        int(bool(state_->messagesCursor())) << 3 | int(bool(state_->pending())) << 4)};
}

void FamilyEngagementScreen::render() {
    const bool canCommand = state_->canStartCommand();
    const bool busy = state_->busy();

    const bool changed = state_->accountChanged();
    QList<EngagementMessage> messages = changed ? QList<EngagementMessage>() : state_->messages();
    followScrollBar(int(messages.size()));

    QStringList top = topShape();
    QStringList notes = topNotesShape();
    if (!top_ || top != topShape_) {
        topShape_ = std::move(top);
        topNotesShape_ = std::move(notes);
        replace(top_, buildTop(), 0);
    } else {
        if (notes != topNotesShape_ && topColumn_) {
            // Only the notes or chips changed (the answer's presets in, say): the lines stay.
            topNotesShape_ = std::move(notes);
            for (const QPointer<QWidget>& note : std::as_const(topNotes_))
                delete note.data();
            // In place of the old, before the section heading.
            buildTopNotes(top_, topColumn_, topColumn_->count() - 1);
        } else {
            for (const QPointer<QPushButton>& chip : std::as_const(chips_))
                if (chip)
                    chip->setEnabled(canCommand);
        }
        followBusy();
    }

    const bool sameLook = list_ && cardsAfrikaans_ == afrikaans_ && cardsChanged_ == changed;
    if (sameLook && messages == shown_) {
        // The same cards: only whether "Got it" may start a command follows the state.
        for (const QPointer<QPushButton>& read : std::as_const(gotIt_))
            if (read)
                read->setEnabled(canCommand);
    } else if (sameLook && !shown_.isEmpty() && messages.size() > shown_.size() &&
               std::equal(shown_.begin(), shown_.end(), messages.begin())) {
        // A further page: the cards shown stay; a list built to its end goes on with the new.
        const bool toTheEnd = cardsBuilt_ >= shown_.size();
        shown_ = std::move(messages);
        for (const QPointer<QPushButton>& read : std::as_const(gotIt_))
            if (read)
                read->setEnabled(canCommand);
        if (toTheEnd)
            cardsWanted_ = std::max(cardsWanted_, cardsBuilt_ + kCardBatch);
        addCards(cardsWanted_);
        placeRest();
        list_->setVisible(true);
    } else {
        // A list shown to its end goes on growing with what a new answer brings.
        if (list_ && cardsBuilt_ >= shown_.size())
            cardsWanted_ = std::max(cardsWanted_, cardsBuilt_ + kCardBatch);
        shown_ = std::move(messages);
        cardsAfrikaans_ = afrikaans_;
        cardsChanged_ = changed;
        buildList();
    }

    QStringList bottom = bottomShape();
    if (!bottom_ || bottom != bottomShape_) {
        bottomShape_ = std::move(bottom);
        replace(bottom_, buildBottom(), 2);
    } else {
        if (more_)
            more_->setEnabled(canCommand);
        if (retry_)
            retry_->setEnabled(!busy);
        if (refresh_)
            refresh_->setEnabled(!busy);
    }
}

void FamilyEngagementScreen::replace(QPointer<QWidget>& part, QWidget* with, int index) {
    delete part.data();
    fitWidth(with);
    column_->insertWidget(index, with);
    with->show();
    part = with;
}

void FamilyEngagementScreen::fitWidth(QWidget* part) const {
    // A part first laid out at the width it will have: wrapped texts are measured once, and
    // never at a widget's narrow starting width.
    if (!body_->testAttribute(Qt::WA_Resized))
        return;
    const QMargins margins = column_->contentsMargins();
    part->resize(std::max(1, body_->width() - margins.left() - margins.right()), part->height());
}

void FamilyEngagementScreen::followScrollBar(int rows) {
    // More cards than the view could hold at their smallest: the list scrolls for certain, so its
    // bar is there before the cards are laid out, and their wrapped texts are measured at the
    // one width they will have rather than once without the bar and again with it.
    const int smallest = kCardMinimum + 12;
    const Qt::ScrollBarPolicy policy = rows * smallest > scroll_->viewport()->height()
                                           ? Qt::ScrollBarAlwaysOn
                                           : Qt::ScrollBarAsNeeded;
    if (scroll_->verticalScrollBarPolicy() != policy)
        scroll_->setVerticalScrollBarPolicy(policy);
}

void FamilyEngagementScreen::scrolled(int value) {
    // The view may have grown to hold the list.
    followScrollBar(int(shown_.size()));
    if (!list_ || !cards_ || !rest_)
        return;
    placeRest();
    if (cardsBuilt_ >= shown_.size())
        return;
    // Every card down to a quarter of a screen under the bottom of the view, by the same estimate
    // the rest of the list is given, so a jump far down needs no layout in between.
    const int viewport = scroll_->viewport()->height();
    const int step =
        std::max(1, (cardHeight_ > 0 ? cardHeight_ : kCardEstimate) + cards_->spacing());
    const int reach = value + viewport + viewport / 4 - list_->y();
    const int needed = std::min<int>(int(shown_.size()), (std::max(0, reach) + step - 1) / step);
    if (needed <= cardsBuilt_)
        return;
    // A batch a turn: a long jump fills in over a few frames instead of stalling one.
    cardsWanted_ = std::min(needed, cardsBuilt_ + kCardBatch);
    addCards(cardsWanted_);
    placeRest();
    if (needed > cardsBuilt_ && !fillQueued_) {
        fillQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                fillQueued_ = false;
                scrolled(scroll_->verticalScrollBar()->value());
            },
            Qt::QueuedConnection);
    }
}

void FamilyEngagementScreen::addCards(int upTo) {
    if (!cards_)
        return;
    const int last = std::min<int>(upTo, int(shown_.size()));
    const bool child = state_->childView();
    QWidget* holder = cards_->parentWidget();
    for (; cardsBuilt_ < last; ++cardsBuilt_) {
        const EngagementMessage& message = shown_.at(cardsBuilt_);
        ZovuExpandableCardOptions card;
        card.id = message.id;
        card.title = message.untitled ? t(message.title) : message.title;
        card.status = t(message.read ? QStringLiteral("Read") : QStringLiteral("From your family"));
        card.group = group_;
        card.icon = heart_;
        card.accent = kEngagementAccent;
        card.underLook = false;
        const bool gotIt = child && !message.read;
        if (!message.body.isEmpty() || gotIt) {
            // Made when the card first opens: a closed card has no hidden details to make and
            // style.
            card.makeDetails = [this, body = message.body, id = message.id, gotIt](QWidget* place) {
                return cardDetails(place, body, id, gotIt);
            };
        }
        // In its place before the stand-in for the rest, shown at once in a list on screen: the
        // rest has shrunk already, and a card left for a later show would not count meanwhile.
        auto* made = new ZovuExpandableCard(std::move(card), holder);
        cards_->insertWidget(cardsBuilt_, made);
        if (holder->isVisible()) {
            made->resize(holder->width(), made->height());
            made->show();
        }
    }
}

QWidget* FamilyEngagementScreen::cardDetails(QWidget* place, const QString& body, const QString& id,
                                             bool gotIt) {
    if (!gotIt) {
        // The message alone: no holder of its own to style and lay out.
        return engagementLabel(body, "family-engagement-message", zovu::kText, 15, place);
    }
    auto* details = new QWidget(place);
    auto* lines = new QVBoxLayout(details);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    if (!body.isEmpty())
        lines->addWidget(
            engagementLabel(body, "family-engagement-message", zovu::kText, 15, details));
    auto* read = engagementButton(t(QStringLiteral("Got it")),
                                  QStringLiteral("family-engagement-got-it"), true, details);
    read->setEnabled(state_->canStartCommand());
    connect(read, &QPushButton::clicked, this, [this, id] { state_->markRead(id); });
    lines->addWidget(read, 0, Qt::AlignLeft);
    gotIt_ << read;
    return details;
}

void FamilyEngagementScreen::placeRest() {
    if (!cards_ || !rest_)
        return;
    const int left = int(shown_.size()) - cardsBuilt_;
    if (left <= 0) {
        rest_->hide();
        return;
    }
    // Until the built cards can be measured, a closed card's usual height.
    int height = cardHeight_ > 0 ? cardHeight_ : kCardEstimate;
    if (cardsBuilt_ > 0 && measuredFor_ != cardsBuilt_) {
        // A card not yet laid out is measured at the list's width, so the rest has its height
        // before the list is first laid out: sized by the estimate, the page would be laid out
        // (and painted) once with its cards stretched, and again as they are.
        QWidget* holder = cards_->parentWidget();
        const int width = holder->testAttribute(Qt::WA_Resized) ? holder->width() : 0;
        int sum = 0;
        int counted = 0;
        for (int i = 0; i < cardsBuilt_; ++i) {
            QWidget* card = cards_->itemAt(i) ? cards_->itemAt(i)->widget() : nullptr;
            auto* expandable = qobject_cast<ZovuExpandableCard*>(card);
            if (!expandable || expandable->isOpen())
                continue;
            int measured = 0;
            if (card->testAttribute(Qt::WA_Resized) && card->width() == width) {
                measured = card->height();
            } else if (width > 0) {
                // Measured with the style it will be shown with; polished once, in place.
                card->ensurePolished();
                measured = card->hasHeightForWidth() ? card->heightForWidth(width)
                                                     : card->sizeHint().height();
            }
            if (measured <= 0)
                continue;
            sum += measured;
            ++counted;
        }
        if (counted > 0)
            height = cardHeight_ = sum / counted;
        if (counted == cardsBuilt_)
            measuredFor_ = cardsBuilt_;
    }
    const int spacing = cards_->spacing();
    const int wanted = left * height + (left - 1) * spacing;
    if (rest_->isHidden() || rest_->height() != wanted || rest_->minimumHeight() != wanted)
        rest_->setFixedHeight(wanted);
    rest_->show();
}

QLabel* FamilyEngagementScreen::busyLine(QWidget* top) const {
    return engagementLabel(t(QStringLiteral("Refreshing encouragement\u2026")),
                           "family-engagement-busy", zovu::kMuted, 13, top);
}

void FamilyEngagementScreen::followBusy() {
    // The busy line comes and goes under the child's line; the rest of the top stays.
    if (!top_ || !topColumn_ || state_->busy() == bool(busyLine_))
        return;
    if (busyLine_) {
        delete busyLine_.data();
        return;
    }
    busyLine_ = busyLine(top_);
    busyLine_->resize(top_->width(), busyLine_->height());
    topColumn_->insertWidget(2, busyLine_);
    busyLine_->show();
}

QWidget* FamilyEngagementScreen::buildTop() {
    chips_.clear();
    topNotes_.clear();
    topColumn_ = nullptr;
    busyLine_ = nullptr;
    auto* top = new QWidget(body_);
    top->setObjectName(QStringLiteral("family-engagement-top"));
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    if (state_->accountChanged()) {
        auto* panel =
            new ZovuEmpty(t(QStringLiteral("Your session changed")),
                          t(QStringLiteral("Reopen Family after signing in.")), heart_, top);
        panel->setObjectName(QStringLiteral("family-engagement-changed"));
        column->addWidget(panel);
        return top;
    }

    const bool child = state_->childView();
    column->addWidget(engagementLabel(t(child ? QStringLiteral("A little love from home.")
                                              : QStringLiteral("A little love goes a long way.")),
                                      "family-engagement-heading", zovu::kText, 25, top, 800));
    column->addWidget(
        engagementLabel(child ? t(QStringLiteral("Messages from your grown-up."))
                              : t(QStringLiteral("For {name}"))
                                    .replace(QStringLiteral("{name}"), state_->input().playerName),
                        "family-engagement-for", zovu::kMuted, 15, top));
    topColumn_ = column;
    if (state_->busy()) {
        busyLine_ = busyLine(top);
        column->addWidget(busyLine_);
    }
    buildTopNotes(top, column, column->count());

    auto* section = new ZovuSection(t(QStringLiteral("Little messages")), {}, {}, top);
    section->setObjectName(QStringLiteral("family-engagement-section"));
    column->addWidget(section);
    return top;
}

void FamilyEngagementScreen::buildTopNotes(QWidget* top, QVBoxLayout* column, int index) {
    chips_.clear();
    topNotes_.clear();
    const bool canCommand = state_->canStartCommand();
    // Shown at once in a top on screen; a new top shows them with itself.
    const bool shown = top->isVisible();
    const auto add = [&](QWidget* note) {
        column->insertWidget(index++, note);
        topNotes_ << note;
        if (shown)
            note->show();
    };
    if (const auto& error = state_->error()) {
        auto* pause = new ZovuEmpty(t(QStringLiteral("A little pause")), t(*error), QIcon(), top);
        pause->setObjectName(QStringLiteral("family-engagement-pause"));
        add(pause);
    }
    if (const auto& notice = state_->notice()) {
        auto* shownNotice = new ZovuNotice(t(*notice), top);
        shownNotice->setObjectName(QStringLiteral("family-engagement-notice"));
        add(shownNotice);
    }
    if (state_->offersPresets()) {
        auto* chips = new QWidget(top);
        chips->setObjectName(QStringLiteral("family-engagement-presets"));
        // One sheet for every chip, parsed once for the row rather than once per chip.
        chips->setStyleSheet(
            QStringLiteral("QPushButton { background: rgba(255, 189, 154, 0.12); color: #F5F6FF; "
                           "border: 1px solid #FFBD9A; border-radius: 20px; padding: 0 16px; "
                           "font-weight: 700; } QPushButton:disabled { color: #6B7488; "
                           "border-color: #3C4860; background: transparent; }"));
        auto* flow = new widgets::FlowLayout(chips, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const EngagementPreset& preset : state_->presets()) {
            auto* chip = new QPushButton(engagementButtonText(preset.label), chips);
            chip->setObjectName(QStringLiteral("family-engagement-preset-") + preset.id);
            chip->setIcon(chipHeart_);
            chip->setMinimumHeight(40);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setEnabled(canCommand);
            const QString id = preset.id;
            connect(chip, &QPushButton::clicked, this, [this, id] { state_->sendPreset(id); });
            flow->addWidget(chip);
            chips_ << chip;
        }
        add(chips);
    }
}

void FamilyEngagementScreen::buildList() {
    delete list_.data();
    gotIt_.clear();
    // Made in place, hidden until filled: a list made apart and moved in would have the style of
    // every widget of its cards worked out again on the move.
    auto* list = new QWidget(body_);
    list->hide();
    list->setObjectName(QStringLiteral("family-engagement-messages"));
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    cards_ = cards;
    auto* rest = new QWidget(list);
    rest->setObjectName(QStringLiteral("family-engagement-rest"));
    rest->setAttribute(Qt::WA_TransparentForMouseEvents);
    rest->hide();
    cards->addWidget(rest);
    rest_ = rest;
    // A rebuilt list keeps as many cards as were built.
    cardsWanted_ = std::max(cardsWanted_, cardsBuilt_);
    cardsBuilt_ = 0;
    measuredFor_ = 0;
    // At its width first, for the cards to be measured at it.
    fitWidth(list);
    addCards(cardsWanted_);
    placeRest();
    column_->insertWidget(1, list);
    list->setVisible(!shown_.isEmpty());
    list_ = list;
}

QWidget* FamilyEngagementScreen::buildBottom() {
    more_ = nullptr;
    retry_ = nullptr;
    refresh_ = nullptr;
    auto* bottom = new QWidget(body_);
    bottom->setObjectName(QStringLiteral("family-engagement-bottom"));
    auto* column = new QVBoxLayout(bottom);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (state_->accountChanged())
        return bottom;
    const bool busy = state_->busy();
    const bool canCommand = state_->canStartCommand();
    if (state_->messagesEmpty()) {
        auto* empty =
            new ZovuEmpty(t(QStringLiteral("Room for a little kindness")),
                          t(QStringLiteral("Encouragement will appear here.")), heart_, bottom);
        empty->setObjectName(QStringLiteral("family-engagement-empty"));
        column->addWidget(empty);
    }
    if (state_->messagesCursor()) {
        auto* more = engagementButton(t(QStringLiteral("More messages")),
                                      QStringLiteral("family-engagement-more"), false, bottom);
        more->setEnabled(canCommand);
        connect(more, &QPushButton::clicked, this, [this] { state_->more(); });
        column->addWidget(more, 0, Qt::AlignLeft);
        more_ = more;
    }
    if (state_->pending()) {
        auto* retry = engagementButton(t(QStringLiteral("Retry confirmation")),
                                       QStringLiteral("family-engagement-retry"), true, bottom);
        retry->setEnabled(!busy);
        connect(retry, &QPushButton::clicked, this, [this] { state_->retry(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
        retry_ = retry;
    }
    auto* refresh = engagementButton(t(QStringLiteral("Refresh")),
                                     QStringLiteral("family-engagement-refresh"), false, bottom);
    refresh->setEnabled(!busy);
    connect(refresh, &QPushButton::clicked, this, [this] { state_->refresh(); });
    column->addWidget(refresh, 0, Qt::AlignLeft);
    refresh_ = refresh;
    return bottom;
}

} // namespace tessaly::family
