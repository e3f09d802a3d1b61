/*
 * Supplies the shared parts of a report PDF: its fonts and pictures, the short texts made from a
 * student's details, and the section titles and header panel drawn on its pages. The text
 * functions take values that may be missing and either leave them out or show "--", so callers
 * need no checks of their own. drawReportHeader gets its texts ready made, measures them all,
 * sizes the panel by its tallest part and only then draws. Both drawing functions move the page's
 * y past what they drew, so the next part can start there.
 */
#include "app/features/report_cards/report_document_parts.h"

#include "app/core/outside_text.h"
#include "app/utils/avatar_assets.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>

namespace tessaly::report_cards {

namespace {

// The most lines a name or a title from outside takes in the header.
constexpr int kHeaderLines = 2;
// The most letters of a title or a term a heading keeps.
constexpr qsizetype kHeadingLetters = 60;
// The lines the heading takes at most: a title cut to its letters and its term fit.
constexpr int kHeadingLines = 3;
// The most letters one part of a file's name keeps.
constexpr qsizetype kFileSegmentLetters = 64;

// Pictures go into the file at about three dots per point: sharp in print, small on disk.
QImage printSized(const QImage& picture, double points) {
    // Both sides are held to the same limit, and a picture is never enlarged. For 72 points the
    // limit is 216 pixels: a picture of 1024 by 512 becomes 216 by 108, and one of 200 by 100
    // stays as it is.
    const int most = int(points * 3);
    if (picture.isNull() || (picture.width() <= most && picture.height() <= most))
        return picture;
    return picture.scaled(most, most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Treats blank text as missing, so callers have one case to test and not two.
std::optional<QString> trimmedText(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

// A file that is missing or does not decode gives a null picture and no error; drawReportHeader
// then leaves the logo out or puts initials in place of the avatar.
QImage loadAssetImage(const QString& bundleFolder, const QString& assetPath) {
    QFile file(QDir(bundleFolder).filePath(assetPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImage picture;
    if (!picture.loadFromData(file.readAll()))
        return {};
    return picture;
}

std::unique_ptr<ReportAssets> loadReportAssets(const QString& bundleFolder,
                                               const std::optional<QString>& avatar) {
    auto assets = std::make_unique<ReportAssets>();
    const QDir bundle(bundleFolder);
    const auto font = [&](const char* path) {
        const QString asset = QString::fromLatin1(path);
        return assets->fonts.add(bundle.filePath(asset), asset);
    };
    assets->display = font("assets/fonts/Kids.ttf");
    assets->base = font("assets/fonts/Sen/Sen-Regular.ttf");
    assets->bold = font("assets/fonts/Sen/Sen-Bold.ttf");
    // 72 here and 68 below are the logo and circle sizes in drawReportHeader. If those grow, these
    // have to follow, or the pictures lose sharpness.
    assets->logo =
        printSized(loadAssetImage(bundleFolder, QStringLiteral("assets/png/logo.png")), 72);
    assets->avatar =
        printSized(loadAssetImage(bundleFolder, utils::resolveStudentAvatarAsset(avatar)), 68);
    return assets;
}

QString resolvedBundleFolder(const ReportDocumentOptions& options) {
    return options.bundleFolder.isEmpty() ? utils::AssetManifestCache::bundleFolder()
                                          : options.bundleFolder;
}

// The options may bring their own clock, which makes a report's dates repeatable; otherwise the
// local time counts.
QDateTime reportNow(const ReportDocumentOptions& options) {
    return options.now ? options.now() : QDateTime::currentDateTime();
}

// The locale is fixed, so the month stays English whatever the system's language: 5 March 2024
// gives "05 Mar 2024".
QString reportDate(const QDate& date) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(date, QStringLiteral("dd MMM yyyy"));
}

// Drops a leading product name in any case, then adds term and year: "Tessaly Reading Report" with
// term "2" and 2024 gives "Reading Report for Term 2 2024". A title that is blank or holds only
// the product name gives way to the fallback. With isolated set, title and term are each cut and
// isolated on their own, so the words between them and the year stay outside the isolation.
QString reportHeading(const QString& title, const std::optional<QString>& term,
                      std::optional<int> year, const QString& fallback, bool isolated) {
    static const QRegularExpression product(QStringLiteral("^tessaly\\s*"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString heading = title.trimmed();
    heading.remove(product);
    heading = heading.trimmed();
    if (heading.isEmpty())
        heading = fallback;
    const QString t = term.value_or(QString()).trimmed();
    // A page cuts a long title, so what follows it still shows.
    const auto shown = [isolated](QString outside) {
        if (!isolated)
            return outside;
        if (outside.size() > kHeadingLetters) {
            // Keeps 59 code units and adds the ellipsis, 60 in all. If the 59th is the first half
            // of a surrogate pair, only 58 are kept, since half a pair is no valid character.
            const qsizetype cut = outside.at(kHeadingLetters - 2).isHighSurrogate()
                                      ? kHeadingLetters - 2
                                      : kHeadingLetters - 1;
            outside = outside.left(cut) + QChar(0x2026);
        }
        return text::isolatedOutsideText(outside);
    };
    heading = shown(heading);
    if (!t.isEmpty())
        heading += QStringLiteral(" for Term ") + shown(t);
    if (year)
        heading += QLatin1Char(' ') + QString::number(*year);
    return heading;
}

// The date is always there, so the subtitle is never empty: term "2" and 2024 give "Term 2 • 2024
// • 05 Mar 2024".
QString reportSubtitle(const std::optional<QString>& term, std::optional<int> year,
                       const QDate& today) {
    QStringList parts;
    const QString t = term.value_or(QString()).trimmed();
    if (!t.isEmpty())
        parts << QStringLiteral("Term ") + t;
    if (year)
        parts << QString::number(*year);
    parts << reportDate(today);
    return parts.join(QStringLiteral(" • "));
}

// "Year 3 (Blue)" becomes "year_3_blue_" and then "year_3_blue". Lower case comes first because
// the pattern keeps only a to z and digits. A text with none of these, such as a name in another
// script, ends up empty, and the caller has to cope with that.
QString sanitizeFileSegment(const QString& text) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    QString out = text.toLower();
    out.replace(others, QStringLiteral("_"));
    out.replace(underscores, QStringLiteral("_"));
    if (out.startsWith(QLatin1Char('_')))
        out.remove(0, 1);
    // A file name has at most 255 bytes: a long name is cut, so the document can still be saved.
    if (out.size() > kFileSegmentLetters)
        out.truncate(kFileSegmentLetters);
    // Comes after the cut, which may itself end on an underscore. One chop is enough, because runs
    // were joined into a single underscore before.
    if (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    return out;
}

// Student "Sam", term "2", year 2024 and stem "report" give "sam_term_2_2024_report.pdf". The stem
// goes in as it is, so it has to be fit for a file name already.
QString reportFileName(const QString& studentName, const std::optional<QString>& term,
                       std::optional<int> year, const QString& stem) {
    QStringList segments;
    segments << (studentName.isEmpty() ? QStringLiteral("student")
                                       : sanitizeFileSegment(studentName));
    const QString t = term.value_or(QString()).trimmed();
    if (!t.isEmpty())
        segments << sanitizeFileSegment(QStringLiteral("term-") + t);
    if (year)
        segments << QString::number(*year);
    segments << stem;
    // A name may have been reduced to nothing; dropping the empty segment avoids a stray
    // underscore at the front.
    segments.removeAll(QString());
    return segments.join(QLatin1Char('_')) + QStringLiteral(".pdf");
}

// Takes the first two words, not the first and the last: "anna van dyk" gives "AV". A single word
// gives one letter and a blank name "S".
QString reportInitials(const QString& studentName) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList pieces = studentName.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QStringLiteral("S");
    // The first character of a piece, whole even where it takes two code units.
    const auto first = [](const QString& piece) {
        return piece.left(piece.front().isHighSurrogate() && piece.size() > 1 ? 2 : 1);
    };
    QString initials = first(pieces[0]);
    if (pieces.size() > 1)
        initials += first(pieces[1]);
    return initials.toUpper();
}

// The text "null" counts as missing, like a blank one. The suffix goes only on a real value: "85"
// with "%" gives "85%", while a missing value stays a bare "--".
QString valueOrDash(const std::optional<QString>& value, const QString& suffix) {
    if (!value)
        return QStringLiteral("--");
    const QString t = value->trimmed();
    if (t.isEmpty() || t == u"null")
        return QStringLiteral("--");
    return *value + suffix;
}

// Goes through text so both forms share one rule; 0 is a value and shows as "0".
QString valueOrDash(std::optional<int> value, const QString& suffix) {
    return valueOrDash(value ? std::optional<QString>(QString::number(*value)) : std::nullopt,
                       suffix);
}

// Unlike valueOrDash, this trims what it shows and leaves the word "null" standing.
QString stringOrDash(const std::optional<QString>& text, const QString& suffix) {
    const auto t = trimmedText(text);
    return t ? *t + suffix : QStringLiteral("--");
}

QString skillBand(const std::optional<QString>& text) {
    return trimmedText(text).value_or(QStringLiteral("--"));
}

std::optional<QDate> parseBirthDate(const std::optional<QString>& text) {
    const auto given = trimmedText(text);
    if (!given)
        return std::nullopt;
    // The ISO form is tried first and also covers a date with a time. The day is taken as written,
    // not shifted to local time.
    const QDateTime iso = QDateTime::fromString(*given, Qt::ISODateWithMs);
    if (iso.isValid())
        return iso.date();
    QString dashed = *given;
    dashed.replace(QLatin1Char('.'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
    QStringList parts = dashed.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    // Refuses empty parts and month names, so "5//2015" and "5 Mar 2015" give no date.
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    for (QString& part : parts) {
        part = part.trimmed();
        if (!whole.match(part).hasMatch())
            return std::nullopt;
    }
    QString year, month, day;
    // A first part of four digits means year, month, day; anything else is read as day, month,
    // year. "5/3/2015" is therefore 5 March and becomes "2015-03-05".
    if (parts[0].size() == 4) {
        year = parts[0];
        month = parts[1];
        day = parts[2];
    } else {
        day = parts[0];
        month = parts[1];
        // No century is guessed for a short year: "15" becomes 0015, a valid date whose age
        // ageLabel then turns down as above 120.
        year = parts[2].rightJustified(4, QLatin1Char('0'));
    }
    const QString isoText = year + QLatin1Char('-') + month.rightJustified(2, QLatin1Char('0')) +
                            QLatin1Char('-') + day.rightJustified(2, QLatin1Char('0'));
    // Off the calendar ("31/02/2015") is no date: it is never rolled into the next month.
    const QDate date = QDate::fromString(isoText, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString ageLabel(const std::optional<QString>& dateOfBirth, const QDate& today) {
    const auto born = parseBirthDate(dateOfBirth);
    if (!born)
        return QStringLiteral("--");
    // The difference of the years is one too high until this year's birthday: born on 10 June
    // 2015, a student is 9 - 1 = 8 on 9 June 2024 and 9 the day after.
    int age = today.year() - born->year();
    // The birthday of this year; 29 February counts from 1 March where the year lacks it.
    QDate birthday(today.year(), born->month(), born->day());
    if (!birthday.isValid())
        birthday = QDate(today.year(), 3, 1);
    if (today < birthday)
        --age;
    // A birth date in the future gives a negative age; it shows as a dash, as does an age above
    // 120, since both point to a mistyped date.
    if (age < 0 || age > 120)
        return QStringLiteral("--");
    return QString::number(age);
}

// ---- the header panel ---------------------------------------------------------------------

void drawSectionTitle(documents::PdfPages& pages, const QFont& bold, const QString& title) {
    const QFont font = documents::sized(bold, 11.5);
    // Measured at the full width, so a title that wraps gets the height of all its lines.
    const double h = pages.measure(font, title, pages.width()).height();
    // A title stays with at least a little of what follows it.
    pages.ensure(h + 40);
    // y is read only after ensure, which may have moved on to a new page.
    pages.text(QRectF(pages.left(), pages.y(), pages.width(), h), font, report_colours::kNavy,
               title);
    pages.space(h + 5);
}

void drawReportHeader(documents::PdfPages& pages, const ReportHeader& header) {
    using documents::sized;
    // The assets are used without a check, so the header must carry them; the pictures inside may
    // be null.
    const ReportAssets& a = *header.assets;
    const double pad = 10, logo = 72, card = 136, circle = 68, gap = 12;
    const double columnX = pages.left() + pad + logo + gap;
    // What the logo, the card, both paddings and both gaps leave over, 252 points less than the
    // page's width: 515 points leave 263 for the texts.
    const double columnW = pages.width() - 2 * pad - logo - card - 2 * gap;

    // The centre's name, the title and the term come from outside: each keeps to two lines.
    struct Row {
        QString text;
        QFont font;
        QColor colour;
        int lines = kHeaderLines;
    };
    QList<Row> rows;
    rows.append({QStringLiteral("Vessa Dravek Reading Centre/Leessentrum"), sized(a.display, 9),
                 QColor(0x0F, 0x76, 0x6E), 0});
    if (const auto centre = trimmedText(header.centreName))
        rows.append({*centre, sized(a.display, 11), report_colours::kInk});
    // The heading shrinks a little before it wraps.
    double headingSize = 16.5;
    // Goes down in half points to 12.5 at the least; a heading still too wide then wraps within
    // its lines.
    while (headingSize > 12.5 &&
           pages.textWidth(sized(a.display, headingSize), header.heading) > columnW)
        headingSize -= 0.5;
    rows.append(
        {header.heading, sized(a.display, headingSize), report_colours::kNavy, kHeadingLines});
    if (!header.subtitle.trimmed().isEmpty())
        rows.append({header.subtitle, sized(a.base, 8.5), report_colours::kMuted});
    QList<double> heights;
    double column = 0;
    // Heights are measured with the same font, width and line count that the drawing below uses.
    // If the two differ, texts overlap or leave holes.
    for (const Row& r : rows) {
        heights.append(pages.outsideHeight(r.font, r.text, columnW, r.lines));
        column += heights.last();
    }
    // Three points between rows, so four rows add 9. The drawing loop steps by the same 3.
    column += 3 * (rows.size() - 1);

    const QFont nameFont = sized(a.display, 9.5);
    const double nameH = pages.outsideHeight(nameFont, header.studentName, card, kHeaderLines);
    const double cardH = circle + 5 + nameH;
    // The tallest of the three parts sets the panel, and the others are centred against it. With a
    // name 12 points high the card takes 68 + 5 + 12 = 85, so a column of 60 starts 12.5 lower
    // than the card.
    const double inner = std::max({logo, column, cardH});
    const QRectF panel(pages.left(), pages.y(), pages.width(), inner + 2 * pad);
    // The background goes first, since everything drawn later lies on top of it.
    pages.fill(panel, report_colours::kPanel, 10);
    pages.frame(panel, report_colours::kPanelBorder, 0.8, 10);

    const double top = panel.top() + pad;
    const QRectF logoBox(pages.left() + pad, top + (inner - logo) / 2, logo, logo);
    if (!a.logo.isNull()) {
        // Fitted whole inside its square: 216 by 108 pixels become 72 by 36 points, centred.
        const QSizeF fitted = QSizeF(a.logo.size()).scaled(logoBox.size(), Qt::KeepAspectRatio);
        pages.image(
            QRectF(logoBox.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
            a.logo);
    }

    double y = top + (inner - column) / 2;
    for (int i = 0; i < rows.size(); ++i) {
        pages.outsideText(QRectF(columnX, y, columnW, heights[i]), rows[i].font, rows[i].colour,
                          rows[i].text, Qt::AlignLeft, rows[i].lines);
        y += heights[i] + 3;
    }

    const double cardX = panel.right() - pad - card;
    const double cardTop = top + (inner - cardH) / 2;
    const QRectF ring(cardX + (card - circle) / 2, cardTop, circle, circle);
    // There may be no painter. Only the circle is skipped then; the sizes and the final y come out
    // the same.
    if (QPainter* p = pages.painter()) {
        p->save();
        QPainterPath round;
        round.addEllipse(ring);
        p->setClipPath(round);
        if (!a.avatar.isNull()) {
            // Cropped to fill the circle.
            const QSizeF cover =
                QSizeF(a.avatar.size()).scaled(ring.size(), Qt::KeepAspectRatioByExpanding);
            p->drawImage(
                QRectF(ring.center() - QPointF(cover.width() / 2, cover.height() / 2), cover),
                a.avatar);
        } else {
            p->fillRect(ring, QColor(0x0F, 0x76, 0x6E));
        }
        // Lifts the clip before the border is drawn, which would otherwise lose the outer half of
        // its stroke, and the rest of the page would be clipped as well.
        p->restore();
        p->save();
        p->setPen(QPen(report_colours::kPanelBorder, 1.2));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(ring);
        p->restore();
    }
    // Comes after the filled circle, so the initials lie on top of it.
    if (a.avatar.isNull())
        pages.text(ring, sized(a.bold, 22), Qt::white, reportInitials(header.studentName),
                   Qt::AlignCenter);
    pages.outsideText(QRectF(cardX, ring.bottom() + 5, card, nameH), nameFont, report_colours::kInk,
                      header.studentName, Qt::AlignHCenter, kHeaderLines);
    // Counts from the panel's bottom and not from the last text, which may end higher up when the
    // logo or the column is the tallest part.
    pages.setY(panel.bottom() + 12);
}

} // namespace tessaly::report_cards
