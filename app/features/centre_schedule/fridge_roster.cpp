/*
 * Builds the printable weekly roster of a group of learners as PDF bytes.
 * buildParentFridgeRoster() loads the fonts and the required backdrop, then starts the logo,
 * avatar and badge loads together; these may fail without stopping the roster. Their results go
 * into one Learner per student, along with the lessons filtered and sorted for the week.
 * RosterPainter then draws up to three learners at a time, from the header down to the footer, and
 * measures blocks before drawing them so that page breaks fall between them. The sources passed in
 * decide where pictures and badges come from.
 */
#include "app/features/centre_schedule/fridge_roster.h"

#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/core/http/http_transport.h"
#include "app/db_helper/db_helper.h"
#include "app/features/documents/pdf_pages.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/player_honours.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/utils/avatar_assets.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace tessaly::centre_schedule {

using documents::PdfPages;

namespace {

const QColor kInk(0x21, 0x1B, 0x40);
const QColor kMuted(0xD5, 0xCF, 0xEA);
const QColor kGold(0xFF, 0xD7, 0x82);
const QColor kRule(0x56, 0x50, 0x74);
const QColor kDayEven(0x27, 0x22, 0x3F); // Monday, Wednesday, Friday, Sunday
const QColor kDayOdd(0x30, 0x2A, 0x4F);  // Tuesday, Thursday, Saturday
const QColor kWhite(Qt::white);
// Indexed by a learner's place on the page, for the card and for the table column alike, so both
// show the same colour.
const QColor kAccents[] = {QColor(0xC4, 0xB0, 0xFF), QColor(0x9B, 0xE7, 0xCF),
                           QColor(0xFF, 0xBA, 0xA0)};

const QString kImageUnavailable = QStringLiteral("Image unavailable");
// Pictures go into the document at this resolution, whatever their own.
constexpr double kPictureDpi = 200;
// Also the modulus for kAccents, which has three entries: a larger value needs as many accents, or
// the index runs past the array.
constexpr int kPerPage = 3;

// The weekday names stay English on every roster.
const char* const kDayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

// The three faces come from the set and are kept beside it. RosterPainter refers to this struct,
// so it has to outlive the drawing.
struct RosterFonts {
    documents::PdfFontSet set;
    QFont kids;
    QFont regular;
    QFont bold;
};

// One student with everything the drawing needs already resolved: the week is filtered and sorted,
// the avatar is scaled to its box, and the badges are titles, not codes.
struct Learner {
    ParentScheduleStudent student;
    QList<ParentCentreLesson> week;
    std::optional<QImage> avatar;
    QStringList badges;
};

QString fontPath(const QString& bundle, const char* asset) {
    return QDir(bundle).filePath(QString::fromLatin1(asset));
}

// The file's content when its real path lies inside the folder; throws otherwise.
QByteArray readInside(const QString& folder, const QString& path) {
    // canonicalFilePath() resolves links and ".." and is empty for a path that does not exist, so
    // a missing file is refused by the same check as one outside the folder.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    // The added slash makes the match end at a folder name: with the root "/data/app", the path
    // "/data/app2/x.png" does not pass.
    if (root.isEmpty() || real.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        throw TessalyException(kImageUnavailable);
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly))
        throw TessalyException(kImageUnavailable);
    return file.readAll();
}

// Plain http counts as a web address too, so that _imageBytes() refuses it as one and does not go
// on to treat it as a local path.
bool isWebAddress(const QString& reference) {
    return reference.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ||
           reference.startsWith(QLatin1String("http:"), Qt::CaseInsensitive);
}

// Holds the transport until its request has ended, also when nobody waits any more.
QCoro::Task<http::HttpResponse> sendHeld(std::shared_ptr<http::HttpTransport> transport,
                                         http::HttpRequest request) {
    auto sending = transport->send(std::move(request));
    http::HttpResponse response = co_await std::move(sending);
    co_return response;
}

// Gets the picture's bytes, or throws when there is no transport, the answer is not 200 or the
// time runs out. The parameters are taken by value, so they live as long as the suspended
// coroutine.
QCoro::Task<QByteArray> fetchPicture(QUrl url, FridgeRosterSources sources) {
    if (!sources.makeTransport)
        throw TessalyException(kImageUnavailable);
    http::HttpRequest request;
    request.method = QStringLiteral("GET");
    request.path = url.toString(QUrl::FullyEncoded);
    request.responseType = http::ResponseType::Bytes;
    request.timeouts.connect = sources.limit;
    request.timeouts.send = sources.limit;
    request.timeouts.receive = sources.limit;
    auto held = sendHeld(sources.makeTransport(), std::move(request));
    // The request's own limits apply to connecting, sending and receiving one by one. With a limit
    // of 5 seconds those could add up to 15, so the whole request is held to the limit once more.
    auto limited = async::withTimeout(std::move(held), sources.limit, QStringLiteral("picture"));
    const http::HttpResponse response = co_await std::move(limited);
    if (response.statusCode != 200)
        throw TessalyException(kImageUnavailable);
    QByteArray bytes = response.raw;
    co_return bytes;
}

// A missing source, an error and a timeout all end in an empty set. The card then shows its text
// for a learner without badges, and the roster is still made.
QCoro::Task<QSet<QString>> earnedCodes(QString slug, FridgeRosterSources sources) {
    QSet<QString> codes;
    try {
        if (!sources.achievementCodes)
            co_return codes;
        auto reading = sources.achievementCodes(slug);
        auto limited =
            async::withTimeout(std::move(reading), sources.limit, QStringLiteral("achievements"));
        codes = co_await std::move(limited);
    } catch (...) {
        codes.clear();
    }
    co_return codes;
}

// Sets no time limit and lets errors through: _loadRosterAvatar() catches them, and
// _optionalAvatar() limits the time. The store is a local of the coroutine, so it stays alive
// while the reading is awaited.
QCoro::Task<std::optional<QString>> equippedAvatarPath(QString slug) {
    arcade::RazurStoreLinks links;
    links.database = &db::DBHelper::instance();
    links.accounts = &gamification::RewardAccountStore::instance();
    links.cloud = &arcade::ArcadeCloudService::instance();
    arcade::RazurStore store(slug, links);
    auto reading = store.readAppearance();
    const arcade::DodarAderur wallet = co_await std::move(reading);
    std::optional<QString> path = wallet.selected(arcade::CosmeticKind::avatar).assetPath;
    co_return path;
}

QCoro::Task<QSet<QString>> localAchievementCodes(QString slug) {
    auto reading = db::DBHelper::instance().getAchievementCodes(slug);
    QSet<QString> codes = co_await std::move(reading);
    co_return codes;
}

// ---- drawing ------------------------------------------------------------------------------

double pixelsFor(double points) {
    // A point is 1/72 inch, so 40 points at 200 dpi are 111.1, rounded to 111 pixels. The floor of
    // 1 keeps a very thin box from asking for an image without pixels.
    return std::max(1.0, std::round(points * kPictureDpi / 72.0));
}

// The middle of the picture with the box's proportions, at its own resolution.
QImage croppedTo(const QImage& picture, QSizeF box) {
    if (picture.isNull() || box.isEmpty())
        return {};
    // The larger ratio makes the picture cover the box on both axes. A 400 by 200 picture for a 40
    // by 40 box has the ratios 0.1 and 0.2; with 0.2 the part is 200 by 200 and starts at x 100, y
    // 0.
    const double scale = std::max(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF part(box.width() / scale, box.height() / scale);
    const QRectF source((picture.width() - part.width()) / 2,
                        (picture.height() - part.height()) / 2, part.width(), part.height());
    return picture.copy(source.toAlignedRect());
}

// The same at the document's resolution for a box of that many points.
QImage covering(const QImage& picture, QSizeF box) {
    const QImage cropped = croppedTo(picture, box);
    if (cropped.isNull())
        return {};
    // The crop was widened to whole pixels, so its proportions can be slightly off the box's.
    // Ignoring them here gives exactly the pixel size asked for.
    return cropped.scaled(int(pixelsFor(box.width())), int(pixelsFor(box.height())),
                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The whole picture inside the box, centred: where it goes and the picture at that size.
std::pair<QRectF, QImage> fitting(const QImage& picture, const QRectF& box) {
    // An empty result carries a null image, which the caller has to test before drawing.
    if (picture.isNull() || box.isEmpty())
        return {};
    // The smaller ratio keeps the whole picture inside. A 400 by 200 logo in a 40 by 40 box is
    // scaled by 0.1 to 40 by 20, with 10 points left free above and below.
    const double scale = std::min(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF size(picture.width() * scale, picture.height() * scale);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    const QImage scaled =
        picture.scaled(int(pixelsFor(size.width())), int(pixelsFor(size.height())),
                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {target, scaled};
}

void fillEllipse(PdfPages& pages, const QRectF& box, const QColor& colour) {
    QPainter* p = pages.painter();
    if (!p)
        return;
    p->save();
    p->setPen(Qt::NoPen);
    p->setBrush(colour);
    p->drawEllipse(box);
    p->restore();
}

// Narrows the clip that is already set, so callers save the painter before and restore it
// afterwards. The painter must not be null; both callers check that first.
void clipToOval(QPainter* p, const QRectF& box) {
    QPainterPath oval;
    oval.addEllipse(box);
    p->setClipPath(oval, Qt::IntersectClip);
}

// Empty text takes no room, so what follows moves up. Other text gets at least one line of the
// font, even if its measured box is lower.
double textHeight(const PdfPages& pages, const QFont& font, const QString& text, double width) {
    if (text.isEmpty())
        return 0;
    return std::max(pages.lineHeight(font), pages.measure(font, text, width).height());
}

// Names from outside (a learner's, a centre's, a teaching space's) keep to two lines of their box.
constexpr int kNameLines = 2;

// The counterpart of textHeight() for names that drawName() draws. Both use kNameLines, so the
// measured height and the drawn text stay in step; a different line count in one would leave a gap
// or cut the name.
double nameHeight(const PdfPages& pages, const QFont& font, const QString& name, double width) {
    if (name.isEmpty())
        return 0;
    return std::max(pages.lineHeight(font), pages.outsideHeight(font, name, width, kNameLines));
}

void drawName(PdfPages& pages, const QRectF& box, const QFont& font, const QColor& colour,
              const QString& name) {
    pages.outsideText(box, font, colour, name, Qt::AlignLeft, kNameLines);
}

// Gives the letter shown in place of a missing avatar. A first character outside the basic plane
// takes two QChars, and taking one would leave half a character. A blank name gives "?".
QString initialOf(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length);
}

// Draws one group of learners, with each section starting where the last one left pages.y(), so
// the order of the calls in page() is the layout. It keeps references to its four arguments, which
// must outlive it. days_ and compact_ are set anew by every page() call and are valid only after
// it has begun.
class RosterPainter {
public:
    RosterPainter(const RosterFonts& fonts, const ParentScheduleBranding& branding,
                  const QString& centreName, const std::optional<fridge::RosterLogo>& logo)
        : fonts_(fonts), branding_(branding), centreName_(centreName), logo_(logo) {}

    void page(PdfPages& pages, const QList<const Learner*>& learners) {
        // Days are counted from 0 for Monday, while dayOfWeek() starts at 1, hence the minus one
        // below. Monday to Friday have a row even without lessons. Saturday, 5, and Sunday, 6, get
        // one when a learner of this group has a lesson then, so two groups can have different
        // rows.
        days_ = {0, 1, 2, 3, 4};
        for (int day : {5, 6}) {
            const bool used =
                std::any_of(learners.begin(), learners.end(), [day](const Learner* l) {
                    return std::any_of(l->week.begin(), l->week.end(), [day](const auto& lesson) {
                        return lesson.day.dayOfWeek() - 1 == day;
                    });
                });
            if (used)
                days_.append(day);
        }
        // One weekend row is enough to switch to the smaller title, gaps and cell padding, which
        // make room for it.
        compact_ = days_.size() >= 6;
        header(pages);
        titles(pages);
        // cards() divides the width by the number of learners, so it must not run for an empty
        // group. The table has its own form for that case.
        if (!learners.isEmpty())
            cards(pages, learners);
        table(pages, learners);
        contact(pages);
        footer(pages);
    }

private:
    QFont kids(double size) const { return documents::sized(fonts_.kids, size); }
    QFont regular(double size) const { return documents::sized(fonts_.regular, size); }
    QFont bold(double size) const { return documents::sized(fonts_.bold, size); }
    double gap() const { return compact_ ? 12 : 20; }

    void header(PdfPages& pages) {
        const QString tagline = QStringLiteral("LEARN. PLAY. GROW.");
        const QFont tagFont = regular(8);
        const double tagWidth = pages.textWidth(tagFont, tagline) + 1;
        const double logoSide = 54;
        const double textLeft = pages.left() + (logo_ ? logoSide + 12 : 0);
        // The names get what the logo, the tagline and a gap of 8 points leave over. The minimum
        // of 40 keeps the width positive when little is left.
        const double textWidth =
            std::max(40.0, pages.left() + pages.width() - textLeft - tagWidth - 8);
        const QFont brandFont = kids(14);
        const QFont nameFont = kids(20);
        const double brandHeight = nameHeight(pages, brandFont, branding_.centreName, textWidth);
        const double centreHeight = nameHeight(pages, nameFont, centreName_, textWidth);
        const double column = brandHeight + centreHeight;
        // The row is as high as its tallest part, and the logo, the two names and the tagline are
        // each centred in it.
        const double rowHeight =
            std::max({logo_ ? logoSide : 0.0, column, pages.lineHeight(tagFont)});
        // Asked for before y is read, because a page break moves y. Reading it first would place
        // the header by the old page's position.
        pages.ensure(rowHeight);
        const double top = pages.y();
        if (logo_) {
            const QRectF circle(pages.left(), top + (rowHeight - logoSide) / 2, logoSide, logoSide);
            fillEllipse(pages, circle, kWhite);
            // Seven points on each side turn the white circle of 54 into a box of 40 for the logo,
            // which leaves a white rim around it.
            drawLogo(pages, circle.adjusted(7, 7, -7, -7));
        }
        double y = top + (rowHeight - column) / 2;
        drawName(pages, QRectF(textLeft, y, textWidth, brandHeight), brandFont, kGold,
                 branding_.centreName);
        y += brandHeight;
        drawName(pages, QRectF(textLeft, y, textWidth, centreHeight), nameFont, kWhite,
                 centreName_);
        const double tagHeight = pages.lineHeight(tagFont);
        pages.text(QRectF(pages.left() + pages.width() - tagWidth,
                          top + (rowHeight - tagHeight) / 2, tagWidth, tagHeight),
                   tagFont, kMuted, tagline, Qt::AlignRight | Qt::AlignTop);
        // Set outright, as the names have been drawn at positions of their own and the logo may
        // reach lower than they do.
        pages.setY(top + rowHeight);
    }

    void drawLogo(PdfPages& pages, const QRectF& box) {
        QPainter* p = pages.painter();
        if (!p)
            return;
        p->save();
        clipToOval(p, box);
        // _optionalLogo() fills either the drawing or the image. The drawing is rendered straight
        // onto the page, while an image is first scaled for the box by fitting().
        if (!logo_->svg.isEmpty()) {
            QSvgRenderer drawing(logo_->svg);
            drawing.setAspectRatioMode(Qt::KeepAspectRatio);
            drawing.render(p, box);
        } else {
            const auto [target, picture] = fitting(logo_->image, box);
            if (!picture.isNull())
                p->drawImage(target, picture);
        }
        p->restore();
    }

    void titles(PdfPages& pages) {
        pages.space(gap());
        const QString title = QStringLiteral("Our reading week");
        const QString subtitle =
            QStringLiteral("Little readers. Big adventures. Every single week.");
        const QFont titleFont = kids(compact_ ? 34 : 40);
        const QFont subFont = regular(12);
        const double w = pages.width();
        const double titleHeight = textHeight(pages, titleFont, title, w);
        const double subHeight = textHeight(pages, subFont, subtitle, w);
        // Title, gap and subtitle are asked for as one block, so a page break can't part them.
        pages.ensure(titleHeight + 3 + subHeight);
        pages.text(QRectF(pages.left(), pages.y(), w, titleHeight), titleFont, kGold, title);
        pages.space(titleHeight + 3);
        pages.text(QRectF(pages.left(), pages.y(), w, subHeight), subFont, kMuted, subtitle);
        pages.space(subHeight + gap());
    }

    // A badge title with its box, relative to the corner of the chip area. cards() uses the same
    // layout for measuring and, moved into place, for drawing.
    struct Chip {
        QRectF box;
        QString title;
    };

    // The badge chips of a card laid out from (0, 0) over the width.
    QList<Chip> chips(const PdfPages& pages, const QStringList& titles, double width) const {
        const QFont font = bold(8);
        const double h = pages.lineHeight(font) + 8;
        QList<Chip> placed;
        double x = 0, y = 0;
        for (const QString& t : titles) {
            // The 12 points are the padding of 6 on either side that cards() takes off again, plus
            // one to spare. A title wider than the card is held to the card's width.
            const double w = std::min(width, pages.textWidth(font, t) + 12 + 1);
            // A chip at the start of a row stays there however wide it is, so no empty row arises.
            // With a width of 150 and chips of 80, 60 and 50, the second starts at 84 and ends at
            // 144; the third would run from 148 to 198 and so opens a new row.
            if (x > 0 && x + w > width) {
                x = 0;
                y += h + 4;
            }
            placed.append({QRectF(x, y, w, h), t});
            x += w + 4;
        }
        return placed;
    }

    void cards(PdfPages& pages, const QList<const Learner*>& learners) {
        const int n = int(learners.size());
        // The gaps of 10 points lie between cards, one fewer than there are cards. For a width of
        // 530 and three learners that is (530 - 20) / 3 = 170 a card, with 146 inside the padding
        // and 91 for the name beside the picture.
        const double cardWidth = (pages.width() - 10 * (n - 1)) / n;
        const double inner = cardWidth - 24;
        const QFont nameFont = bold(17);
        const QFont headFont = bold(8);
        const QFont emptyFont = regular(9);
        const QString emptyText = QStringLiteral("My next adventure starts here!");
        const QString headText = QStringLiteral("MY ACHIEVEMENTS");
        const double nameWidth = std::max(20.0, inner - 46 - 9);
        // A first pass finds the tallest content, so that all cards of the row get the same height
        // and the page break is settled before anything is drawn.
        double content = 0;
        for (const Learner* l : learners) {
            const double top =
                std::max(46.0, nameHeight(pages, nameFont, l->student.name, nameWidth));
            double badges = textHeight(pages, emptyFont, emptyText, inner);
            if (!l->badges.isEmpty()) {
                const QList<Chip> placed = chips(pages, l->badges, inner);
                // Chips are placed row by row with equal heights, so the last one reaches lowest.
                // The list must not be empty here, since last() needs an element.
                badges = placed.last().box.bottom();
            }
            // These gaps repeat the steps by which the second pass moves down the card. A change
            // to one has to be made in the other, or the content outgrows the card.
            content = std::max(content, top + 10 + pages.lineHeight(headFont) + 6 + badges);
        }
        const double height = content + 24;
        pages.ensure(height);
        const double y = pages.y();
        for (int i = 0; i < n; ++i) {
            const Learner& l = *learners[i];
            const QColor accent = kAccents[i % kPerPage];
            const QRectF card(pages.left() + i * (cardWidth + 10), y, cardWidth, height);
            pages.fill(card, kInk, 16);
            pages.frame(card, accent, 1, 16);
            const double x = card.left() + 12;
            double at = card.top() + 12;
            const double shownHeight = nameHeight(pages, nameFont, l.student.name, nameWidth);
            const double rowHeight = std::max(46.0, shownHeight);
            // When the name needs more than the 46 points of the disc, the disc is centred against
            // it; otherwise the name is centred against the disc.
            const QRectF disc(x, at + (rowHeight - 46) / 2, 46, 46);
            avatar(pages, disc, l, accent);
            drawName(pages,
                     QRectF(x + 46 + 9, at + (rowHeight - shownHeight) / 2, nameWidth, shownHeight),
                     nameFont, accent, l.student.name);
            at += rowHeight + 10;
            const double headHeight = pages.lineHeight(headFont);
            pages.text(QRectF(x, at, inner, headHeight), headFont, kGold, headText);
            at += headHeight + 6;
            if (l.badges.isEmpty()) {
                pages.text(QRectF(x, at, inner, textHeight(pages, emptyFont, emptyText, inner)),
                           emptyFont, kMuted, emptyText);
                continue;
            }
            const QFont chipFont = bold(8);
            for (const Chip& chip : chips(pages, l.badges, inner)) {
                const QRectF box = chip.box.translated(x, at);
                pages.fill(box, accent, 7);
                pages.text(box.adjusted(6, 4, -6, -4), chipFont, kInk, chip.title,
                           Qt::AlignLeft | Qt::AlignTop);
            }
        }
        // The cards stand side by side from one y, so the position moves on once, after the last.
        pages.setY(y + height);
    }

    void avatar(PdfPages& pages, const QRectF& disc, const Learner& l, const QColor& accent) {
        fillEllipse(pages, disc, accent);
        // The inset leaves a ring of 3 points in the accent colour. Of the 46 points 40 remain,
        // the size to which buildParentFridgeRoster() scales the avatars; the two have to change
        // together.
        const QRectF inside = disc.adjusted(3, 3, -3, -3);
        if (l.avatar) {
            QPainter* p = pages.painter();
            if (!p)
                return;
            p->save();
            clipToOval(p, inside);
            p->drawImage(inside, *l.avatar);
            p->restore();
            return;
        }
        pages.text(disc, bold(24), kInk, initialOf(l.student.name), Qt::AlignCenter);
    }

    // One line of a cell with the space that follows it. A line marked as a name is limited to two
    // lines by nameHeight() and drawName(); the others wrap as far as they need. The braces that
    // create these lines rely on the order of the fields.
    struct CellLine {
        QString text;
        QFont font;
        QColor colour;
        double after = 0;
        // A name from outside: drawn as one.
        bool name = false;
    };

    QList<CellLine> cellLines(const Learner& l, int day, const QColor& accent, int learners) const {
        QList<CellLine> lines;
        for (const ParentCentreLesson& lesson : l.week) {
            if (lesson.day.dayOfWeek() - 1 != day)
                continue;
            // With three learners the columns are narrower, so the time is set smaller.
            lines.append({lesson.slot, bold(learners == 3 ? 12 : 15), accent, 0});
            // A lesson at home shows that in place of the teaching space, whatever the case of the
            // target. If the space has no name, the time stands alone.
            const QString under = lesson.target.toLower() == QLatin1String("home")
                                      ? QStringLiteral("At home")
                                      : lesson.teachingSpaceName;
            if (!under.isEmpty())
                lines.append({under, regular(8), kMuted, 0, true});
            // The gap goes to whichever line came last for this lesson, the place or the time, so
            // it separates lessons and not a time from its place.
            lines.last().after = 3;
        }
        // A dash marks a free day and gives the cell a line, so the list returned is not empty.
        if (lines.isEmpty())
            lines.append({QStringLiteral("—"), regular(11), kMuted, 0});
        return lines;
    }

    static double lineHeight(const PdfPages& pages, const CellLine& line, double width) {
        return line.name ? nameHeight(pages, line.font, line.text, width)
                         : textHeight(pages, line.font, line.text, width);
    }

    double linesHeight(const PdfPages& pages, const QList<CellLine>& lines, double width) const {
        double h = 0;
        for (const CellLine& line : lines)
            h += lineHeight(pages, line, width) + line.after;
        return h;
    }

    // Moves down by the same lineHeight() and after that linesHeight() adds up, so lines drawn at
    // the measured width fill exactly the height reserved for them.
    void drawLines(PdfPages& pages, const QList<CellLine>& lines, double x, double y,
                   double width) {
        for (const CellLine& line : lines) {
            const double h = lineHeight(pages, line, width);
            if (line.name)
                drawName(pages, QRectF(x, y, width, h), line.font, line.colour, line.text);
            else
                pages.text(QRectF(x, y, width, h), line.font, line.colour, line.text);
            y += h + line.after;
        }
    }

    void table(PdfPages& pages, const QList<const Learner*>& learners) {
        pages.space(gap());
        const QFont headingFont = bold(10);
        const double headingHeight = pages.lineHeight(headingFont);
        // The extra 60 points ask for some room below the heading, so that it does not stand alone
        // at the foot of a page.
        pages.ensure(headingHeight + 9 + 60);
        pages.text(QRectF(pages.left(), pages.y(), pages.width(), headingHeight), headingFont,
                   kGold, QStringLiteral("OUR WEEKLY MISSIONS"));
        pages.space(headingHeight + 9);

        const int n = int(learners.size());
        const double first = 83;
        // The day column takes 83 points and the learners share the rest: at a width of 533, three
        // get 150 each. Counting at least one column avoids a division by zero and leaves a place
        // for the lessons column of a group without learners.
        const double column = (pages.width() - first) / std::max(1, n);
        QList<double> widths{first};
        for (int i = 0; i < std::max(1, n); ++i)
            widths.append(column);

        // The heading row.
        QList<CellLine> headCells{{QStringLiteral("DAY"), bold(10), kMuted, 0}};
        // Keeps headCells as long as widths, which is read with the same index: the day column and
        // one more.
        if (n == 0)
            headCells.append({QStringLiteral("LESSONS"), regular(11), kWhite, 0});
        for (int i = 0; i < n; ++i)
            headCells.append(
                {learners[i]->student.name, bold(12), kAccents[i % kPerPage], 0, true});
        double headHeight = 0;
        // The padding is 10 points on every side, so it comes off the width before measuring and
        // is added to the height after it.
        for (int c = 0; c < headCells.size(); ++c)
            headHeight = std::max(headHeight, lineHeight(pages, headCells[c], widths[c] - 20) + 20);
        // Reads the position at the time of the call, as it is drawn again after each page break
        // within the table.
        const auto drawHead = [&] {
            double x = pages.left();
            const double y = pages.y();
            pages.fill(QRectF(x, y, pages.width(), headHeight), kInk);
            for (int c = 0; c < headCells.size(); ++c) {
                drawLines(pages, {headCells[c]}, x + 10, y + 10, widths[c] - 20);
                pages.frame(QRectF(x, y, widths[c], headHeight), kRule, 0.5);
                x += widths[c];
            }
            pages.space(headHeight);
        };

        const double dayPadY = compact_ ? 9 : 16;
        const double cellPad = compact_ ? 8 : 11;
        struct Row {
            int day;
            QList<QList<CellLine>> cells;
            double height;
        };
        // All rows are measured before the first is drawn, because the table's start needs the
        // height of the first row.
        QList<Row> rows;
        for (int day : days_) {
            Row row{day, {}, 0};
            const QFont dayFont = bold(11);
            row.height =
                textHeight(pages, dayFont, QString::fromLatin1(kDayNames[day]), first - 20) +
                2 * dayPadY;
            if (n == 0)
                row.cells.append({{QStringLiteral("—"), regular(11), kWhite, 0}});
            for (int i = 0; i < n; ++i)
                row.cells.append(cellLines(*learners[i], day, kAccents[i % kPerPage], n));
            // A row is as high as its tallest cell, counting the day's name. widths has the day
            // column at 0, so cell c lies in widths[c + 1].
            for (int c = 0; c < row.cells.size(); ++c)
                row.height = std::max(
                    row.height,
                    linesHeight(pages, row.cells[c], widths[c + 1] - 2 * cellPad) + 2 * cellPad);
            rows.append(row);
        }

        // Holds the heading row and the first day together, so a page can't end with a heading
        // that has no row under it.
        pages.ensure(headHeight + (rows.isEmpty() ? 0 : rows.first().height));
        drawHead();
        for (const Row& row : rows) {
            // A true result means a new page has begun, and the names have to head the columns
            // there too. y is read after this, since both calls move it.
            if (pages.ensure(row.height))
                drawHead();
            const double y = pages.y();
            // The shade follows the weekday, not the row's place, so a day looks the same on every
            // page.
            const QColor fill = row.day % 2 == 0 ? kDayEven : kDayOdd;
            pages.fill(QRectF(pages.left(), y, pages.width(), row.height), fill);
            double x = pages.left();
            drawLines(pages, {{QString::fromLatin1(kDayNames[row.day]), bold(11), kWhite, 0}},
                      x + 10, y + dayPadY, first - 20);
            pages.frame(QRectF(x, y, first, row.height), kRule, 0.5);
            x += first;
            for (int c = 0; c < row.cells.size(); ++c) {
                drawLines(pages, row.cells[c], x + cellPad, y + cellPad,
                          widths[c + 1] - 2 * cellPad);
                pages.frame(QRectF(x, y, widths[c + 1], row.height), kRule, 0.5);
                x += widths[c + 1];
            }
            pages.space(row.height);
        }
    }

    void contact(PdfPages& pages) {
        pages.space(18);
        const double inner = pages.width() - 28;
        QList<CellLine> lines{{centreName_, kids(16), kGold, 0, true}};
        // Sets the gap on the line before the new one, and does so before appending, while last()
        // still means that line. An entry that is left out thus leaves no gap behind, and the
        // centre's name ensures there is a line to begin with.
        const auto add = [&lines, this](double gapBefore, const QString& text,
                                        const QColor& colour) {
            lines.last().after = gapBefore;
            lines.append({text, regular(9), colour, 0});
        };
        if (!branding_.address.isEmpty())
            add(5, branding_.address, kWhite);
        QStringList reach;
        // Empty parts are dropped before joining, so the separator appears only between two
        // values.
        for (const QString& part : {branding_.phone, branding_.email})
            if (!part.isEmpty())
                reach << part;
        if (!reach.isEmpty())
            add(5, reach.join(QStringLiteral("  |  ")), kWhite);
        if (!branding_.website.isEmpty())
            add(4, branding_.website, kMuted);
        // The 28 points are the padding of 14 above and below the lines, which also comes off the
        // width on either side.
        const double height = linesHeight(pages, lines, inner) + 28;
        pages.ensure(height);
        const QRectF box(pages.left(), pages.y(), pages.width(), height);
        pages.fill(box, kInk, 14);
        pages.frame(box, kGold, 0.7, 14);
        drawLines(pages, lines, box.left() + 14, box.top() + 14, inner);
        pages.setY(box.bottom());
    }

    void footer(PdfPages& pages) {
        pages.space(12);
        const QString cheer = QStringLiteral("Ready, set, read!");
        const QString note = QStringLiteral(
            "Weekly routine · Check with your centre for holidays and timetable changes.");
        const QFont cheerFont = kids(23);
        const QFont noteFont = regular(8);
        const double w = pages.width();
        const double cheerHeight = textHeight(pages, cheerFont, cheer, w);
        const double noteHeight = textHeight(pages, noteFont, note, w);
        // The cheer and the note are kept on one page, as the footer makes sense as a whole.
        pages.ensure(cheerHeight + 5 + noteHeight);
        // Flags given here replace the default ones, so word wrap has to be named along with the
        // centring for a long note to break within the width.
        const int centred = int(Qt::AlignHCenter | Qt::AlignTop) | Qt::TextWordWrap;
        pages.text(QRectF(pages.left(), pages.y(), w, cheerHeight), cheerFont, kGold, cheer,
                   centred);
        pages.space(cheerHeight + 5);
        pages.text(QRectF(pages.left(), pages.y(), w, noteHeight), noteFont, kMuted, note, centred);
        pages.space(noteHeight);
    }

    const RosterFonts& fonts_;
    const ParentScheduleBranding& branding_;
    const QString& centreName_;
    const std::optional<fridge::RosterLogo>& logo_;
    // Day indexes of the rows, Monday as 0, in the order in which they are drawn.
    QList<int> days_;
    bool compact_ = false;
};

} // namespace

// Binds the roster to the app's own bundle, data folder, database and network. Each call of
// makeTransport creates a new transport, which sendHeld() then keeps until its request is over.
// The time limit stays as the struct sets it.
FridgeRosterSources standardFridgeRosterSources() {
    FridgeRosterSources s;
    s.bundleFolder = utils::AssetManifestCache::bundleFolder();
    s.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    s.achievementCodes = localAchievementCodes;
    s.equippedAvatar = equippedAvatarPath;
    s.makeTransport = [] { return std::make_shared<http::HttpTransport>(); };
    return s;
}

namespace fridge {

QList<ParentCentreLesson> fridgeLessonsForWeek(const QList<ParentCentreLesson>& lessons,
                                               const QDate& weekStart) {
    // The end is exclusive: the week covers weekStart and the six days after it, and a lesson
    // seven days later is left out.
    const QDate weekEnd = weekStart.addDays(7);
    QList<ParentCentreLesson> kept;
    QSet<QString> seen;
    for (const ParentCentreLesson& lesson : lessons) {
        if (lesson.cancelled() || !lesson.day.isValid() || lesson.day < weekStart ||
            lesson.day >= weekEnd)
            continue;
        // Within seven days the weekday stands for the date, so two entries with the same day,
        // time, space and session are one lesson. The first in the list is kept.
        const QString same = QString::number(lesson.day.dayOfWeek()) + QLatin1Char('|') +
                             lesson.slot + QLatin1Char('|') + lesson.teachingSpaceSlug +
                             QLatin1Char('|') + lesson.classSessionSlug;
        if (seen.contains(same))
            continue;
        seen.insert(same);
        kept.append(lesson);
    }
    // Orders by weekday from Monday, not by distance from weekStart: in a week starting on
    // Wednesday, the lessons of the following Monday come first. Lessons at the same time keep the
    // order of the input.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ParentCentreLesson& a, const ParentCentreLesson& b) {
                         if (a.day.dayOfWeek() != b.day.dayOfWeek())
                             return a.day.dayOfWeek() < b.day.dayOfWeek();
                         // Times compare as text, so they are padded to five characters: "9:30"
                         // becomes "09:30" and sorts before "10:00", which it would otherwise
                         // follow.
                         return a.slot.rightJustified(5, QLatin1Char('0')) <
                                b.slot.rightJustified(5, QLatin1Char('0'));
                     });
    return kept;
}

// Reads a picture from one of three places, tried in this order: the bundle's assets, an https
// address, and the data folder if the caller allows local files. Whatever fits none of them
// throws, and so does a failed read.
QCoro::Task<QByteArray> _imageBytes(QString reference, FridgeRosterSources sources,
                                    bool allowLocalFile) {
    const QString ref = reference.trimmed();
    if (ref.isEmpty())
        throw TessalyException(kImageUnavailable);
    if (ref.startsWith(QLatin1String("assets/"))) {
        // Only what lies inside the release's assets, whatever "../" the reference holds.
        const QDir bundle(sources.bundleFolder);
        QByteArray bytes =
            readInside(bundle.filePath(QStringLiteral("assets")), bundle.filePath(ref));
        co_return bytes;
    }
    if (isWebAddress(ref)) {
        const QUrl url(ref, QUrl::StrictMode);
        // Strict parsing rejects a malformed address instead of mending it. An http address ends
        // here, as does one that has no host or carries a user name or password.
        if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") ||
            !url.userInfo().isEmpty() || url.host().isEmpty())
            throw TessalyException(kImageUnavailable);
        auto fetching = fetchPicture(url, sources);
        QByteArray bytes = co_await std::move(fetching);
        co_return bytes;
    }
    if (!allowLocalFile || sources.dataFolder.isEmpty())
        throw TessalyException(kImageUnavailable);
    // The reference is resolved as it stands, not relative to the data folder, and must then lie
    // inside that folder.
    QByteArray bytes = readInside(sources.dataFolder, ref);
    co_return bytes;
}

// Returns the logo as a drawing or an image, or none for a blank reference, a failed or late load,
// and bytes that are neither. The header then starts at the left margin without the white circle.
QCoro::Task<std::optional<RosterLogo>> _optionalLogo(QString reference,
                                                     FridgeRosterSources sources) {
    std::optional<RosterLogo> none;
    const QString ref = reference.trimmed();
    // A local path is turned away before anything is read, as a logo may come from the bundle or
    // the web alone.
    if (ref.isEmpty() || !(ref.startsWith(QLatin1String("assets/")) || isWebAddress(ref)))
        co_return none;
    QByteArray bytes;
    try {
        auto fetching = _imageBytes(ref, sources, false);
        auto limited =
            async::withTimeout(std::move(fetching), sources.limit, QStringLiteral("logo"));
        bytes = co_await std::move(limited);
    } catch (...) {
        co_return none;
    }
    QString text = QString::fromUtf8(bytes);
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    text.remove(0, lead);
    // An XML declaration alone does not make a drawing; the text must also contain an svg element.
    // Everything else is tried as an image.
    const bool svg =
        text.startsWith(QLatin1String("<svg")) ||
        (text.startsWith(QLatin1String("<?xml")) && text.contains(QLatin1String("<svg")));
    RosterLogo logo;
    if (svg) {
        // Without the white space: an XML declaration must open the document.
        const QByteArray drawing = text.toUtf8();
        // Parsed once here, so that drawLogo() is not handed a drawing it can't render.
        const QSvgRenderer check(drawing);
        if (!check.isValid())
            co_return none;
        logo.svg = drawing;
    } else {
        // Decoded from the bytes as they arrived: the conversion to text above would damage binary
        // image data.
        logo.image = QImage::fromData(bytes);
        if (logo.image.isNull())
            co_return none;
    }
    std::optional<RosterLogo> found = std::move(logo);
    co_return found;
}

// Starts from the learner's own avatar and prefers the equipped one if its path is not blank. The
// choice is made before loading: if the equipped picture then fails to load, the error goes to the
// caller and the other reference is not tried.
QCoro::Task<QImage> _loadRosterAvatar(ParentScheduleStudent student, FridgeRosterSources sources) {
    QString reference = utils::resolveStudentAvatarAsset(std::optional<QString>(student.avatar));
    try {
        if (sources.equippedAvatar) {
            auto reading = sources.equippedAvatar(student.linkedStudentId);
            const std::optional<QString> equipped = co_await std::move(reading);
            if (equipped && !equipped->trimmed().isEmpty())
                reference = *equipped;
        }
    } catch (...) {
        // The learner's own avatar reference stays.
    }
    auto fetching = _imageBytes(reference, sources, true);
    const QByteArray bytes = co_await std::move(fetching);
    QImage picture = QImage::fromData(bytes);
    if (picture.isNull())
        throw TessalyException(kImageUnavailable);
    co_return picture;
}

QCoro::Task<std::optional<QImage>> _optionalAvatar(ParentScheduleStudent student,
                                                   FridgeRosterSources sources) {
    std::optional<QImage> picture;
    try {
        auto loading = _loadRosterAvatar(student, sources);
        // One limit covers both reading the equipped avatar and loading its picture. When it
        // passes, the learner gets no picture and avatar() draws the initial.
        auto limited =
            async::withTimeout(std::move(loading), sources.limit, QStringLiteral("avatar"));
        picture = co_await std::move(limited);
    } catch (...) {
        picture.reset();
    }
    co_return picture;
}

} // namespace fridge

QCoro::Task<QByteArray> buildParentFridgeRoster(ParentScheduleBranding branding, QString centreName,
                                                QHash<QString, QList<ParentCentreLesson>> lessons,
                                                QList<ParentScheduleStudent> students,
                                                QDate weekStart, FridgeRosterSources sources) {
    RosterFonts fonts;
    fonts.kids = fonts.set.add(fontPath(sources.bundleFolder, "assets/fonts/Kids.ttf"),
                               QStringLiteral("assets/fonts/Kids.ttf"));
    fonts.regular =
        fonts.set.add(fontPath(sources.bundleFolder, "assets/fonts/Sen/Sen-Regular.ttf"),
                      QStringLiteral("assets/fonts/Sen/Sen-Regular.ttf"));
    fonts.bold = fonts.set.add(fontPath(sources.bundleFolder, "assets/fonts/Sen/Sen-Bold.ttf"),
                               QStringLiteral("assets/fonts/Sen/Sen-Bold.ttf"));
    const QImage backdrop(QDir(sources.bundleFolder)
                              .filePath(QStringLiteral("assets/images/arcade/space_garden.png")));
    // Unlike the logo, avatars and badges, the backdrop is required. It is checked before those
    // loads start, so a failure here leaves none of them running.
    if (backdrop.isNull())
        throw documents::DocumentError(
            QStringLiteral("The roster's background could not be loaded."));

    // Every decoration starts at once; each is cut off at the limit on its own.
    auto logoTask = fridge::_optionalLogo(branding.logoUrl, sources);
    // Both lists follow the order of students, and the loop below joins them by index. The tasks
    // run side by side while they are awaited in turn: four learners and the logo make nine tasks,
    // yet the wait is about that of the slowest, not the sum.
    std::vector<QCoro::Task<std::optional<QImage>>> avatarTasks;
    std::vector<QCoro::Task<QSet<QString>>> badgeTasks;
    for (const ParentScheduleStudent& student : students) {
        avatarTasks.push_back(fridge::_optionalAvatar(student, sources));
        badgeTasks.push_back(earnedCodes(student.linkedStudentId, sources));
    }
    std::vector<Learner> learners;
    learners.reserve(students.size());
    for (qsizetype i = 0; i < students.size(); ++i) {
        Learner l;
        l.student = students[i];
        // A learner with no entry in lessons gets an empty week, which the table shows as a dash
        // for each day.
        l.week =
            fridge::fridgeLessonsForWeek(lessons.value(students[i].linkedStudentId), weekStart);
        const std::optional<QImage> avatar = co_await std::move(avatarTasks[std::size_t(i)]);
        // Scaled down once here, to 111 by 111 pixels for 40 points, so the document does not
        // carry the picture at its full size.
        if (avatar)
            l.avatar = covering(*avatar, QSizeF(40, 40));
        const QSet<QString> codes = co_await std::move(badgeTasks[std::size_t(i)]);
        // Going through allBadges() gives the titles a fixed order, which the set of codes lacks,
        // and passes over codes that have no badge.
        for (const gamification::PlayerBadge& badge : gamification::PlayerHonours::allBadges())
            if (codes.contains(badge.code))
                l.badges << badge.title;
        learners.push_back(std::move(l));
    }
    const std::optional<fridge::RosterLogo> logo = co_await std::move(logoTask);

    documents::PdfPageSetup setup;
    setup.size = QPageSize::A4;
    setup.orientation = QPageLayout::Portrait;
    setup.margins = QMarginsF(28, 28, 28, 25);
    setup.title = QStringLiteral("Our reading week");
    setup.author = centreName;
    const QSizeF sheet = documents::pagePoints(setup.size, setup.orientation);
    // Cropped only: a picture scaled up would weigh more and show nothing more.
    const QImage cover = croppedTo(backdrop, sheet);
    // Paints the whole sheet, margins included, and so ignores the rectangle it is given. Picture
    // and size are captured by value, which lets the function outlive these locals.
    setup.header = [cover, sheet](PdfPages& pages, const QRectF&) {
        QPainter* p = pages.painter();
        if (!p)
            return;
        const QRectF whole(QPointF(0, 0), sheet);
        p->drawImage(whole, cover);
        // A dark tint of 28 per cent over the picture makes the light text stand out.
        pages.fill(whole, QColor::fromRgbF(0.07f, 0.06f, 0.16f, 0.28f));
    };
    RosterPainter painter(fonts, branding, centreName, logo);
    // Captures learners and painter by reference. That holds because renderPdf() runs the body
    // within the call, before this coroutine's locals go away.
    const auto body = [&learners, &painter](PdfPages& pages) {
        // Rounds up: seven learners give (7 + 2) / 3 = 3 groups. No learners give 0, raised to 1,
        // so the roster still has a page with the empty table and the centre's details.
        const int groups = std::max<int>(1, int((learners.size() + kPerPage - 1) / kPerPage));
        for (int g = 0; g < groups; ++g) {
            if (g > 0)
                pages.newPage();
            // Points into learners, which is complete by now and no longer changes, so the
            // addresses stay valid. The last group may hold fewer than three.
            QList<const Learner*> group;
            for (std::size_t i = std::size_t(g) * kPerPage;
                 i < learners.size() && i < std::size_t(g + 1) * kPerPage; ++i)
                group.append(&learners[i]);
            painter.page(pages, group);
        }
    };
    QByteArray bytes = documents::renderPdf(setup, body);
    co_return bytes;
}

} // namespace tessaly::centre_schedule
