#pragma once

#include "app/core/json.h"
#include "app/features/family_core/family_records.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace tessaly::family {

// The glyph of a family visual (`FamilyVisual::icon`, or "gaming", "book" and "star"), tinted
// in the colour, `size` logical pixels square at the screen's pixel ratio. A glyph whose file
// is missing draws as a plain dot, so a picture never fails.
QPixmap familyGlyph(const QString& icon, QColor colour, int size, double pixelRatio = 2.0);
QIcon familyGlyphIcon(const QString& icon, QColor colour);

// What a family picture shows for an item: the catalogue visual of its id, or a sky-blue
// placeholder for a home lesson or an arcade game, or an arcade practice game's artwork.
struct FamilyPictureContent {
    QString icon;
    QColor colour;
    QString imageAsset; // the practice game's artwork, else empty
    QString label;      // the picture's accessible name
    bool placeholder = false;
    bool practice = false;
};

// The circular picture of a reward, chore or planned activity; an empty activity is none.
class FamilyPicture : public QWidget {
    Q_OBJECT
public:
    FamilyPicture(QString visualId, FamilyPictureActivity activity = {}, bool chore = false,
                  int size = 64, QWidget* parent = nullptr);

    static FamilyPictureContent contentFor(const QString& visualId,
                                           const FamilyPictureActivity& activity, bool chore);
    const FamilyPictureContent& content() const { return content_; }
    int pictureSize() const { return size_; }
    // True while the practice artwork is shown instead of the glyph.
    bool showsArtwork() const { return !artwork_.isNull(); }

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPicture(QPainter& p) const;

    FamilyPictureContent content_;
    int size_;
    QImage artwork_;
};

struct FamilyVisualPromiseInput {
    QString title;        // may be empty
    QString callToAction; // "Get it", "Play", "Ask for it", as the caller translates it
    std::optional<qint64> amount;
    QString visualId;
    std::optional<QString> recipient;
    std::optional<QString> note;
    FamilyPictureActivity activity;
    bool chore = false;
};

// A chore or reward as the child will see it: recipient, picture, title, Raviz and the call
// to action, centred in a peach panel.
class FamilyVisualPromise : public QFrame {
    Q_OBJECT
public:
    explicit FamilyVisualPromise(FamilyVisualPromiseInput input, QWidget* parent = nullptr);
    // "+25 Raviz" for a chore, "25 Raviz" for a reward, "—" without an amount.
    static QString amountLine(std::optional<qint64> amount, bool chore);
};

// The panel that celebrates Raviz a child has just earned from the family; announced when
// shown. "Nice!" calls `onDone`.
class FamilyStarCelebration : public QFrame {
    Q_OBJECT
public:
    FamilyStarCelebration(int stars, std::function<void()> onDone, QWidget* parent = nullptr);
};

} // namespace tessaly::family
