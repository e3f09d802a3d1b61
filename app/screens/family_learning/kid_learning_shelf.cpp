/*
 * Draws one column from the learning object the host passes in: saved picks first, then skill
 * packs, then checks. Building happens inside the language callback set up in the constructor, and
 * a change of language discards the whole content widget and builds another, so no label is
 * updated in place. Names are looked up in the local game and pack registries. Rows and buttons
 * hand taps back to the host through the callbacks in the inputs, and a row whose callback is
 * missing is still drawn.
 */
#include "app/screens/family_learning/kid_learning_shelf.h"

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_learning/learning_entry_row.h"
#include "app/ui/language_scope.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/zovu_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

QLabel* shelfLabel(const QString& text, const char* name, bool bold = false) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(name));
    if (bold) {
        // The label has no parent yet, so the size grows from the application's default label
        // font: 10 points become 13.
        QFont f = label->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 3);
        label->setFont(f);
    }
    return label;
}

} // namespace

KidLearningShelf::KidLearningShelf(KidLearningShelfInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("kid-learning-shelf"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Hosts make the shelf before they place it: it is drawn again in the language of the page
    // it joins.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        // The first call must build whatever the language is. afrikaans_ starts as false, so
        // without the test on content_ a first call in English would leave the shelf empty.
        if (content_ && copy.isAfrikaans() == afrikaans_)
            return;
        // Set before build(), because addPicks() and addKind() choose their texts by this field.
        afrikaans_ = copy.isAfrikaans();
        build();
    });
}

void KidLearningShelf::build() {
    if (content_) {
        // Out of the tree at once, deleted once the events that reach it are done.
        content_->hide();
        // Losing its parent also takes the widget out of the outer layout, so the new column takes
        // its place instead of landing below it.
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    addPicks(column);
    addKind(column, QStringLiteral("pack"));
    addKind(column, QStringLiteral("check"));
    layout()->addWidget(content_);
}

void KidLearningShelf::addPicks(QVBoxLayout* column) {
    // With no picks the heading is left out as well, unlike the packs and checks, which keep
    // theirs and show a hint.
    if (!inputs_.learning || inputs_.learning->focusPlan.isEmpty())
        return;
    const FamilyV3Copy copy(afrikaans_);
    const arcade::ArcadeV3Copy arcadeCopy(copy.isAfrikaans());
    column->addWidget(shelfLabel(copy.text(QStringLiteral("Your saved practice picks")),
                                 "kid-shelf-picks", true));
    column->addWidget(shelfLabel(
        copy.text(QStringLiteral(
            "Optional practice picked with your grown-up. You can also choose any game.")),
        "kid-shelf-picks-line"));
    for (const LearningFocusPick& pick : inputs_.learning->focusPlan) {
        // A pick for a game the registry does not know is skipped: title, picture and row name all
        // come from the definition.
        const arcade::ArcadeGameDefinition* game = arcade::ArcadeGameRepository::byId(pick.gameId);
        if (!game)
            continue;
        // Only the display name is narrowed to two languages; the callback below still gets
        // pick.language unchanged. A pick with band 2 and "af" reads "Level 2 · Afrikaans ·
        // practice".
        const QString language =
            pick.language == u"af" ? QStringLiteral("Afrikaans") : QStringLiteral("English");
        LearningEntryRowLook look;
        look.leading = learningTilePicture(game->id, 64, 64, 160);
        look.title = arcadeCopy.game(*game);
        look.subtitle = QStringLiteral("Level ") + QString::number(pick.band) +
                        QStringLiteral(" · ") + language + QStringLiteral(" · practice");
        look.trailing = QStringLiteral("▶");
        look.accent = QColor::fromRgba(zovu::kLime);
        std::function<void()> tap;
        if (inputs_.onPlayPick) {
            const auto play = inputs_.onPlayPick;
            tap = [play, pick] { play(pick.gameId, pick.band, pick.language); };
        }
        auto* row = new LearningEntryRow(std::move(look), std::move(tap));
        row->setObjectName(QStringLiteral("kid-shelf-pick-") + game->id);
        column->addWidget(row);
    }
}

// The kind string selects the catalogue entries, goes into the row names and is handed to
// onOpenContent, so it must match the catalogue's spelling. Any value but "pack" takes the texts
// and callback of the checks.
void KidLearningShelf::addKind(QVBoxLayout* column, const QString& kind) {
    const FamilyV3Copy copy(afrikaans_);
    const arcade::ArcadeV3Copy arcadeCopy(copy.isAfrikaans());
    const bool packs = kind == u"pack";
    auto* header = new QHBoxLayout;
    header->addWidget(shelfLabel(copy.text(packs ? QStringLiteral("My Skill Packs")
                                                 : QStringLiteral("My Checks")),
                                 packs ? "kid-shelf-packs-title" : "kid-shelf-checks-title", true),
                      1);
    auto* seeAll = new QPushButton(copy.text(QStringLiteral("See all")));
    seeAll->setObjectName(packs ? QStringLiteral("kid-shelf-packs-all")
                                : QStringLiteral("kid-shelf-checks-all"));
    const std::function<void()> open = packs ? inputs_.onSeeAllPacks : inputs_.onSeeAllChecks;
    // Without a callback the button stays visible but disabled, which keeps the header's layout
    // the same.
    seeAll->setEnabled(bool(open));
    if (open)
        connect(seeAll, &QPushButton::clicked, this, [open] { open(); });
    header->addWidget(seeAll);
    column->addLayout(header);

    QList<LearningCatalogueEntry> entries;
    if (inputs_.learning) {
        // The set serves only as a membership test. Rows follow the order of the catalogue, not
        // the order of activation.
        const QSet<QString> activated(inputs_.learning->activated.begin(),
                                      inputs_.learning->activated.end());
        for (const LearningCatalogueEntry& e : inputs_.learning->catalogue)
            if (e.kind == kind && activated.contains(e.id))
                entries.append(e);
    }
    if (entries.isEmpty()) {
        // An empty list has two hints: a learning object that is available leads to asking a
        // parent, while a missing or unavailable one leads to connecting.
        const bool connected = inputs_.learning && inputs_.learning->available;
        column->addWidget(shelfLabel(
            copy.text(connected ? QStringLiteral("Ask your parent to add an adventure for you.")
                                : QStringLiteral("Connect to see your adventures.")),
            packs ? "kid-shelf-packs-hint" : "kid-shelf-checks-hint"));
        return;
    }
    // Five entries give three rows, two give two. The explicit type is needed because the constant
    // is an int and size() is a qsizetype.
    for (int i = 0; i < std::min<qsizetype>(kShownPerKind, entries.size()); ++i) {
        const LearningCatalogueEntry& e = entries.at(i);
        QString title = e.title;
        // A pack id the registry does not know falls through to the game lookup, and the
        // catalogue's own title remains if that fails too.
        if (const arcade::SkillPackDefinition* pack = packs ? arcade::skillPackById(e.id) : nullptr)
            title = arcadeCopy.pack(*pack);
        else if (const arcade::ArcadeGameDefinition* game =
                     arcade::ArcadeGameRepository::byId(e.id))
            title = arcadeCopy.game(*game);
        LearningEntryRowLook look;
        look.leading = learningTilePicture(learningEntryGame(kind, e.id), 72, 64, 192);
        look.title = title;
        look.subtitle = copy.text(QStringLiteral("Ready to explore"));
        look.trailing = QStringLiteral("▶");
        look.accent = QColor::fromRgba(packs ? zovu::kLavender : zovu::kSky);
        std::function<void()> tap;
        if (inputs_.onOpenContent) {
            const auto chosen = inputs_.onOpenContent;
            // The tap keeps its own copies, since e refers into a list that is gone once this
            // method returns.
            const QString id = e.id;
            tap = [chosen, kind, id] { chosen(kind, id); };
        }
        auto* row = new LearningEntryRow(std::move(look), std::move(tap));
        // Both values are filled in by one arg() call, so a percent sign inside an id is not taken
        // for another placeholder.
        row->setObjectName(QStringLiteral("kid-shelf-%1-%2").arg(kind, e.id));
        column->addWidget(row);
    }
}

} // namespace tessaly::family
