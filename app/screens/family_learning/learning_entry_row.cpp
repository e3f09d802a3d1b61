/*
 * Builds the tappable rows that stand for learning content, and the rounded game pictures that can
 * be placed in them. An entry is first mapped to a game id, the id becomes a picture widget, and a
 * caller may hand such a widget to the row as its leading part. The row is a button filled by a
 * single panel: everything inside lets the mouse through, so the button itself takes the clicks,
 * while the panel supplies the size. The tap callback decides both whether the row is enabled and
 * what a click does.
 */
#include "app/screens/family_learning/learning_entry_row.h"

#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/gamification/arcade/widgets/kid_game_library.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// A picture drawn cropped to its box with rounded corners.
class LearningTileLabel : public QWidget {
public:
    LearningTileLabel(QPixmap picture, int width, int height) : picture_(std::move(picture)) {
        setFixedSize(width, height);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        p.setClipPath(clip);
        if (picture_.isNull()) {
            p.fillRect(rect(), QColor::fromRgba(zovu::kLavender).darker(260));
            return;
        }
        // Scales the picture until it covers the box, then centres it so the overflow is cut
        // evenly. A 160×120 picture in a 56×56 box grows to about 74.7×56 and starts near x =
        // -9.3; the clip path hides both sides.
        const QSizeF s =
            QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(),
                            s.height());
        p.drawPixmap(target, picture_, QRectF(picture_.rect()));
    }

private:
    QPixmap picture_;
};

} // namespace

// A pack that is unknown or has no activities falls through to the id tests, which ignore kind,
// and ends at the last return, so an unknown id still gets a game.
QString learningEntryGame(const QString& kind, const QString& id) {
    if (kind == u"pack")
        if (const arcade::SkillPackDefinition* pack = arcade::skillPackById(id))
            if (!pack->activities.isEmpty())
                return pack->activities.first();
    if (id == u"quick_reading_check")
        return QStringLiteral("story_detective");
    if (id == u"memory_check")
        return QStringLiteral("cargo_recall");
    if (id == u"attention_profile")
        return QStringLiteral("space_radar");
    return QStringLiteral("meteor_maths");
}

QWidget* learningTilePicture(const QString& gameId, int width, int height, int decodeWidth) {
    // Decoded once per picture and size by the bundle's cache; drawn at the row's size.
    const QPixmap picture =
        bits::bundlePixmap(arcade::KidGameTile::art(gameId), decodeWidth * 3 / 4);
    auto* tile = new LearningTileLabel(picture, width, height);
    tile->setObjectName(QStringLiteral("learning-tile-") + gameId);
    return tile;
}

LearningEntryRow::LearningEntryRow(LearningEntryRowLook look, std::function<void()> onTap,
                                   QWidget* parent)
    : QAbstractButton(parent), title_(look.title), subtitle_(look.subtitle) {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    if (look.leading)
        row->addWidget(look.leading, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(look.title);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("learning-entry-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* subtitle = new QLabel(look.subtitle);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    subtitle->setObjectName(QStringLiteral("learning-entry-subtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    if (!look.trailing.isEmpty()) {
        auto* end = new QLabel(look.trailing);
        end->setObjectName(QStringLiteral("learning-entry-trailing"));
        row->addWidget(end, 0, Qt::AlignVCenter);
    }
    // Must come after the layouts are filled and nested: the labels become children of inner only
    // once texts joins row, and findChildren sees just the children present now. It searches
    // recursively, so widgets inside the leading one are covered too.
    for (QWidget* w : inner->findChildren<QWidget*>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* panel = new ZovuPanel(
        inner, look.accent.isValid() ? look.accent : QColor::fromRgba(zovu::kLavender), 14);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both size hints dereference this pointer, so it has to be set before a layout asks the row
    // for its size.
    panel_ = panel;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panel);
    setAccessibleName(look.title + QStringLiteral(". ") + look.subtitle);
    // An empty callback leaves the row disabled, with the plain arrow cursor and no click
    // connection.
    setEnabled(bool(onTap));
    setCursor(onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

QSize LearningEntryRow::sizeHint() const {
    // The column around the panel has no margins, so the panel's hint is the row's hint; margins
    // added there would have to be added here as well.
    return panel_->sizeHint();
}

QSize LearningEntryRow::minimumSizeHint() const {
    return panel_->minimumSizeHint();
}

void LearningEntryRow::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(zovu::kSky), 2));
    // The 2-pixel pen is centred on its path, so the 1-pixel inset keeps the outer half of the
    // focus ring inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 18, 18);
}

} // namespace tessaly::family
