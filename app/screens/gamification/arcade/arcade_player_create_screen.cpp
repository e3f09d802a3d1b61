/*
 * Builds the page where a parent makes, edits or deletes an explorer, from a form of avatar tiles,
 * name, grade and language. The constructor lays out the widgets and connects them, then fills
 * them through applyTexts, rebuildTiles and refreshState before it starts loading the owned
 * avatars. Saving and deleting are coroutines that raise a flag, refresh the controls, wait for
 * the editor, lower the flag, and then either show a failure or close the page. The saving and
 * deleting flags together form busy(), which the controls, the tiles and the back button obey.
 */
#include "app/screens/gamification/arcade/arcade_player_create_screen.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/screens/gamification/arcade/arcade_player_create_copy.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/widgets/store_asset_image.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::arcade {

namespace {

constexpr int kColumnWidth = 740;
// The side of a tile in pixels. ArcadeAvatarTile::sizeHint in the header repeats the number, so
// change both together.
constexpr int kTile = 76;
const QString kGreeting = QStringLiteral("assets/images/arcade/astronaut_cow.png");
const QString kRocket = QStringLiteral("🚀");

// Makes a label whose text is set later, since applyTexts fills the fixed labels again on a
// language change. Plain text keeps angle brackets in a message as typed characters instead of
// markup. Wrapping is on by default here; the title turns it off for itself.
QLabel* spaceLabel(const QString& name, int size, bool bold, QColor color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont font(space::kFont);
    font.setPixelSize(size);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Set on the column widget, so the sheet reaches the name field and both combo boxes beneath it.
// Labels take their colour from the palette in spaceLabel and are not matched here.
QString fieldStyle() {
    return QStringLiteral(
        "QLineEdit, QComboBox { color: white; background: rgba(255,255,255,0.08);"
        " border: 1px solid #494363; border-radius: 14px; padding: 10px 14px; font-size: 15px; }"
        "QLineEdit:focus, QComboBox:focus { border-color: #FFD782; }"
        "QLineEdit:disabled, QComboBox:disabled { color: #8C87A8; }"
        "QComboBox QAbstractItemView { color: white; background: #252346;"
        " selection-background-color: #494363; }");
}

// The player row as the dashboard hands it: the arcade_players row as a map.
std::optional<ArcadePlayerRecord> recordOf(const QVariant& value) {
    // No player means a new explorer. A value that is present but is not a map passes this test
    // and gives an empty row, so the result is a record with empty texts, not nullopt.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QVariantMap row = value.toMap();
    ArcadePlayerRecord record;
    const QVariant id = row.value(QStringLiteral("id"));
    // The id is taken when the variant holds one of these integer types. A string such as "12" or
    // a double leaves record.id as it was constructed, and deleteNow does nothing for a player
    // whose id is unset.
    switch (id.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        record.id = id.toLongLong();
        break;
    default:
        break;
    }
    // A missing key and a stored null both become an empty string.
    const auto text = [&row](const char* key) {
        const QVariant v = row.value(QString::fromLatin1(key));
        return v.isNull() ? QString() : v.toString();
    };
    record.screenName = text("screen_name");
    record.avatar = text("avatar");
    record.language = text("language");
    // school_grade wins when it is present and not null, otherwise grade is read. A row with
    // school_grade null and grade 4 gives "4"; an empty but non-null school_grade still wins.
    record.gradeText = row.contains(QStringLiteral("school_grade")) &&
                               !row.value(QStringLiteral("school_grade")).isNull()
                           ? text("school_grade")
                           : text("grade");
    return record;
}

} // namespace

void registerArcadePlayerCreateScreens(ui::ScreenRegistry& registry) {
    // The options come by name from the page that pushes this one. A missing parentId reads as 0,
    // and a missing player becomes nullopt through recordOf.
    registry.addPushedOnly(QStringLiteral("ArcadePlayerCreateScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               return new ArcadePlayerCreateScreen(
                                   c.service(kArcadePlayerEditorServices),
                                   o.value(QStringLiteral("parentId")).toLongLong(),
                                   recordOf(o.value(QStringLiteral("player"))), c.languageCode());
                           });
}

// ---- the tile ---------------------------------------------------------------------------------

ArcadeAvatarTile::ArcadeAvatarTile(const QString& picture, QWidget* parent)
    : QAbstractButton(parent), picture_(picture) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kTile, kTile);
    // 76 - 12 leaves a picture of 64 by 64, the same size that the inset of 6 on every side gives
    // in resizeEvent.
    image_ = new StoreAssetImage(nullptr, picture, ImageFit::cover, kTile - 12, kTile - 12,
                                 StoreAssetImage::iconPlaceholder(), this);
    // The picture covers most of the button, so it lets the mouse through and the press lands on
    // the button itself.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ArcadeAvatarTile::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void ArcadeAvatarTile::resizeEvent(QResizeEvent*) {
    const QRect inner = rect().adjusted(6, 6, -6, -6);
    image_->setGeometry(inner);
    // The mask is in the picture's own coordinates, so it starts at (0, 0) and not at the inset's
    // corner. It cuts the square picture to a circle.
    image_->setMask(QRegion(QRect(QPoint(0, 0), inner.size()), QRegion::Ellipse));
}

void ArcadeAvatarTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset makes room for the pen, which is drawn centred on the outline. The gold pen of 4
    // reaches 2 pixels outwards, so on a 76 pixel tile it ends exactly at the edge and is not
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setBrush(QColor::fromRgba(space::kIconFill));
    p.setPen(selected_ ? QPen(QColor::fromRgba(space::kGold), 4)
                       : QPen(QColor::fromRgba(space::kPanelBorder), 1.5));
    p.drawEllipse(box);
    if (!isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(21, 19, 45, 110));
        p.drawEllipse(box);
    }
}

// ---- the screen -------------------------------------------------------------------------------

ArcadePlayerCreateScreen::ArcadePlayerCreateScreen(
    std::shared_ptr<const ArcadePlayerEditorServices> services, qint64 parentId,
    std::optional<ArcadePlayerRecord> player, const QString& languageCode, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("ArcadePlayerCreateScreen"));
    ui::opensInLanguage(this, languageCode);
    // Checked before the services are dereferenced for the editor below.
    if (!services_)
        throw std::logic_error("the explorer editor needs its services");
    // The editor must exist before the form is built: the fields take their first values from it,
    // and editing() decides whether there is a delete button.
    editor_ = new ArcadePlayerEditor(*services_, parentId, std::move(player), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new SpaceBackdrop(DodarAderur::defaultAppearance(), nullptr, this);
    outer->addWidget(backdrop);
    auto* page = new QVBoxLayout(backdrop->content());
    page->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(backdrop->content());
    scroll->setObjectName(QStringLiteral("explorerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sheet finds the holder by its object name, explorerColumn, and by its place directly
    // under the viewport. Renaming the holder or adding a widget between them would stop the
    // match.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollArea > #qt_scrollarea_viewport > QWidget#explorerColumn { background: transparent; "
        "}"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(196,176,255,0.35); border-radius: 5px;"
        " min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; "
        "}"));
    scroll->viewport()->setAutoFillBackground(false);
    page->addWidget(scroll);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("explorerColumn"));
    holder->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 12, 16, 24);
    auto* columnWidget = new QWidget(holder);
    columnWidget->setMaximumWidth(kColumnWidth);
    columnWidget->setStyleSheet(fieldStyle());
    // The factors 1, 100 and 1 give the column nearly all the width until it reaches its maximum
    // of 740. Beyond that the spare width goes equally to both sides: of 1168 pixels, 428 are left
    // over, 214 on each side.
    centre->addStretch(1);
    centre->addWidget(columnWidget, 100);
    centre->addStretch(1);
    scroll->setWidget(holder);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    const QColor muted = QColor::fromRgba(space::kMuted);
    auto* header = new QHBoxLayout;
    back_ = new SpaceIconButton(
        QStringLiteral("←"), QString(), [this] { close(false); }, columnWidget);
    back_->setObjectName(QStringLiteral("explorerBack"));
    title_ = spaceLabel(QStringLiteral("explorerTitle"), 22, true, Qt::white, columnWidget);
    title_->setWordWrap(false);
    header->addWidget(back_);
    header->addSpacing(8);
    header->addWidget(title_, 1);
    column->addLayout(header);

    auto* greeting = new SpacePanel(20, std::nullopt, std::nullopt, columnWidget);
    greeting->setObjectName(QStringLiteral("explorerGreeting"));
    auto* greetingRow = new QHBoxLayout(greeting);
    greetingRow->setContentsMargins(20, 18, 20, 18);
    auto* words = new QVBoxLayout;
    hello_ = spaceLabel(QStringLiteral("explorerHello"), 13, true, QColor::fromRgba(space::kGold),
                        greeting);
    tagline_ = spaceLabel(QStringLiteral("explorerTagline"), 20, true, Qt::white, greeting);
    hint_ = spaceLabel(QStringLiteral("explorerHint"), 14, false, muted, greeting);
    words->addWidget(hello_);
    words->addWidget(tagline_);
    words->addWidget(hint_);
    words->addStretch(1);
    auto* cow = new StoreAssetImage(nullptr, kGreeting, ImageFit::contain, 96, 96,
                                    StoreAssetImage::emptyPlaceholder(), greeting);
    cow->setObjectName(QStringLiteral("explorerGreetingPicture"));
    cow->setFixedSize(96, 96);
    greetingRow->addLayout(words, 1);
    greetingRow->addWidget(cow);
    column->addWidget(greeting);

    auto* form = new SpacePanel(22, std::nullopt, std::nullopt, columnWidget);
    form->setObjectName(QStringLiteral("explorerForm"));
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(22, 20, 22, 22);
    fields->setSpacing(8);
    characterLabel_ =
        spaceLabel(QStringLiteral("explorerCharacterLabel"), 15, true, Qt::white, form);
    fields->addWidget(characterLabel_);
    tiles_ = new QGridLayout;
    tiles_->setHorizontalSpacing(10);
    tiles_->setVerticalSpacing(10);
    tiles_->setAlignment(Qt::AlignLeft);
    fields->addLayout(tiles_);
    fields->addSpacing(8);

    nameLabel_ = spaceLabel(QStringLiteral("explorerNameLabel"), 14, true, Qt::white, form);
    name_ = new QLineEdit(form);
    name_->setObjectName(QStringLiteral("explorerName"));
    // The limit also applies to setText, so a longer initial name is cut to it.
    name_->setMaxLength(ArcadePlayerEditor::kNameLimit);
    name_->setText(ArcadePlayerEditor::capitalised(editor_->initialName()));
    nameMessage_ = spaceLabel(QStringLiteral("explorerNameMessage"), 13, false,
                              QColor(0xFF, 0x9E, 0x9E), form);
    nameMessage_->hide();
    // textEdited reports the user's typing and not setText, so the correction below does not call
    // this handler again.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString shown = ArcadePlayerEditor::capitalised(typed);
        if (shown != typed) {
            // setText moves the cursor to the end, so its place is kept and put back. Otherwise a
            // correction made while typing in the middle of the name would throw the user to the
            // end.
            const int at = name_->cursorPosition();
            name_->setText(shown);
            name_->setCursorPosition(at);
        }
        // Passing gradeAsked_ keeps the missing-grade message hidden while a name is first typed;
        // it may show once a save has been tried.
        validate(gradeAsked_);
    });
    fields->addWidget(nameLabel_);
    fields->addWidget(name_);
    fields->addWidget(nameMessage_);

    gradeLabel_ = spaceLabel(QStringLiteral("explorerGradeLabel"), 14, true, Qt::white, form);
    grade_ = new QComboBox(form);
    grade_->setObjectName(QStringLiteral("explorerGrade"));
    // The items are added in order from 0 to 12, so an item's index equals its grade, with 0 for
    // Grade R. The selection below and applyTexts both rely on this; another item in front would
    // shift them all. The texts stay empty until applyTexts.
    for (int g = 0; g <= 12; ++g)
        grade_->addItem(QString(), g);
    const std::optional<int> grade = editor_->initialGrade();
    // Adding the first item to an empty combo box selects it, which would read as Grade R. Setting
    // -1 clears that and shows the placeholder. This runs before the connection below, so it does
    // not start a validation.
    grade_->setCurrentIndex(grade ? *grade : -1);
    gradeMessage_ = spaceLabel(QStringLiteral("explorerGradeMessage"), 13, false,
                               QColor(0xFF, 0x9E, 0x9E), form);
    gradeMessage_->hide();
    connect(grade_, &QComboBox::currentIndexChanged, this, [this] { validate(gradeAsked_); });
    fields->addWidget(gradeLabel_);
    fields->addWidget(grade_);
    fields->addWidget(gradeMessage_);

    languageLabel_ = spaceLabel(QStringLiteral("explorerLanguageLabel"), 14, true, Qt::white, form);
    language_ = new QComboBox(form);
    language_->setObjectName(QStringLiteral("explorerLanguage"));
    // The language from the list is kept as the item's data. applyTexts uses it as the key for the
    // visible text, and saveNow passes it to the editor, so a translated label never reaches the
    // saved value.
    for (const QString& l : ArcadePlayerEditor::kLanguages)
        language_->addItem(QString(), l);
    // A language that is not in the list gives -1, which leaves nothing selected.
    language_->setCurrentIndex(
        int(ArcadePlayerEditor::kLanguages.indexOf(editor_->initialLanguage())));
    fields->addWidget(languageLabel_);
    fields->addWidget(language_);
    column->addWidget(form);

    save_ = new SpaceButton(
        QString(), [this] { ui::runOn(this, saveNow()); }, QString(),
        QColor::fromRgba(space::kGold), 16, columnWidget);
    save_->setObjectName(QStringLiteral("explorerSave"));
    column->addWidget(save_);
    progress_ = new QProgressBar(columnWidget);
    progress_->setObjectName(QStringLiteral("explorerProgress"));
    // A range from 0 to 0 makes the bar a moving busy sign without a percentage.
    progress_->setRange(0, 0);
    progress_->setMaximumHeight(4);
    progress_->setTextVisible(false);
    progress_->hide();
    column->addWidget(progress_);
    // For a new explorer delete_ stays null, which is why refreshState tests it.
    if (editor_->editing()) {
        delete_ = new QPushButton(columnWidget);
        delete_->setObjectName(QStringLiteral("explorerDelete"));
        delete_->setCursor(Qt::PointingHandCursor);
        delete_->setStyleSheet(QStringLiteral(
            "QPushButton { color: #FF9E9E; background: transparent; border: 1px solid #FF9E9E;"
            " border-radius: 16px; padding: 10px 18px; font-weight: 700; }"
            "QPushButton:disabled { color: #6F6A8C; border-color: #4A4668; }"));
        connect(delete_, &QPushButton::clicked, this, [this] { ui::runOn(this, deleteNow()); });
        column->addWidget(delete_);
    }
    column->addStretch(1);

    notices_ = new ui::SnackBarHost(this);
    // Notices can carry the text of an error, so they are shown as plain text and not read as
    // markup.
    if (auto* noticeLabel = notices_->findChild<QLabel*>(QStringLiteral("snack-bar-text")))
        noticeLabel->setTextFormat(Qt::PlainText);

    // Connected before loadOwned starts, so a change in the choices during the load reaches the
    // tiles.
    connect(editor_, &ArcadePlayerEditor::choicesChanged, this, [this] { rebuildTiles(); });
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { applyTexts(); });
    // The first fill. applyTexts finds no tiles yet, and rebuildTiles gives its tiles their names
    // itself.
    applyTexts();
    rebuildTiles();
    refreshState();
    ui::runOn(this, loadOwned());
}

// Asks for the language on every call, so applyTexts gets the new language just by running again.
// As unknown keys come back unchanged, an error text without a translation can pass through here
// too.
QString ArcadePlayerCreateScreen::text(const QString& key,
                                       const QList<QPair<QString, QString>>& values) const {
    return arcadePlayerCreateText(key, ui::TessalyCopy::of(this).isAfrikaans(), values);
}

// Sets every text that depends on the language, at the start and after each change. Selections and
// the typed name are left alone, because the combo items are renamed in place and not added again.
void ArcadePlayerCreateScreen::applyTexts() {
    const bool editing = editor_->editing();
    back_->setToolTip(text(QStringLiteral("Go back")));
    back_->setAccessibleName(text(QStringLiteral("Go back")));
    title_->setText(text(editing ? QStringLiteral("Your explorer profile")
                                 : QStringLiteral("Your new explorer")));
    hello_->setText(text(QStringLiteral("HELLO, SPACE CADET")));
    tagline_->setText(text(QStringLiteral("Adventure looks good on you.")));
    hint_->setText(text(QStringLiteral("Choose your look and a name to play with.")));
    characterLabel_->setText(text(QStringLiteral("Your Lumarok character")));
    nameLabel_->setText(text(QStringLiteral("Explorer name")));
    name_->setPlaceholderText(text(QStringLiteral("Your name or nickname")));
    gradeLabel_->setText(text(QStringLiteral("School grade")));
    grade_->setPlaceholderText(text(QStringLiteral("School grade")));
    // Index and grade are the same number here: item 0 becomes "Grade R", and item 7 fills {n}
    // with 7.
    for (int g = 0; g <= 12; ++g)
        grade_->setItemText(g, g == 0 ? text(QStringLiteral("Grade R"))
                                      : text(QStringLiteral("Grade {n}"),
                                             {{QStringLiteral("n"), QString::number(g)}}));
    languageLabel_->setText(text(QStringLiteral("Game language")));
    for (int i = 0; i < language_->count(); ++i)
        language_->setItemText(i, text(language_->itemData(i).toString()));
    for (int i = 0; i < tiles_->count(); ++i)
        if (auto* tile = qobject_cast<ArcadeAvatarTile*>(tiles_->itemAt(i)->widget()))
            tile->setAccessibleName(text(QStringLiteral("Avatar {n}"),
                                         {{QStringLiteral("n"), QString::number(i + 1)}}));
    if (!nameMessage_->isHidden())
        validate(gradeAsked_);
    // The save and delete texts depend on the running work as well as the language, so
    // refreshState sets them.
    refreshState();
}

// Replaces all the tiles with the editor's present choices. Selection and enabled state are read
// afresh, so tiles rebuilt during a save start out disabled.
void ArcadePlayerCreateScreen::rebuildTiles() {
    while (QLayoutItem* item = tiles_->takeAt(0)) {
        // takeAt hands the item over to the caller, and deleting a layout item does not delete its
        // widget, so both are deleted here, the widget first.
        delete item->widget();
        delete item;
    }
    const QStringList& choices = editor_->avatarChoices();
    constexpr int perRow = 6;
    for (int i = 0; i < choices.size(); ++i) {
        // Made without a parent; adding it to the grid gives it to the form that holds the layout.
        auto* tile = new ArcadeAvatarTile(choices[i]);
        tile->setObjectName(QStringLiteral("explorerAvatar%1").arg(i + 1));
        tile->setAccessibleName(
            text(QStringLiteral("Avatar {n}"), {{QStringLiteral("n"), QString::number(i + 1)}}));
        tile->setSelected(choices[i] == editor_->selectedAvatar());
        tile->setEnabled(!busy());
        // A copy for the click handler, because choices refers to the editor's own list, which may
        // have changed by the time of a click.
        const QString picture = choices[i];
        connect(tile, &QAbstractButton::clicked, this, [this, picture] {
            if (!busy())
                editor_->pickAvatar(picture);
        });
        // Six tiles to a row: the eighth has i = 7 and goes to row 1, column 1, counted from 0.
        tiles_->addWidget(tile, i / perRow, i % perRow);
    }
}

// Derives the controls' state from saving_ and deleting_. Nothing watches those flags, so code
// that changes one must call this afterwards, as saveNow and deleteNow do.
void ArcadePlayerCreateScreen::refreshState() {
    const bool idle = !busy();
    back_->setEnabled(idle);
    name_->setEnabled(idle);
    grade_->setEnabled(idle);
    language_->setEnabled(idle);
    for (int i = 0; i < tiles_->count(); ++i)
        if (QWidget* tile = tiles_->itemAt(i)->widget())
            tile->setEnabled(idle);
    const QString label = saving_              ? text(QStringLiteral("Saving your explorer…"))
                          : editor_->editing() ? text(QStringLiteral("Save changes"))
                                               : text(QStringLiteral("Create and play"));
    save_->setText(kRocket + QStringLiteral("  ") + label);
    // While work is running the button gets an empty action. saveNow tests busy() as well, so a
    // call by another way does not start a second save.
    save_->setAction(idle ? std::function<void()>([this] { ui::runOn(this, saveNow()); })
                          : std::function<void()>());
    progress_->setVisible(!idle);
    if (delete_) {
        delete_->setEnabled(idle);
        delete_->setText(deleting_ ? text(QStringLiteral("Deleting…"))
                                   : text(QStringLiteral("Delete player")));
    }
}

// Checks name and grade and updates both messages. showGrade affects the grade message but not the
// result: with a good name, no grade and showGrade false, it returns false and shows nothing.
bool ArcadePlayerCreateScreen::validate(bool showGrade) {
    const std::optional<QString> name = ArcadePlayerEditor::nameProblem(name_->text());
    nameMessage_->setVisible(name.has_value());
    if (name)
        nameMessage_->setText(text(*name));
    // With nothing selected, currentData().toInt() would give 0, which means Grade R. The index
    // test keeps "no grade" apart from it.
    const std::optional<int> grade =
        grade_->currentIndex() >= 0 ? std::optional(grade_->currentData().toInt()) : std::nullopt;
    const std::optional<QString> gradeIssue = ArcadePlayerEditor::gradeProblem(grade);
    gradeMessage_->setVisible(showGrade && gradeIssue.has_value());
    if (gradeIssue)
        gradeMessage_->setText(text(*gradeIssue));
    return !name && !gradeIssue;
}

// Leaves the page at most once. Going back is refused while work is running; a finished save or
// deletion passes done and skips that test.
void ArcadePlayerCreateScreen::close(bool done) {
    if (closed_ || (!done && busy()))
        return;
    app::Navigator* nav = app::Navigator::of(this);
    // pop acts on the navigator's current page, so when another page lies on top this one must not
    // call it. closed_ is still false at this point, so a later attempt can succeed.
    if (!nav || nav->currentPage() != this)
        return;
    closed_ = true;
    nav->pop(done ? QVariant(true) : QVariant());
}

// The prefix is a copy key: it goes to the log as it stands and to the notice in the user's
// language, followed by the error's text.
void ArcadePlayerCreateScreen::showFailure(const QString& prefix, const std::exception_ptr& error) {
    debugLog(QStringLiteral("[arcade.explorer] ") + prefix + logErrorText(error));
    notices_->showNotice(text(prefix) + text(userErrorText(error)), ui::kFailureNoticeMs);
}

// Nothing is returned to the page from here; the tiles are refreshed through the choicesChanged
// connection.
async::OwnedTask ArcadePlayerCreateScreen::loadOwned() {
    auto load = editor_->loadOwnedAvatars();
    co_await std::move(load);
}

async::OwnedTask ArcadePlayerCreateScreen::saveNow() {
    // Set before the checks, so it holds even when this attempt is refused. From then on, editing
    // the name or grade updates the grade message too.
    gradeAsked_ = true;
    if (busy() || !validate(true))
        co_return;
    // Raised before the wait, so a second press while this coroutine is suspended finds busy()
    // true and returns.
    saving_ = true;
    refreshState();
    const std::optional<int> grade =
        grade_->currentIndex() >= 0 ? std::optional(grade_->currentData().toInt()) : std::nullopt;
    // Keeping the exception lets success and failure both pass through the same reset below, so
    // the controls come back either way.
    std::exception_ptr failure;
    try {
        auto save = editor_->save(name_->text(), grade, language_->currentData().toString());
        co_await std::move(save);
    } catch (...) {
        failure = std::current_exception();
    }
    saving_ = false;
    refreshState();
    if (failure) {
        // After a failure the page stays open with its fields as they were, so the user can try
        // again.
        showFailure(QStringLiteral("Failed to save: "), failure);
        co_return;
    }
    close(true);
}

async::OwnedTask ArcadePlayerCreateScreen::deleteNow() {
    // A player without an id has nothing to delete, so the question is not even asked.
    if (busy() || !editor_->player() || !editor_->player()->id)
        co_return;
    auto asked = ask();
    // The answer is also false when the layer was destroyed along with the page. Returning here
    // then keeps the coroutine from touching members that are gone.
    if (!co_await std::move(asked))
        co_return;
    // Raised after the question, so the page does not show "Deleting…" while the parent is still
    // deciding.
    deleting_ = true;
    refreshState();
    std::exception_ptr failure;
    try {
        auto remove = editor_->remove();
        co_await std::move(remove);
    } catch (...) {
        failure = std::current_exception();
    }
    deleting_ = false;
    refreshState();
    if (failure) {
        showFailure(QStringLiteral("Failed to delete: "), failure);
        co_return;
    }
    close(true);
}

// Shows the question and waits on a gate that either button, or the end of the layer, opens. The
// result is true after Delete and false after Cancel or when the layer goes unanswered.
QCoro::Task<bool> ArcadePlayerCreateScreen::ask() {
    // A layer over the page with the question; it answers once and goes.
    auto* layer = new QWidget(this);
    layer->setObjectName(QStringLiteral("explorerDeleteQuestion"));
    layer->setAttribute(Qt::WA_StyledBackground);
    layer->setStyleSheet(
        QStringLiteral("#explorerDeleteQuestion { background: rgba(10,8,28,0.66); }"));
    layer->setGeometry(rect());
    auto* centre = new QVBoxLayout(layer);
    auto* card = new SpacePanel(22, std::nullopt, std::nullopt, layer);
    // A fixed width lets the question's lines wrap to their full height.
    const int cardWidth = std::min(440, std::max(280, width() - 32));
    // The page's width less 32, kept between 280 and 440: a page of 400 gives 368, one of 1000
    // gives 440 and one of 300 gives 280.
    card->setFixedWidth(cardWidth);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(24, 20, 24, 20);
    rows->setSpacing(12);
    QLabel* heading = spaceLabel(QStringLiteral("explorerDeleteTitle"), 18, true, Qt::white, card);
    heading->setText(text(QStringLiteral("Delete player?")));
    QLabel* body = spaceLabel(QStringLiteral("explorerDeleteText"), 14, false,
                              QColor::fromRgba(space::kMuted), card);
    body->setText(text(QStringLiteral(
        "This removes this player from your account and the leaderboards on all devices.")));
    rows->addWidget(heading);
    rows->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* no = new QPushButton(text(QStringLiteral("Cancel")), card);
    no->setObjectName(QStringLiteral("explorerDeleteCancel"));
    auto* yes = new QPushButton(text(QStringLiteral("Delete")), card);
    yes->setObjectName(QStringLiteral("explorerDeleteConfirm"));
    no->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: transparent; border: "
                       "1px solid #C1BDD7; border-radius: 14px; padding: 8px 16px; }"));
    yes->setStyleSheet(QStringLiteral("QPushButton { color: #211B40; background: #FF9E9E; border: "
                                      "none; border-radius: 14px; padding: 8px 16px; "
                                      "font-weight: 700; }"));
    buttons->addWidget(no);
    buttons->addWidget(yes);
    rows->addLayout(buttons);
    // Placed by its alignment, the card takes its hint: make that the height its lines need.
    card->setMinimumHeight(card->heightForWidth(cardWidth));
    centre->addStretch(1);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    // Shared by this coroutine and the handlers, so both objects live as long as any of them needs
    // them. An empty optional means no button was pressed.
    auto answer = std::make_shared<std::optional<bool>>();
    auto gate = std::make_shared<async::Gate>();
    // The answer is written before the gate opens, because the waiting coroutine may read it as
    // soon as it resumes.
    connect(no, &QPushButton::clicked, layer, [answer, gate] {
        *answer = false;
        gate->open();
    });
    connect(yes, &QPushButton::clicked, layer, [answer, gate] {
        *answer = true;
        gate->open();
    });
    // Without this, closing the page during the question would leave the coroutine waiting for
    // good. It also runs after an ordinary answer, when the layer is deleted, so the gate must
    // accept being opened twice.
    connect(layer, &QObject::destroyed, gate.get(), [gate] { gate->open(); });
    // A QPointer, so question() turns null by itself once the layer is deleted.
    question_ = layer;
    layer->show();
    layer->raise();
    // Nothing of the screen is touched after the wait: it may be gone with its layer.
    const QPointer<QWidget> shown(layer);
    co_await gate->wait();
    // The pointer is null if the layer is already gone. deleteLater is used because the wait may
    // end inside a button's clicked signal, and that button belongs to the layer.
    if (shown)
        shown->deleteLater();
    const bool yesAnswer = answer->value_or(false);
    co_return yesAnswer;
}

} // namespace tessaly::arcade
