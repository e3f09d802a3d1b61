/*
 * Draws the round pictures of family activities and the two cards that show Raviz amounts.
 * FamilyPicture settles everything at construction: contentFor picks icon, colour, artwork and
 * spoken label, the artwork is loaded, and painting then only reads the result. familyGlyph
 * recolours an icon from the asset bundle and keeps it in the pixmap cache; the pictures use it
 * when there is no artwork, and the celebration card uses it for its star. FamilyVisualPromise and
 * FamilyStarCelebration stack their lines in a column, put it in a ZovuPanel and take their
 * language once from the parent.
 */
#include "app/screens/family_kit/family_picture.h"

#include "app/features/family_visuals/family_picture_copy.h"
#include "app/features/family_visuals/family_visual_library.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/zovu_look.h"
#include "app/utils/student_asset_utils.h"

#include <QAccessible>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::family {

namespace {

// Makes a centred, wrapping label with its own size, weight and colour.
QLabel* pictureLabel(const QString& text, QWidget* parent, int pixelSize, int weight,
                     QColor colour) {
    auto* label = new QLabel(parent);
    // A title or a child's name may hold markup; it shows as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // The colour is set here as well as in the palette because a style sheet on a parent wins over
    // the palette, while the label's own sheet wins over the parent's.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    return label;
}

} // namespace

QPixmap familyGlyph(const QString& icon, QColor colour, int size, double pixelRatio) {
    // Rounds up to whole device pixels and never below one: a size of 51 at a ratio of 1.25 is
    // 63.75 and gives 64.
    const int pixels = std::max(1, int(std::ceil(size * pixelRatio)));
    const QString key =
        QStringLiteral("family-glyph:%1:%2:%3").arg(icon, colour.name(QColor::HexArgb)).arg(pixels);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage tinted(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The recolouring below goes by their alpha, so leftovers
    // would show as coloured specks.
    tinted.fill(Qt::transparent);
    QPainter p(&tinted);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage shape(
        QDir(utils::AssetManifestCache::bundleFolder()).filePath(FamilyVisual::iconAssetFor(icon)));
    // An icon that cannot be loaded becomes a centred dot of 40 percent of the width: from 30 to
    // 70 in an image of 100 pixels. The white is only a stencil for the colour below.
    if (shape.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(pixels * 0.3, pixels * 0.3, pixels * 0.4, pixels * 0.4));
    } else {
        p.drawImage(QRect(0, 0, pixels, pixels), shape);
    }
    // SourceIn fills with the colour only where something is already drawn, in proportion to its
    // alpha. The icon's own colours are lost and only its shape counts.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(tinted.rect(), colour);
    p.end();
    QPixmap pixmap = QPixmap::fromImage(tinted);
    // Tells Qt that the pixels are denser than the layout units, so 128 pixels at a ratio of 2 are
    // shown 64 wide.
    pixmap.setDevicePixelRatio(pixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon familyGlyphIcon(const QString& icon, QColor colour) {
    QIcon result;
    // Holds a single pixmap of 128 pixels, which QIcon scales down when a smaller size is asked
    // for.
    result.addPixmap(familyGlyph(icon, colour, 64, 2.0));
    return result;
}

// Works only from its arguments and the two catalogues. A lesson whose visual id is unknown gets
// the book icon, the sky colour and a general lesson label; with a known id it gets the visual's
// own icon and label on peach.
FamilyPictureContent FamilyPicture::contentFor(const QString& visualId,
                                               const FamilyPictureActivity& activity, bool chore) {
    QString game = activity.game;
    // The word game is stored under its old name in family activities.
    if (game == QStringLiteral("quandra"))
        game = QStringLiteral("hangman");
    // Null when the game is not known. A practice activity then keeps the gaming icon, has no
    // artwork and is called "Tessaly activity picture".
    const arcade::ArcadeGameDefinition* definition = arcade::ArcadeGameRepository::byId(game);
    const QString& kind = activity.kind;
    const bool practice = kind == QStringLiteral("arcade_practice");
    const bool inCatalogue = FamilyVisualLibrary::byId(visualId) != nullptr;
    const bool lesson = kind == QStringLiteral("lesson");
    const bool arcadeGame = kind == QStringLiteral("arcade");
    // Only lessons and arcade games become placeholders. A practice never does, as its kind is a
    // different one, and other kinds with an unknown id use what resolve returns.
    const bool placeholder = !inCatalogue && (lesson || arcadeGame);
    const FamilyVisual& visual = FamilyVisualLibrary::resolve(visualId, chore);

    FamilyPictureContent content;
    content.practice = practice;
    content.placeholder = placeholder;
    if (practice || (placeholder && arcadeGame))
        content.icon = QStringLiteral("gaming");
    else if (placeholder)
        content.icon = QStringLiteral("book");
    else
        content.icon = visual.icon;
    content.colour = QColor::fromRgba(placeholder ? zovu::kSky : zovu::kPeach);
    if (practice && definition)
        content.imageAsset = definition->imageAsset;
    if (practice)
        content.label = (definition ? definition->title : QStringLiteral("Tessaly activity")) +
                        QStringLiteral(" picture");
    else if (placeholder)
        content.label = lesson ? QStringLiteral("Tessaly lesson picture")
                               : QStringLiteral("Arcade activity picture");
    else
        content.label = visual.semantics();
    return content;
}

FamilyPicture::FamilyPicture(QString visualId, FamilyPictureActivity activity, bool chore, int size,
                             QWidget* parent)
    : QWidget(parent), content_(contentFor(visualId, activity, chore)), size_(std::max(1, size)) {
    setObjectName(QStringLiteral("family-picture"));
    setFixedSize(size_, size_);
    setAccessibleName(content_.label);
    if (!content_.imageAsset.isEmpty()) {
        // Decoded at twice the size so it stays sharp on dense screens; a missing or broken
        // file leaves the glyph in place.
        QImageReader reader(
            QDir(utils::AssetManifestCache::bundleFolder()).filePath(content_.imageAsset));
        // Reads the dimensions without decoding the whole image; they are not valid for a missing
        // file. The scaled size must be set before read: at size 92, an image of 800 by 400 is
        // decoded to 184 by 92.
        const QSize full = reader.size();
        if (full.isValid() && !full.isEmpty())
            reader.setScaledSize(full.scaled(size_ * 2, size_ * 2, Qt::KeepAspectRatio));
        artwork_ = reader.read();
    }
}

void FamilyPicture::paintEvent(QPaintEvent*) {
    // All it draws comes from its content and size: drawn once and copied, as a page of tiles
    // repaints them together.
    const QString key = QStringLiteral("family-picture:%1:%2:%3:%4")
                            .arg(content_.colour.rgba(), 0, 16)
                            .arg(content_.icon, content_.imageAsset)
                            .arg(int(artwork_.isNull()));
    paintShared(this, key, [this](QPainter& p) { paintPicture(p); });
}

void FamilyPicture::paintPicture(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The outline is 2 wide and centred on the edge of the circle, so half of it lies outside; the
    // inset of 1 keeps that half within the widget.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = content_.colour;
    fill.setAlphaF(0.16f);
    p.setPen(QPen(content_.colour, 2));
    p.setBrush(fill);
    p.drawEllipse(circle);
    if (!artwork_.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        // Fits the whole image into the square around the circle: at size 92 an artwork of 184 by
        // 92 is shown 90 by 45, with the pale fill visible above and below. The clip cuts off
        // corners that pass the circle.
        const QSizeF shown = QSizeF(artwork_.size()).scaled(circle.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), shown);
        target.moveCenter(circle.center());
        p.drawImage(target, artwork_);
        return;
    }
    // The glyph takes 55 percent of the size: 92 gives 50.6, rounded to 51.
    const int glyph = std::max(1, int(std::lround(size_ * 0.55)));
    const QPixmap pixmap = familyGlyph(content_.icon, content_.colour, glyph, devicePixelRatioF());
    QRectF target(0, 0, glyph, glyph);
    target.moveCenter(circle.center());
    // The source rectangle counts device pixels and the target layout units, so at a ratio of 2
    // all 102 pixels go into 51 units.
    p.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

QString FamilyVisualPromise::amountLine(std::optional<qint64> amount, bool chore) {
    // A chore of 25 reads "+25 Raviz" and a reward of 25 reads "25 Raviz". The dash stands for an
    // amount that is not given; a given zero is printed as 0.
    return (chore ? QStringLiteral("+") : QString()) +
           (amount ? QString::number(*amount) : QStringLiteral("—")) + QStringLiteral(" Raviz");
}

FamilyVisualPromise::FamilyVisualPromise(FamilyVisualPromiseInput input, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("family-visual-promise"));
    // Read once here, so the texts keep this language for the life of the card.
    const bool afrikaans = FamilyV3Copy::of(parent).isAfrikaans();
    const auto t = [afrikaans](const char* key) {
        return familyPictureText(QString::fromUtf8(key), afrikaans);
    };
    const QColor peach = QColor::fromRgba(zovu::kPeach);
    const QColor ink = QColor::fromRgba(zovu::kText);
    const QColor muted = QColor::fromRgba(zovu::kMuted);

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The name is put in after translation, so each language can place it where its sentence needs
    // it. Without a recipient the line is left out.
    if (input.recipient) {
        auto* recipient =
            pictureLabel(t("For {name}").replace(QStringLiteral("{name}"), *input.recipient), inner,
                         13, QFont::DemiBold, muted);
        recipient->setObjectName(QStringLiteral("family-visual-promise-recipient"));
        column->addWidget(recipient);
    }
    auto* picture = new FamilyPicture(input.visualId, input.activity, input.chore, 92, inner);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    // A given title is shown as it is, without translation; only the two fallback titles go
    // through it.
    const QString title =
        input.title.isEmpty() ? t(input.chore ? "Your chore" : "Your reward") : input.title;
    auto* titleLabel = pictureLabel(title, inner, 20, QFont::Bold, ink);
    titleLabel->setObjectName(QStringLiteral("family-visual-promise-title"));
    column->addWidget(titleLabel);
    if (input.note) {
        auto* note = pictureLabel(*input.note, inner, 14, QFont::Normal, muted);
        note->setObjectName(QStringLiteral("family-visual-promise-note"));
        column->addWidget(note);
    }
    auto* amount =
        pictureLabel(amountLine(input.amount, input.chore), inner, 18, QFont::Bold, peach);
    amount->setObjectName(QStringLiteral("family-visual-promise-amount"));
    column->addWidget(amount);
    auto* action = pictureLabel(input.callToAction, inner, 14, QFont::DemiBold, ink);
    action->setObjectName(QStringLiteral("family-visual-promise-action"));
    column->addWidget(action);

    // Given more height than it needs, the card keeps its lines together in the middle.
    column->insertStretch(0, 1);
    column->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZovuPanel(inner, peach, 18, this));
}

FamilyStarCelebration::FamilyStarCelebration(int stars, std::function<void()> onDone,
                                             QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("family-star-celebration"));
    const bool afrikaans = FamilyV3Copy::of(parent).isAfrikaans();
    const auto t = [afrikaans](const char* key) {
        return familyPictureText(QString::fromUtf8(key), afrikaans);
    };
    const QColor peach = QColor::fromRgba(zovu::kPeach);
    const QColor ink = QColor::fromRgba(zovu::kText);

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* star = new QLabel(inner);
    star->setObjectName(QStringLiteral("family-star-celebration-star"));
    star->setPixmap(familyGlyph(QStringLiteral("star"), peach, 64, 2.0));
    star->setAlignment(Qt::AlignHCenter);
    column->addWidget(star);
    // Kept in variables because the same texts are joined into the accessible name at the end.
    const QString headline = t("Challenge done!");
    const QString amount = QStringLiteral("+") + QString::number(stars) + QStringLiteral(" Raviz");
    const QString from = t("A reward from your family");
    column->addWidget(pictureLabel(headline, inner, 22, QFont::Bold, ink));
    auto* amountLabel = pictureLabel(amount, inner, 20, QFont::Bold, peach);
    amountLabel->setObjectName(QStringLiteral("family-star-celebration-amount"));
    column->addWidget(amountLabel);
    column->addWidget(pictureLabel(from, inner, 14, QFont::Normal, ink));
    auto* done = new QPushButton(t("Nice!"), inner);
    done->setObjectName(QStringLiteral("family-star-celebration-done"));
    // Where the family theme's style sheet applies, this property selects its outlined button in
    // place of the filled one.
    done->setFlat(true);
    done->setCursor(Qt::PointingHandCursor);
    // The callback is moved into the handler, which keeps it as long as the connection lives. It
    // may be empty. The card does not close itself on a click, so that is left to the callback.
    connect(done, &QPushButton::clicked, this, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    column->addWidget(done, 0, Qt::AlignHCenter);

    // Given more height than it needs, the card keeps its lines together in the middle.
    column->insertStretch(0, 1);
    column->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZovuPanel(inner, peach, 18, this));
    // A live region: the panel's name carries the news, announced once it is on screen.
    setAccessibleName(headline + QLatin1Char(' ') + amount + QStringLiteral(". ") + from);
    // A zero timer fires once control is back in the event loop, after the constructor and the
    // caller's own set-up. Passing this as context cancels it if the card is deleted first.
    QTimer::singleShot(0, this, [this] {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    });
}

} // namespace tessaly::family
