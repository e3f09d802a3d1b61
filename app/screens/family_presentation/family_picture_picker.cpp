/*
 * Builds a searchable grid of catalogue pictures and, around it, a sheet that answers with the one
 * tapped. The search field and the filter chips both end in rebuild(), which asks the static
 * listFor() for the pictures to show and swaps bubbles in and out of one group. A tap looks the
 * picture up in the catalogue again and passes it to the caller's callback; in the sheet, that
 * callback finishes with the picture's index. The awaiting coroutine turns the index back into a
 * picture, so both sides depend on FamilyVisualLibrary::all() keeping its order while the sheet is
 * open.
 */
#include "app/screens/family_presentation/family_picture_picker.h"

#include "app/features/family_visuals/family_picture_copy.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/zovu_kit.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// A magnifier for the search field, drawn in the muted ink.
QIcon pickerSearchIcon() {
    // The shape is drawn in raw pixels while the ratio is still 1; setting it to 2.0 afterwards
    // makes the 40 by 40 pixmap a sharp 20 by 20 icon. Setting the ratio before painting would
    // double every coordinate and push the handle out of the picture.
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(zovu::kMuted), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(17, 17), 10, 10);
    p.drawLine(QPointF(25, 25), QPointF(34, 34));
    p.end();
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

// Wraps its items into rows, `spacing` apart both ways.
class PickerChipFlow : public QLayout {
public:
    PickerChipFlow(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    // QLayout leaves its items to the subclass, so they are deleted here. The chip widgets
    // themselves belong to the parent widget, not to their items.
    ~PickerChipFlow() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // value() gives nullptr for an index out of range, which is how Qt finds the end of a layout
    // it walks.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same code that places, so the height promised for a width is the height
    // setGeometry() then fills.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    // The largest single item, not the whole flow: the row can shrink to its widest chip, and
    // heightForWidth() supplies the height that the wrapping needs.
    QSize minimumSize() const override {
        QSize size;
        for (QLayoutItem* item : items_)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Walks the items left to right and returns the height used, moving them only when `apply` is
    // set. With a gap of 6 and a width of 200, chips 90, 80 and 70 wide and 32 high go to x 0 and
    // 96; the third would end at 182 + 70 = 252, so it starts a row at y 38, and the result is 70.
    int place(const QRect& rect, bool apply) const {
        int x = rect.x(), y = rect.y(), rowHeight = 0;
        for (QLayoutItem* item : items_) {
            const QSize hint = item->sizeHint();
            // The first test keeps an item wider than the row at the row's start instead of
            // leaving an empty row above it. QRect::right() is one less than the true edge, hence
            // the + 1.
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += rowHeight + gap_;
                rowHeight = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + gap_;
            rowHeight = std::max(rowHeight, hint.height());
        }
        return y + rowHeight - rect.y();
    }

    QList<QLayoutItem*> items_;
    int gap_;
};

// The focus rule stands last because rules of equal weight are settled by order: a chip both
// checked and focused keeps its checked fill but shows the focus border.
constexpr char kPictureChipStyle[] =
    "QPushButton { background: rgba(255, 255, 255, 0.06); color: #F5F6FF;"
    " border: 1px solid #64738D; border-radius: 16px; padding: 4px 14px; min-height: 24px;"
    " font-weight: 600; }"
    "QPushButton:checked { background: #D4F787; color: #101425; border-color: #D4F787; }"
    "QPushButton:focus { border: 2px solid #9BDCFF; }";

constexpr char kPictureSearchStyle[] =
    "QLineEdit { background: #20283D; color: #F5F6FF; border: 1px solid #64738D;"
    " border-radius: 14px; padding: 8px 10px; }"
    "QLineEdit:focus { border: 2px solid #9BDCFF; }";

} // namespace

// rebuild() comes last since it reads the chip buttons and adds to listColumn_, which must both
// exist by then. Labels are translated once from `afrikaans`; the picker does not follow a later
// language change.
FamilyPicturePicker::FamilyPicturePicker(bool chore, QString text,
                                         std::function<void(const FamilyVisual&)> onChoose,
                                         bool afrikaans, QWidget* parent)
    : QWidget(parent), chore_(chore), text_(std::move(text)), onChoose_(std::move(onChoose)),
      afrikaans_(afrikaans) {
    setObjectName(QStringLiteral("family-picture-picker"));
    // The bubbles pick their ink from the palette, which a style sheet above resets to the
    // application's: the sheet is dark whatever the page below, so a rule of its own says so.
    setStyleSheet(QStringLiteral("tessaly--family--FamilyBubble { background-color: #101425;"
                                 " color: #F5F6FF; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("family-picture-search"));
    const QString searchLabel = familyPictureText(QStringLiteral("Search pictures"), afrikaans_);
    search_->setPlaceholderText(searchLabel);
    search_->setAccessibleName(searchLabel);
    search_->addAction(pickerSearchIcon(), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    search_->setStyleSheet(QString::fromUtf8(kPictureSearchStyle));
    connect(search_, &QLineEdit::textChanged, this, &FamilyPicturePicker::setQuery);
    column->addWidget(search_);

    auto* chipRow = new QWidget(this);
    auto* flow = new PickerChipFlow(chipRow, 6);
    for (const QString& chip : chips()) {
        // "Suggested" and "All" are the picker's words; the categories stay as the catalogue
        // names them.
        const bool own = chip == kSuggested || chip == kAll;
        auto* button = new QPushButton(own ? familyPictureText(chip, afrikaans_) : chip, chipRow);
        // The name carries the untranslated chip, because rebuild() compares it with filter_ to
        // decide which button is checked.
        button->setObjectName(QStringLiteral("family-picture-chip-") + chip);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QString::fromUtf8(kPictureChipStyle));
        // Uses clicked, not toggled: rebuild() calls setChecked(), which emits toggled and would
        // lead back into setFilter().
        connect(button, &QPushButton::clicked, this, [this, chip] { setFilter(chip); });
        flow->addWidget(button);
        chipButtons_.append(button);
    }
    column->addWidget(chipRow);

    auto* listHolder = new QWidget(this);
    listColumn_ = new QVBoxLayout(listHolder);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(listHolder);
    rebuild();
}

QStringList FamilyPicturePicker::chips() {
    return QStringList{kSuggested, kAll} + FamilyVisualLibrary::categories();
}

// Under "Suggested" the query replaces the caller's title as soon as it is not empty. Under the
// other chips it is trimmed, lowercased and sought as a plain substring of label and keywords, so
// " Pet " finds a picture with the keyword "pet"; an empty query keeps all pictures of the filter,
// in catalogue order.
QList<FamilyVisual> FamilyPicturePicker::listFor(const QString& query, const QString& filter,
                                                 bool chore, const QString& text) {
    if (filter == kSuggested)
        return FamilyVisualLibrary::suggest(query.isEmpty() ? text : query, chore);
    const QString needle = query.trimmed().toLower();
    QList<FamilyVisual> list;
    for (const FamilyVisual& visual : FamilyVisualLibrary::all()) {
        if (filter != kAll && filter != visual.category)
            continue;
        if (!needle.isEmpty()) {
            const QString haystack =
                (visual.label + QLatin1Char(' ') + visual.keywords.join(QLatin1Char(' ')))
                    .toLower();
            if (!haystack.contains(needle))
                continue;
        }
        list.append(visual);
    }
    return list;
}

void FamilyPicturePicker::setQuery(const QString& query) {
    if (query == query_)
        return;
    // Stored before the field is touched, since setText() re-enters this method through
    // textChanged and the comparison above ends that second call.
    query_ = query;
    if (search_->text() != query)
        search_->setText(query); // calls back here with the same text, which returns at once
    rebuild();
}

// Has no early return for an unchanged filter: clicking the checked chip has just unchecked it,
// and rebuild() must check it again.
void FamilyPicturePicker::setFilter(const QString& filter) {
    filter_ = filter;
    rebuild();
}

void FamilyPicturePicker::rebuild() {
    for (QPushButton* button : chipButtons_)
        button->setChecked(button->objectName() ==
                           QStringLiteral("family-picture-chip-") + filter_);
    QList<FamilyVisual> listed = listFor(query_, filter_, chore_, text_);
    // The same pictures as shown (a space typed, the chip pressed again): the list stays as it is
    // rather than being made and laid out again, and the window repaints nothing of it.
    if (listBuilt_ && listed == listed_)
        return;
    listed_ = std::move(listed);
    // listed_ starts out empty, so without this flag a first result that is also empty would count
    // as already shown and the note would not appear.
    listBuilt_ = true;
    if (listed_.isEmpty()) {
        if (group_)
            group_->hide();
        if (!empty_) {
            auto* empty = new ZovuEmpty(
                familyPictureText(QStringLiteral("Try another word"), afrikaans_),
                familyPictureText(QStringLiteral("You can always choose a picture from All."),
                                  afrikaans_),
                familyGlyphIcon(QStringLiteral("choice"), QColor::fromRgba(zovu::kLavender)));
            empty->setObjectName(QStringLiteral("family-picture-empty"));
            listColumn_->addWidget(empty);
            empty_ = empty;
        }
        return;
    }
    // Deleting a null pointer does nothing, and the QPointer clears itself, so the next empty
    // result makes a new note.
    delete empty_.data();
    // A picture listed before keeps its bubble: what it shows comes from the catalogue alone.
    const QColor peach = QColor::fromRgba(zovu::kPeach);
    std::vector<FamilyBubble*> bubbles;
    bubbles.reserve(size_t(listed_.size()));
    for (const FamilyVisual& visual : listed_) {
        // A reference to the hash slot, which operator[] creates as null for a new id, so the
        // assignment below also stores the bubble. The hash holds plain pointers: a bubble that
        // leaves the view must stay alive to be reused.
        FamilyBubble*& bubble = made_[visual.visualId];
        if (!bubble) {
            FamilyBubbleInput input;
            input.title = visual.label;
            input.icon = familyGlyphIcon(visual.icon, peach);
            input.color = peach;
            input.diameter = 88;
            // The tap handler keeps its own copy of the id because `visual` refers into listed_,
            // which the next rebuild replaces.
            const QString id = visual.visualId;
            input.onTap = [this, id] {
                if (const FamilyVisual* chosen = FamilyVisualLibrary::byId(id); chosen && onChoose_)
                    onChoose_(*chosen);
            };
            // Made inside the group it is shown in, so it is styled once.
            bubble = new FamilyBubble(std::move(input), group_);
            bubble->setObjectName(QStringLiteral("picture-") + visual.visualId);
        }
        bubbles.push_back(bubble);
    }
    // The group is made with the first list that has pictures, so it can still be null after
    // several empty ones. Later lists go through setBubbles(), followed by show() because an empty
    // result may have hidden the group.
    if (!group_) {
        group_ = new FamilyBubbleGroup(std::move(bubbles), 160);
        group_->setObjectName(QStringLiteral("family-picture-bubbles"));
        listColumn_->addWidget(group_);
        return;
    }
    group_->setBubbles(std::move(bubbles));
    group_->show();
}

ZovuSheet* openFamilyPicturePicker(QWidget* context, bool chore, QString text) {
    const bool afrikaans = FamilyV3Copy::of(context).isAfrikaans();
    // The picker needs its callback before the sheet exists. Copies of the callback share this one
    // pointer, so filling it in after the sheet is made reaches the copy the picker holds; a
    // QPointer captured by value would stay null there. It also turns null if the sheet is
    // destroyed.
    auto sheetOf = std::make_shared<QPointer<ZovuSheet>>();
    // The chosen picture's place in the catalogue is the sheet's answer.
    const auto choose = [sheetOf](const FamilyVisual& visual) {
        if (!*sheetOf)
            return;
        const auto& all = FamilyVisualLibrary::all();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].visualId == visual.visualId) {
                (*sheetOf)->finish(int(i));
                return;
            }
    };
    ZovuSheetOptions options;
    options.title = familyPictureText(QStringLiteral("Choose a picture"), afrikaans);
    options.content = {new FamilyPicturePicker(chore, std::move(text), choose, afrikaans)};
    auto* sheet = new ZovuSheet(context, std::move(options));
    sheet->setObjectName(QStringLiteral("family-picture-sheet"));
    *sheetOf = sheet;
    sheet->open();
    return sheet;
}

// Nothing after the co_await touches the sheet or `context`, as either may be gone when the
// coroutine resumes. No answer, or an index outside the catalogue, gives none; otherwise the
// picture is returned as a copy.
QCoro::Task<std::optional<FamilyVisual>> chooseFamilyPicture(QWidget* context, bool chore,
                                                             QString text) {
    ZovuSheet* sheet = openFamilyPicturePicker(context, chore, std::move(text));
    const std::optional<int> answer = co_await support::ModalLayer::wait(sheet->state());
    const auto& all = FamilyVisualLibrary::all();
    if (!answer || *answer < 0 || size_t(*answer) >= all.size())
        co_return std::nullopt;
    co_return all[size_t(*answer)];
}

} // namespace tessaly::family
