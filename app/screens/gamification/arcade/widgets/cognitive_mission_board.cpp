/*
 * Builds the whole screen of one trial in its constructor and wires its callbacks; nothing is
 * updated afterwards, so a new state needs a new board. Heading and progress bar come first, then
 * a panel that shows either the sequence to memorise or the question, then the answers, and last a
 * busy bar or a retry button. During a preview there are no answers, and the prompt, comparison
 * and options pointers stay null. Clicks leave through the callbacks held in the inputs. The local
 * comparison widget sizes its two pictures by hand from its own width.
 */
#include "app/screens/gamification/arcade/widgets/cognitive_mission_board.h"

#include "app/features/gamification/arcade/cognitive_pattern.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/cognitive_pattern_view.h"
#include "app/screens/gamification/arcade/widgets/mission_option_button.h"
#include "app/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tessaly::arcade {

namespace {

// "TARGET" over the reference and "SIGNAL" over the prompt, two equal halves whose patterns
// follow the width: (width - 12) / 2, held within 60..190.
class Comparison : public QWidget {
public:
    // Index 0 is the target and index 1 the signal in both arrays, so resizeEvent can place a
    // label and its picture with one loop. All four pointers must be non-null.
    Comparison(CognitivePatternView* target, CognitivePatternView* signal, QLabel* targetLabel,
               QLabel* signalLabel, QWidget* parent)
        : QWidget(parent), views_{target, signal}, labels_{targetLabel, signalLabel} {
        setAttribute(Qt::WA_TranslucentBackground);
        // The pictures and labels arrive without a parent; taking them here gives them an owner
        // and makes the positions in resizeEvent relative to this widget.
        for (QWidget* w : {static_cast<QWidget*>(target), static_cast<QWidget*>(signal),
                           static_cast<QWidget*>(targetLabel), static_cast<QWidget*>(signalLabel)})
            w->setParent(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Layouts ask for heightForWidth only when the size policy carries this flag; without it
        // the row would keep a fixed height while the pictures grow or shrink.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // A width of 300 gives (300 - 12) / 2 = 144; 400 gives 194, held at 190; 100 gives 44, raised
    // to 60.
    static int side(int width) { return std::clamp((width - 12) / 2, 60, 190); }
    bool hasHeightForWidth() const override { return true; }
    // The 30 on top of the picture is the label's 24 plus a gap of 6, and must match the offsets
    // used in resizeEvent.
    int heightForWidth(int width) const override { return side(width) + 30; }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        const int s = side(event->size().width());
        // The half is not clamped as the side is, so the picture is centred in what is left. At
        // 400 wide the half is 194 and the picture 190, which puts the pictures at x = 2 and x =
        // 208.
        const int half = (event->size().width() - 12) / 2;
        for (int i = 0; i < 2; ++i) {
            const int x = i * (half + 12);
            labels_[i]->setGeometry(x, 0, half, 24);
            // The fixed size overrides the one the picture was built with, so the size passed at
            // construction lasts only until the first resize.
            views_[i]->setFixedSize(s, s);
            views_[i]->move(x + (half - s) / 2, 30);
        }
    }

private:
    CognitivePatternView* views_[2];
    QLabel* labels_[2];
};

} // namespace

int CognitiveMissionBoard::columns(int optionCount, int width) {
    // Four options at 260 wide sit two by two, but at 259, or with five options at any width, they
    // stack. Being static, it can be called from the grid's callback without holding on to the
    // board.
    return optionCount == 4 && width >= 260 ? 2 : 1;
}

// The language goes along for the picture's spoken description, not for its drawing. With a null
// parent the caller must hand the picture to an owner.
CognitivePatternView* CognitiveMissionBoard::pattern(const QString& track, int size,
                                                     QWidget* parent) const {
    return new CognitivePatternView(track, inputs_.language, size, QColor::fromRgba(kPatternColour),
                                    parent);
}

CognitiveMissionBoard::CognitiveMissionBoard(MissionBoardInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("cognitiveMissionBoard"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Refers to the member, not the constructor's parameter, which has already been moved from.
    const ArcadeMissionTrial& trial = inputs_.trial;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The stored round index starts at zero, so index 0 reads as round 1. A trial without a step
    // is shown as challenge 1.
    auto* heading = missionLabel(
        tr(QStringLiteral("Challenge "), QStringLiteral("Uitdaging ")) +
            QString::number(trial.cognitiveStep.value_or(1)) + QStringLiteral(" / 25 · ") +
            tr(QStringLiteral("Round "), QStringLiteral("Rondte ")) +
            QString::number(inputs_.roundIndex + 1) + QStringLiteral(" / 8"),
        QStringLiteral("color:#FFD782;font-size:16px;font-weight:bold;"), this);
    heading->setObjectName(QStringLiteral("boardHeading"));
    column->addWidget(heading);
    auto* progress = new QProgressBar(this);
    progress->setRange(0, 8);
    // The bar counts the rounds before this one: it is empty in round 1 and stands at 7 of 8 in
    // the last round.
    progress->setValue(inputs_.roundIndex);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    progress->setStyleSheet(QStringLiteral("QProgressBar{background:#263750;border:none;"
                                           "border-radius:3px;}"
                                           "QProgressBar::chunk{background:#FFD782;"
                                           "border-radius:3px;}"));
    column->addWidget(progress);

    auto* panel = new SpacePanel(24, std::nullopt, std::nullopt, this);
    auto* inside = new QVBoxLayout(panel);
    inside->setSpacing(12);
    if (inputs_.preview) {
        inside->addWidget(missionLabel(
            tr(QStringLiteral("Remember the order"), QStringLiteral("Onthou die volgorde")),
            QStringLiteral("color:white;font-size:24px;font-weight:900;"), panel));
        inside->addWidget(missionLabel(tr(QStringLiteral("Watch each shape and its small details."),
                                          QStringLiteral("Kyk na elke vorm en sy klein "
                                                         "besonderhede.")),
                                       QStringLiteral("color:#C8D4E7;font-size:15px;"), panel));
        auto* cards = new QWidget(panel);
        cards->setAttribute(Qt::WA_TranslucentBackground);
        auto* flow = new widgets::FlowLayout(10, 14, Qt::AlignHCenter, cards);
        // One card per step with its position below it, since the order is what has to be
        // remembered; the flow layout may wrap the cards onto several rows.
        for (qsizetype i = 0; i < trial.sequence.size(); ++i) {
            auto* item = new QWidget(cards);
            item->setAttribute(Qt::WA_TranslucentBackground);
            auto* v = new QVBoxLayout(item);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(4);
            v->addWidget(pattern(trial.sequence[i], 62, item), 0, Qt::AlignHCenter);
            v->addWidget(missionLabel(QString::number(i + 1),
                                      QStringLiteral("color:#C8D4E7;font-weight:bold;"), item));
            flow->addWidget(item);
        }
        inside->addWidget(cards);
    } else {
        if (trial.rule)
            inside->addWidget(missionLabel(*trial.rule,
                                           QStringLiteral("background:#354363;border-radius:12px;"
                                                          "color:#FFD782;font-weight:900;"
                                                          "font-size:18px;padding:8px;"),
                                           panel));
        // The round index is part of the prompt's object name, such as mission-prompt-0 in the
        // first round, and the same name is used in all three prompt forms below.
        const QString key = QStringLiteral("mission-prompt-") + QString::number(inputs_.roundIndex);
        if (!trial.flankers.isEmpty())
            inside->addWidget(missionLabel(trial.flankers.front(),
                                           QStringLiteral("color:#B49CFF;font-size:22px;"), panel));
        // A reference takes precedence: the prompt is then drawn as a pattern beside it. Otherwise
        // a prompt that is a pattern is drawn alone, and anything else is shown as text.
        if (trial.reference) {
            // Built without a parent because Comparison adopts both pictures; the 150 is only a
            // starting size.
            auto* target = pattern(*trial.reference, 150, nullptr);
            auto* signal = pattern(trial.prompt, 150, nullptr);
            signal->setObjectName(key);
            prompt_ = signal;
            const QString style = QStringLiteral("color:white;font-weight:bold;font-size:15px;");
            comparison_ = new Comparison(
                target, signal,
                missionLabel(tr(QStringLiteral("TARGET"), QStringLiteral("TEIKEN")), style,
                             nullptr),
                missionLabel(tr(QStringLiteral("SIGNAL"), QStringLiteral("SEIN")), style, nullptr),
                panel);
            inside->addWidget(comparison_);
        } else if (CognitivePattern::supports(trial.prompt)) {
            prompt_ = pattern(trial.prompt, 190, panel);
            prompt_->setObjectName(key);
            inside->addWidget(prompt_, 0, Qt::AlignHCenter);
        } else {
            // The stored number is read as ARGB, but name() below writes just #RRGGBB, so any
            // transparency in the ink is dropped.
            const QColor ink =
                trial.ink ? QColor::fromRgba(quint32(*trial.ink)) : QColor(Qt::white);
            const int size = inputs_.gameId == QLatin1String("colour_clash") ? 42 : 24;
            QString style =
                QStringLiteral("color:%1;font-size:%2px;font-weight:900;padding:10px 18px;")
                    .arg(ink.name())
                    .arg(size);
            if (trial.frameInk)
                style += QStringLiteral("border:7px solid %1;border-radius:16px;")
                             .arg(QColor::fromRgba(quint32(*trial.frameInk)).name());
            auto* label = missionLabel(trial.prompt, style, panel);
            // Keeps the label from growing past its size hint, so that a frame drawn as its border
            // stays around the word instead of spanning the panel.
            label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
            label->setObjectName(key);
            prompt_ = label;
            inside->addWidget(label, 0, Qt::AlignHCenter);
        }
        // With a single flanker front and back are the same word, which is already above the
        // prompt, so nothing is added below. Of three flankers the middle one is not shown.
        if (trial.flankers.size() > 1)
            inside->addWidget(missionLabel(trial.flankers.back(),
                                           QStringLiteral("color:#FF9AAD;font-size:22px;"), panel));
        inside->addWidget(missionLabel(trial.clue.value_or(QString()),
                                       QStringLiteral("color:#C8D4E7;font-size:14px;"), panel));
        if (inputs_.gameId == QLatin1String("space_radar") && prompt_)
            announce(prompt_, prompt_->accessibleName());
    }
    column->addWidget(panel);

    if (!inputs_.preview) {
        QList<MissionOptionButton*> buttons;
        for (qsizetype i = 0; i < trial.options.size(); ++i) {
            const QString& option = trial.options[i];
            MissionOptionButton::Look look;
            look.fill = QColor::fromRgba(space::kGold);
            look.radius = 16;
            look.minimumHeight = 58;
            look.fontSize = 19;
            if (CognitivePattern::supports(option)) {
                look.content = MissionOptionButton::Content::pattern;
                look.contentSize = 0;
                look.numberUnder = true;
            }
            auto* b = new MissionOptionButton(
                option, int(i + 1), look,
                tr(QStringLiteral("Option "), QStringLiteral("Keuse ")) + QString::number(i + 1));
            // Only the pending flag locks the answers; the saving flag alone does not.
            b->setEnabled(!inputs_.pending);
            const auto answer = inputs_.onAnswer;
            // Both captures are copies, so the handler depends neither on the loop's reference nor
            // on the inputs. The option's text, not its number, is sent back, and an empty
            // callback makes the click do nothing.
            connect(b, &QAbstractButton::clicked, this, [answer, option] {
                if (answer)
                    answer(option);
            });
            buttons << b;
        }
        const int count = int(trial.options.size());
        // The grid calls this again with its own width, so the count is captured by value; the
        // constructor's locals are gone by then.
        options_ = new MissionOptionGrid(
            buttons, [count](int width) { return columns(count, width); }, this);
        column->addWidget(options_);
    }
    // Saving is tested first: while a save runs the busy bar shows even if the answer is also
    // pending, and the retry button appears only when no save is under way.
    if (inputs_.saving) {
        column->addWidget(missionBusyBar(this));
    } else if (inputs_.pending) {
        // An empty std::function throws when called, so a missing retry callback is replaced by
        // one that does nothing.
        auto* retry = new SpaceButton(
            tr(QStringLiteral("Retry answer save"), QStringLiteral("Probeer antwoord weer stoor")),
            inputs_.onRetry ? inputs_.onRetry : std::function<void()>([] {}), QStringLiteral("➜"),
            QColor::fromRgba(space::kGold), 14, this);
        retry->setObjectName(QStringLiteral("retryAnswer"));
        column->addWidget(retry);
    }
}

} // namespace tessaly::arcade
