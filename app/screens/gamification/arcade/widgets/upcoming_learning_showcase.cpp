#include "app/screens/gamification/arcade/widgets/upcoming_learning_showcase.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_pages.h"
#include "app/screens/gamification/arcade/widgets/arcade_symbols.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace tessaly::arcade {

namespace {

struct ShowcaseItem {
    QString title;
    QString summary;
    bool playable = false; // by the catalogue the arcade plays from
};

class ShowcaseSymbol : public QWidget {
public:
    ShowcaseSymbol(ArcadeSymbol symbol, QColor colour, QWidget* parent)
        : QWidget(parent), symbol_(symbol), colour_(colour) {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawArcadeSymbol(p, rect(), symbol_, colour_);
    }

private:
    ArcadeSymbol symbol_;
    QColor colour_;
};

QLabel* showcaseLabel(const QString& text, QWidget* parent, const char* name, bool bold = false,
                      const QColor& colour = Qt::white) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

// Each card and item says what the arcade says of it: "Available" where it plays, else
// "Coming soon".
struct ShowcaseStatus {
    QString soon;
    QString available;
    const QString& of(bool playable) const { return playable ? available : soon; }
};

QWidget* showcaseCard(QWidget* parent, QColor accent, ArcadeSymbol symbol,
                      const ShowcaseStatus& status, bool playable, const QString& title,
                      const QString& line, const QList<ShowcaseItem>& items,
                      const QString& explore) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("showcase-card"));
    card->setAttribute(Qt::WA_StyledBackground);
    QColor border = accent;
    border.setAlphaF(0.45f);
    card->setStyleSheet(QStringLiteral("#showcase-card { background: #242544; border: 1px solid "
                                       "rgba(%1,%2,%3,%4); border-radius: 20px; }")
                            .arg(border.red())
                            .arg(border.green())
                            .arg(border.blue())
                            .arg(border.alphaF(), 0, 'f', 2));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(new ShowcaseSymbol(symbol, accent, card));
    top->addWidget(showcaseLabel(status.of(playable), card, "showcase-soon", true, accent), 1);
    column->addLayout(top);
    column->addWidget(showcaseLabel(title, card, "showcase-title", true));
    column->addWidget(showcaseLabel(line, card, "showcase-line", false, QColor(0xC1, 0xBD, 0xD7)));
    if (!items.isEmpty()) {
        auto* toggle = new QPushButton(explore, card);
        toggle->setObjectName(QStringLiteral("showcase-explore"));
        toggle->setCheckable(true);
        toggle->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; "
                                             "border: none; text-align: left; font-weight: bold; }")
                                  .arg(accent.name()));
        column->addWidget(toggle, 0, Qt::AlignLeft);
        auto* list = new QWidget(card);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const ShowcaseItem& item : items) {
            rows->addWidget(showcaseLabel(item.title, list, "showcase-item", true));
            rows->addWidget(showcaseLabel(item.summary + u'\n' + status.of(item.playable), list,
                                          "showcase-item-line", false, QColor(0xC1, 0xBD, 0xD7)));
        }
        list->hide();
        column->addWidget(list);
        QObject::connect(toggle, &QPushButton::toggled, list, &QWidget::setVisible);
    }
    column->addStretch(1);
    return card;
}

} // namespace

bool UpcomingLearningShowcase::sideBySideFor(int width, double textScale) {
    return width >= 640 && textScale < 1.5;
}

UpcomingLearningShowcase::UpcomingLearningShowcase(std::optional<QString> learnerName,
                                                   QString language, QWidget* parent)
    : QWidget(parent), afrikaans_(language == u"af") {
    setObjectName(QStringLiteral("upcoming-learning-showcase"));
    const bool af = afrikaans_;
    const auto tr = [af](const char* en, const char* afr) {
        return QString::fromUtf8(af ? afr : en);
    };
    const ArcadeV3Copy copy(af);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString heading = learnerName
                                ? tr("Learning adventures for ", "Leeravonture vir ") + *learnerName
                                : tr("Next in your Arcade", "Volgende in jou Arcade");
    title_ = showcaseLabel(heading, this, "showcase-heading", true);
    QFont big = title_->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    title_->setFont(big);
    column->addWidget(title_);

    const ShowcaseStatus status{tr("Coming soon", "Binnekort"), tr("Available", "Beskikbaar")};
    const auto explore = [&](qsizetype n) -> QString {
        return tr("Explore the collection (", "Verken die versameling (") + QString::number(n) +
               u')';
    };
    const auto anyPlayable = [](const QList<ShowcaseItem>& items) {
        return std::any_of(items.begin(), items.end(),
                           [](const ShowcaseItem& i) { return i.playable; });
    };
    QList<ShowcaseItem> packs;
    for (const SkillPackDefinition& pack : skillPacks())
        packs.append({copy.pack(pack), copy.packSummary(pack), skillPackPlayable(pack)});
    QList<ShowcaseItem> checks;
    for (const ArcadeAssessmentDefinition& check : ArcadeAssessmentRepository::all())
        checks.append({check.title, check.description, check.playable()});
    // Get Ready for School plays as the arcade's readiness strands do.
    bool readyPlayable = false;
    for (const ArcadeSchoolStrand& strand : ArcadeHubPageRules::schoolStrands())
        for (const QString& id : strand.games)
            if (const ArcadeGameDefinition* game = ArcadeGameRepository::byId(id))
                readyPlayable = readyPlayable || game->playable();
    const bool packsPlayable = anyPlayable(packs);
    const bool checksPlayable = anyPlayable(checks);
    playable_ = packsPlayable || checksPlayable || readyPlayable;

    auto* holder = new QWidget(this);
    cards_ = new QBoxLayout(QBoxLayout::LeftToRight, holder);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(12);
    cards_->addWidget(
        showcaseCard(holder, QColor::fromRgba(0xFF8DE4CA), ArcadeSymbol::book, status,
                     packsPlayable, tr("Skill Packs", "Vaardigheidspakkette"),
                     tr("Themed adventures with games that build skills together.",
                        "Tema-avonture met speletjies wat saam aan ’n vaardigheid bou."),
                     packs, explore(packs.size())),
        1);
    cards_->addWidget(
        showcaseCard(holder, QColor::fromRgba(0xFFBCA9FF), ArcadeSymbol::globe, status,
                     checksPlayable, tr("Skill Checks", "Vaardigheidskontroles"),
                     tr("Short activities to explore practice and choose next steps.",
                        "Kort aktiwiteite om oefening te verken en volgende stappe te kies."),
                     checks, explore(checks.size())),
        1);
    cards_->addWidget(showcaseCard(holder, QColor::fromRgba(0xFFFFD78A), ArcadeSymbol::school,
                                   status, readyPlayable,
                                   tr("Get Ready for School", "Maak gereed vir skool"),
                                   tr("Explore foundation skills through playful practice.",
                                      "Verken grondslagvaardighede deur speelse oefening."),
                                   {}, QString()),
                      1);
    column->addWidget(holder);
    // Said only of a showcase the arcade plays nothing of.
    if (!playable_)
        column->addWidget(showcaseLabel(tr("Not available to play or purchase yet.",
                                           "Nog nie beskikbaar om te speel of te koop nie."),
                                        this, "showcase-closing", false, QColor(0xC1, 0xBD, 0xD7)));
    arrange();
}

QString UpcomingLearningShowcase::title() const {
    return title_->text();
}

QStringList UpcomingLearningShowcase::foldOuts() const {
    QStringList out;
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("showcase-explore")))
        out << b->text();
    return out;
}

void UpcomingLearningShowcase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void UpcomingLearningShowcase::arrange() {
    const bool side = sideBySideFor(width() > 0 ? width() : 1000, platform::textScaleFactor());
    if (side == sideBySide_ &&
        cards_->direction() == (side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom))
        return;
    sideBySide_ = side;
    cards_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

} // namespace tessaly::arcade
