/*
 * Builds the body of a sheet in which a parent picks a reward idea, sets its price and gets back a
 * draft. The fields hold the whole state, and rebuild() throws the shown widgets away and lays
 * them out again from those fields. load() fills the list, pick() moves on to one idea, and
 * activate() writes the draft into the shared result and finishes the sheet, which lets open()
 * resume and return it. All of this is tied to the session revision read at construction: once
 * that moves on, current() is false and the body stays blank.
 */
#include "app/screens/family_missions/zovu_catalogue_sheet.h"

#include "app/core/detach.h"
#include "app/core/user_errors.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_missions/zovu_mission_copy.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/services/scope_changes.h"
#include "app/ui/zovu_look.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

QLabel* catalogueLine(const QString& text, QWidget* parent, ZovuText role = ZovuText::BodyMedium,
                      std::optional<QRgb> colour = std::nullopt) {
    auto* label = new QLabel(text, parent);
    // Names and descriptions come from loaded data; plain text keeps Qt from reading them as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ZovuLook::font(role));
    if (colour)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(*colour).name()));
    return label;
}

// An idea is shown and previewed with its first activity.
std::optional<ZovuActivity> catalogueFirstActivity(const ZovuCatalogueIdea& idea) {
    if (idea.activities.isEmpty())
        return std::nullopt;
    return idea.activities.first();
}

// The picture and copy of an activity, read from its typed fields.
FamilyPictureActivity cataloguePictureActivity(const std::optional<ZovuActivity>& activity) {
    if (!activity)
        return {};
    return {activity->kind, activity->game.value_or(QString())};
}

// Turns a catalogue activity into the mission form that ZovuMissionCopy reads. The band becomes
// text, so 3 gives "3" and a missing band an empty string; a missing accuracy leaves the field at
// its default.
ZovuMissionActivity catalogueCopyActivity(const ZovuActivity& a) {
    ZovuMissionActivity m;
    m.kind = a.kind;
    m.game = a.game;
    m.band = a.band ? QString::number(*a.band) : QString();
    m.language = a.language.value_or(QString());
    if (a.minimumAccuracyPercent)
        m.minimumAccuracyPercent = int(*a.minimumAccuracyPercent);
    return m;
}

} // namespace

// player_ is read from inputs_, not from the moved-from parameter, which works because the header
// declares inputs_ before player_.
ZovuCatalogueSheet::ZovuCatalogueSheet(ZovuCatalogueSheetInputs inputs,
                                       std::shared_ptr<std::optional<ZovuDraft>> result,
                                       QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), result_(std::move(result)),
      player_(inputs_.initialPlayerId), revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("zovu-catalogue-sheet"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &ZovuCatalogueSheet::invalidate);
    // loading_ starts as true, so this first build shows the progress bar and not the notice for
    // an empty catalogue.
    rebuild();
    async::detach(QStringLiteral("zovu.catalogue"), load());
}

ZovuCatalogueSheet::~ZovuCatalogueSheet() = default;

// The result is shared between the body and this coroutine, so the draft can still be read after
// the sheet has closed, whatever has become of its widgets. It stays empty unless activate()
// accepted a price.
QCoro::Task<std::optional<ZovuDraft>> ZovuCatalogueSheet::open(QWidget* page,
                                                               ZovuCatalogueSheetInputs inputs) {
    auto result = std::make_shared<std::optional<ZovuDraft>>();
    auto* body = new ZovuCatalogueSheet(std::move(inputs), result);
    auto* add = new QPushButton(QStringLiteral("Add family reward"));
    add->setObjectName(QStringLiteral("zovu-catalogue-add"));
    ZovuSheetOptions options;
    options.title = kTitle;
    options.subtitle = kSubtitle;
    options.content = {body};
    options.mainButton = add;
    auto* sheet = new ZovuSheet(page, std::move(options));
    // The body has to exist before the sheet that takes it as content, so the two are joined here,
    // before the sheet opens.
    body->attach(sheet, add);
    sheet->open();
    auto closed = support::ModalLayer::wait(sheet->state());
    co_await std::move(closed);
    std::optional<ZovuDraft> draft = *result;
    co_return draft;
}

// Rebuilds because the title and the button's visibility depend on state the constructor's build
// could not yet pass on to them.
void ZovuCatalogueSheet::attach(ZovuSheet* sheet, QPushButton* mainButton) {
    sheet_ = sheet;
    mainButton_ = mainButton;
    if (mainButton_)
        connect(mainButton_, &QPushButton::clicked, this, &ZovuCatalogueSheet::activate);
    rebuild();
}

// Is false while credentials change, after signing out, while a protected return is pending, or
// once the session revision differs from the one the sheet was built with.
bool ZovuCatalogueSheet::current() const {
    return !invalidated_ && !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending() &&
           SessionScopeChanges::revision() == revision_;
}

// Each load takes a new generation and applies its answer only while that is still the latest. If
// child A loads as 1 and the parent switches to B, which loads as 2, A's late answer fails same()
// and changes neither the items nor the error nor the loading state.
async::OwnedTask ZovuCatalogueSheet::load() {
    const int generation = ++generation_;
    loading_ = true;
    error_.reset();
    selected_.reset();
    rebuild();
    const auto same = [this, generation] { return current() && generation == generation_; };
    try {
        // Thrown into the catch below, so a missing repository shows the same message as a failed
        // read.
        if (!inputs_.repository)
            throw TessalyException(kZovuCatalogueRefreshFailed);
        auto read = loadZovuRewardIdeas(*inputs_.repository, inputs_.familyId, player_);
        QList<ZovuCatalogueIdea> ideas = co_await std::move(read);
        if (same())
            items_ = std::move(ideas);
    } catch (...) {
        if (same())
            error_ = kZovuCatalogueRefreshFailed;
    }
    if (same()) {
        loading_ = false;
        rebuild();
    }
}

// The generation moves on as well, so a load still under way cannot fill the list again. Nothing
// sets invalidated_ back, so this sheet stays blank until it is closed.
void ZovuCatalogueSheet::invalidate() {
    invalidated_ = true;
    ++generation_;
    selected_.reset();
    items_.clear();
    loading_ = false;
    rebuild();
}

void ZovuCatalogueSheet::pick(int index) {
    if (!current() || index < 0 || index >= items_.size())
        return;
    // A copy, so the chosen idea does not depend on its place in items_. The price starts at the
    // suggestion, or empty without one.
    selected_ = items_.at(index);
    price_ = selected_->suggestedStars ? QString::number(*selected_->suggestedStars) : QString();
    rebuild();
}

void ZovuCatalogueSheet::activate() {
    if (!current() || !selected_)
        return;
    const std::optional<qint64> stars = parseZovuPrice(price_);
    // The price must both parse and lie in the idea's range. Otherwise the sheet stays open with
    // the range message and no draft is written.
    if (stars && selected_->allows(*stars)) {
        *result_ = ZovuDraft{player_, catalogueActivation(*selected_, *stars, inputs_.timeZone)};
        // Comes after the draft is stored, since finishing ends the wait in open(), which then
        // reads the result.
        if (sheet_)
            sheet_->finish(1);
        return;
    }
    error_ = selected_->rangeMessage();
    rebuild();
}

void ZovuCatalogueSheet::choosePlayer(const QString& playerId) {
    // The combo box also reports a choice of the child already shown; without this check that
    // would reload and drop the selected idea.
    if (playerId.isEmpty() || playerId == player_ || !current())
        return;
    player_ = playerId;
    async::detach(QStringLiteral("zovu.catalogue"), load());
}

void ZovuCatalogueSheet::setPrice(const QString& text) {
    price_ = text;
}

void ZovuCatalogueSheet::rebuild() {
    if (body_) {
        body_->hide();
        // Deleted later because the rebuild may run inside a signal of a widget in this body, such
        // as "Choose" or the child selector. Hiding it first keeps old and new content from
        // showing together.
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    column_->addWidget(body_);

    const bool showing = current();
    if (sheet_)
        if (auto* title = sheet_->findChild<QLabel*>(QStringLiteral("zovu-sheet-title")))
            title->setText(selected_ && showing ? selected_->name : kTitle);
    if (mainButton_)
        mainButton_->setVisible(showing && selected_.has_value());
    if (!showing)
        return;

    if (inputs_.players.size() >= 2) {
        col->addWidget(catalogueLine(QStringLiteral("For"), body_, ZovuText::LabelLarge));
        auto* forField = new QComboBox(body_);
        forField->setObjectName(QStringLiteral("zovu-catalogue-for"));
        for (const FamilyPlayer& p : inputs_.players)
            forField->addItem(p.displayName, p.playerId);
        // findData() gives -1 for a player who is not in the list, which leaves the field without
        // a current entry.
        forField->setCurrentIndex(forField->findData(player_));
        connect(forField, &QComboBox::activated, this,
                [this, forField](int i) { choosePlayer(forField->itemData(i).toString()); });
        col->addWidget(forField);
    }
    if (loading_) {
        auto* bar = new QProgressBar(body_);
        bar->setObjectName(QStringLiteral("zovu-catalogue-loading"));
        // An equal minimum and maximum make Qt show a busy bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        col->addWidget(bar);
    }
    if (error_) {
        auto* e = catalogueLine(*error_, body_, ZovuText::BodyMedium, zovu::kPeach);
        e->setObjectName(QStringLiteral("zovu-catalogue-error"));
        col->addWidget(e);
    }
    if (!selected_) {
        for (int i = 0; i < items_.size(); ++i)
            col->addWidget(ideaPanel(i));
        if (!loading_ && items_.isEmpty()) {
            auto* empty = new ZovuEmpty(QStringLiteral("No eligible missions yet"),
                                        QStringLiteral("Existing verified activities determine "
                                                       "which goals are available. Coding and "
                                                       "unsupported provider results are not "
                                                       "offered."),
                                        {}, body_);
            empty->setObjectName(QStringLiteral("zovu-catalogue-empty"));
            col->addWidget(empty);
        }
        return;
    }
    col->addWidget(selectedView());
}

// The panel keeps the index, not the idea. Each rebuild makes the panels anew from items_, and
// pick() checks the range again when the button is pressed.
QWidget* ZovuCatalogueSheet::ideaPanel(int index) {
    const ZovuCatalogueIdea& idea = items_.at(index);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const FamilyPictureActivity activity = cataloguePictureActivity(catalogueFirstActivity(idea));
    row->addWidget(new FamilyPicture(idea.visualId.value_or(QString()), activity, false, 76));
    auto* texts = new QVBoxLayout;
    texts->addWidget(catalogueLine(idea.name, content, ZovuText::TitleLarge));
    texts->addWidget(catalogueLine(
        (idea.suggestedStars ? QString::number(*idea.suggestedStars) : QStringLiteral("—")) +
            QStringLiteral(" Raviz · suggested"),
        content, ZovuText::BodyMedium, zovu::kMuted));
    row->addLayout(texts, 1);
    auto* choose = new QPushButton(QStringLiteral("Choose"), content);
    choose->setObjectName(QStringLiteral("zovu-catalogue-choose-%1").arg(index));
    choose->setMinimumSize(48, 48);
    connect(choose, &QPushButton::clicked, this, [this, index] { pick(index); });
    row->addWidget(choose);
    return new ZovuPanel(content, QColor::fromRgba(zovu::kLavender), 18, body_);
}

QWidget* ZovuCatalogueSheet::selectedView() {
    auto* view = new QWidget(body_);
    auto* col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(catalogueLine(QStringLiteral("Price in Raviz"), view, ZovuText::LabelLarge));
    auto* price = new QLineEdit(price_, view);
    price->setObjectName(QStringLiteral("zovu-catalogue-price"));
    price->setInputMethodHints(Qt::ImhDigitsOnly);
    // Stores the text without rebuilding, since a rebuild would replace this field under the
    // typing parent. The preview below therefore keeps the amount read when the view was built.
    connect(price, &QLineEdit::textEdited, this, [this](const QString& t) { price_ = t; });
    col->addWidget(price);
    col->addWidget(catalogueLine(QStringLiteral("Suggested value; not a Razur exchange rate."),
                                 view, ZovuText::BodySmall, zovu::kMuted));
    col->addWidget(new ZovuSection(QStringLiteral("Your child will see")));

    FamilyVisualPromiseInput promise;
    promise.title = selected_->name;
    promise.amount = parseZovuPrice(price_);
    promise.callToAction = QStringLiteral("Ask for it");
    promise.visualId = selected_->visualId.value_or(QString());
    const std::optional<ZovuActivity> activity = catalogueFirstActivity(*selected_);
    promise.activity = cataloguePictureActivity(activity);
    for (const FamilyPlayer& p : inputs_.players)
        if (p.playerId == player_)
            promise.recipient = p.displayName;
    // Practice activities add two lines to the preview, the mission type and its goal, worded by
    // the same copy class as missions.
    if (activity && activity->kind == u"arcade_practice") {
        ZovuMissionFacts facts;
        facts.activity = catalogueCopyActivity(*activity);
        const ZovuMissionCopy copy(facts, false);
        promise.note = copy.type() + u'\n' + copy.goal();
    }
    auto* preview = new FamilyVisualPromise(std::move(promise), view);
    preview->setObjectName(QStringLiteral("zovu-catalogue-preview"));
    col->addWidget(preview);
    col->addWidget(catalogueLine(selected_->description, view));
    col->addWidget(catalogueLine(QStringLiteral("Family rewards are provided by your parent."),
                                 view, ZovuText::BodySmall, zovu::kMuted));
    auto* another = new QPushButton(QStringLiteral("Choose another"), view);
    another->setObjectName(QStringLiteral("zovu-catalogue-another"));
    another->setFlat(true);
    another->setMinimumSize(48, 48);
    // Goes back to the list without a new load, as the ideas are still in items_.
    connect(another, &QPushButton::clicked, this, [this] {
        selected_.reset();
        rebuild();
    });
    col->addWidget(another, 0, Qt::AlignLeft);
    return view;
}

} // namespace tessaly::family
