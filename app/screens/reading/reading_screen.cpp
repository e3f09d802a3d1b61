/*
 * Runs one reading session: a start gate, the text itself, and a finish panel that leads on to the
 * comprehension route. loadStory fills the text and configures the pacer; the pacer's changed
 * signal then drives refresh, which pages the text and redraws it, and its finished signal leads
 * through readingFinished to complete. In the manual test the learner turns the pages, a stopwatch
 * takes the time, and finishManualWpmTest sets the speed. The flags started_ and completed_ decide
 * which of the three views is shown. handOff saves a result that is still unsaved, opens
 * comprehension and passes its outcome back to the route below.
 */
#include "app/screens/reading/reading_screen.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/features/stories/story_file_loader.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/reading/reading_copy.h"
#include "app/screens/reading/reading_result_panel.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/utils/reading_timing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::reading {

namespace P = play::LessonPalette;
namespace RT = utils::ReadingTiming;

namespace {

QString readingRgb(const QColor& c) {
    // Keeps the alpha, which the half-transparent button backgrounds in refresh depend on.
    return c.name(QColor::HexArgb);
}

QLabel* readingLabel(const QString& text, const QFont& font, const QColor& colour,
                     Qt::Alignment align = Qt::AlignCenter) {
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(readingRgb(colour)));
    return l;
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A chip of the pacing display: a small label over a bold value.
QWidget* chip(const QString& name, QLabel*& value, double scale) {
    auto* box = new QFrame;
    box->setObjectName(s("hudChip"));
    // The id selector keeps the border and background off the two labels inside, which are QFrames
    // as well and would match a general rule.
    box->setStyleSheet(s("#hudChip { background: #1B5E20; border: 1px solid #A5D6A7;"
                         " border-radius: 12px; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 4, 10, 4);
    column->setSpacing(0);
    column->addWidget(
        readingLabel(name, play::lessonFont(s("Sen"), 10 * scale, 600), QColor(0xC8, 0xE6, 0xC9)));
    // The label goes back to the caller through the reference so that refresh can change its text
    // later; the chip's layout gives it its parent.
    value = readingLabel(QString(), play::lessonFont(s("Sen"), 13 * scale, 800), Qt::white);
    column->addWidget(value);
    return box;
}

} // namespace

// -- the page view ------------------------------------------------------------------------------

void ReadingPageView::setDrawing(Drawing drawing) {
    drawing_ = std::move(drawing);
    update();
}

// The ranges are half-open offsets into the drawing's text: {4, 9} yields the five characters from
// offset 4 to 8.
QString ReadingPageView::visibleText() const {
    QString out;
    for (const auto& [from, to] : drawing_.visible)
        out += drawing_.text.mid(from, to - from);
    return out;
}

void ReadingPageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The screen answers this signal with refresh, which pages the text anew for the changed size.
    Q_EMIT resized();
}

// Lays out the whole page text but inks just the visible ranges. Hidden words still take their
// space, so nothing shifts when the visible range moves on.
void ReadingPageView::paintEvent(QPaintEvent*) {
    if (drawing_.text.isEmpty() || drawing_.visible.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = readingFont(drawing_.textScale);
    const double lineHeight = kReadingFontSize * drawing_.textScale * kReadingLineHeight;
    // Kept at 1 or more, so that lines get a positive width even before the view has a real size.
    const double width = std::max(1, this->width());
    const QColor ink = drawing_.soft ? QColor(0, 0, 0, 222) : QColor(Qt::black);

    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        qsizetype offset;
    };
    // Laying out and drawing are two passes, because the left edge depends on the widest line of
    // all paragraphs, which is known only after the last one is laid out.
    std::vector<Laid> paragraphs;
    double widest = 0;
    qsizetype offset = 0;
    for (const QString& paragraph : drawing_.text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        QList<QTextLayout::FormatRange> formats;
        for (const auto& [from, to] : drawing_.visible) {
            // Cuts the page range down to this paragraph and makes it relative to the paragraph's
            // start. For a paragraph of 5 characters at offset 10 and the range {12, 20}, a is 2
            // and b is 5, so three characters are inked.
            const qsizetype a = std::max(from, offset) - offset;
            const qsizetype b = std::min(to, offset + paragraph.size()) - offset;
            // A range that misses the paragraph gives b at or below a and adds no format.
            if (b > a) {
                QTextLayout::FormatRange r;
                r.start = int(a);
                r.length = int(b - a);
                r.format.setForeground(ink);
                formats << r;
            }
        }
        layout->setFormats(formats);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout->endLayout();
        paragraphs.push_back({std::move(layout), offset});
        // The extra 1 stands for the newline that split removed; without it the ranges would slip
        // by one character with each paragraph.
        offset += paragraph.size() + 1;
    }
    // The text stands top-centre: the block as wide as its widest line, in the middle.
    const double left = std::max(0.0, (width - widest) / 2);
    double y = kPageTopSpace;
    // Text outside the formatted ranges is drawn with the painter's pen, so this is what hides it.
    painter.setPen(Qt::transparent);
    for (const Laid& p : paragraphs) {
        // Counts at least one line, so a blank paragraph still takes up its height.
        const int lines = std::max(1, p.layout->lineCount());
        // Lines are set at a fixed step taken from the reading constants and the text scale,
        // instead of the font's own line spacing.
        for (int i = 0; i < p.layout->lineCount(); ++i)
            p.layout->lineAt(i).setPosition(QPointF(0, i * lineHeight));
        p.layout->draw(&painter, QPointF(left, y));
        y += lines * lineHeight;
    }
}

// -- the screen ----------------------------------------------------------------------------------

ReadingScreen::ReadingScreen(std::shared_ptr<const ReadingServices> services, QVariantMap arguments,
                             QWidget* parent)
    : QWidget(parent), services_(std::move(services)), pacer_(nullptr),
      manual_(services_ ? services_->clock : steadyMicros()) {
    services_->check();
    setObjectName(s("ReadingScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // The pacer is a child of the screen, so Qt deletes it together with the screen.
    pacer_ = new ReadingPacer(services_->clock, {}, this);
    args_ = ReadingArguments::read(arguments);
    // Without a story the learner and speed members keep their initial values, and loadStory and
    // beginReading both return at once.
    if (args_.hasStory) {
        student_ = args_.student;
        studentSlug_ = args_.studentSlug;
        wpm_ = args_.wpm;
        debugLog(s("[reading] learner: ") + studentSlug_.value_or(s("none")));
        debugLog(s("[reading] pace received: ") +
                 args_.args.value(s("readingWpm"), args_.args.value(s("wpm"))).toString() +
                 s(", parsed: ") + QString::number(wpm_));
    }
    connect(pacer_, &ReadingPacer::changed, this, [this] { refresh(); });
    // Runs when the pacer reaches its end by itself; the manual test ends through
    // finishManualWpmTest instead.
    connect(pacer_, &ReadingPacer::finished, this, [this] { ui::runOn(this, readingFinished()); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    buildPage();
    // Shows the start gate while the story is still being read.
    refresh();
    // Comes last, because applyStoryText refreshes widgets that buildPage has to create first.
    ui::runOn(this, loadStory());
}

ReadingScreen::~ReadingScreen() = default;

// -- building --------------------------------------------------------------------------------

void ReadingScreen::buildPage() {
    barActions_ = new QWidget;
    auto* actionsRow = new QHBoxLayout(barActions_);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    auto* bar = play::LessonScaffold::backBar(
        s("Reading"), text("back"),
        [this] {
            if (app::Navigator* nav = app::Navigator::of(this))
                nav->pop();
        },
        barActions_);

    const double scale = services_->textScale();
    // There is a single pacing display; placeHud moves it between the top bar and the strip below,
    // so refresh has one set of labels to update.
    hud_ = new QWidget;
    hud_->setObjectName(s("readingHud"));
    auto* hudRow = new QHBoxLayout(hud_);
    hudRow->setContentsMargins(0, 0, 0, 0);
    hudRow->setSpacing(6);
    hudRow->addWidget(chip(text("hud.mode"), hudMode_, scale));
    hudRow->addWidget(chip(text("hud.words"), hudWords_, scale));
    hudRow->addWidget(chip(text("hud.next"), hudNext_, scale));
    hudStrip_ = new QWidget;
    hudStrip_->setObjectName(s("readingHudStrip"));
    hudStrip_->setAttribute(Qt::WA_StyledBackground);
    hudStrip_->setStyleSheet(s("#readingHudStrip { background: %1; }").arg(readingRgb(P::navy)));
    // Makes room for the two chip labels of 10 and 13 pixels at the text scale. At scale 1 this is
    // 23 * 1.5 + 24 = 58.5, cut to 58.
    hudStrip_->setFixedHeight(int((10 * scale + 13 * scale) * 1.5 + 24));
    auto* stripRow = new QHBoxLayout(hudStrip_);
    stripRow->setContentsMargins(16, 4, 16, 4);
    stripRow->addStretch(1);

    // The order in which pages are added is fixed: 0 is the start gate, 1 the reading view, 2 the
    // finish panel. refresh and beginReading select them by these numbers.
    body_ = new QStackedWidget;
    body_->addWidget(buildStartGate());

    auto* reading = new QWidget;
    auto* readingRow = new QHBoxLayout(reading);
    readingRow->setContentsMargins(16, 16, 16, 16);
    const auto sideButton = [](const char* name, const QString& tooltip) {
        auto* b = new QPushButton;
        b->setObjectName(s(name));
        b->setToolTip(tooltip);
        b->setFixedSize(56, 96);
        b->setIconSize(QSize(28, 28));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    previousPage_ = sideButton("previousPage", text("previousPage"));
    connect(previousPage_, &QPushButton::clicked, this, [this] { goToPreviousManualFullPage(); });
    nextPage_ = sideButton("nextPage", text("nextPage"));
    connect(nextPage_, &QPushButton::clicked, this, [this] {
        if (onLastManualPage())
            ui::runOn(this, finishManualWpmTest());
        else
            advanceManualFullPageTest();
    });
    readingRow->addWidget(previousPage_, 0, Qt::AlignVCenter);
    readingRow->addStretch(1);
    view_ = new ReadingPageView;
    view_->setObjectName(s("readingPage"));
    // The same 900 limit is used in syncPagination; the two must agree, or pages would be broken
    // for another width than the one they are drawn in.
    view_->setMaximumWidth(900);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(view_, &ReadingPageView::resized, this, [this] { refresh(); });
    // With stretch 100 against 1 on either side, the view takes nearly all the width until it
    // reaches its maximum; after that the side stretches keep it centred.
    readingRow->addWidget(view_, 100);
    readingRow->addStretch(1);
    readingRow->addWidget(nextPage_, 0, Qt::AlignVCenter);
    body_->addWidget(reading);

    // Stays empty until complete() puts a panel in it, since the panel shows a speed that a manual
    // test knows only at its end.
    finishedHolder_ = new QWidget;
    auto* finishedColumn = new QVBoxLayout(finishedHolder_);
    finishedColumn->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(finishedHolder_);

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(hudStrip_);
    columnLayout->addWidget(body_, 1);
    auto* scaffold = new play::LessonScaffold(column, bar);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);
    // A focused scroll area would take the arrow and page keys for scrolling before keyPressEvent
    // could use them to turn pages.
    for (auto* area : findChildren<QAbstractScrollArea*>())
        area->setFocusPolicy(Qt::NoFocus);
    // The display has no parent until this call puts it in one of its two places.
    placeHud();
}

QWidget* ReadingScreen::buildStartGate() {
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setSpacing(14);
    auto* headline = readingLabel(text("startHeadline"), play::lessonFont(s("Kids"), 32), P::navy);
    headline->setObjectName(s("startHeadline"));
    column->addWidget(headline);
    const char* mode = args_.mode() == ReadingMode::word   ? "mode.word"
                       : args_.mode() == ReadingMode::line ? "mode.line"
                                                           : "mode.page";
    gateMode_ = readingLabel(text("startMode", {{s("mode"), text(mode)}}),
                             play::lessonFont(s("Sen"), 17), P::slate);
    gateMode_->setObjectName(s("startMode"));
    column->addWidget(gateMode_);
    auto* start = new QPushButton(glyphIcon(s("\u25B6"), Qt::white), text("startReading"));
    start->setObjectName(s("startReading"));
    // The button takes no focus, so Enter goes to the screen's keyPressEvent, which calls the same
    // beginReading.
    start->setFocusPolicy(Qt::NoFocus);
    start->setIconSize(QSize(20, 20));
    start->setFont(play::lessonFont(s("Sen"), 17, 800));
    connect(start, &QPushButton::clicked, this, [this] { beginReading(); });
    column->addWidget(start, 0, Qt::AlignCenter);
    return new play::LessonViewport(card, 720);
}

QWidget* ReadingScreen::buildFinishedPanel() {
    const bool af = args_.afrikaansPanel();
    ResultPanelSpec spec;
    spec.title = af ? s("Lees") : s("Reading");
    spec.headline = af ? s("Mooi gelees!") : s("Story complete!");
    spec.message = af ? s("Wag asb vir die leesterapeut voor jy met die begripstoets begin.")
                      : s("You\u2019ve read the story. Now show what you remember!");
    spec.metricValue = QString::number(wpm_) + s(" WPM");
    spec.metricLabel = af ? s("Leesspoed") : s("Reading speed");
    spec.afrikaans = af;
    ResultActionSpec action;
    action.label = af ? s("Begin begripstoets") : s("Start comprehension");
    action.icon = glyphIcon(s("\u2630"), P::navy);
    action.objectName = s("startComprehension");
    // The callback is held by the button and might run late; the guarded pointer turns it into a
    // no-op once the screen has been destroyed.
    QPointer<ReadingScreen> self(this);
    action.onPressed = [self] {
        return runNow([self] {
            if (self)
                self->openComprehension();
        });
    };
    spec.actions << action;
    return new play::LessonViewport(buildResultPanel(std::move(spec)), 720);
}

void ReadingScreen::placeHud() {
    // From 600 pixels on, the display sits in the top bar; a window 599 pixels wide gets the
    // separate strip.
    const bool wide = width() >= 600;
    QWidget* host = wide ? barActions_ : hudStrip_;
    // Adding the widget to the other layout also changes its parent. The check avoids a needless
    // move, since this runs on each refresh and resize.
    if (hud_->parentWidget() != host) {
        host->layout()->addWidget(hud_);
    }
    const bool shown = showsHud();
    // Visibility is set after the move, because Qt hides a widget when its parent changes.
    hud_->setVisible(shown);
    hudStrip_->setVisible(shown && !wide);
}

void ReadingScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeHud();
}

bool ReadingScreen::showsHud() const {
    // With a known speed the display already shows at the start gate. A manual test that begins
    // without a speed shows it only once reading has started.
    return (started_ || wpm_ > 0) && !completed_;
}

QString ReadingScreen::hudText() const {
    return text("hud.mode") + s(" ") + hudMode_->text() + s(" | ") + text("hud.words") + s(" ") +
           hudWords_->text() + s(" | ") + text("hud.next") + s(" ") + hudNext_->text();
}

// Splits the text into pages for the present view size and hands them to the pacer. It works only
// while reading is under way; the gate and the finish panel need no pages.
void ReadingScreen::syncPagination() {
    if (!started_ || completed_ || !view_)
        return;
    const double scale = services_->textScale();
    // Clamped to 1 to 900: a view reported as 1200 wide is paged as 900, and one without a width
    // as 1.
    const double w = std::min(900, std::max(1, view_->width()));
    const Pagination& p = pagination_.paginate(storyText_, scale, view_->height(), w);
    // Splitting an empty text still yields one empty line, so the line count is given as 0 in that
    // case.
    const int lpp = linesPerPage(p, int(storyText_.isEmpty() ? 0 : lines_.size()));
    if (lpp == storedLinesPerPage_ && p.pages.size() == storedPageCount_)
        return;
    // Stored before setPages is called, so that if the pacer reports a change from there, the
    // nested refresh finds equal values and stops at the check above.
    storedLinesPerPage_ = lpp;
    storedPageCount_ = int(p.pages.size());
    QList<int> counts;
    // The counts run parallel to the pages: entry i is the number of words on page i, which word
    // mode needs to place the current word.
    for (const QString& page : p.pages)
        counts << RT::countWords(page);
    pacer_->setPages(p.pages, counts, p.startLines, lpp);
}

// Brings the widgets in line with the flags and the pacer. It may be called at any time after
// buildPage, and repeated calls in the same state lead to the same display.
void ReadingScreen::refresh() {
    placeHud();
    hudMode_->setText(pacer_->wpm() < 1 ? text("hud.test") : pacer_->hudMode());
    hudWords_->setText(pacer_->hudWords());
    hudNext_->setText(args_.manualTest() || pacer_->slotSeconds() < 1 ? text("hud.ready")
                                                                      : pacer_->hudNext());
    // Tested before started_, because started_ stays true after the reading has ended.
    if (completed_) {
        body_->setCurrentIndex(2);
        view_->setDrawing({});
        return;
    }
    if (!started_) {
        body_->setCurrentIndex(0);
        return;
    }
    // The reading page is made current before syncPagination reads the size of its view.
    body_->setCurrentIndex(1);
    syncPagination();
    const bool test = args_.manualTest();
    previousPage_->setVisible(test);
    nextPage_->setVisible(test);
    if (test) {
        const bool last = onLastManualPage();
        previousPage_->setEnabled(pacer_->currentPage() >= 1);
        nextPage_->setEnabled(started_);
        nextPage_->setToolTip(last ? text("finishPage") : text("nextPage"));
        // The disabled background is the same colour at alpha 89, about 35 percent.
        const auto style = [](const QColor& background) {
            return s("QPushButton { background: %1; border: none; border-radius: 16px;"
                     " padding: 0px; min-width: 56px; max-width: 56px; min-height: 96px;"
                     " max-height: 96px; }"
                     " QPushButton:disabled { background: %2; }")
                .arg(readingRgb(background), readingRgb(QColor(background.red(), background.green(),
                                                               background.blue(), 89)));
        };
        // The glyph's colour follows isEnabled(), so the icon must be set after setEnabled above.
        previousPage_->setIcon(glyphIcon(
            s("\u2039"), previousPage_->isEnabled() ? Qt::white : QColor(255, 255, 255, 110)));
        previousPage_->setStyleSheet(style(P::darkCard));
        nextPage_->setIcon(glyphIcon(last ? s("\u2714") : s("\u203A"), Qt::white));
        nextPage_->setStyleSheet(style(last ? QColor(0x00, 0x89, 0x7B) : P::darkCard));
    }

    ReadingPageView::Drawing d;
    d.textScale = services_->textScale();
    const int page = pacer_->currentPage();
    const QStringList& pages = pacer_->pages();
    // With no pages yet, or an index outside them, the drawing stays empty and the view is blank.
    if (page >= 0 && page < pages.size()) {
        const QString text = pages[page];
        switch (args_.mode()) {
        case ReadingMode::line: {
            const QStringList pageLines = text.split(QLatin1Char('\n'));
            const int lpp = std::max(1, pacer_->linesPerPage());
            const int first = pageFirstLine(pacer_->pageStartLines(), page, lpp);
            const int shown = visibleLineOnPage(pacer_->currentLine(), first, lpp);
            qsizetype offset = 0;
            for (int i = 0; i < shown && i < pageLines.size(); ++i)
                offset += pageLines[i].size() + 1;
            d.text = text;
            // When the current line lies past the end of a short last page, no range is added and
            // the page stays hidden.
            if (shown < pageLines.size())
                d.visible << std::pair{offset, offset + pageLines[shown].size()};
            break;
        }
        case ReadingMode::word: {
            d.text = text;
            // The lens marks the part of the page to show at this moment. currentWord counts
            // through the whole story, so the index of the page's first word goes along with it.
            // Without a speed or a lens nothing is visible.
            if (wpm_ > 0)
                if (auto lens = lensRange(text, pageStartWordIndex(pacer_->pageWordCounts(), page),
                                          pacer_->currentWord(), wpm_, pacer_->elapsed()))
                    d.visible << std::pair{lens->start, lens->end};
            break;
        }
        case ReadingMode::page: {
            const QStringList pageLines = text.split(QLatin1Char('\n'));
            d.text =
                splitSentences(text).isEmpty() ? text : paragraphSpans(pageLines).join(QString());
            // Measured on d.text and not on the page text, because joining the paragraph spans can
            // change the length.
            d.visible << std::pair{qsizetype(0), d.text.size()};
            d.soft = true;
            break;
        }
        }
    }
    view_->setDrawing(d);
}

QString ReadingScreen::text(const char* key, const QList<QPair<QString, QString>>& values) const {
    // Takes the language from the route arguments on each call, so the texts follow the learner
    // and not the application.
    return readingText(reading_copy::reading(), key, args_.afrikaansPanel(), values);
}

void ReadingScreen::focusAfterFrame() {
    QPointer<ReadingScreen> self(this);
    // Focus is taken on the next turn of the event loop, once the calling code has finished
    // swapping views. A screen that is hidden by then leaves the focus where it is.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

// -- story ---------------------------------------------------------------------------------------

async::OwnedTask ReadingScreen::loadStory() {
    if (!args_.hasStory) {
        debugLog(s("❌ No story found in arguments!"));
        co_return;
    }
    debugLog(s("[reading] language: ") + args_.language + s(", level: ") + args_.level +
             s(", folder: ") + args_.folder);
    // A separate text path, when given, is tried first, and the story path serves as the fallback.
    const QString txt = args_.txtPath.value_or(QString());
    try {
        auto read = stories::StoryFileLoader::loadText(txt.isEmpty() ? args_.storyPath : txt);
        const QString text = co_await std::move(read);
        applyStoryText(text);
        co_return;
    } catch (...) {
        debugLog(s("❌ Failed to load story: ") + logErrorText(std::current_exception()));
    }
    // Without a text path the first attempt has already used the story path, so a second one would
    // read the same file again.
    if (txt.isEmpty())
        co_return;
    try {
        auto read = stories::StoryFileLoader::loadText(args_.storyPath);
        const QString text = co_await std::move(read);
        applyStoryText(text);
    } catch (...) {
        // When both attempts fail, storyLoaded_ stays false and beginReading gives the pacer a
        // story of no words.
        debugLog(s("❌ Failed to load fallback asset story: ") +
                 logErrorText(std::current_exception()));
    }
}

// Brings the raw file into the form the other methods rely on: plain newlines, no spaces at line
// ends, no blank edges. "One two \r\nthree\r\n" becomes "One two\nthree", which is two lines.
void ReadingScreen::applyStoryText(const QString& raw) {
    static const QRegularExpression trailing(QStringLiteral("\\s+$"));
    QStringList lines = QString(raw).replace(s("\r\n"), s("\n")).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line.remove(trailing);
    storyText_ = lines.join(QLatin1Char('\n')).trimmed();
    wordCount_ = RT::countWords(storyText_);
    lines_ = storyText_.split(QLatin1Char('\n'));
    storyLoaded_ = true;
    // If the learner pressed start before the text arrived, this brings the start gate back, now
    // with the loaded story behind it.
    started_ = false;
    debugLog(s("[reading] words: ") + QString::number(wordCount_));
    // Must come before refresh, which reads the display texts from the pacer.
    pacer_->configure(args_.mode(), wpm_, wordCount_, lines_);
    refresh();
    focusAfterFrame();
}

// -- starting ------------------------------------------------------------------------------------

void ReadingScreen::beginReading() {
    // A second start, for instance Enter after a click, is ignored.
    if (started_ || !args_.hasStory)
        return;
    if (!storyLoaded_)
        pacer_->configure(args_.mode(), wpm_, 0, {});
    started_ = true;
    body_->setCurrentIndex(1);
    // The pacer needs its pages before one of the start calls below sets it going, so pagination
    // is done here and not left to refresh.
    syncPagination();
    // Stays true for the manual test, which the learner ends and not the pacer.
    bool running = true;
    if (args_.wordByWord) {
        running = pacer_->startWordByWord();
    } else if (args_.lineByLine) {
        running = pacer_->startLineByLine();
    } else if (args_.manualTest()) {
        startManualFullPageTest();
    } else {
        debugLog(s("[reading] full page at ") + QString::number(wpm_) + s(" WPM, ") +
                 QString::number(wordCount_) + s(" words, ") +
                 QString::number(RT::durationForWords(wordCount_, wpm_).count() / 1000) + s(" ms"));
        running = pacer_->startFullPage();
    }
    // The pacer declined to start, so the session goes straight to the finish panel. No result row
    // is written on this path; handOff does it later, as resultSaved_ is still false.
    if (!running)
        complete();
    refresh();
}

void ReadingScreen::complete() {
    completed_ = true;
    // takeAt only detaches the item from the layout, so the old panel and its layout item both
    // have to be deleted by hand.
    if (QLayoutItem* old = finishedHolder_->layout()->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    QWidget* panel = buildFinishedPanel();
    // The new panel brings its own scroll areas, which the loop in buildPage could not reach.
    // Enter must still get to the screen to open comprehension.
    for (auto* area : panel->findChildren<QAbstractScrollArea*>())
        area->setFocusPolicy(Qt::NoFocus);
    finishedHolder_->layout()->addWidget(panel);
    refresh();
    focusAfterFrame();
}

async::OwnedTask ReadingScreen::readingFinished() {
    // A line-by-line run writes its row whenever it ends; the other modes skip the write when a
    // row is already saved. A failed write is only logged, so the learner still gets the finish
    // panel, and handOff tries again.
    if (args_.lineByLine) {
        try {
            auto save = saveReadingResult();
            co_await std::move(save);
        } catch (...) {
            debugLog(s("[reading] result not saved: ") + logErrorText(std::current_exception()));
        }
    } else if (!resultSaved_) {
        try {
            auto save = saveReadingResult();
            co_await std::move(save);
        } catch (...) {
            debugLog(s("❌ Failed to log full-page reading result: ") +
                     logErrorText(std::current_exception()));
        }
    }
    complete();
}

// -- the manual test ----------------------------------------------------------------------------

void ReadingScreen::startManualFullPageTest() {
    pacer_->turnTo(0);
    QPointer<ReadingScreen> self(this);
    // The stopwatch starts on the next turn of the event loop, after beginReading has returned, so
    // the first refresh does not count as reading time.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->manual_.restart();
    });
}

bool ReadingScreen::onLastManualPage() const {
    const int count = int(pacer_->pages().size());
    // With 3 pages, index 2 is the last. With no pages the answer is false, so the test cannot be
    // finished before there is something to read.
    return count >= 1 && pacer_->currentPage() >= count - 1;
}

void ReadingScreen::advanceManualFullPageTest() {
    // A page turn that comes before the delayed start above sets the stopwatch going itself.
    if (!manual_.running())
        manual_.restart();
    if (onLastManualPage())
        ui::runOn(this, finishManualWpmTest());
    else
        pacer_->turnTo(pacer_->currentPage() + 1);
}

void ReadingScreen::goToPreviousManualFullPage() {
    if (started_ && pacer_->currentPage() > 0)
        pacer_->turnTo(pacer_->currentPage() - 1);
}

async::OwnedTask ReadingScreen::finishManualWpmTest() {
    // Ignores a second finish, and a finish while the stopwatch stands still.
    if (manualTestFinished_ || !manual_.running())
        co_return;
    // Stopped before it is read, so the saving that follows is not part of the measured time.
    manual_.stop();
    const qint64 e = manual_.elapsed().count();
    if (e <= 0)
        co_return;
    const qint64 wpm = RT::measuredWpm(PacingClock::Micros(e), RT::countWords(storyText_));
    if (wpm <= 0)
        co_return;
    // persistMeasuredWpm and persistTestedReadingSpeed look only at studentSlug_, so it is filled
    // from the learner row when the route did not supply it.
    if (!studentSlug_ && student_ && student_->slug.isSet())
        studentSlug_ = *student_->slug.value;
    manualTestFinished_ = true;
    wpm_ = wpm;
    // Cleared only now, because the speed above is worked out from the words in this text.
    storyText_.clear();
    // The panel appears before anything is saved, so the learner does not wait for the writes. The
    // result row itself is written in handOff.
    complete();
    auto progress = persistEvaluationReadingProgress(double(wpm));
    co_await std::move(progress);
    // Both writes catch their own errors and run detached, so a failure of one does not hold up
    // the other.
    async::detach(s("reading.measuredWpm"), persistMeasuredWpm(wpm));
    async::detach(s("reading.testedSpeed"), persistTestedReadingSpeed(wpm));
}

// -- keys ----------------------------------------------------------------------------------------

void ReadingScreen::turnPage(int delta) {
    const int target = pacer_->currentPage() + delta;
    // A step past either end is ignored; pages do not wrap round.
    if (target < 0 || target >= pacer_->pages().size())
        return;
    pacer_->turnTo(target);
}

void ReadingScreen::keyPressEvent(QKeyEvent* event) {
    // A key held down acts once. Otherwise one long Enter could pass the gate, turn the test's
    // pages and open comprehension in a single press.
    if (event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (completed_) {
        if (isEnter(key)) {
            openComprehension();
            return event->accept();
        }
    } else if (!started_) {
        if (isEnter(key)) {
            beginReading();
            return event->accept();
        }
    } else if (args_.mode() == ReadingMode::page) {
        // Enter has a meaning here only in the manual test, where it does the same as the next
        // button, including the finish on the last page.
        if (args_.manualTest() && isEnter(key)) {
            if (onLastManualPage())
                ui::runOn(this, finishManualWpmTest());
            else
                advanceManualFullPageTest();
            return event->accept();
        }
        // These keys turn pages in timed full-page reading and in the test alike. On the last page
        // they do nothing, so a test is not ended by Space or Down.
        if (key == Qt::Key_Down || key == Qt::Key_PageDown || key == Qt::Key_Space) {
            turnPage(1);
            return event->accept();
        }
        if (key == Qt::Key_Up || key == Qt::Key_PageUp) {
            turnPage(-1);
            return event->accept();
        }
    }
    // Word and line mode leave their keys to the base class, since the pacer moves the text there.
    QWidget::keyPressEvent(event);
}

void ReadingScreen::applicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
        // Resumes only what this handler paused. While the screen is hidden the flag stays set, so
        // a later activation with the screen visible can still resume.
        if (!pausedForLifecycle_ || !isVisible())
            return;
        pausedForLifecycle_ = false;
        // The test runs on the stopwatch and the other modes on the pacer, so just one of the two
        // is set going again.
        if (args_.manualTest() && started_ && !completed_)
            manual_.start();
        else if (started_ && wpm_ > 0 && !completed_)
            pacer_->resume();
        return;
    }
    // Leaving the application can report several states in a row; the first one pauses and the
    // rest are ignored.
    if (pausedForLifecycle_ || completed_)
        return;
    // If neither clock runs there is nothing to pause. The flag stays unset, so coming back does
    // not start a clock that was idle before.
    const bool testRunning = args_.manualTest() && started_ && manual_.running();
    if (!pacer_->clockRunning() && !testRunning)
        return;
    pausedForLifecycle_ = true;
    pacer_->pause();
    manual_.stop();
}

// -- saving and the hand-off ----------------------------------------------------------------

QCoro::Task<void> ReadingScreen::saveReadingResult() {
    // The slug is looked for in three places in turn: the screen's own value, the learner row,
    // then the "student_slug" argument. If all are empty nothing is written and resultSaved_ stays
    // false.
    QString slug = studentSlug_.value_or(QString());
    if (slug.isEmpty() && student_ && student_->slug.isSet())
        slug = *student_->slug.value;
    if (slug.isEmpty())
        slug = textOf(args_.args, s("student_slug")).value_or(QString());
    slug = slug.trimmed();
    if (slug.isEmpty())
        co_return;
    const db::ResultRow row = readingResultRow(args_, slug, wpm_, QDateTime::currentDateTime());
    auto write = services_->results->replaceResultForSession(kReadingResultTypes, row);
    co_await std::move(write);
    // Reached only when the write has succeeded; an exception leaves the flag false, and handOff
    // then makes another attempt.
    resultSaved_ = true;
}

QString ReadingScreen::slugForHandOff() const {
    if (studentSlug_)
        return *studentSlug_;
    if (student_ && student_->slug.isSet())
        return *student_->slug.value;
    return {};
}

void ReadingScreen::openComprehension() {
    // handingOff_ refuses a second press while the first is still saving or the comprehension
    // route is open. Without a slug there is no learner to hand on, so the route is not opened.
    if (!completed_ || handingOff_ || slugForHandOff().isEmpty())
        return;
    ui::runOn(this, handOff());
}

async::OwnedTask ReadingScreen::handOff() {
    // Set before the first wait, so a press that arrives during the save is already refused.
    handingOff_ = true;
    const QString slug = slugForHandOff();
    if (!resultSaved_) {
        try {
            auto save = saveReadingResult();
            co_await std::move(save);
        } catch (...) {
            debugLog(s("❌ Failed to persist reading before comprehension: ") +
                     logErrorText(std::current_exception()));
        }
    }
    async::detach(s("reading.measuredWpm"), persistMeasuredWpm(wpm_));
    auto progress = persistEvaluationReadingProgress(double(wpm_));
    co_await std::move(progress);
    // Looked up after the waits above, as the screen may have left its navigator meanwhile. The
    // flag is released in that case so that a later press can try again.
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav) {
        handingOff_ = false;
        co_return;
    }
    const app::RouteHandle handle =
        nav->pushNamed(s("/comprehension"), comprehensionArguments(args_, slug, student_));
    auto closed = handle.result();
    // Waits here until the comprehension route closes; this screen stays underneath with its state
    // intact.
    const QVariant result = co_await std::move(closed);
    handingOff_ = false;
    // A route closed without a map counts as an empty map, so the lookups below find no value
    // instead of failing.
    const QVariantMap map =
        result.typeId() == QMetaType::QVariantMap ? result.toMap() : QVariantMap();
    if (args_.isEvaluation) {
        // An evaluation always returns a result, built from the learner's saved rows and then
        // completed with the figure the route brought back.
        auto build = buildEvaluationResultFromDb();
        evaluation::ReadingEvaluationResult r = co_await std::move(build);
        // The figure from the route overrides the one from the rows, but only if it can be read as
        // a figure and did not arrive as a string.
        if (const auto pct = evaluation::resultFigure(map.value(s("comprehensionPercentage")));
            pct && map.value(s("comprehensionPercentage")).typeId() != QMetaType::QString) {
            r.comprehensionPercentage = *pct;
            r.levelUsed = args_.evaluationLevelUsed();
        }
        // Asks for the navigator afresh, since reading the rows was another wait.
        if (app::Navigator* n = app::Navigator::of(this))
            n->pop(QVariant::fromValue(r));
        co_return;
    }
    const QVariant exit = map.value(s("exitReading"));
    // Only a true boolean closes the reading as well, and the map goes on to the caller. In other
    // cases the finish panel stays and comprehension can be opened again.
    if (exit.typeId() == QMetaType::Bool && exit.toBool())
        if (app::Navigator* n = app::Navigator::of(this))
            n->pop(map);
}

QCoro::Task<evaluation::ReadingEvaluationResult> ReadingScreen::buildEvaluationResultFromDb() {
    const QString slug = slugForHandOff();
    QList<QVariantMap> maps;
    // Without a slug no query is made, and the result is built from an empty list together with
    // the speed and level known here.
    if (!slug.isEmpty()) {
        auto read = services_->results->resultsBySlug(slug);
        maps = co_await std::move(read);
    }
    const evaluation::ReadingEvaluationResult r =
        evaluationResultFromRows(maps, args_.sessionId, double(wpm_), args_.evaluationLevelUsed());
    co_return r;
}

QCoro::Task<void> ReadingScreen::persistEvaluationReadingProgress(double speed) {
    // Applies to evaluations with a session id; other readings have no session to update.
    if (!args_.isEvaluation || args_.sessionId.value_or(QString()).isEmpty())
        co_return;
    try {
        auto load = services_->results->loadEvaluation(*args_.sessionId);
        const std::optional<evaluation::EvaluationSession> session = co_await std::move(load);
        // A session that is not found is left alone; none is created here.
        if (!session)
            co_return;
        auto save = services_->results->saveEvaluation(withReadingProgress(
            *session, speed, args_.evaluationLevelUsed(), QDateTime::currentDateTime()));
        co_await std::move(save);
    } catch (...) {
        // Errors end here, so the callers that wait for this go on with their remaining steps.
        debugLog(s("❌ Failed to persist evaluation reading progress: ") +
                 logErrorText(std::current_exception()));
    }
}

async::OwnedTask ReadingScreen::persistMeasuredWpm(qint64 wpm) {
    const QString slug = studentSlug_.value_or(QString());
    if (slug.isEmpty())
        co_return;
    const QString method = args_.readingMethod();
    try {
        Json values = Json::object();
        values["readingWpm"] = wpm;
        values["readingMethod"] = method.toStdString();
        auto save = services_->saveSettings(slug, values);
        // The learner row in memory changes only after this write has succeeded.
        co_await std::move(save);
        // Starts from student_ as it is after the wait and stores it back without waiting in
        // between. The two speed writes of a manual test can therefore overlap without one undoing
        // the other's field.
        db::LearnerRow learner = student_.value_or(db::LearnerRow());
        learner.slug = slug;
        learner.onlineReadingSpeed = QString::number(wpm);
        learner.onlineReadingMethod = method;
        student_ = learner;
        debugLog(s("💾 Saved measured WPM=") + QString::number(wpm) + s(" for ") + slug);
    } catch (...) {
        debugLog(s("❌ Failed to persist measured WPM: ") + logErrorText(std::current_exception()));
    }
}

// Called only at the end of a manual test, so the tested speed changes there and not after a paced
// reading, where handOff saves just the reading speed.
async::OwnedTask ReadingScreen::persistTestedReadingSpeed(qint64 wpm) {
    const QString slug = studentSlug_.value_or(QString());
    if (slug.isEmpty())
        co_return;
    try {
        Json values = Json::object();
        values["testedReadingSpeed"] = wpm;
        auto save = services_->saveSettings(slug, values);
        co_await std::move(save);
        db::LearnerRow learner = student_.value_or(db::LearnerRow());
        learner.slug = slug;
        learner.testedReadingSpeed = QString::number(wpm);
        // The speed is kept twice in the row: as text in its own field and as a number among the
        // extra values.
        learner.extra.insert(s("testedReadingSpeed"), wpm);
        student_ = learner;
    } catch (...) {
        debugLog(s("❌ Failed to persist tested reading speed: ") +
                 logErrorText(std::current_exception()));
    }
}

} // namespace tessaly::reading
