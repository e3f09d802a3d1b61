/*
 * Runs the spelling bee page: the constructor builds a controller from the services, and the body
 * is redrawn from that controller's state. A button starts a coroutine on the controller; its
 * changed signal comes back through onChanged to rebuild, which redraws only if viewKey differs.
 * The body goes from the lobby or stage start to the flight, then to the result or stage
 * completion. A finished round is reported by tell, with told_ and telling_ keeping one session
 * from being reported twice. Leaving saves first and pops the route only when that succeeded.
 */
#include "app/screens/spelling_bee/spelling_bee_screen.h"

#include "app/api/session_links.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/features/gamification/arcade/lumarok_expedition.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/play/game_audio_controller.h"
#include "app/features/spelling_bee/bee_controller.h"
#include "app/features/spelling_bee/bee_progress_store.h"
#include "app/features/spelling_bee/bee_voice.h"
#include "app/screens/gamification/arcade/lumarok_backdrop.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/rewards/arcade_reward_summary.h"
#include "app/screens/spelling_bee/views/bee_visuals.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"

#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::screens {
using namespace tessaly::json;

using spelling_bee::BeeController;
using spelling_bee::BeeRound;
using spelling_bee::BeeSelection;
namespace bee = spelling_bee::bee;

namespace {

// The order of the keys is their priority: the first one whose value still has text after trimming
// wins. Numbers count as well, so an id of 42 comes back as "42". Nested maps, lists, nulls and
// blank strings are passed over, and with no match the result is empty, which callers take as "not
// given".
QString beeFirstText(const QVariantMap& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QVariant v = map.value(QString::fromLatin1(key));
        if (!v.isValid() || v.isNull() || v.typeId() == QMetaType::QVariantMap ||
            v.typeId() == QMetaType::QVariantList)
            continue;
        const QString text = v.toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// The label has no parent yet; the layout it is added to takes it over. The colour is written with
// its alpha (HexArgb), so a half-transparent colour stays so in the style sheet. Wrapping is on by
// default, and the header turns it off for its two titles.
QLabel* beeText(const QString& value, int size, QColor color = Qt::white, bool bold = false) {
    auto* l = new QLabel(value);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3background:transparent;")
                         .arg(color.name(QColor::HexArgb))
                         .arg(size)
                         .arg(bold ? QStringLiteral("font-weight:bold;") : QString()));
    return l;
}

// The checked state only shows the current choice. The choice itself is made by act, after which
// the redraw builds new segments from the new selection. The button is also the context of its own
// connection, so the callback goes away together with the button.
QPushButton* segment(const QString& label, bool chosen, bool enabled, std::function<void()> act,
                     const QString& name) {
    auto* b = new QPushButton(label);
    b->setObjectName(name);
    b->setCheckable(true);
    b->setChecked(chosen);
    b->setEnabled(enabled);
    b->setMinimumHeight(40);
    b->setStyleSheet(QStringLiteral(
        "QPushButton{background:rgba(196,176,255,0.10);color:white;border:1px solid "
        "rgba(196,176,255,0.35);border-radius:14px;padding:8px 16px;font-weight:bold;}"
        "QPushButton:checked{background:#C4B0FF;color:#211B40;}"
        "QPushButton:disabled{color:#8f8aa8;}"));
    QObject::connect(b, &QPushButton::clicked, b, [act] { act(); });
    return b;
}

// The box is translucent so the backdrop shows between the widgets. Adding a widget to the layout
// hands it to the box, so callers pass fresh widgets and need not delete them.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 10) {
    auto* box = new QWidget;
    box->setAttribute(Qt::WA_TranslucentBackground);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* w : widgets)
        l->addWidget(w);
    return box;
}

// Takes a QList where row takes an initializer list, and may start empty: the views begin with
// column({}) and fill it afterwards through addTo.
QWidget* column(QList<QWidget*> widgets, int spacing = 12) {
    auto* box = new QWidget;
    box->setAttribute(Qt::WA_TranslucentBackground);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* w : widgets)
        l->addWidget(w);
    return box;
}

// The box must already carry a layout, as those from row and column do; headerBox_ gets its own in
// the constructor.
void addTo(QWidget* box, QWidget* child) {
    box->layout()->addWidget(child);
}

QComboBox* list(const QString& name, const QString& label) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setAccessibleName(label);
    c->setMinimumHeight(40);
    c->setStyleSheet(
        QStringLiteral("QComboBox{background:#302D53;color:white;border:1px solid "
                       "#494363;border-radius:12px;padding:6px 12px;}"
                       "QComboBox QAbstractItemView{background:#252346;color:white;}"));
    return c;
}

// Case is folded first, so "Afrikaans", "AF" and "af-ZA" count, and so does a value such as "Vlak
// 3". Whatever else comes in makes learnerOf settle on English.
bool isAfrikaansLanguage(const QString& value) {
    const QString lower = value.toLower();
    return lower.startsWith(QLatin1String("af")) || lower.startsWith(QLatin1String("vlak"));
}

} // namespace

// The factory captures nothing: the services are looked up in the context each time the screen is
// opened. A screen opened this way gets the default Inputs, since only the route's arguments are
// passed on.
void registerSpellingBeeScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("SpellingBeeScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     return new SpellingBeeScreen(c.service(kSpellingBeeServices), o);
                 });
}

// The learner is read from the "student" map if there is one, otherwise from the arguments
// themselves. With student {id: 7, online_level: "Level 4"} and language "Afrikaans", the key
// becomes "arcade_player:7", the language "af-ZA", the level 4 and the name "Explorer". Nothing
// here fails: each value that is absent has a fallback.
BeeScreenLearner SpellingBeeScreen::learnerOf(const QVariantMap& arguments) {
    const QVariant student = arguments.value(QStringLiteral("student"));
    const QVariantMap learner =
        student.typeId() == QMetaType::QVariantMap ? student.toMap() : arguments;
    BeeScreenLearner out;
    out.playerKey = beeFirstText(arguments, {"studentSlug"});
    if (out.playerKey.isEmpty())
        out.playerKey =
            beeFirstText(learner, {"slug", "student_slug", "studentSlug", "studentNumber"});
    if (out.playerKey.isEmpty()) {
        const QString id = beeFirstText(learner, {"id"});
        // Progress and rewards are kept under this key, so the prefix keeps a bare id apart from a
        // slug with the same text. Players without slug and id share "arcade_guest"; booksLocalXp
        // compares with that exact word, so the two must change together.
        out.playerKey =
            id.isEmpty() ? QStringLiteral("arcade_guest") : QStringLiteral("arcade_player:") + id;
    }
    out.name = beeFirstText(learner, {"name", "screen_name"});
    if (out.name.isEmpty())
        out.name = QStringLiteral("Explorer");
    // Set only when given, so that the avatar BeeScreenLearner starts with survives an empty
    // value.
    const QString avatar = beeFirstText(learner, {"avatar"});
    if (!avatar.isEmpty())
        out.avatar = avatar;
    // The route's own language comes before the learner's, and the learning language before the
    // general one. The outcome is one of two codes, whatever spelling came in.
    QString language = beeFirstText(arguments, {"language"});
    if (language.isEmpty())
        language = beeFirstText(learner, {"learning_language", "language"});
    if (language.isEmpty())
        language = QStringLiteral("English");
    out.language =
        isAfrikaansLanguage(language) ? QStringLiteral("af-ZA") : QStringLiteral("en-ZA");
    QString level = beeFirstText(arguments, {"level"});
    if (level.isEmpty())
        level = beeFirstText(learner, {"online_level"});
    // The first run of digits is the level: "Level 3-4" gives 3. Text without digits gives 1, and
    // a number too large for an int gives 0. The value isn't limited here; the constructor does
    // that for the first selection.
    const QRegularExpressionMatch digits = QRegularExpression(QStringLiteral("\\d+")).match(level);
    out.level = digits.hasMatch() ? digits.captured(0).toInt() : 1;
    return out;
}

// The order matters. The services are checked before anything uses them, the audio exists before
// the controller that sends it cues, and the widgets stand before the first rebuild. The two
// coroutines at the end come last because they work with the controller and the backdrop.
SpellingBeeScreen::SpellingBeeScreen(std::shared_ptr<const SpellingBeeServices> services,
                                     QVariantMap arguments, Inputs inputs, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), arguments_(std::move(arguments)),
      inputs_(std::move(inputs)), wallet_(arcade::DodarAderur::defaultAppearance()) {
    setObjectName(QStringLiteral("spellingBeeScreen"));
    // A missing service stops the screen here, with one clear error, and not later at some button.
    // The learner service isn't among them because header simply leaves out the avatar without it.
    if (!services_ || !services_->progress || !services_->makeVoice || !services_->makeRewards ||
        !services_->readWallet || !services_->playCue || !services_->stopMusic ||
        !services_->preferences)
        throw api::MissingLinksError(QStringLiteral("The spelling bee is missing a service."));
    // The functions are copied out of the services, so the audio callback holds the cue function
    // itself and neither this screen nor services_.
    auto playCue = services_->playCue;
    auto stopMusic = services_->stopMusic;
    audio_ = std::make_shared<play::GameAudioController>(
        [playCue](QString cue) { return playCue(std::move(cue)); },
        []() -> QCoro::Task<void> { co_return; }, QStringLiteral("spelling_bee.audio"),
        []() -> QCoro::Task<void> { co_return; }, services_->preferences());
    // Loading the audio settings or toggling the effects changes values that viewKey reads, and
    // this redraws the sound button for them. A signal that comes before the controller exists
    // does nothing, as rebuild returns at once without one.
    connect(audio_.get(), &play::GameAudioController::changed, this, [this] { rebuild(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { onApplicationState(state); });
    // Both are detached: the page doesn't wait for the settings or for the music to stop. Until
    // the settings are loaded, header gives the sound button an empty action.
    async::detach(QStringLiteral("bee.audio"), audio_->load());
    async::detach(QStringLiteral("bee.music"), stopMusic());

    // The learner and the collaborators, once.
    learner_ = learnerOf(arguments_);
    std::shared_ptr<spelling_bee::BeeWordRepository> words;
    // Only a JSON array counts as supplied words. With anything else, words stays null and the
    // controller is created without a repository of its own.
    if (inputs_.contentWords && inputs_.contentWords->is_array()) {
        QList<spelling_bee::BeeWord> list;
        for (const Json& w : *inputs_.contentWords)
            list.append(spelling_bee::BeeWord::fromJson(w));
        // The four values are language, level, story and expert. An empty story means no
        // particular one, the state the lobby shows as "Shuffle all stories".
        BeeSelection content{learner_.language, learner_.level, std::nullopt, false};
        words = std::make_shared<spelling_bee::BeeWordRepository>(spelling_bee::bundledBeeAssets(),
                                                                  content, list);
    }
    std::shared_ptr<spelling_bee::BeeVoice> voice = services_->makeVoice();
    // An empty progress key means the same as "spelling_bee", and countsLocalRazur applies that
    // same rule. A caller that keeps separate progress has to pass another key.
    std::shared_ptr<spelling_bee::BeeProgressStore> store = services_->progress(
        learner_.playerKey,
        inputs_.progressKey.isEmpty() ? QStringLiteral("spelling_bee") : inputs_.progressKey,
        inputs_.localPracticeOnly);
    // In local practice rewards_ stays null, which is why tell, viewKey and resultView test it
    // before use.
    if (!inputs_.localPracticeOnly)
        rewards_ =
            services_->makeRewards(learner_.playerKey, inputs_.arcadeStage, inputs_.nativeContent);
    // The controller can outlive the screen, because the destructor keeps it for a last save. A
    // weak pointer turns a late cue into nothing; a shared one would keep the audio alive along
    // with the controller.
    const std::weak_ptr<play::GameAudioController> sound = audio_;
    // The level is limited to 0 to 13 here, so a learner at level 20 starts at 13 and one at 12
    // stays there.
    BeeSelection first{learner_.language, std::clamp(learner_.level, 0, 13), std::nullopt, false};
    controller_ = std::make_shared<BeeController>(
        first,
        [sound](const QString& cue) {
            if (const auto a = sound.lock())
                a->cue(cue);
        },
        words, rewards_, store, voice);
    connect(controller_.get(), &BeeController::changed, this, [this] { onChanged(); });

    // The page: the arcade backdrop over the expedition's sky, the header and the body.
    const auto expedition = arcade::LumarokExpedition::find(QStringLiteral("spelling_bee"));
    backdrop_ =
        new arcade::SpaceBackdrop(wallet_, new arcade::LumarokBackdrop(*expedition, false), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop_);
    auto* page = new QVBoxLayout(backdrop_->content());
    // The side margins of 20 and 20 are the 40 that wide() takes off the window's width. Change
    // them in both places, or the layouts switch at the wrong width.
    page->setContentsMargins(20, 14, 20, 8);
    page->setSpacing(6);
    headerBox_ = new QWidget;
    headerBox_->setAttribute(Qt::WA_TranslucentBackground);
    new QHBoxLayout(headerBox_);
    headerBox_->layout()->setContentsMargins(0, 0, 0, 0);
    page->addWidget(headerBox_);
    busyBar_ = new QProgressBar;
    busyBar_->setObjectName(QStringLiteral("beeBusy"));
    // A range of 0 to 0 makes Qt show an endless busy bar in place of a percentage. Each rebuild
    // shows or hides it to match the controller's busy state.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setFixedHeight(3);
    busyBar_->hide();
    page->addWidget(busyBar_);
    scroll_ = new QScrollArea;
    // Resizable means the scroll area fits the body to its viewport. Without it the body would
    // keep its own size and the page wouldn't follow the window.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The platform's light scroll bar would stand out on the night sky.
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea{background:transparent;}"
        "QScrollArea > #qt_scrollarea_viewport > QWidget{background:transparent;}"
        "QScrollBar:vertical{background:transparent;width:10px;margin:0;}"
        "QScrollBar::handle:vertical{background:rgba(196,176,255,0.35);border-radius:5px;"
        "min-height:32px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
    scroll_->viewport()->setAutoFillBackground(false);
    page->addWidget(scroll_, 1);
    // The page is drawn once before the coroutines start, so the learner sees something while
    // loading and the change signals find their widgets in place.
    rebuild();
    ui::runOn(this, loadAndBegin());
    ui::runOn(this, refreshWallet());
}

// The order is disconnect, save, dispose. Without the disconnect, a change announced during the
// last save would call into a screen that is being destroyed. The save is started before dispose,
// so it begins with a controller that is still in use.
SpellingBeeScreen::~SpellingBeeScreen() {
    if (controller_) {
        controller_->disconnect(this);
        // A last save; nobody waits for it, and the controller outlives it.
        auto last = controller_;
        // The controller is a parameter and not a capture: a coroutine copies its parameters into
        // its own frame, while captures belong to the lambda object, which is gone when this
        // destructor returns. The copy keeps the controller alive until the save has finished.
        auto saving = [](std::shared_ptr<BeeController> c) -> QCoro::Task<void> {
            auto t = c->saveProgress();
            co_await std::move(t);
        };
        async::detach(QStringLiteral("bee.close"), saving(last));
        controller_->dispose();
    }
    audio_->disconnect(this);
    audio_->dispose();
}

// The controller chooses between the two texts, so the wording goes with its selection and can
// switch when another language is picked in the lobby. Before there is a controller the English
// text is used.
QString SpellingBeeScreen::bi(const char* english, const char* afrikaans) const {
    return controller_ ? controller_->tr(s(english), s(afrikaans)) : s(english);
}

// Says whether a flight on this page earns the fixed 2 Razur a word that the feedback and the
// result announce. Practice never does, and neither does a flight kept under another progress key:
// "" and "spelling_bee" pass, "spelling_bee_2" doesn't.
bool SpellingBeeScreen::countsLocalRazur() const {
    return !inputs_.localPracticeOnly &&
           (inputs_.progressKey.isEmpty() || inputs_.progressKey == QLatin1String("spelling_bee"));
}

// Narrower than countsLocalRazur: a guest sees the Razur but no line about XP. With 7 correct
// words a learner reads "14 XP saved", a guest only "Earned this flight".
bool SpellingBeeScreen::booksLocalXp() const {
    return countsLocalRazur() && learner_.playerKey != QLatin1String("arcade_guest");
}

// Outside stage play this ends after loading, and the lobby waits for a choice. In stage play it
// goes straight on: an unfinished round is resumed, and only a missing or completed one leads to a
// new start, so work in progress isn't replaced.
async::OwnedTask SpellingBeeScreen::loadAndBegin() {
    auto loading = controller_->load();
    co_await std::move(loading);
    // Nothing is started after an error. The retry in errorPanel doesn't come back to this method,
    // so the stage is then begun with the button of stageReadyView.
    if (controller_->error() || !stagePlay())
        co_return;
    if (!controller_->round() || controller_->completed()) {
        auto starting = controller_->start();
        co_await std::move(starting);
    } else {
        auto resuming = controller_->resume();
        co_await std::move(resuming);
    }
}

// The wallet is decoration here: if reading fails, that is only logged and the previous appearance
// stays. The backdrop and the avatar are updated directly, so no rebuild is needed for them.
async::OwnedTask SpellingBeeScreen::refreshWallet() {
    if (inputs_.localPracticeOnly)
        co_return;
    try {
        auto reading = services_->readWallet(learner_.playerKey);
        arcade::DodarAderur wallet = co_await std::move(reading);
        wallet_ = std::move(wallet);
        backdrop_->setWallet(wallet_);
        if (avatar_)
            avatar_->setWallet(wallet_);
    } catch (...) {
        debugLog(QStringLiteral("[bee] wallet: ") + logErrorText(std::current_exception()));
    }
}

// Runs on every change of the controller. Reporting comes before the redraw, so the view drawn at
// the end already reflects what tellCompletion has set in motion.
void SpellingBeeScreen::onChanged() {
    if (!controller_)
        return;
    tellCompletion();
    const auto& round = controller_->round();
    if (stagePlay() && controller_->canAnswer()) {
        // Session and index together name one word, for example "abc:3" for the fourth word of
        // session abc. Each word takes the focus once; later changes on the same word, such as the
        // voice falling silent, don't pull the learner back to the field.
        const QString key = round->sessionId + QLatin1Char(':') + QString::number(round->index);
        if (key != lastFocusedWord_) {
            lastFocusedWord_ = key;
            // The timer fires after the rebuild at the end of this method has made the new field.
            // Focusing at once would reach the old field, which is about to be deleted.
            QTimer::singleShot(0, this, [this] {
                if (controller_ && controller_->canAnswer() && answer_)
                    answer_->setFocus();
            });
        }
    }
    // A completed round may have changed the balance, so the wallet is read again. Remembering the
    // session id keeps this to one reading a round, though the signal may come several times after
    // completion.
    if (round && controller_->completed() && round->sessionId != walletRound_) {
        walletRound_ = round->sessionId;
        ui::runOn(this, refreshWallet());
    }
    rebuild();
}

// Decides whether the finished round still has to be reported. A round that was told or is being
// told is left alone. After a failure completionError_ blocks it too; otherwise each further
// change would start another attempt, where the retry button should decide.
void SpellingBeeScreen::tellCompletion() {
    const auto& round = controller_->round();
    if (!round || !controller_->completed() || !inputs_.onCompleted)
        return;
    if (told_.contains(round->sessionId) || telling_.contains(round->sessionId) || completionError_)
        return;
    ui::runOn(this, tell(*round));
}

// The round is taken by value, because the controller may move on to another while this waits.
// Whether it succeeds or fails, the id leaves telling_ and the page is redrawn; viewKey sees the
// outcome in the size of told_ or in the error text.
async::OwnedTask SpellingBeeScreen::tell(BeeRound round) {
    const QString id = round.sessionId;
    // Checked again because the retry button calls this directly, without passing through
    // tellCompletion.
    if (telling_.contains(id))
        co_return;
    // The id is entered before the first wait, so that changes arriving in the meantime find the
    // report under way and don't start a second one.
    telling_.insert(id);
    completionError_.reset();
    try {
        // The reward is passed on before the stage is completed, and only if the rewards hold a
        // result. If onCompleted fails, the retry runs this call again as well.
        if (rewards_ && rewards_->result() && inputs_.onRewardConfirmed)
            inputs_.onRewardConfirmed(rewards_->result()->xp, rewards_->result()->razurUnits);
        auto telling = inputs_.onCompleted(round.validated());
        co_await std::move(telling);
        // Reached only when onCompleted ended without an exception, so told_ holds nothing but
        // rounds that were really reported.
        told_.insert(id);
    } catch (...) {
        debugLog(QStringLiteral("[bee] stage progress: ") + logErrorText(std::current_exception()));
        completionError_ = bi("Your round is saved, but stage progress needs another try.",
                              "Jou rondte is gestoor, maar probeer weer om jou fasevordering te "
                              "stoor.");
    }
    telling_.remove(id);
    rebuild();
}

// Joins the state the page is drawn from into one string, and rebuild does nothing while it stays
// equal. A view that starts to show something new needs its value in here, or a change of that
// value alone won't redraw the page.
QString SpellingBeeScreen::viewKey() const {
    const BeeController& c = *controller_;
    QStringList parts;
    parts << QString::number(c.loading()) << QString::number(c.busy())
          << QString::number(c.playing()) << QString::number(c.heard())
          << QString::number(c.firstLetterShown()) << QString::number(c.completed())
          << QString::number(c.active()) << c.error().value_or(QString()) << c.selection().key()
          << QString::number(c.stories().size()) << QString::number(accentsOpen_)
          << completionError_.value_or(QString()) << QString::number(told_.size())
          << QString::number(audio_->loaded()) << QString::number(audio_->effectsOn())
          << QString::number(wallet_.balanceUnits()) << QString::number(wide());
    // Index and number of answers are both needed: answering a word adds to the answers while the
    // index stays, and that is what turns the answer aids into the feedback.
    if (const auto& r = c.round())
        parts << r->sessionId << QString::number(r->index) << QString::number(r->answers.size());
    if (const spelling_bee::BeeVoice* v = c.voice())
        parts << QString::number(v->speaking()) << QString::number(v->audible()) << v->voiceLabel()
              << v->notice().value_or(QString()) << v->errorText().value_or(QString());
    if (rewards_)
        parts << rewards_->notice().value_or(QString())
              << QString::number(bool(rewards_->result()));
    // The separator keeps neighbouring values apart. Without it, "1" then "12" and "11" then "2"
    // would both read "112", and a real change could be missed.
    return parts.join(QChar(0x1f));
}

// Replaces the header and the body as a whole instead of updating single widgets, so no view has
// to track what changed. What the learner would notice, namely focus and scroll position, is read
// first and restored at the end.
void SpellingBeeScreen::rebuild() {
    if (!controller_ || !scroll_)
        return;
    const QString key = viewKey();
    // This makes calling rebuild cheap: each resize and each signal may do so, and with an equal
    // key the field, cursor and scroll position stay untouched.
    if (key == shownKey_)
        return;
    shownKey_ = key;
    const bool hadFocus = answer_ && answer_->hasFocus();
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;

    // The header.
    QLayout* head = headerBox_->layout();
    // takeAt hands over the item but not its widget, so both need deleting. The widget goes
    // through deleteLater because this may run inside a click on one of its own buttons, which
    // must still exist when the handler returns.
    while (QLayoutItem* item = head->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    addTo(headerBox_, header());
    busyBar_->setVisible(controller_->busy());

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("beeBody"));
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(0, 8, 0, 16);
    auto* inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    inner->setMaximumWidth(stagePlay() ? 760 : 1080);
    auto* stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    outer->addWidget(inner);
    // The views below set these again if they have an answer field or a save button. On the
    // loading, lobby and result views both stay empty, and their users test for that.
    answer_.clear();
    keptInView_.clear();
    QString viewName = QStringLiteral("beeLoading");
    if (controller_->loading()) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("beeLoading"));
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumWidth(240);
        stack->addStretch();
        stack->addWidget(spinner, 0, Qt::AlignHCenter);
        stack->addStretch();
    } else {
        if (controller_->error())
            stack->addWidget(errorPanel());
        const auto& round = controller_->round();
        QWidget* view = nullptr;
        // With 10 words, index 0 to 9 shows the flight and index 10 the result. If the controller
        // isn't playing, or has no round, the lobby or the stage start is shown. Which end view
        // appears depends on stageCompletion, not on stagePlay().
        if (controller_->playing() && round && round->index < round->words().size())
            view = stagePlay() ? stageFlightView() : flightView();
        else if (controller_->playing() && round)
            view = inputs_.stageCompletion ? stageCompletionView() : resultView();
        else
            view = stagePlay() ? stageReadyView() : lobbyView();
        viewName = view->objectName();
        stack->addWidget(view);
        stack->addStretch();
    }
    // setWidget deletes the body it replaces immediately. Taking the old one out first lets
    // deleteLater wait for the event loop, which matters when a button in that body, such as the
    // accents toggle, has called rebuild itself.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(body);
    if (old)
        old->deleteLater();
    body_ = body;
    // A rebuild of the same view keeps its place; another view starts at its top.
    const bool sameView = viewName == shownView_;
    if (scroll_->verticalScrollBar())
        scroll_->verticalScrollBar()->setValue(sameView ? scrolled : 0);
    shownView_ = viewName;
    // A flight taller than the window scrolls as little as shows its save button: when it first
    // shows and when its height changes (an answer's feedback), not while the learner types or
    // scrolls. Until the new body is laid out the place above may not be reachable yet.
    QPointer<QWidget> shown(body);
    QTimer::singleShot(0, this, [this, shown, sameView, scrolled] {
        // Several rebuilds can come before the timer fires. Only the one whose body is still on
        // show may scroll; an older one would set a position meant for a page that is gone.
        if (!shown || shown != body_)
            return;
        const int height = shown->height();
        // Say the flight is 900 high and the feedback makes it 1040: the save button is brought
        // into view. If the height stays at 900, the earlier scroll position is restored instead.
        if (keptInView_ && (!sameView || height != shownBodyHeight_))
            scroll_->ensureWidgetVisible(keptInView_, 0, 16);
        else if (sameView && scroll_->verticalScrollBar())
            scroll_->verticalScrollBar()->setValue(scrolled);
        shownBodyHeight_ = height;
    });
    // Only a field that had the focus gets it back, and only while it takes input. When an answer
    // is submitted the focus is cleared beforehand, so nothing is restored then.
    if (hadFocus && answer_ && answer_->isEnabled())
        answer_->setFocus();
}

// Made anew by each rebuild, so the language, busy state and sound symbol are fixed at build time
// and need no updating.
QWidget* SpellingBeeScreen::header() {
    auto* bar = new QWidget;
    bar->setAttribute(Qt::WA_TranslucentBackground);
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    // While the controller is busy the button gets an empty action. leave tests the same state
    // itself, because the Escape key gets there without this button.
    auto* back = new arcade::SpaceIconButton(
        QStringLiteral("\u2190"), bi("Save and leave", "Stoor en gaan terug"),
        controller_->busy() ? std::function<void()>() : std::function<void()>([this] { leave(); }));
    back->setObjectName(QStringLiteral("beeBack"));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    // One line each: a wrapping label in this narrow column breaks the caption under a short
    // title ("Spelby").
    auto* caption =
        beeText(QStringLiteral("TESSALY \u00b7 SPACE ARCADE"), 11, bee::color(bee::kGrey), true);
    caption->setWordWrap(false);
    caption->setObjectName(QStringLiteral("beeHeaderCaption"));
    titles->addWidget(caption);
    auto* title = beeText(bi("Spelling Bee", "Spelby"), 24, Qt::white, true);
    title->setWordWrap(false);
    titles->addWidget(title);
    // The toggle doesn't redraw by itself: the audio controller announces the change, and the
    // connection in the constructor leads to a rebuild with the other symbol.
    const bool effects = audio_->effectsOn();
    auto* sound = new arcade::SpaceIconButton(
        effects ? QStringLiteral("\u266a") : QStringLiteral("\u2715"),
        bi("Toggle sound effects", "Skakel klankeffekte"),
        audio_->loaded() ? std::function<void()>([this] {
            async::detach(QStringLiteral("bee.effects"), audio_->toggleEffects());
        })
                         : std::function<void()>());
    sound->setObjectName(QStringLiteral("beeSound"));
    l->addWidget(back);
    l->addSpacing(10);
    l->addLayout(titles);
    l->addStretch();
    l->addWidget(sound);
    // The avatar starts with the wallet known at this moment. If a newer one arrives,
    // refreshWallet passes it to avatar_ directly.
    if (services_->learner) {
        avatar_ = new arcade::SpaceAvatar(*services_->learner, wallet_, learner_.avatar, 38);
        avatar_->setToolTip(learner_.name);
        avatar_->setObjectName(QStringLiteral("beeAvatar"));
        l->addWidget(avatar_);
    }
    return bar;
}

// Call it only while the controller has an error, since the text is read without a test; rebuild
// checks that first. The panel stands above the view and doesn't replace it, so a round in
// progress stays visible.
QWidget* SpellingBeeScreen::errorPanel() {
    auto* panel = new spelling_bee::BeePanel(bee::color(bee::kCoral));
    panel->setObjectName(QStringLiteral("beeErrorPanel"));
    auto* l = new QHBoxLayout(panel);
    auto* message = beeText(*controller_->error(), 15, bee::color(bee::kCoral), true);
    message->setObjectName(QStringLiteral("beeError"));
    l->addWidget(message, 1);
    // The missing stories tell the two kinds of error apart: without any, loading has failed and
    // is repeated; with stories there, the retry goes to saving. The choice is fixed when the
    // button is built.
    const bool reload = controller_->stories().isEmpty();
    auto* retry = new arcade::SpaceButton(
        bi("Retry", "Probeer weer"),
        controller_->busy() ? std::function<void()>() : std::function<void()>([this, reload] {
            if (reload)
                ui::runOn(this, step([c = controller_] { return c->load(); }));
            else
                ui::runOn(this, step([c = controller_] { return c->retrySave(); }));
        }),
        QString(), bee::color(bee::kCoral));
    retry->setObjectName(QStringLiteral("beeRetry"));
    l->addWidget(retry);
    return panel;
}

// Builds the choice of mission from the current selection. Each control passes a complete new
// selection to the controller, which announces the change, and the lobby is drawn again from it.
// The handlers keep their own copy of the selection, as the one in the controller may have changed
// since.
QWidget* SpellingBeeScreen::lobbyView() {
    BeeController& c = *controller_;
    const BeeSelection sel = c.selection();
    const bool busy = c.busy();
    const Json& progress = c.progress();
    // A count that is absent or not a number shows as 0, as does progress that isn't an object;
    // value() may be asked of an object only.
    auto number = [&progress](const char* key) {
        const Json v = progress.is_object() ? progress.value(key, Json(0)) : Json(0);
        return QString::number(v.is_number() ? json::asInt(v).value_or(0) : 0);
    };
    // The welcome column.
    auto* welcome = column({});
    addTo(welcome, row({new spelling_bee::BeeChip(QStringLiteral("\u2728"),
                                                  bi("WELCOME TO THE HONEYCOMB GALAXY",
                                                     "WELKOM BY DIE HEUNINGKOEKSTERRESTELSEL"),
                                                  bee::color(bee::kGold))}));
    auto* headline = beeText(bi("Little wings.\nMighty words.", "Klein vlerkies.\nGroot woorde."),
                             40, Qt::white, true);
    headline->setObjectName(QStringLiteral("beeHeadline"));
    addTo(welcome, headline);
    addTo(welcome, beeText(bi("Fly with Vessa. Listen, spell and power your word comet.",
                              "Vlieg saam met Vessa. Luister, spel en gee jou woordkomeet krag."),
                           16, bee::color(bee::kGrey)));
    addTo(welcome, new spelling_bee::BeeMascot(260, false));
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->addWidget(new spelling_bee::BeeChip(QStringLiteral("\u2708"),
                                                 number("rounds_completed") + QLatin1Char(' ') +
                                                     bi("flights", "vlugte"),
                                                 bee::color(bee::kLilac)));
    chipRow->addWidget(new spelling_bee::BeeChip(QStringLiteral("\u2713"),
                                                 number("words_correct") + QLatin1Char(' ') +
                                                     bi("correct", "korrek"),
                                                 bee::color(bee::kMint)));
    chipRow->addWidget(new spelling_bee::BeeChip(
        QStringLiteral("\u23f2"), bi("Your pace. No timer.", "Jou pas. Geen tydhouer."),
        bee::color(bee::kGold)));
    chipRow->addStretch();
    addTo(welcome, chips);

    // The mission panel.
    auto* panel = new spelling_bee::BeePanel;
    panel->setObjectName(QStringLiteral("beeMission"));
    auto* m = new QVBoxLayout(panel);
    m->setSpacing(12);
    m->addWidget(
        beeText(bi("Choose your word mission", "Kies jou woordmissie"), 22, Qt::white, true));
    m->addWidget(beeText(bi("One word. One little victory.", "Een woord. Een klein oorwinning."),
                         14, bee::color(bee::kGrey)));
    // All controls end here. The selection is passed whole, so each of them decides which parts it
    // keeps and which it resets.
    const auto chooser = [this](BeeSelection next) {
        if (controller_)
            controller_->choose(std::move(next));
    };
    // Level and mode are kept but the story is dropped: the story list holds only those in the
    // chosen language, so the old story wouldn't be found in it.
    auto withLanguage = [sel](const QString& lang) {
        return BeeSelection{lang, sel.level, std::nullopt, sel.expert};
    };
    m->addWidget(row(
        {segment(
             s("English"), !sel.afrikaans(), !busy,
             [chooser, withLanguage] { chooser(withLanguage(s("en-ZA"))); }, s("beeLanguageEn")),
         segment(
             s("Afrikaans"), sel.afrikaans(), !busy,
             [chooser, withLanguage] { chooser(withLanguage(s("af-ZA"))); }, s("beeLanguageAf"))}));
    m->addWidget(row({segment(
                          bi("Story hives", "Storiekorwe"), !sel.expert, !busy,
                          [chooser, sel] {
                              chooser(BeeSelection{sel.language, sel.level, std::nullopt, false});
                          },
                          s("beeModeStory")),
                      segment(
                          bi("Expert", "Meester"), sel.expert, !busy,
                          [chooser, sel] {
                              chooser(BeeSelection{sel.language, sel.level, std::nullopt, true});
                          },
                          s("beeModeExpert"))}));
    // Both lists below are filled from this, and the start button needs at least one entry, in
    // expert mode too.
    QList<spelling_bee::BeeStory> inLanguage;
    for (const auto& story : c.stories())
        if (story.language == sel.language)
            inLanguage << story;
    if (sel.expert) {
        auto* box = new spelling_bee::BeePanel(bee::color(bee::kLilac, 0.6));
        auto* b = new QVBoxLayout(box);
        b->addWidget(
            beeText(bi("The champion challenge", "Die kampioenuitdaging"), 17, Qt::white, true));
        b->addWidget(beeText(bi("Real competition words. Helpful clues. Ready for your next big "
                                "challenge?",
                                "Regte kompetisiewoorde. Nuttige leidrade. Gereed vir jou volgende "
                                "groot uitdaging?"),
                             14, bee::color(bee::kGrey)));
        m->addWidget(box);
    } else {
        // Only levels that have a story in this language are offered, each once and in order:
        // stories at 3, 1, 3 and 2 give 1, 2 and 3.
        QList<int> levels;
        for (const auto& story : inLanguage)
            if (!levels.contains(story.level))
                levels << story.level;
        std::sort(levels.begin(), levels.end());
        auto* levelList = list(s("beeLevel"), bi("Reading level", "Leesvlak"));
        for (int level : levels)
            levelList->addItem(bi("Level", "Vlak") + QLatin1Char(' ') + QString::number(level),
                               level);
        // If the selected level has no story in this language, indexOf gives -1 and the list shows
        // no choice, rather than a level that wasn't picked.
        levelList->setCurrentIndex(int(levels.indexOf(sel.level)));
        levelList->setEnabled(!busy);
        // activated fires only when the learner picks an entry, not when the code sets the index,
        // so building the list doesn't choose anything. A new level also clears the story, which
        // belonged to the old one.
        connect(levelList, &QComboBox::activated, levelList, [chooser, sel, levelList](int i) {
            chooser(
                BeeSelection{sel.language, levelList->itemData(i).toInt(), std::nullopt, false});
        });
        auto* storyList = list(s("beeStory"), bi("Story", "Storie"));
        // The first entry carries "all" as its data where the others carry a story's path. The
        // handler below turns that word back into an empty story.
        storyList->addItem(bi("Shuffle all stories", "Meng al die stories"), s("all"));
        for (const auto& story : inLanguage) {
            if (story.level != sel.level)
                continue;
            // A name of more than 40 characters is cut to 39 and an ellipsis, so it takes up 40 at
            // most. The entry's data is still the path, so two names that look alike after cutting
            // remain distinct.
            const QString name =
                story.name.size() > 40 ? story.name.left(39) + QChar(0x2026) : story.name;
            storyList->addItem(name, story.path);
        }
        // findData gives -1 for a story that isn't in the list, and max turns that into 0, so the
        // list then shows the shuffle entry.
        const int chosen = sel.story ? storyList->findData(*sel.story) : 0;
        storyList->setCurrentIndex(std::max(0, chosen));
        storyList->setEnabled(!busy);
        connect(storyList, &QComboBox::activated, storyList, [chooser, sel, storyList](int i) {
            const QString path = storyList->itemData(i).toString();
            chooser(BeeSelection{
                sel.language, sel.level,
                path == QLatin1String("all") ? std::nullopt : std::optional<QString>(path), false});
        });
        m->addWidget(beeText(bi("Reading level", "Leesvlak"), 13, bee::color(bee::kGrey), true));
        m->addWidget(levelList);
        m->addWidget(beeText(bi("Story", "Storie"), 13, bee::color(bee::kGrey), true));
        m->addWidget(storyList);
    }
    m->addWidget(
        beeText(bi("Up to 10 shuffled words per flight. Replay the voice as often as you need.",
                   "Tot 10 gemengde woorde per vlug. Luister weer so dikwels as wat jy wil."),
                13, bee::color(bee::kGrey)));
    const Json best =
        progress.is_object() ? progress.value("best_by_selection", Json::object()) : Json::object();
    // The best score is kept for each selection, so another language, level or story has its own.
    // Without a number for this one the chip is left out; a first flight has nothing to beat.
    const Json mine = best.is_object() ? best.value(toStd(sel.key()), Json()) : Json();
    if (mine.is_number())
        m->addWidget(row({new spelling_bee::BeeChip(
            QStringLiteral("\u2605"),
            bi("Your best in this hive", "Jou beste in hierdie korf") + QStringLiteral(": ") +
                QString::number(mine.get<double>()) + QLatin1Char('%'),
            bee::color(bee::kGold))}));
    const auto& round = c.round();
    // A round that isn't completed adds the Continue button and renames the start button. Starting
    // then goes through a question in startFlight, because it replaces that round.
    const bool unfinished = round && !c.completed();
    if (unfinished) {
        auto* cont = new arcade::SpaceButton(
            bi("Continue", "Gaan voort") + QStringLiteral(" \u00b7 ") + round->selection.label(),
            busy ? std::function<void()>() : std::function<void()>([this] {
                ui::runOn(this, step([c = controller_] { return c->resume(); }));
            }),
            QStringLiteral("\u25b6"), bee::color(bee::kGold));
        cont->setObjectName(QStringLiteral("beeContinue"));
        m->addWidget(cont);
    }
    const bool canStart = !busy && !inLanguage.isEmpty();
    auto* start = new arcade::SpaceButton(
        unfinished ? bi("Start a new flight", "Begin \u2019n nuwe vlug")
                   : bi("Let\u2019s spell!", "Kom ons spel!"),
        canStart ? std::function<void()>([this] { startWithConfirmation(); })
                 : std::function<void()>(),
        QStringLiteral("\U0001F680"),
        unfinished ? bee::color(bee::kLilac) : bee::color(bee::kGold));
    start->setObjectName(QStringLiteral("beeStart"));
    m->addWidget(start);
    m->addWidget(
        beeText(bi("English & Afrikaans pronunciation \u00b7 Progress saves automatically",
                   "Engelse en Afrikaanse uitspraak \u00b7 Vordering word outomaties gestoor"),
                12, bee::color(bee::kGrey)));

    auto* lobby = new QWidget;
    lobby->setObjectName(QStringLiteral("beeLobby"));
    lobby->setAttribute(Qt::WA_TranslucentBackground);
    // Both branches are cast to the common base so that one set of calls fills either layout.
    // wide() is part of viewKey, so crossing the limit while resizing builds the lobby again in
    // the other direction.
    QBoxLayout* l = wide() ? static_cast<QBoxLayout*>(new QHBoxLayout(lobby))
                           : static_cast<QBoxLayout*>(new QVBoxLayout(lobby));
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(24);
    l->addWidget(welcome, 1);
    l->addWidget(panel, 1);
    return lobby;
}

// The stage's counterpart of the lobby, without any choice of words. loadAndBegin normally goes
// past it, so it serves the moments when nothing is playing, for instance after a failed start.
QWidget* SpellingBeeScreen::stageReadyView() {
    auto* panel = new spelling_bee::BeePanel;
    panel->setObjectName(QStringLiteral("beeStageReady"));
    auto* l = new QVBoxLayout(panel);
    l->addWidget(new spelling_bee::BeeMascot(140, false), 0, Qt::AlignHCenter);
    l->addWidget(beeText(bi("Ready to spell?", "Gereed om te spel?"), 24, Qt::white, true));
    l->addWidget(
        beeText(bi("Listen to each word, type your answer, then check your spelling. Earn 2 "
                   "stars to advance.",
                   "Luister na elke woord, tik jou antwoord en kontroleer jou spelling. "
                   "Verdien 2 sterre om aan te gaan."),
                15, bee::color(bee::kGrey)));
    const auto& round = controller_->round();
    // The value is captured by the button. When it is true there is no unfinished round, so
    // startFlight starts without asking; an unfinished one is resumed and not replaced.
    const bool fresh = !round || controller_->completed();
    const bool busy = controller_->busy();
    auto* start = new arcade::SpaceButton(
        fresh ? bi("Start stage", "Begin fase") : bi("Continue stage", "Gaan voort met fase"),
        busy ? std::function<void()>() : std::function<void()>([this, fresh] {
            if (fresh)
                startWithConfirmation();
            else
                ui::runOn(this, step([c = controller_] { return c->resume(); }));
        }),
        QStringLiteral("\U0001F680"), bee::color(bee::kGold));
    start->setObjectName(QStringLiteral("beeStartStage"));
    l->addWidget(start);
    return panel;
}

// Needs a round whose index still points at a word, which rebuild has checked. The references to
// the round are used only while building; the handlers capture the screen and look up the
// controller again when clicked.
QWidget* SpellingBeeScreen::flightView() {
    const BeeController& c = *controller_;
    const BeeRound& r = *c.round();
    const spelling_bee::BeeVoice* voice = c.voice();
    auto* view = column({}, 16);
    view->setObjectName(QStringLiteral("beeFlight"));
    auto* chips = new QWidget;
    auto* cl = new QHBoxLayout(chips);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new spelling_bee::BeeChip(
        QStringLiteral("\u2b22"),
        bi("Word", "Woord") + QLatin1Char(' ') + QString::number(r.index + 1) +
            QStringLiteral(" / ") + QString::number(r.words().size()),
        bee::color(bee::kGold)));
    cl->addWidget(new spelling_bee::BeeChip(QStringLiteral("\u2605"),
                                            QString::number(r.streak()) + QLatin1Char(' ') +
                                                bi("in a row", "agtereenvolgens"),
                                            bee::color(bee::kMint)));
    cl->addWidget(new spelling_bee::BeeChip(
        QStringLiteral("\u25c8"),
        r.selection.label() + QStringLiteral(" \u00b7 ") +
            (r.selection.afrikaans() ? QStringLiteral("AF") : QStringLiteral("EN")),
        bee::color(bee::kLilac)));
    cl->addStretch();
    addTo(view, chips);
    addTo(view, new spelling_bee::BeeFlightTrail(r));
    const bool wide = this->wide();
    auto* mascotColumn = column({}, 6);
    // The voice may be absent, and the mascot is then drawn as silent. Audible is narrower than
    // speaking: between the request and the first sound the voice counts as speaking but can't be
    // heard yet, and the caption says the word is being prepared.
    const bool audible = voice && voice->audible();
    auto* mascot = new spelling_bee::BeeMascot(wide ? 300 : 180, audible);
    addTo(mascotColumn, mascot);
    // Only the mascot is centred: the texts under it take the column's width and centre
    // their lines.
    mascotColumn->layout()->setAlignment(mascot, Qt::AlignHCenter);
    const bool speaking = voice && voice->speaking();
    QString caption;
    if (speaking)
        caption = audible ? bi("Vessa is speaking\u2026", "Vessa praat\u2026")
                          : bi("Preparing your word\u2026", "Jou woord word voorberei\u2026");
    else
        caption = c.answered()
                      ? bi("Every word helps you grow.", "Elke woord help jou groei.")
                      : bi("Listen closely, little explorer.", "Luister mooi, klein verkenner.");
    auto* captionLabel = beeText(caption, 16, Qt::white, true);
    captionLabel->setObjectName(QStringLiteral("beeCaption"));
    captionLabel->setAlignment(Qt::AlignHCenter);
    addTo(mascotColumn, captionLabel);
    // Where the word comes from is shown only once it is answered; before that the line has just
    // the name of the selection.
    auto* under = beeText(c.answered() ? r.current().source : r.selection.label(), 13,
                          bee::color(bee::kGrey));
    under->setObjectName(QStringLiteral("beeCaptionSource"));
    under->setAlignment(Qt::AlignHCenter);
    addTo(mascotColumn, under);
    auto* pair = new QWidget;
    QBoxLayout* pl = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(pair))
                          : static_cast<QBoxLayout*>(new QVBoxLayout(pair));
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(20);
    pl->addWidget(mascotColumn, 4);
    pl->addWidget(spellingPanel(), 6);
    addTo(view, pair);
    // In a Qt button text a single & marks the shortcut letter and disappears. Doubled, it shows
    // as one.
    auto* save = new arcade::SpaceButton(
        bi("Save flight & choose mission", "Stoor vlug en kies missie").replace(s("&"), s("&&")),
        c.busy() ? std::function<void()>() : std::function<void()>([this] { toLobby(); }),
        QStringLiteral("\u2302"), bee::color(bee::kLilac));
    save->setObjectName(QStringLiteral("beeSaveLobby"));
    // Tells rebuild which widget to bring into view when the flight is taller than the window.
    keptInView_ = save;
    addTo(view, save);
    return view;
}

// The flight for stage play: the same spelling panel as flightView, but with a progress bar in
// place of chips and trail, and a save button that leaves the page, since there is no lobby to
// return to.
QWidget* SpellingBeeScreen::stageFlightView() {
    const BeeController& c = *controller_;
    const BeeRound& r = *c.round();
    const spelling_bee::BeeVoice* voice = c.voice();
    auto* view = column({}, 14);
    view->setObjectName(QStringLiteral("beeStageFlight"));
    const bool audible = voice && voice->audible();
    const bool speaking = voice && voice->speaking();
    QString status;
    if (speaking)
        status = audible ? bi("Listen closely\u2026", "Luister mooi\u2026")
                         : bi("Preparing your word\u2026", "Jou woord word voorberei\u2026");
    else
        status = c.answered() ? bi("Keep your wings moving!", "Hou jou vlerkies aan die beweeg!")
                              : bi("Your turn to spell", "Jou beurt om te spel");
    auto* words =
        column({beeText(bi("Word", "Woord") + QLatin1Char(' ') + QString::number(r.index + 1) +
                            QStringLiteral(" / ") + QString::number(r.words().size()),
                        18, Qt::white, true),
                beeText(status, 14, bee::color(bee::kGrey))},
               2);
    // The two lines stay together beside the taller mascot.
    auto* lines = static_cast<QVBoxLayout*>(words->layout());
    lines->insertStretch(0);
    lines->addStretch();
    addTo(view, row({new spelling_bee::BeeMascot(82, audible), words}));
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("beeStageProgress"));
    // The upper end is at least 1, because a range of 0 to 0 would turn this into an endless busy
    // bar. The value counts answers, not the index: on word 3 of 10 it shows 2 before the answer
    // and 3 after it.
    progress->setRange(0, std::max(1, int(r.words().size())));
    progress->setValue(int(r.answers.size()));
    progress->setTextVisible(false);
    progress->setFixedHeight(8);
    progress->setStyleSheet(
        QStringLiteral("QProgressBar{background:rgba(196,176,255,0.15);border:none;"
                       "border-radius:4px;}"
                       "QProgressBar::chunk{background:#FFD782;border-radius:4px;}"));
    addTo(view, progress);
    addTo(view, spellingPanel());
    auto* save = new arcade::SpaceButton(
        bi("Save & return to stages", "Stoor en keer terug na fases").replace(s("&"), s("&&")),
        c.busy() ? std::function<void()>() : std::function<void()>([this] { leave(); }),
        QStringLiteral("\u2302"), bee::color(bee::kLilac));
    save->setObjectName(QStringLiteral("beeSaveStages"));
    keptInView_ = save;
    addTo(view, save);
    return view;
}

// Shared by both flights. Heading, colour and lower part all follow from one question, whether the
// current word has an answer; the listening buttons stay in either case, so a word can be heard
// again after a mistake.
QWidget* SpellingBeeScreen::spellingPanel() {
    BeeController& c = *controller_;
    const BeeRound& r = *c.round();
    const bool answered = c.answered();
    // Read by index only when the controller says the word is answered, because before that the
    // list of answers ends before this position.
    const std::optional<spelling_bee::BeeAnswer> answer =
        answered ? std::optional<spelling_bee::BeeAnswer>(r.answers[r.index]) : std::nullopt;
    const bool right = answer && answer->correct;
    // Left empty while there is no answer, so the panel doesn't hint at right or wrong before the
    // learner has checked.
    std::optional<QColor> accent;
    if (answer)
        accent = right ? bee::color(bee::kMint) : bee::color(bee::kCoral);
    auto* panel = new spelling_bee::BeePanel(accent);
    panel->setObjectName(QStringLiteral("beeSpelling"));
    auto* l = new QVBoxLayout(panel);
    l->setSpacing(10);
    QString heading = bi("What did you hear?", "Wat het jy gehoor?");
    if (answer)
        heading = right ? bi("Brilliant spelling!", "Mooi gespel!")
                        : bi("A word to grow with", "\u2019n Woord om mee te groei");
    auto* headingLabel = beeText(heading, 22, Qt::white, true);
    headingLabel->setObjectName(QStringLiteral("beeHeading"));
    l->addWidget(headingLabel);
    l->addWidget(beeText(bi("Listen, then type the word. Take your time.",
                            "Luister en tik dan die woord. Neem jou tyd."),
                         14, bee::color(bee::kGrey)));
    addListenControls(l);
    addAnswerField(l);
    if (!answered)
        addAnswerAids(l);
    else
        l->addWidget(answerFeedback(right));
    return panel;
}

// Hearing the word: the word, slower, in a sentence, and what the voice reports.
void SpellingBeeScreen::addListenControls(QVBoxLayout* l) {
    BeeController& c = *controller_;
    const BeeRound& r = *c.round();
    const spelling_bee::BeeWord& word = r.current();
    const spelling_bee::BeeVoice* voice = c.voice();
    const bool speaking = voice && voice->speaking();
    // One playback at a time: while the voice speaks or the controller is busy, the buttons get
    // empty actions. Speaking and busy are both in viewKey, so the end of either one brings the
    // actions back.
    const bool listenable = !c.busy() && !speaking;
    // Makes the handler for one kind of playback: (false, false) is the plain word, (true, false)
    // the slow one and (false, true) the sentence. The controller is captured when the button is
    // clicked, not when it is built.
    auto listen = [this](bool slow, bool sentence) {
        return [this, slow, sentence] {
            ui::runOn(this, step([c = controller_, slow, sentence] {
                          return c->listen(slow, sentence, true);
                      }));
        };
    };
    auto* hear = new arcade::SpaceButton(bi("Hear word", "Hoor woord"),
                                         listenable ? std::function<void()>(listen(false, false))
                                                    : std::function<void()>(),
                                         QStringLiteral("\U0001F50A"), bee::color(bee::kGold));
    hear->setObjectName(QStringLiteral("beeHear"));
    auto* slower = new arcade::SpaceButton(bi("Slower", "Stadiger"),
                                           listenable ? std::function<void()>(listen(true, false))
                                                      : std::function<void()>(),
                                           QStringLiteral("\U0001F422"), bee::color(bee::kLilac));
    slower->setObjectName(QStringLiteral("beeSlower"));
    auto* listenRow = row({hear, slower});
    if (!word.sentence.isEmpty()) {
        auto* sentence = new arcade::SpaceButton(
            bi("In a sentence", "In \u2019n sin"),
            listenable ? std::function<void()>(listen(false, true)) : std::function<void()>(),
            QStringLiteral("\u275D"), bee::color(bee::kLilac));
        sentence->setObjectName(QStringLiteral("beeSentence"));
        listenRow->layout()->addWidget(sentence);
    }
    l->addWidget(listenRow);
    if (r.selection.afrikaans()) {
        QString note = s("Sommige Afrikaanse woorde kan verkeerd uitgespreek word wanneer hulle op "
                         "hul eie voorgelees word.");
        // This part names the sentence button, so it is added only for a word that has a sentence
        // and therefore that button.
        if (!word.sentence.isEmpty())
            note += s(" Probeer \u201cIn \u2019n sin\u201d vir meer konteks.");
        l->addWidget(beeText(note, 13, bee::color(bee::kGrey)));
    }
    // A notice comes with a button to try again, an error only with its text. The two are tested
    // separately, so both can show at once.
    if (voice && voice->notice()) {
        auto* retry = new arcade::SpaceButton(
            bi("Retry narration", "Probeer vertelling weer"),
            listenable ? std::function<void()>(listen(false, false)) : std::function<void()>(),
            QStringLiteral("\u21bb"), bee::color(bee::kGold), 13);
        retry->setObjectName(QStringLiteral("beeRetryNarration"));
        auto* notice = beeText(*voice->notice(), 13, bee::color(bee::kGold));
        notice->setObjectName(QStringLiteral("beeVoiceNotice"));
        l->addWidget(notice);
        l->addWidget(retry, 0, Qt::AlignLeft);
    }
    if (voice && voice->errorText()) {
        auto* error = beeText(*voice->errorText(), 13, bee::color(bee::kCoral), true);
        error->setObjectName(QStringLiteral("beeVoiceError"));
        l->addWidget(error);
    }
    // Which voice was used is of interest only once the word has been heard.
    if (voice && c.heard()) {
        auto* label = beeText(voice->voiceLabel(), 11, bee::color(bee::kGrey));
        label->setObjectName(QStringLiteral("beeVoiceLabel"));
        l->addWidget(label);
    }
}

// The field is created with the round's draft, so a rebuild in the middle of a word, for example
// when the voice stops, keeps what was typed.
void SpellingBeeScreen::addAnswerField(QVBoxLayout* l) {
    BeeController& c = *controller_;
    const BeeRound& r = *c.round();
    const spelling_bee::BeeWord& word = r.current();
    const bool answered = c.answered();
    if (!word.clue.isEmpty())
        l->addWidget(
            beeText(bi("Clue", "Leidraad") + QStringLiteral(": ") + word.clue, 14, Qt::white));
    l->addWidget(beeText(bi("Your spelling", "Jou spelling"), 13, bee::color(bee::kGrey), true));
    auto* field = new QLineEdit(r.draft);
    field->setObjectName(QStringLiteral("beeAnswer"));
    field->setAccessibleName(bi("Your spelling", "Jou spelling"));
    field->setPlaceholderText(bi("Type here\u2026", "Tik hier\u2026"));
    field->setMaxLength(80);
    // Capitals or suggestions from an on-screen keyboard would change the answer or give the
    // spelling away, so these hints ask it to do neither, and not to remember the words.
    field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText |
                               Qt::ImhSensitiveData);
    field->setMinimumHeight(56);
    field->setStyleSheet(QStringLiteral("QLineEdit{background:#302D53;color:white;border:1px solid "
                                        "#494363;border-radius:14px;padding:6px 14px;"
                                        "font-size:26px;font-weight:bold;}"
                                        "QLineEdit:disabled{color:#C1BDD7;}"));
    field->setEnabled(!answered && !c.busy());
    // textEdited fires for the learner's typing but not for setText. That is why insertAccent,
    // which uses setText, has to pass the draft on itself.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& value) {
        if (controller_)
            controller_->draft(value);
    });
    connect(field, &QLineEdit::returnPressed, this, [this] { submitAnswer(false); });
    answer_ = field;
    l->addWidget(field);
}

// Before an answer: accents, the first-letter hint, and check, clue or teach.
void SpellingBeeScreen::addAnswerAids(QVBoxLayout* l) {
    BeeController& c = *controller_;
    const BeeRound& r = *c.round();
    const spelling_bee::BeeWord& word = r.current();
    auto* toggle = new QPushButton(
        (accentsOpen_ ? QStringLiteral("\u25be ") : QStringLiteral("\u25b8 ")) +
        bi("Accents & punctuation", "Aksente en leestekens").replace(s("&"), s("&&")));
    toggle->setObjectName(QStringLiteral("beeAccents"));
    toggle->setFlat(true);
    toggle->setStyleSheet(QStringLiteral("QPushButton{color:#C4B0FF;text-align:left;border:none;"
                                         "font-weight:bold;}"));
    // accentsOpen_ belongs to the screen, so no signal from the controller follows and rebuild is
    // called here. It is part of viewKey; otherwise that call would find nothing changed.
    connect(toggle, &QPushButton::clicked, this, [this] {
        accentsOpen_ = !accentsOpen_;
        rebuild();
    });
    l->addWidget(toggle, 0, Qt::AlignLeft);
    if (accentsOpen_) {
        auto* keys = new QWidget;
        auto* grid = new QGridLayout(keys);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < kAccents.size(); ++i) {
            auto* key = new QPushButton(kAccents[i]);
            key->setObjectName(QStringLiteral("beeAccent_") + QString::number(i));
            key->setEnabled(c.canAnswer());
            // The keys don't take the focus, so the cursor and a selection in the field survive
            // the click. insertAccent needs them to know where the accent goes.
            key->setFocusPolicy(Qt::NoFocus);
            key->setMinimumSize(40, 40);
            key->setStyleSheet(
                QStringLiteral("QPushButton{background:#302D53;color:white;border-radius:10px;"
                               "font-size:18px;}QPushButton:disabled{color:#6f6a88;}"));
            const QString accent = kAccents[i];
            connect(key, &QPushButton::clicked, this, [this, accent] { insertAccent(accent); });
            grid->addWidget(key, i / 10, i % 10);
        }
        l->addWidget(keys);
    }
    if (c.firstLetterShown() && !word.text.isEmpty()) {
        // A character outside the basic Unicode range takes two QChars. Taking only one would
        // leave half a character, which can't be displayed.
        const QString first = word.text.left(word.text.at(0).isHighSurrogate() ? 2 : 1);
        auto* hint = beeText(bi("Starts with", "Begin met") + QStringLiteral(": ") + first, 16,
                             bee::color(bee::kGold), true);
        hint->setObjectName(QStringLiteral("beeFirstLetterHint"));
        l->addWidget(hint);
    }
    const bool canCheck = c.canAnswer() && !r.draft.trimmed().isEmpty();
    auto* check = new arcade::SpaceButton(
        c.heard() ? bi("Check my spelling", "Kontroleer my spelling")
                  : bi("Hear the word first", "Luister eers na die woord"),
        canCheck ? std::function<void()>([this] { submitAnswer(false); }) : std::function<void()>(),
        QStringLiteral("\u2713"), bee::color(bee::kGold), 16);
    check->setObjectName(QStringLiteral("beeCheck"));
    l->addWidget(check);
    auto* clue =
        new arcade::SpaceButton(bi("First-letter clue", "Eersteletter-leidraad"),
                                c.busy() ? std::function<void()>() : std::function<void()>([this] {
                                    if (controller_)
                                        controller_->firstLetter();
                                }),
                                QStringLiteral("\u2139"), bee::color(bee::kLilac), 13);
    clue->setObjectName(QStringLiteral("beeFirstLetter"));
    // Submits with reveal set, whatever is in the field. A word given up this way appears in the
    // result as one to practise, not with the text that was typed.
    auto* teach = new arcade::SpaceButton(
        bi("Teach me this word", "Leer my hierdie woord"),
        c.busy() ? std::function<void()>() : std::function<void()>([this] { submitAnswer(true); }),
        QStringLiteral("\u2661"), bee::color(bee::kLilac), 13);
    teach->setObjectName(QStringLiteral("beeTeach"));
    l->addWidget(row({clue, teach}));
}

// After an answer: the word and a line for how it went.
QWidget* SpellingBeeScreen::answerFeedback(bool right) {
    BeeController& c = *controller_;
    const BeeRound& r = *c.round();
    const spelling_bee::BeeWord& word = r.current();
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("beeFeedback"));
    box->setAccessibleDescription(QStringLiteral("live"));
    const QColor tint = right ? bee::color(bee::kMint) : bee::color(bee::kCoral);
    box->setStyleSheet(QStringLiteral("#beeFeedback{background:rgba(%1,%2,%3,0.12);"
                                      "border-radius:16px;}")
                           .arg(tint.red())
                           .arg(tint.green())
                           .arg(tint.blue()));
    auto* b = new QVBoxLayout(box);
    b->addWidget(beeText(bi("The word is", "Die woord is"), 13, bee::color(bee::kGrey)));
    auto* wordLabel =
        beeText(word.text, 28, right ? bee::color(bee::kMint) : bee::color(bee::kGold), true);
    wordLabel->setObjectName(QStringLiteral("beeTheWord"));
    b->addWidget(wordLabel);
    QString line;
    if (!right)
        line = bi("Look closely, listen again, and give it another go in your next flight.",
                  "Kyk mooi, luister weer en probeer dit in jou volgende vlug.");
    else if (r.newRewards)
        line = bi("A little victory for your hive. Finish the flight to confirm your rewards.",
                  "\u2019n Klein oorwinning vir jou korf. Voltooi die vlug om jou beloning te "
                  "bevestig.");
    else if (countsLocalRazur())
        line = bi("A little victory for your hive. +2 RAZUR at the end of your flight.",
                  "\u2019n Klein oorwinning vir jou korf. +2 RAZUR aan die einde van jou vlug.");
    else
        line = bi("A little victory for your hive.", "\u2019n Klein oorwinning vir jou korf.");
    auto* lineLabel = beeText(line, 14, Qt::white);
    lineLabel->setObjectName(QStringLiteral("beeFeedbackLine"));
    b->addWidget(lineLabel);
    // With 10 words this is true from index 9 on. Only the button's text depends on it: both texts
    // call next(), and after the last word the index passes the end and rebuild shows the result.
    const bool last = r.index + 1 >= r.words().size();
    auto* next = new arcade::SpaceButton(
        last ? bi("Finish flight", "Voltooi vlug") : bi("Next word", "Volgende woord"),
        c.busy() || c.error() ? std::function<void()>() : std::function<void()>([this] {
            ui::runOn(this, step([c = controller_] { return c->next(); }));
        }),
        QStringLiteral("\u2192"), bee::color(bee::kGold), 16);
    next->setObjectName(QStringLiteral("beeNext"));
    b->addWidget(next);
    return box;
}

// Appears as soon as the index has passed the last word, which can be before the round counts as
// completed. Until it does, the reward line says the flight is being saved and both buttons have
// empty actions.
QWidget* SpellingBeeScreen::resultView() {
    const BeeController& c = *controller_;
    const BeeRound& r = *c.round();
    auto* panel = new spelling_bee::BeePanel(bee::color(bee::kGold, 0.6));
    panel->setObjectName(QStringLiteral("beeResult"));
    auto* l = new QVBoxLayout(panel);
    l->setSpacing(12);
    l->addWidget(row({new spelling_bee::BeeChip(QStringLiteral("\u2605"),
                                                bi("FLIGHT COMPLETE", "VLUG VOLTOOI"),
                                                bee::color(bee::kGold))}),
                 0, Qt::AlignHCenter);
    l->addWidget(new spelling_bee::BeeMascot(205, false), 0, Qt::AlignHCenter);
    QString stars;
    // Always three signs, the earned ones filled: two stars give two filled and one hollow.
    for (int i = 0; i < 3; ++i)
        stars += i < r.stars() ? QStringLiteral("\u2605") : QStringLiteral("\u2606");
    auto* starLabel = beeText(stars, 34, bee::color(bee::kGold), true);
    starLabel->setObjectName(QStringLiteral("beeStars"));
    starLabel->setAlignment(Qt::AlignHCenter);
    l->addWidget(starLabel);
    auto* title =
        beeText(r.accuracy() >= 90 ? bi("You\u2019re the buzz!", "Jy laat dit gons!")
                                   : bi("Your word comet is ready!", "Jou woordkomeet is gereed!"),
                26, Qt::white, true);
    title->setAlignment(Qt::AlignHCenter);
    l->addWidget(title);
    auto* score =
        beeText(QString::number(r.correct()) + QStringLiteral(" / ") +
                    QString::number(r.words().size()) + QLatin1Char(' ') + bi("correct", "korrek") +
                    QStringLiteral(" \u00b7 ") + QString::number(r.accuracy()) + QLatin1Char('%'),
                16, bee::color(bee::kGrey));
    score->setObjectName(QStringLiteral("beeScore"));
    score->setAlignment(Qt::AlignHCenter);
    l->addWidget(score);
    // What the flight earned, as it was booked.
    const QString practice =
        bi("Practice saved \u00b7 no Razur awarded", "Oefening gestoor \u00b7 geen Razur toegeken");
    // The cases go from the strictest to the most general. Practice comes first whatever the round
    // says, then a round with confirmed rewards, then the local 2 a word, then a completed round
    // that earns nothing. What remains is a round still being saved.
    if (inputs_.localPracticeOnly) {
        auto* line = beeText(practice, 15, bee::color(bee::kGold));
        line->setObjectName(QStringLiteral("beeRewardLine"));
        l->addWidget(line);
    } else if (r.newRewards) {
        gamification::ArcadeRewardSummary::Inputs in;
        // Player and session together make the key, so two players on one device don't share a
        // round.
        in.roundKey = learner_.playerKey + QLatin1Char(':') + r.sessionId;
        // Without a result the amounts stay unset, and the summary has only the notice and the
        // pending state to show.
        if (rewards_ && rewards_->result()) {
            in.xp = rewards_->result()->xp;
            in.razurUnits = rewards_->result()->razurUnits;
            in.reason = rewards_->result()->reason;
        }
        in.notice = rewards_ ? rewards_->notice() : std::nullopt;
        // The notice is searched for the English word "pending" in any case, so this depends on
        // its wording: a notice without that word shows as settled once the round is completed.
        in.isPending = !c.completed() || (in.notice && in.notice->contains(QLatin1String("pending"),
                                                                           Qt::CaseInsensitive));
        in.afrikaans = r.selection.afrikaans();
        l->addWidget(new gamification::ArcadeRewardSummary(in));
    } else if (c.completed() && countsLocalRazur()) {
        // Two Razur for each correct word, the same rate the feedback line announces: 7 correct
        // give 14. The XP figure below uses the same sum.
        auto* amount = new arcade::RederIruzav(2 * r.correct(), std::nullopt, true, 18);
        amount->setObjectName(QStringLiteral("beeRewardAmount"));
        l->addWidget(amount, 0, Qt::AlignHCenter);
        // The guest's Razur are kept with its progress; only a learner's flight books XP.
        auto* line = beeText(
            booksLocalXp() ? bi("Earned this flight \u00b7 ", "Verdien op hierdie vlug \u00b7 ") +
                                 QString::number(2 * r.correct()) + bi(" XP saved", " XP gestoor")
                           : bi("Earned this flight", "Verdien op hierdie vlug"),
            15, bee::color(bee::kGold));
        line->setObjectName(QStringLiteral("beeRewardLine"));
        l->addWidget(line);
    } else if (c.completed()) {
        auto* line = beeText(practice, 15, bee::color(bee::kGold));
        line->setObjectName(QStringLiteral("beeRewardLine"));
        l->addWidget(line);
    } else {
        auto* line = beeText(bi("Saving your flight\u2026", "Jou vlug word gestoor\u2026"), 15,
                             bee::color(bee::kGrey));
        line->setObjectName(QStringLiteral("beeRewardLine"));
        l->addWidget(line);
    }
    // A new flight or the lobby has to wait until this one is saved. As the round is then
    // completed, startFlight doesn't ask its question.
    const bool ready = !c.busy() && c.completed();
    auto* another = new arcade::SpaceButton(
        bi("Another flight", "Nog \u2019n vlug"),
        ready ? std::function<void()>([this] { ui::runOn(this, startFlight()); })
              : std::function<void()>(),
        QStringLiteral("\U0001F680"), bee::color(bee::kGold));
    another->setObjectName(QStringLiteral("beeAnother"));
    auto* choose = new arcade::SpaceButton(bi("Choose a mission", "Kies \u2019n missie"),
                                           ready ? std::function<void()>([this] { toLobby(); })
                                                 : std::function<void()>(),
                                           QStringLiteral("\u2302"), bee::color(bee::kLilac));
    choose->setObjectName(QStringLiteral("beeChoose"));
    l->addWidget(row({another, choose}));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#494363;"));
    l->addWidget(divider);
    l->addWidget(beeText(bi("Your word collection", "Jou woordversameling"), 18, Qt::white, true));
    const spelling_bee::BeeVoice* voice = c.voice();
    const bool speaking = voice && voice->speaking();
    for (int i = 0; i < r.words().size(); ++i) {
        const spelling_bee::BeeWord& w = r.words()[i];
        // Rows follow the words, not the answers, so a word without an answer still gets one, with
        // nothing after "You wrote".
        const std::optional<spelling_bee::BeeAnswer> a =
            i < r.answers.size() ? std::optional<spelling_bee::BeeAnswer>(r.answers[i])
                                 : std::nullopt;
        const bool ok = a && a->correct;
        QString note;
        if (ok)
            note = bi("Spelled correctly", "Korrek gespel");
        else if (a && a->revealed)
            note = bi("A word to practise", "\u2019n Woord om te oefen");
        else
            note = bi("You wrote", "Jy het geskryf") + QStringLiteral(": ") +
                   (a ? a->input : QString());
        auto* mark = beeText(ok ? QStringLiteral("\u2713") : QStringLiteral("\u2661"), 18,
                             ok ? bee::color(bee::kMint) : bee::color(bee::kCoral), true);
        auto* words = column(
            {beeText(w.text, 16, Qt::white, true), beeText(note, 13, bee::color(bee::kGrey))}, 0);
        const QString language = r.selection.language;
        auto* hear = new arcade::SpaceButton(
            bi("Hear word", "Hoor woord"),
            speaking ? std::function<void()>() : std::function<void()>([this, w, language] {
                if (!controller_ || !controller_->voice())
                    return;
                auto voice = controller_->voice();
                async::detach(QStringLiteral("bee.replay"), voice->speakWord(w, language));
            }),
            QStringLiteral("\U0001F50A"), bee::color(bee::kLilac), 12);
        hear->setObjectName(QStringLiteral("beeHearWord_") + QString::number(i));
        auto* line = row({mark, words, hear});
        // Position 1 is the column with the word and its note. It takes the spare width, so the
        // replay buttons line up at the right edge.
        static_cast<QHBoxLayout*>(line->layout())->setStretch(1, 1);
        line->setObjectName(QStringLiteral("beeCollectionRow"));
        l->addWidget(line);
    }
    if (voice && voice->errorText())
        l->addWidget(beeText(*voice->errorText(), 13, bee::color(bee::kCoral), true));
    return panel;
}

// The end of a stage has two steps, saving the round in the controller and reporting it through
// tell, and either may fail. The heading shows the reporting error first, then whether the report
// is done, else that it is being saved.
QWidget* SpellingBeeScreen::stageCompletionView() {
    const BeeController& c = *controller_;
    const BeeRound& r = *c.round();
    const bool isTold = told_.contains(r.sessionId);
    auto* panel = new spelling_bee::BeePanel(bee::color(bee::kGold, 0.6));
    panel->setObjectName(QStringLiteral("beeStageComplete"));
    auto* l = new QVBoxLayout(panel);
    l->addWidget(new spelling_bee::BeeMascot(140, false), 0, Qt::AlignHCenter);
    QString heading = isTold ? bi("Stage complete", "Fase voltooi")
                             : bi("Saving your stage\u2026", "Jou fase word gestoor\u2026");
    if (completionError_)
        heading = *completionError_;
    auto* title =
        beeText(heading, 22, completionError_ ? bee::color(bee::kCoral) : Qt::white, true);
    title->setObjectName(QStringLiteral("beeStageHeading"));
    l->addWidget(title);
    // The two retries repeat different steps. True repeats the report for a round that is already
    // saved; false repeats the save, after which the controller's change leads to the report.
    auto retry = [this](bool tellAgain) {
        auto* b = new arcade::SpaceButton(
            bi("Retry saving stage", "Probeer fase weer stoor"),
            [this, tellAgain] {
                if (tellAgain) {
                    // Clearing the error also lifts the block it places on tellCompletion.
                    completionError_.reset();
                    if (controller_ && controller_->round())
                        ui::runOn(this, tell(*controller_->round()));
                } else {
                    ui::runOn(this, step([c = controller_] { return c->retrySave(); }));
                }
            },
            QStringLiteral("\u21bb"), bee::color(bee::kGold));
        b->setObjectName(QStringLiteral("beeRetryStage"));
        return b;
    };
    if (completionError_) {
        l->addWidget(retry(true));
    } else if (c.completed() || !c.error()) {
        if (isTold) {
            auto* saved =
                beeText(bi("Stage saved", "Fase gestoor"), 15, bee::color(bee::kMint), true);
            saved->setObjectName(QStringLiteral("beeStageSaved"));
            l->addWidget(saved);
        } else {
            auto* spinner = new QProgressBar;
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setMaximumWidth(200);
            l->addWidget(spinner, 0, Qt::AlignHCenter);
        }
    } else {
        l->addWidget(retry(false));
    }
    return panel;
}

void SpellingBeeScreen::insertAccent(const QString& accent) {
    if (!controller_ || !controller_->canAnswer() || !answer_)
        return;
    QString value = answer_->text();
    int at = value.size();
    if (answer_->hasSelectedText()) {
        const int start = answer_->selectionStart();
        value.replace(start, answer_->selectedText().size(), accent);
        at = start + int(accent.size());
    } else if (answer_->hasFocus() || answer_->cursorPosition() != value.size()) {
        const int cursor = answer_->cursorPosition();
        value.insert(cursor, accent);
        at = cursor + int(accent.size());
    } else {
        value.append(accent);
        at = int(value.size());
    }
    answer_->setText(value);
    // setText moves the cursor to the end, so the position is set after it.
    answer_->setCursorPosition(at);
    controller_->draft(value);
    // Passing on the draft can bring a change signal and with it a new field, so the pointer is
    // tested again and the cursor placed once more, now in the field on show.
    if (answer_) {
        answer_->setFocus();
        answer_->setCursorPosition(at);
    }
}

// Used by the Enter key, the check button and, with reveal set, the teach button. The focus is
// cleared first so the redraw during saving doesn't restore it; onChanged focuses the field again
// for the next word.
void SpellingBeeScreen::submitAnswer(bool reveal) {
    if (!controller_)
        return;
    if (answer_)
        answer_->clearFocus();
    ui::runOn(this, step([c = controller_, reveal] { return c->submit(reveal); }));
}

void SpellingBeeScreen::toLobby() {
    if (answer_)
        answer_->clearFocus();
    ui::runOn(this, lobbyOrRetry());
}

// If going to the lobby fails, the save is tried once more. A coroutine can't wait inside a catch
// block, so the failure is noted in a flag and the second attempt follows after it.
async::OwnedTask SpellingBeeScreen::lobbyOrRetry() {
    bool failed = false;
    try {
        auto going = controller_->lobby();
        co_await std::move(going);
    } catch (...) {
        debugLog(QStringLiteral("[bee] lobby: ") + logErrorText(std::current_exception()));
        failed = true;
    }
    if (failed) {
        auto retrying = controller_->retrySave();
        co_await std::move(retrying);
    }
}

// Answers true if the unfinished flight may be replaced. When confirmNewFlight is set it gives the
// answer and no dialog is opened.
QCoro::Task<bool> SpellingBeeScreen::askNewFlight() {
    if (confirmNewFlight) {
        auto asking = confirmNewFlight();
        const bool yes = co_await std::move(asking);
        co_return yes;
    }
    // The box is a child of this page and goes with it, so after the wait it may be gone; the
    // guarded pointer shows that.
    QPointer<QMessageBox> box = new QMessageBox(this);
    box->setWindowTitle(bi("Start a fresh flight?", "Begin \u2019n nuwe vlug?"));
    box->setText(bi("Start a fresh flight?", "Begin \u2019n nuwe vlug?"));
    box->setInformativeText(bi("This replaces your unfinished flight. Completed rewards and "
                               "records stay saved.",
                               "Dit vervang jou onvoltooide vlug. Voltooide belonings en rekords "
                               "bly gestoor."));
    QPushButton* keep = box->addButton(bi("Keep flight", "Hou vlug"), QMessageBox::RejectRole);
    QPushButton* fresh = box->addButton(bi("New flight", "Nuwe vlug"), QMessageBox::AcceptRole);
    // Enter then keeps the flight, so the choice that loses something has to be made on purpose.
    box->setDefaultButton(keep);
    // Not deleted on close: that deletion would run before the queued resumption of its
    // finished signal, and the flight would wait for good.
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
    // Only the New flight button counts as yes. Escape, closing the box, or a box that no longer
    // exists all keep the flight.
    const bool yes = box && box->clickedButton() == fresh;
    if (box)
        box->deleteLater();
    co_return yes;
}

void SpellingBeeScreen::startWithConfirmation() {
    ui::runOn(this, startFlight());
}

// The one way to a new flight for the lobby, the stage start and the result. It asks only if a
// round exists and isn't completed, so a first flight or one after a finished round begins
// straight away.
async::OwnedTask SpellingBeeScreen::startFlight() {
    if (!controller_)
        co_return;
    if (controller_->round() && !controller_->completed()) {
        auto asking = askNewFlight();
        const bool yes = co_await std::move(asking);
        if (!yes)
            co_return;
    }
    auto starting = controller_->start();
    co_await std::move(starting);
}

// Wraps one call on the controller in a task that runOn can take. The function is held by value in
// the coroutine's frame, together with the controller pointer it captured, so the controller lives
// at least until the call has finished.
async::OwnedTask SpellingBeeScreen::step(std::function<QCoro::Task<void>()> work) {
    auto running = work();
    co_await std::move(running);
}

// The back button, the stage's save button, Escape and routeMayClose all come here. A second
// request during leaving is ignored, and so is one while the controller is busy, so the save
// doesn't cut into a step that is still running.
void SpellingBeeScreen::leave() {
    if (leaving_ || !controller_ || controller_->busy())
        return;
    ui::runOn(this, leaving());
}

// Stops the voice, saves, then closes the audio, each waiting for the one before. If one of them
// throws, the rest is skipped and the page stays open with a notice, so progress isn't left behind
// unsaved without the learner knowing.
async::OwnedTask SpellingBeeScreen::leaving() {
    leaving_ = true;
    if (answer_)
        answer_->clearFocus();
    bool failed = false;
    try {
        if (controller_->voice()) {
            auto stopping = controller_->voice()->stop();
            co_await std::move(stopping);
        }
        auto saving = controller_->saveProgress();
        co_await std::move(saving);
        auto closing = audio_->close();
        co_await std::move(closing);
    } catch (...) {
        debugLog(QStringLiteral("[bee] leaving: ") + logErrorText(std::current_exception()));
        failed = true;
    }
    if (failed) {
        // Without this reset leave would refuse each later try. After a success it stays set, so
        // nothing starts a second departure.
        leaving_ = false;
        ui::noticeOn(this)(bi("Please retry saving before leaving.",
                              "Probeer asseblief weer stoor voor jy gaan."));
        co_return;
    }
    // From here on routeMayClose agrees. It has to be set before the pop, or a navigator that asks
    // would be refused and sent through leave again.
    mayClose_ = true;
    // The pop waits for the event loop, so this coroutine has ended before the screen it belongs
    // to can be removed. The navigator is looked up then, and without one nothing happens.
    QTimer::singleShot(0, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pop();
    });
}

// The first request is refused but starts the saving, which closes the route itself when it
// succeeds. If the controller is busy, leave does nothing and the learner has to ask again.
bool SpellingBeeScreen::routeMayClose() {
    if (mayClose_)
        return true;
    leave();
    return false;
}

bool SpellingBeeScreen::wide() const {
    // The body is the page less its side margins.
    return width() - 40 >= 800;
}

// Called for each step of a resize, but only crossing the limit of wide() changes the key, so the
// page isn't rebuilt in between.
void SpellingBeeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void SpellingBeeScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only the active state counts as being in use; inactive, hidden and suspended all pause. Sound
// and controller are told separately, and the controller may still be absent, because the signal
// is connected before it is made.
void SpellingBeeScreen::onApplicationState(Qt::ApplicationState state) {
    const bool resumed = state == Qt::ApplicationActive;
    async::detach(QStringLiteral("bee.audio"), audio_->setActive(resumed));
    if (controller_)
        ui::runOn(this, step([c = controller_, resumed] { return c->setActive(resumed); }));
}

} // namespace tessaly::screens
