/*
 * Condenses a loosely typed activity record into display-ready values and shows them on a centred
 * card. LessonActivitySummary::of() does the reading: it unwraps the lesson payload, leaves absent
 * figures unset and formats the section lines. The dialog computes its summary first and then
 * builds widgets only for what the summary holds, so an old or partial record gives a shorter card
 * instead of false zeros in the figures. placeContent() sizes the finished card within the layer.
 */
#include "app/screens/support/lesson_activity_dialog.h"

#include "app/core/json.h"
#include "app/db_helper/student_rows.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/play/hub/lesson_results.h"
#include "app/screens/support/support_copy.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::support {
namespace {

const char* kStyle = R"(
#lesson-activity-card { background: #FFFFFF; border-radius: 24px; }
#lesson-activity-card QLabel { color: #0F172A; background: transparent; }
#lesson-activity-heading { font-size: 16pt; font-weight: 700; }
#lesson-activity-story { color: #475569; }
QLabel[role="figure"] { font-size: 15pt; font-weight: 700; color: #4A148C; }
QLabel[role="caption"] { color: #64748B; }
#lesson-activity-close { background: #4A148C; color: #FFFFFF; border: none; border-radius: 16px;
  padding: 8px 22px; font-weight: 600; }
)";

// The payload as an object: a map, or JSON text of one.
Json payloadOf(const QVariant& value) {
    Json j = db::jsonFromVariant(value);
    // Text may have been encoded as JSON more than once, so up to three layers are peeled off: an
    // object stored as a string inside a JSON string takes two passes. Text that doesn't parse, or
    // a result that isn't an object, becomes an empty object, and the lookups that follow find
    // nothing.
    for (int i = 0; i < 3 && j.is_string(); ++i) {
        const auto decoded = json::parse(QByteArray::fromStdString(j.get<std::string>()));
        if (!decoded)
            break;
        j = *decoded;
    }
    return j.is_object() ? j : Json::object();
}

// Only a real JSON number counts. A missing key, a null or the text "85" gives no value, and the
// dialog then leaves that figure out.
std::optional<double> number(const Json& payload, const char* key) {
    const auto it = payload.find(key);
    if (it == payload.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

QString figure(double v) {
    // Whole values lose their decimals and others keep one: 85.0 reads "85" and 92.46 reads
    // "92.5". The test is on the unrounded value, so 4.96 reads "5.0".
    return std::floor(v) == v ? QString::number(qint64(v)) : QString::number(v, 'f', 1);
}

} // namespace

LessonActivitySummary LessonActivitySummary::of(const QVariantMap& activity, bool afrikaans) {
    const CopyLookup copy(supportCopyRows(), afrikaans);
    LessonActivitySummary s;
    const QString name = activity.value(QStringLiteral("studentName")).toString().trimmed();
    // The two parts are joined without a separator, so the "lesson.finished" text has to bring its
    // own leading space.
    s.heading =
        (name.isEmpty() ? copy.text("lesson.student") : name) + copy.text("lesson.finished");
    const Json payload = payloadOf(activity.value(QStringLiteral("result")));
    s.storyLabel = json::readString(payload, {"storyLabel"}, QString());
    s.completedAt = json::readString(payload, {"completedAt"}, QString());
    // The payload's own completion time wins; the record's creation time stands in when that is
    // missing or blank.
    if (s.completedAt.trimmed().isEmpty())
        s.completedAt = activity.value(QStringLiteral("createdAt")).toString();
    s.accuracy = number(payload, "lessonAccuracyPercent");
    s.wordsPerMinute = number(payload, "readingWpm");
    s.xp = number(payload, "xpAwarded");
    if (const std::optional<qint64> units =
            json::asWhole<qint64>(json::member(payload, "rudovIzuzoveDaded")))
        s.razur = arcade::DodarAderur::formatUnits(*units);
    const auto scores = payload.find("sectionScores");
    if (scores != payload.end() && scores->is_array()) {
        for (const Json& score : *scores) {
            // An entry that isn't an object is skipped, but an object with missing fields still
            // gets a line, with zeros in their place.
            if (!score.is_object())
                continue;
            const QString type = json::readString(score, {"type"}, QString());
            const double percent = json::readDouble(score, {"accuracyPercent"}).value_or(0);
            const qint64 correct = json::readInt(score, {"correctAnswers"}).value_or(0);
            const qint64 total = json::readInt(score, {"totalQuestions"}).value_or(0);
            // The percentage is rounded to a whole number: 79.6 with 4 correct of 5 ends as "80%
            // (4/5)".
            s.sectionScores << QStringLiteral("%1: %2% (%3/%4)")
                                   .arg(play::lessonSectionLabel(type))
                                   .arg(std::lround(percent))
                                   .arg(correct)
                                   .arg(total);
        }
    }
    return s;
}

LessonActivityDialog::LessonActivityDialog(QWidget* page, QVariantMap activity)
    : ModalLayer(page, ModalLayerOptions{QColor(0, 0, 0, 0x88), true, true}) {
    setObjectName(QStringLiteral("lesson-activity"));
    const CopyLookup copy = supportCopy(page);
    // The summary is made once, in the page's language at this moment; the widgets below read from
    // it and not from the activity.
    summary_ = LessonActivitySummary::of(activity, copy.isAfrikaans());

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("lesson-activity-card"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QString::fromUtf8(kStyle));
    auto* root = new QVBoxLayout(card);
    root->setContentsMargins(28, 24, 28, 22);
    root->setSpacing(10);
    auto* heading = new QLabel(summary_.heading, card);
    heading->setObjectName(QStringLiteral("lesson-activity-heading"));
    heading->setWordWrap(true);
    root->addWidget(heading);
    const QString story = summary_.storyLabel.trimmed().isEmpty() ? QString() : summary_.storyLabel;
    // Blank parts are filtered out before joining, so the bullet appears only between two real
    // texts. With neither a story nor a time the line is empty and no label is made.
    const QString line = QStringList{story, summary_.completedAt}
                             .filter(QRegularExpression("\\S"))
                             .join(QStringLiteral(" • "));
    if (!line.isEmpty()) {
        auto* storyLine = new QLabel(line, card);
        storyLine->setObjectName(QStringLiteral("lesson-activity-story"));
        storyLine->setWordWrap(true);
        root->addWidget(storyLine);
    }
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    int column = 0;
    // Each call fills the next column, value above caption, and only then moves on. Absent figures
    // therefore leave no gap: with accuracy and XP alone, they take columns 0 and 1.
    const auto add = [&](const char* caption, const QString& value) {
        auto* v = new QLabel(value, card);
        // The style sheet picks the label's look by this property, so it is set before the label
        // is first shown; a later change would need the style applied again.
        v->setProperty("role", "figure");
        auto* c = new QLabel(copy.text(caption), card);
        c->setProperty("role", "caption");
        grid->addWidget(v, 0, column);
        grid->addWidget(c, 1, column);
        ++column;
    };
    if (summary_.accuracy)
        add("lesson.accuracy", figure(*summary_.accuracy) + QStringLiteral("%"));
    if (summary_.wordsPerMinute)
        add("lesson.wpm", figure(*summary_.wordsPerMinute));
    if (summary_.xp)
        add("lesson.xp", QStringLiteral("+") + figure(*summary_.xp));
    if (summary_.razur)
        add("lesson.razur", QStringLiteral("+") + *summary_.razur);
    if (column > 0)
        root->addLayout(grid);
    if (!summary_.sectionScores.isEmpty()) {
        auto* title = new QLabel(copy.text("lesson.sections"), card);
        title->setStyleSheet(QStringLiteral("font-weight: 700;"));
        root->addWidget(title);
        for (const QString& score : summary_.sectionScores)
            root->addWidget(new QLabel(QStringLiteral("• ") + score, card));
    }
    auto* close = new QPushButton(copy.text("lesson.close"), card);
    close->setObjectName(QStringLiteral("lesson-activity-close"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(close);
    root->addLayout(actions);
    // Assigned once the card is complete, since placeContent() returns early while card_ is null.
    card_ = card;
}

void LessonActivityDialog::placeContent() {
    if (!card_)
        return;
    // At most 520 wide, with at least 16 pixels free on either side: a layer 500 wide gives a card
    // of 468.
    const int w = std::min(520, width() - 32);
    // heightForWidth() is -1 for a layout whose height doesn't depend on its width, and the size
    // hint is used then. The cap leaves 16 pixels above and below.
    const int h = std::min(card_->heightForWidth(w) > 0 ? card_->heightForWidth(w)
                                                        : card_->sizeHint().height(),
                           height() - 32);
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

LessonActivityDialog* openLessonActivityDialog(QWidget* context, QVariantMap activity) {
    auto* dialog = new LessonActivityDialog(context, std::move(activity));
    dialog->open();
    return dialog;
}

} // namespace tessaly::support
