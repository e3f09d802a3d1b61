/*
 * Draws the word game's parts: the backdrop, the audio switches, the play area and the card of a
 * finished word. The play area and the audio switches keep no state of their own. A click asks the
 * controller they were given to act, and that controller's changed signal makes them read
 * everything again in refresh(). The result card works the other way: it is filled once from a
 * result, and its buttons call back into functions handed in by the builder. The controllers are
 * plain pointers that these widgets don't own, so they must outlive them.
 */
#include "app/screens/quandra/quandra_widgets.h"

#include "app/core/detach.h"
#include "app/features/play/game_audio_controller.h"
#include "app/features/quandra/quandra_controller.h"
#include "app/screens/quandra/hangman_copy.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaly::quandra {

namespace {

// The shared dark text colour, filled into the style sheets below through their %1.
const QString kInk = QStringLiteral("#3b2f5c");

// Gives the letters in the order in which the keys are laid out: 26 for any language, and 34 for
// "af", whose eight accented letters follow z. They stay in lower case because the same strings
// are sent as guesses and compared with them; capitals are used for display alone.
QString keysFor(const QString& language) {
    QString keys = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    if (language == QLatin1String("af"))
        keys += QStringLiteral("\u00e9\u00e8\u00ea\u00eb\u00ee\u00ef\u00f4\u00fb");
    return keys;
}

} // namespace

QuandraBackdrop::QuandraBackdrop(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quandraBackdrop"));
    setAutoFillBackground(false);
}

// Works from the current size at each paint, so a resize needs no stored shape. The gradient fills
// the whole area first and the hills are painted over its lower part.
void QuandraBackdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0xFF, 0xF8, 0xE7));
    sky.setColorAt(1, QColor(0xFC, 0xEF, 0xD2));
    p.fillRect(rect(), sky);
    QPainterPath hills;
    // The hill line runs from 82% of the height at the left edge to 78% at the right: in a page
    // 500 high, from y 410 to y 390. The two bottom corners then close the shape, so the fill
    // reaches the lower edge.
    hills.moveTo(0, height() * 0.82);
    hills.cubicTo(width() * 0.3, height() * 0.72, width() * 0.6, height() * 0.9, width(),
                  height() * 0.78);
    hills.lineTo(width(), height());
    hills.lineTo(0, height());
    hills.closeSubpath();
    p.fillPath(hills, QColor(0xE3, 0xEE, 0xC9));
}

QuandraRoundIconButton::QuandraRoundIconButton(const QString& icon, const QString& label,
                                               std::function<void()> action, QWidget* parent)
    : QPushButton(icon, parent) {
    // The button's text is a bare symbol, so the label has to reach assistive tools and the
    // tooltip separately.
    setAccessibleName(label);
    setToolTip(label);
    // The 24px radius in the style is half of this fixed size, which makes the button a circle;
    // change the two together.
    setFixedSize(48, 48);
    setStyleSheet(QStringLiteral("QPushButton{border-radius:24px;background:white;color:%1;"
                                 "font-size:20px;border:2px solid #e7dcc0;padding:0;}"
                                 "QPushButton:disabled{color:#b8b0c8;}")
                      .arg(kInk));
    // An empty action is allowed and makes the click do nothing.
    connect(this, &QPushButton::clicked, this, [action] {
        if (action)
            action();
    });
}

// A click only starts the toggle. The symbols change when the audio controller reports the change,
// so they show its real state and also follow changes made elsewhere.
QuandraAudioToggles::QuandraAudioToggles(play::GameAudioController* audio, QWidget* parent)
    : QWidget(parent), audio_(audio) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    music_ = new QuandraRoundIconButton(QStringLiteral("\u266B"), QStringLiteral("Music"), [this] {
        async::detach(QStringLiteral("quandra.music"), audio_->toggleMusic());
    });
    effects_ = new QuandraRoundIconButton(
        QStringLiteral("\u266A"), QStringLiteral("Sound effects"),
        [this] { async::detach(QStringLiteral("quandra.effects"), audio_->toggleEffects()); });
    music_->setObjectName(QStringLiteral("quandraMusicToggle"));
    effects_->setObjectName(QStringLiteral("quandraEffectsToggle"));
    row->addWidget(music_);
    row->addWidget(effects_);
    connect(audio_, &play::GameAudioController::changed, this, [this] { refresh(); });
    // The signal reports later changes, so the starting state has to be read once here.
    refresh();
}

// A switch that is off shows a cross in place of its note.
void QuandraAudioToggles::refresh() {
    music_->setText(audio_->musicOn() ? QStringLiteral("\u266B") : QStringLiteral("\u2715"));
    effects_->setText(audio_->effectsOn() ? QStringLiteral("\u266A") : QStringLiteral("\u2715"));
}

QuandraLightPanel::QuandraLightPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("quandraPanel"));
    // The style selects on this property and not on the object name, so a subclass can rename
    // itself, as the result card does, and keep the look. Labels inside are frames too, but lack
    // the property and so get no border.
    setProperty("quandraPanel", true);
    setStyleSheet(QStringLiteral("QFrame[quandraPanel=\"true\"]{background:rgba(255,255,255,235);"
                                 "border-radius:20px;border:1px solid #eadfc4;}"));
}

QuandraPlayButton::QuandraPlayButton(const QString& label, std::function<void()> action,
                                     QWidget* parent)
    : QPushButton(label, parent) {
    // The 26px corner radius is half of this height, which gives the button round ends.
    setMinimumHeight(52);
    setStyleSheet(QStringLiteral("QPushButton{background:#6c4ce0;color:white;border-radius:26px;"
                                 "font-size:18px;font-weight:bold;padding:0 28px;}"));
    connect(this, &QPushButton::clicked, this, [action] {
        if (action)
            action();
    });
}

QuandraGameContent::QuandraGameContent(QuandraController* game, QWidget* parent)
    : QWidget(parent), game_(game) {
    setObjectName(QStringLiteral("quandraGameContent"));
    auto* column = new QVBoxLayout(this);
    auto* panel = new QuandraLightPanel;
    auto* inner = new QVBoxLayout(panel);
    word_ = new QLabel;
    word_->setObjectName(QStringLiteral("quandraWord"));
    word_->setAlignment(Qt::AlignCenter);
    word_->setStyleSheet(QStringLiteral("font-size:44px;font-weight:bold;letter-spacing:6px;"
                                        "color:%1;")
                             .arg(kInk));
    misses_ = new QLabel;
    misses_->setObjectName(QStringLiteral("quandraMisses"));
    misses_->setAlignment(Qt::AlignCenter);
    misses_->setStyleSheet(QStringLiteral("font-size:16px;color:#8a5a2b;"));
    tried_ = new QLabel;
    tried_->setAlignment(Qt::AlignCenter);
    tried_->setStyleSheet(QStringLiteral("font-size:14px;color:#6f6787;"));
    inner->addWidget(word_);
    inner->addWidget(misses_);
    inner->addWidget(tried_);
    auto* grid = new QGridLayout;
    // The keys are made once, from the language the game has at this moment; refresh() only
    // enables or disables them.
    const QString keys = keysFor(game_->language());
    for (int i = 0; i < keys.size(); ++i) {
        const QString letter = keys.mid(i, 1);
        auto* key = new QPushButton(letter.toUpper());
        // refresh() reads the letter back out of this name, so the prefix and the letter must keep
        // this form.
        key->setObjectName(QStringLiteral("quandraKey_") + letter);
        key->setFixedSize(44, 44);
        // Clicking a key must not take the keyboard focus, or typed letters would stop reaching
        // the widget that handles them.
        key->setFocusPolicy(Qt::NoFocus);
        key->setStyleSheet(QStringLiteral("QPushButton{background:white;border-radius:10px;"
                                          "border:1px solid #d9cfb5;font-size:18px;padding:0;"
                                          "color:%1;}"
                                          "QPushButton:disabled{background:#efe9da;color:#b7ae9a;}")
                               .arg(kInk));
        connect(key, &QPushButton::clicked, this, [this, letter] {
            async::detach(QStringLiteral("quandra.key"), game_->guess(letter));
        });
        // Nine keys to a row: index 26, the first accented letter, lands in row 2, column 8, and
        // index 27 begins row 3.
        grid->addWidget(key, i / 9, i % 9);
        keys_.append(key);
    }
    inner->addLayout(grid);
    column->addWidget(panel);
    connect(game_, &QuandraController::changed, this, [this] { refresh(); });
    refresh();
}

// Rebuilds each text from the controller, so it can run at any time and any number of times.
void QuandraGameContent::refresh() {
    QStringList shown;
    // A character is shown once the guesses hold that same character, with case and accent
    // counting. For the word "appel" and the guesses a and l the line reads "A _ _ _ L".
    for (QChar c : game_->word())
        shown << (game_->guesses().contains(QString(c)) ? QString(c).toUpper()
                                                        : QStringLiteral("_"));
    word_->setText(shown.join(QLatin1Char(' ')));
    misses_->setText(
        screens::hangmanCopy(game_->language() == QLatin1String("af"))
            .text("misses")
            .replace(QStringLiteral("{count}"), QString::number(game_->misses()))
            .replace(QStringLiteral("{most}"), QString::number(QuandraController::kMaxMisses)));
    tried_->setText(game_->guesses().join(QStringLiteral(" ")).toUpper());
    for (QPushButton* key : keys_) {
        // Skips the 11 characters of "quandraKey_", which leaves the lower-case letter.
        const QString letter = key->objectName().mid(11);
        // A tried letter stays disabled, and when the game takes no more guesses the whole
        // keyboard is disabled at once.
        key->setEnabled(game_->canGuess() && !game_->guesses().contains(letter));
    }
}

QuandraResultCard::QuandraResultCard(const arcade::ArcadeGameResult& result, qint64 xpTotal,
                                     const std::optional<QString>& message, Actions actions,
                                     QWidget* parent)
    : QuandraLightPanel(parent) {
    // Replaces the name set by the base panel; the panel's style doesn't depend on it.
    setObjectName(QStringLiteral("quandraResultCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    auto* title = new QLabel(result.won ? QStringLiteral("Word found!")
                                        : QStringLiteral("The word got away"));
    title->setObjectName(QStringLiteral("quandraResultTitle"));
    title->setStyleSheet(QStringLiteral("font-size:28px;font-weight:bold;color:%1;").arg(kInk));
    auto* word = new QLabel(result.word.toUpper());
    word->setStyleSheet(QStringLiteral("font-size:34px;letter-spacing:6px;color:#6c4ce0;"));
    // The first number is what this word earned and the second the total passed in: 15 and 240
    // give "+15 XP · 240 XP in all".
    auto* xp = new QLabel(QStringLiteral("+%1 XP \u00b7 %2 XP in all").arg(result.xp).arg(xpTotal));
    xp->setObjectName(QStringLiteral("quandraXpTotal"));
    xp->setStyleSheet(QStringLiteral("font-size:16px;color:#5a5470;"));
    for (QLabel* l : {title, word, xp}) {
        l->setAlignment(Qt::AlignCenter);
        column->addWidget(l);
    }
    if (message) {
        auto* m = new QLabel(*message);
        m->setObjectName(QStringLiteral("quandraResultMessage"));
        m->setWordWrap(true);
        m->setAlignment(Qt::AlignCenter);
        m->setStyleSheet(QStringLiteral("font-size:15px;color:#8a5a2b;"));
        column->addWidget(m);
    }
    // The function is called once, while the card is built. It may return null, and then nothing
    // is added; otherwise the layout puts the widget under the card, which then owns it.
    if (actions.extraContent)
        if (QWidget* extra = actions.extraContent())
            column->addWidget(extra);
    column->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->addStretch();
    if (actions.retryStage) {
        auto* retry = new QPushButton(QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("quandraRetryStage"));
        retry->setMinimumHeight(52);
        // Needs no check for an empty function, since the button exists only when one was given.
        // The copy is needed because the actions end with this constructor.
        connect(retry, &QPushButton::clicked, this, [f = actions.retryStage] { f(); });
        row->addWidget(retry);
    }
    auto* exit = new QPushButton(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("quandraExit"));
    exit->setMinimumHeight(52);
    exit->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#6c4ce0;border-radius:"
                                       "26px;border:2px solid #6c4ce0;font-size:16px;padding:0 "
                                       "24px;}"));
    connect(exit, &QPushButton::clicked, this, [f = actions.exit] {
        if (f)
            f();
    });
    row->addWidget(exit);
    auto* next = new QuandraPlayButton(actions.nextLabel, actions.next);
    next->setObjectName(QStringLiteral("quandraNext"));
    row->addWidget(next);
    row->addStretch();
    column->addLayout(row);
}

} // namespace tessaly::quandra
