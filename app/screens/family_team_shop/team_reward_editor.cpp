/*
 * Builds the reward form, checks what was typed and hands the result on as JSON. The constructor
 * fills the widgets from the given reward; a click on save runs validate(), whose object goes to
 * onSave only when the checks hold. ask() wraps this in a coroutine: it puts its own onSave into
 * the input, shows the form in a sheet and waits for that sheet to end. The chosen picture lives
 * in visual_, while the other values are read from the fields at saving. refreshSaveArea() has to
 * be called again whenever the answer of canSave may have changed.
 */
#include "app/screens/family_team_shop/team_reward_editor.h"

#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/family_picture_picker.h"
#include "app/ui/screen_task.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

const QString kAddName = QStringLiteral("Add a name");
const QString kChoosePrice = QStringLiteral("Choose 1–1000 Raviz");
const QString kChooseStock = QStringLiteral("Choose 0–10000 or leave blank");

// A whole number as typed; spaces around it are not a number here, so "  " stays invalid.
std::optional<qint64> rewardEditorWholeNumber(const QString& text) {
    // toLongLong() skips spaces at either end, so without this test " 5" would pass as 5.
    if (text.isEmpty() || text.trimmed() != text)
        return std::nullopt;
    bool ok = false;
    // The flag is needed because a failed parse also yields 0, which is a valid stock. "12.5" and
    // "abc" both fail.
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QLabel* rewardEditorLabel(const QString& text, double size, int weight, QRgb colour,
                          QWidget* parent) {
    QLabel* label = bits::plainLabel(text, parent);
    label->setFont(bits::familyFont(size, weight));
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(colour).name()));
    return label;
}

QLineEdit* rewardEditorField(const QString& name, const QString& label, int maxLength,
                             QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(label);
    // QLineEdit cuts text beyond this length, whether it is typed or set by code.
    field->setMaxLength(maxLength);
    field->setMinimumHeight(44);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #20283D; color: #F5F6FF; border: 1px solid #64738D; "
        "border-radius: 12px; padding: 0 12px; } QLineEdit:focus { border-color: #B6A0FF; }"));
    return field;
}

// No value becomes an empty text, which the stock field accepts and the price field rejects.
QString rewardEditorNumberText(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QString();
}

} // namespace

QString TeamRewardEditor::nameError(const QString& text) {
    // Spaces alone count as no name, in line with validate(), which trims the title before storing
    // it.
    return text.trimmed().isEmpty() ? kAddName : QString();
}

QString TeamRewardEditor::priceError(const QString& text) {
    // An empty field holds no number and gets the same message as 0 or 1001.
    const auto value = rewardEditorWholeNumber(text);
    return value && *value >= 1 && *value <= 1000 ? QString() : kChoosePrice;
}

QString TeamRewardEditor::stockError(const QString& text) {
    // Only a truly empty field means no limit; a single space goes on to the parser and is an
    // error. 0 is valid too, but differs from blank: it is saved as 0, not as null.
    if (text.isEmpty())
        return QString();
    const auto value = rewardEditorWholeNumber(text);
    return value && *value >= 0 && *value <= 10000 ? QString() : kChooseStock;
}

TeamRewardEditor::TeamRewardEditor(TeamRewardEditorInput input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("team-reward-editor"));
    // The argument has been moved into input_ by now, so the reward must be read from there.
    const TeamRewardFields reward = input_.reward.value_or(TeamRewardFields{});
    visual_ = reward.visualId.value_or(kDefaultVisual);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    picture_ = new QPushButton(QStringLiteral("Choose picture"), this);
    picture_->setObjectName(QStringLiteral("team-reward-picture"));
    picture_->setIconSize(QSize(36, 36));
    picture_->setCursor(Qt::PointingHandCursor);
    picture_->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: #B6A0FF; border: none; min-height: 44px; "
        "padding: 0 4px; text-align: left; font-weight: 700; }"));
    connect(picture_, &QPushButton::clicked, this, [this] { ui::runOn(this, choosePicture()); });
    column->addWidget(picture_, 0, Qt::AlignLeft);
    // Needs both visual_ and picture_, which are set above.
    showPicture();

    // Adds the caption, the field and, if a place for it is given, a hidden error label, in the
    // order of the calls. The label's object name is the field's name plus "-error".
    const auto addField = [&](const QString& name, const QString& label, int maxLength,
                              QLabel** error) {
        column->addWidget(rewardEditorLabel(label, 13, QFont::DemiBold, zovu::kMuted, this));
        QLineEdit* field = rewardEditorField(name, label, maxLength, this);
        column->addWidget(field);
        if (error) {
            *error = rewardEditorLabel(QString(), 12, QFont::DemiBold, zovu::kPeach, this);
            (*error)->setObjectName(name + QStringLiteral("-error"));
            (*error)->hide();
            column->addWidget(*error);
        }
        return field;
    };
    name_ = addField(QStringLiteral("team-reward-name"), QStringLiteral("Reward name"), kMaxName,
                     &nameError_);
    description_ = addField(QStringLiteral("team-reward-description"),
                            QStringLiteral("What is included?"), kMaxDescription, nullptr);
    price_ = addField(QStringLiteral("team-reward-price"), QStringLiteral("Price in Raviz"), 12,
                      &priceError_);
    // No error label is asked for here: the hint about leaving it blank comes directly under the
    // field, so the error label is made by hand after it.
    stock_ = addField(QStringLiteral("team-reward-stock"), QStringLiteral("Total remaining stock"),
                      12, nullptr);
    column->addWidget(
        rewardEditorLabel(QStringLiteral("Leave blank for unlimited. Includes pending "
                                         "orders."),
                          12, QFont::Normal, zovu::kMuted, this));
    stockError_ = rewardEditorLabel(QString(), 12, QFont::DemiBold, zovu::kPeach, this);
    stockError_->setObjectName(QStringLiteral("team-reward-stock-error"));
    stockError_->hide();
    column->addWidget(stockError_);
    // The hint only suggests a digit keyboard where there is one. Other characters can still be
    // typed or pasted, so the checks at saving remain necessary.
    price_->setInputMethodHints(Qt::ImhDigitsOnly);
    stock_->setInputMethodHints(Qt::ImhDigitsOnly);

    name_->setText(reward.title);
    description_->setText(reward.description);
    // Only a reward not marked as priced gets the suggested 10. One marked as priced but without a
    // value leaves the field blank, which fails at saving.
    price_->setText(reward.priced ? rewardEditorNumberText(reward.price) : QStringLiteral("10"));
    stock_->setText(rewardEditorNumberText(reward.stock));

    blocked_ = rewardEditorLabel(QString(), 13, QFont::DemiBold, zovu::kPeach, this);
    blocked_->setObjectName(QStringLiteral("team-reward-blocked"));
    column->addSpacing(6);
    column->addWidget(blocked_);

    // Last in the form on its own; the sheet frame takes it under the scrolling content.
    save_ = new QPushButton(QStringLiteral("Save Team reward"), this);
    save_->setObjectName(QStringLiteral("save-team-reward"));
    save_->setCursor(Qt::PointingHandCursor);
    save_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #B6A0FF; color: #101425; border: none; border-radius: 18px; "
        "min-height: 48px; font-weight: 700; padding: 0 18px; } "
        "QPushButton:disabled { background: rgba(182, 160, 255, 0.25); color: #BCC6D9; }"));
    // The enabled state is the one set by the last refreshSaveArea(); canSave is not asked again
    // on a click. When validate() returns none, it has already shown the errors, so nothing more
    // happens here.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!save_->isEnabled())
            return;
        std::optional<Json> result = validate();
        if (result && input_.onSave)
            input_.onSave(std::move(*result));
    });
    column->addWidget(save_);
    // Has to follow the creation of blocked_ and save_, as it writes to both.
    refreshSaveArea();
}

void TeamRewardEditor::setVisual(const QString& visualId) {
    visual_ = visualId;
    showPicture();
}

void TeamRewardEditor::showPicture() {
    // A temporary widget that is never shown; it only paints itself into the button's icon.
    FamilyPicture picture(visual_, {}, false, 36);
    picture.resize(36, 36);
    // Drawn on nothing, so the sheet's dark ground shows around the circle.
    QPixmap pixmap(QSize(72, 72));
    // 72 pixels at a ratio of 2 make 36 logical units, the size of both the picture and the icon,
    // so the icon stays sharp on dense screens.
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    picture.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    picture_->setIcon(QIcon(pixmap));
}

async::OwnedTask TeamRewardEditor::choosePicture() {
    auto choosing = chooseFamilyPicture(this, false, name_->text());
    const std::optional<FamilyVisual> chosen = co_await std::move(choosing);
    // Without a choice the present picture stays.
    if (chosen)
        setVisual(chosen->visualId);
}

void TeamRewardEditor::refreshSaveArea() {
    // With no canSave function, saving stays off. The message is asked for only while saving is
    // blocked.
    const bool can = input_.canSave && input_.canSave();
    blocked_->setText(can || !input_.blockedMessage ? QString() : input_.blockedMessage());
    blocked_->setVisible(!can);
    save_->setEnabled(can);
}

std::optional<Json> TeamRewardEditor::validate() {
    const auto show = [](QLabel* label, const QString& error) {
        label->setText(error);
        label->setVisible(!error.isEmpty());
        return error.isEmpty();
    };
    bool valid = show(nameError_, nameError(name_->text()));
    // show() stands to the left of && so that it runs even after an earlier failure. The other way
    // round, an empty name would leave the price label with its old state.
    valid = show(priceError_, priceError(price_->text())) && valid;
    valid = show(stockError_, stockError(stock_->text())) && valid;
    if (!valid)
        return std::nullopt;
    Json result = Json::object();
    result["title"] = json::str(name_->text().trimmed());
    result["description"] = json::str(description_->text().trimmed());
    // The dereference holds because priceError() has just accepted the same text through the same
    // parser.
    result["price"] = *rewardEditorWholeNumber(price_->text());
    result["stock"] =
        stock_->text().isEmpty() ? Json(nullptr) : Json(*rewardEditorWholeNumber(stock_->text()));
    result["visualId"] = json::str(visual_);
    return result;
}

ZovuSheet* TeamRewardEditor::open(QWidget* page, int revision, TeamRewardEditor* body) {
    ZovuSheetOptions options;
    options.title = QStringLiteral("A reward for your Team");
    options.subtitle = QStringLiteral("Create your own promise. No stocking fee; your child pays "
                                      "the price below when you approve their request.");
    options.content = {new SessionScopedContent(revision, body)};
    options.mainButton = body->saveButton();
    auto* sheet = new ZovuSheet(page, std::move(options));
    sheet->setObjectName(QStringLiteral("team-reward-editor-sheet"));
    sheet->open();
    return sheet;
}

QCoro::Task<std::optional<Json>>
TeamRewardEditor::ask(QWidget* page, int revision, TeamRewardEditorInput input,
                      std::function<void(TeamRewardEditor*)> opened) {
    auto result = std::make_shared<std::optional<Json>>();
    auto sheetOf = std::make_shared<QPointer<ZovuSheet>>();
    // The form needs this callback when it is made, and the sheet needs the form. The callback
    // therefore reaches the sheet through a shared pointer that is filled in only after open().
    // The result is stored before finish(), since ending the sheet lets the waiting coroutine go
    // on and read it.
    input.onSave = [result, sheetOf](Json saved) {
        *result = std::move(saved);
        // The QPointer turns null once the sheet is deleted, so a late save does not touch it.
        if (*sheetOf)
            (*sheetOf)->finish(1);
    };
    auto* body = new TeamRewardEditor(std::move(input));
    ZovuSheet* sheet = open(page, revision, body);
    *sheetOf = sheet;
    // Gives the caller the form before the wait begins, for instance to call refreshSaveArea() on
    // it later.
    if (opened)
        opened(body);
    const std::optional<int> answer = co_await support::ModalLayer::wait(sheet->state());
    // Only the presence of an answer counts, not its number: the 1 passed to finish() just tells a
    // save from a plain close.
    if (!answer)
        co_return std::nullopt;
    std::optional<Json> saved = *result;
    co_return saved;
}

} // namespace tessaly::family
