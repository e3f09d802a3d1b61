/*
 * Builds the widgets for one round of a mission from a set of inputs, all inside the constructor.
 * A header and route come first, then an instrument panel, then the answer buttons and the save
 * status. A preview round shows the sequence to remember and gets neither prompt nor answers;
 * otherwise makePrompt supplies the prompt and a click hands the option's text to the onAnswer
 * callback. The board has no setters, so changed inputs need a new board. The column rule goes to
 * the option grid as a function of the width.
 */
#include "app/screens/gamification/arcade/widgets/lumarok_mission_board.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/lumarok_visuals.h"
#include "app/screens/gamification/arcade/widgets/mission_option_button.h"
#include "app/widgets/flow_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tessaly::arcade {

namespace {

// Indexed by option position from 0, so the caller must keep the index below 4; the fifth and
// later options get a bullet instead.
const QString kDigits[4] = {QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
                            QStringLiteral("④")};

// Decides both whether the constructor wraps the prompt in a LumarokScope and which sizes
// makePrompt uses, so that the large prompt and the ring around it go together.
bool scoped(const QString& game) {
    return game == QLatin1String("space_radar") || game == QLatin1String("space_scan");
}

// A remembered cargo item on its card with its position under it.
class CargoCard : public QWidget {
public:
    // The card is a plain child widget that this class paints through an event filter, while the
    // position number sits below it and outside the painted box.
    CargoCard(const QString& item, int position, const QColor& colour, const QString& language,
              QWidget* parent)
        : QWidget(parent), colour_(colour) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Position first, so item "★" in second place is named "2: ★".
        setAccessibleName(QString::number(position) + QStringLiteral(": ") + item);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        card_ = new QWidget(this);
        card_->setFixedSize(62, 64);
        auto* inside = new QVBoxLayout(card_);
        inside->setContentsMargins(4, 4, 4, 4);
        // Items made of shape symbols are drawn as shapes; other text goes into a label. With
        // margins of 4 the 62 by 64 card leaves 54 by 56 for either.
        if (LumarokSymbolText::supports(item)) {
            inside->addWidget(new LumarokSymbols(item, language, 34, colour, card_), 0,
                              Qt::AlignCenter);
        } else {
            auto* text = new QLabel(item, card_);
            text->setAlignment(Qt::AlignCenter);
            text->setStyleSheet(
                QStringLiteral("color:%1;font-size:32px;font-weight:bold;").arg(colour.name()));
            inside->addWidget(text);
        }
        // Without this filter the box and outline would never be painted, because card_ has no
        // paint handler of its own for them.
        card_->installEventFilter(this);
        column->addWidget(card_, 0, Qt::AlignHCenter);
        auto* number = new QLabel(QString::number(position), this);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("color:#C8D4E7;font-size:14px;font-weight:bold;"));
        column->addWidget(number);
    }

protected:
    // Runs before card_ handles its own paint event, and the children of card_ paint after it, so
    // the box ends up behind the item.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == card_ && event->type() == QEvent::Paint) {
            QPainter p(card_);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath box;
            // The inset of 1 keeps the outline of width 2 within the widget: its stroke covers 0
            // to 2 from the edge instead of being half cut off.
            box.addRoundedRect(QRectF(card_->rect()).adjusted(1, 1, -1, -1), 10, 10);
            p.fillPath(box, QColor::fromRgba(0xFF343546));
            p.setPen(QPen(colour_, 2));
            p.drawPath(box);
        }
        // False lets the event go on to card_; returning true would swallow events meant for it.
        return false;
    }

private:
    QColor colour_;
    // Owned by this widget as its parent; kept so that eventFilter can tell the card's events from
    // others.
    QWidget* card_;
};

} // namespace

// A scale of 1.5 gives exactly 21 and still allows two columns, while 1.6 gives 22.4 and forces
// one. Lengths count UTF-16 units, so an emoji outside the basic plane counts as two. One long
// option is enough to put the whole set in a single column.
int LumarokMissionBoard::columns(const QStringList& options, int width, double textScale) {
    if (options.size() != 4 || width < 280 || 14 * textScale > 21)
        return 1;
    for (const QString& o : options)
        if (o.size() >= 19)
            return 1;
    return 2;
}

// Both arguments are moved into the members first, so the body must read expedition_ and inputs_,
// not the emptied parameters. In a preview options_ and prompt_ stay null, and users of the
// accessors have to allow for that.
LumarokMissionBoard::LumarokMissionBoard(LumarokExpedition expedition, MissionBoardInputs inputs,
                                         QWidget* parent)
    : QWidget(parent), expedition_(std::move(expedition)), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("lumarokMissionBoard"));
    setAttribute(Qt::WA_TranslucentBackground);
    const QColor colour = expedition_.qcolor();
    const ArcadeMissionTrial& trial = inputs_.trial;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new LumarokCrewPortrait(expedition_.crew, 58, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        missionLabel(expedition_.worldName(inputs_.language),
                     QStringLiteral("color:%1;font-family:'Sen';font-size:18px;font-weight:900;")
                         .arg(colour.name()),
                     this, Qt::AlignLeft | Qt::AlignVCenter));
    // roundIndex counts from 0: index 2 of 8 reads "Round 3 / 8".
    auto* round = missionLabel(inputs_.tr(QStringLiteral("Round "), QStringLiteral("Rondte ")) +
                                   QString::number(inputs_.roundIndex + 1) + QStringLiteral(" / ") +
                                   QString::number(inputs_.total),
                               QStringLiteral("color:#D5DFEF;font-size:14px;"), this,
                               Qt::AlignLeft | Qt::AlignVCenter);
    round->setObjectName(QStringLiteral("boardRound"));
    titles->addWidget(round);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addWidget(new LumarokRoute(expedition_, inputs_.roundIndex, 8, 70, this));

    // Created without a parent; it gets its owner when LumarokInstrument puts it into its layout
    // further down. Its own children hang on it from the start.
    auto* panel = new QWidget;
    panel->setAttribute(Qt::WA_TranslucentBackground);
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(12);
    if (trial.passage) {
        inside->addWidget(missionLabel(
            QStringLiteral("📡  ") + inputs_.tr(QStringLiteral("Incoming story signal"),
                                               QStringLiteral("Inkomende storiesein")),
            QStringLiteral("color:%1;font-size:14px;font-weight:bold;").arg(colour.name()), panel,
            Qt::AlignLeft));
        auto* passage = missionLabel(*trial.passage, QStringLiteral("color:white;font-size:20px;"),
                                     panel, Qt::AlignLeft);
        passage->setObjectName(QStringLiteral("boardPassage"));
        passage->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inside->addWidget(passage);
        auto* divider = new QFrame(panel);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color:rgba(255,255,255,0.18);"));
        inside->addWidget(divider);
    }
    if (trial.rule) {
        auto* rule = missionLabel(*trial.rule,
                                  QStringLiteral("background:#293450;border-radius:12px;"
                                                 "color:white;font-weight:900;font-size:16px;"
                                                 "letter-spacing:1.2px;padding:8px;"),
                                  panel);
        rule->setObjectName(QStringLiteral("boardRule"));
        inside->addWidget(rule);
    }
    // The cargo and the prompt exclude each other, so the answer can't be given while the sequence
    // is still on show.
    if (inputs_.preview) {
        inside->addWidget(
            missionLabel(inputs_.tr(QStringLiteral("Remember this cargo"),
                                    QStringLiteral("Onthou hierdie vrag")),
                         QStringLiteral("color:white;font-size:18px;font-weight:bold;"), panel));
        auto* cards = new QWidget(panel);
        cards->setAttribute(Qt::WA_TranslucentBackground);
        auto* flow = new widgets::FlowLayout(10, 12, Qt::AlignHCenter, cards);
        // Sequence entries are numbered from 1 on the cards, in the order they are stored.
        for (qsizetype i = 0; i < trial.sequence.size(); ++i)
            flow->addWidget(
                new CargoCard(trial.sequence[i], int(i + 1), colour, inputs_.language, cards));
        inside->addWidget(cards);
    } else {
        prompt_ = makePrompt(panel);
        // The prompt is created under the panel, but the scope's layout moves it under the scope,
        // which then owns it. prompt_ stays valid either way.
        if (scoped(inputs_.gameId))
            inside->addWidget(new LumarokScope(colour, prompt_, panel), 0, Qt::AlignHCenter);
        else
            inside->addWidget(prompt_);
        // Tests for an empty clue as well as an absent one, so an empty text leaves no blank row
        // in the panel.
        if (trial.clue && !trial.clue->isEmpty())
            inside->addWidget(
                missionLabel(*trial.clue, QStringLiteral("color:#C8D4E7;font-size:14px;"), panel));
    }
    column->addWidget(new LumarokInstrument(expedition_, panel, this));

    if (!inputs_.preview) {
        QList<MissionOptionButton*> buttons;
        const bool radar = inputs_.gameId == QLatin1String("space_radar");
        for (qsizetype i = 0; i < trial.options.size(); ++i) {
            const QString& option = trial.options[i];
            // Games not named in the branches below keep the default shape and radius of Look.
            MissionOptionButton::Look look;
            look.fill = inputs_.gameId == QLatin1String("colour_clash")
                            ? QColor::fromRgba(space::kGold)
                            : colour;
            if (inputs_.gameId == QLatin1String("meteor_maths")) {
                look.shape = MissionOptionButton::Shape::bevelled;
                look.radius = 16;
            } else if (inputs_.gameId == QLatin1String("word_rocket") ||
                       inputs_.gameId == QLatin1String("space_scan")) {
                look.shape = MissionOptionButton::Shape::stadium;
            } else if (inputs_.gameId == QLatin1String("cargo_recall") ||
                       inputs_.gameId == QLatin1String("mission_supplies")) {
                look.radius = 8;
            }
            // In space_radar the rocket replaces the number on every option. Elsewhere the test on
            // i guards the four-entry kDigits array.
            look.icon = radar ? QStringLiteral("🚀") : i < 4 ? kDigits[i] : QStringLiteral("•");
            // The same limit as in columns: 18 units keep size 20 and may share a row, while 19
            // units drop to 16 and force one column.
            look.fontSize = option.size() > 18 ? 16 : 20;
            if (LumarokSymbolText::supports(option)) {
                look.content = MissionOptionButton::Content::symbols;
                look.contentSize = 28;
            }
            auto* b = new MissionOptionButton(
                option, int(i + 1), look,
                inputs_.tr(QStringLiteral("Option "), QStringLiteral("Keuse ")) +
                    QString::number(i + 1));
            // While an answer is pending the options stay visible but can't be clicked, so a
            // second answer can't be sent from here.
            b->setEnabled(!inputs_.pending);
            // The handler keeps its own copies of the callback and the option text, so it reads
            // nothing from the board. An empty callback turns the click into a no-op.
            const auto answer = inputs_.onAnswer;
            connect(b, &QAbstractButton::clicked, this, [answer, option] {
                if (answer)
                    answer(option);
            });
            buttons << b;
        }
        const QStringList options = trial.options;
        // The function outlives this constructor, so it captures the option list by value. It
        // reads the text scale at each call, which lets a changed scale count the next time the
        // grid asks.
        options_ = new MissionOptionGrid(
            buttons,
            [options](int width) { return columns(options, width, platform::textScaleFactor()); },
            this);
        column->addWidget(options_);
    }
    // Saving takes precedence over pending: with both set the busy bar shows, and the retry button
    // appears once pending is set without saving. With neither set nothing is added.
    if (inputs_.saving) {
        column->addWidget(missionBusyBar(this));
    } else if (inputs_.pending) {
        // An empty onRetry is replaced by a function that does nothing, because calling an empty
        // std::function throws.
        auto* retry =
            new SpaceButton(inputs_.tr(QStringLiteral("Retry answer save"),
                                       QStringLiteral("Probeer antwoord weer stoor")),
                            inputs_.onRetry ? inputs_.onRetry : std::function<void()>([] {}),
                            QStringLiteral("↻"), QColor::fromRgba(space::kGold), 14, this);
        retry->setObjectName(QStringLiteral("retryAnswer"));
        column->addWidget(retry);
    }
}

// Builds either a row of drawn symbols or a styled label, depending on the prompt text, then names
// it after the round. It reads inputs_, so they must be set before the call.
QWidget* LumarokMissionBoard::makePrompt(QWidget* parent) {
    const ArcadeMissionTrial& trial = inputs_.trial;
    const bool big = scoped(inputs_.gameId);
    QWidget* prompt = nullptr;
    if (LumarokSymbolText::supports(trial.prompt)) {
        prompt = new LumarokSymbols(trial.prompt, inputs_.language, big ? 84 : 38,
                                    QColor(Qt::white), parent);
    } else {
        // Sizes for plain text; the scoped games come first and take 72, and games without an
        // entry fall through to 25.
        const int size = big                                               ? 72
                         : inputs_.gameId == QLatin1String("colour_clash") ? 40
                         : inputs_.gameId == QLatin1String("meteor_maths") ? 34
                                                                           : 25;
        // The optional ink is read as a 32-bit ARGB value. Its alpha has no effect, since name()
        // yields just "#rrggbb"; without an ink the text is white.
        const QColor ink = trial.ink ? QColor::fromRgba(quint32(*trial.ink)) : QColor(Qt::white);
        auto* label = missionLabel(
            trial.prompt,
            QStringLiteral("color:%1;font-size:%2px;font-weight:900;").arg(ink.name()).arg(size),
            parent);
        label->setAccessibleName(trial.prompt);
        prompt = label;
    }
    // The index in the name is the one counted from 0, so the first round gives
    // "mission-prompt-0".
    prompt->setObjectName(QStringLiteral("mission-prompt-") + QString::number(inputs_.roundIndex));
    // Prefers the accessible name because for a symbol prompt it holds the spoken words, such as
    // "circle", rather than the bare character.
    if (inputs_.gameId == QLatin1String("space_radar"))
        announce(prompt,
                 prompt->accessibleName().isEmpty() ? trial.prompt : prompt->accessibleName());
    return prompt;
}

} // namespace tessaly::arcade
