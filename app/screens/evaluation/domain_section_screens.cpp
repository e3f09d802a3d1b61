/*
 * Builds the scored perception pages from one shared widget and gives one of their charts a
 * countdown header. The kind and grade pick the charts, build() makes the controls for them, and
 * refresh() paints those controls from values_. A tap never edits values_ itself: it goes out
 * through callbacks_, and the page shows a new value only after setValues() brings it in. The item
 * index links a control, its entry in shown_ and the index sent to the callback. build() has to
 * run before refresh(), which writes to the widgets that build() creates.
 */
#include "app/screens/evaluation/domain_section_screens.h"

#include "app/features/evaluation/engine/section_engines.h"
#include "app/features/evaluation/journey/evaluation_screens_copy.h"
#include "app/screens/evaluation/section_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::evaluation {

namespace w = section_widgets;

namespace {

// Seconds are padded to two digits, so 60 gives "1:00" and 5 gives "0:05".
QString minutesText(int seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The prefix is used both in object names and in copy-table keys, so changing a string here also
// changes which texts are looked up.
const char* keyPrefix(DomainSectionScreen::Kind kind) {
    switch (kind) {
    case DomainSectionScreen::Kind::formPerception:
        return "form";
    case DomainSectionScreen::Kind::sequence:
        return "sequence";
    case DomainSectionScreen::Kind::spacialRelations:
        return "spacial";
    case DomainSectionScreen::Kind::auditory:
        return "auditory";
    }
    return "form";
}

// The tile's "marked" property remembers the state last painted, so a refresh that changes nothing
// skips setting the text and style sheet again. The number is not compared, which works because a
// tile keeps its number for life.
void styleTile(QPushButton* tile, int number, bool marked) {
    const QVariant was = tile->property("marked");
    // A new tile has no such property yet. Without the isValid() test, its empty variant would
    // read as false, match an unmarked tile and leave it without text or style.
    if (was.isValid() && was.toBool() == marked)
        return;
    tile->setText(QString::number(number) + u'\n' + (marked ? u'✓' : u'−'));
    tile->setProperty("marked", marked);
    tile->setStyleSheet(marked
                            ? QStringLiteral("QPushButton { background: #0f766e; color: white; "
                                             "border: 2px solid #0b5f58; border-radius: 10px; "
                                             "font-weight: bold; }")
                            : QStringLiteral("QPushButton { background: #eef2f6; color: #51606f; "
                                             "border: 1px solid #c9d3dd; border-radius: 10px; }"));
}

} // namespace

ChartAHeader::ChartAHeader(const QString& title, SectionTickerFactory tickers, QWidget* parent)
    : QWidget(parent), countdown_(new SectionCountdown(std::move(tickers), this)),
      pill_(new QLabel(this)), button_(new QPushButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(w::heading(title, 13, this));
    row->addStretch(1);
    pill_->setObjectName(QStringLiteral("form-chart-a-timer"));
    pill_->setStyleSheet(QStringLiteral("QLabel { background: #e0f2f1; color: #0f766e; "
                                        "border-radius: 12px; padding: 4px 12px; "
                                        "font-weight: bold; }"));
    row->addWidget(pill_);
    button_->setObjectName(QStringLiteral("form-chart-a-timer-button"));
    row->addWidget(button_);
    // One button does both jobs, depending on whether the countdown runs at the moment of the
    // click. The handler does not touch the texts, which follow from the countdown's changed
    // signal.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (countdown_->running())
            countdown_->stop();
        else
            countdown_->start();
    });
    connect(countdown_, &SectionCountdown::changed, this, &ChartAHeader::refresh);
    // Fills the pill and the button before any signal has arrived.
    refresh();
}

QString ChartAHeader::pillText() const {
    return pill_->text();
}

// Spontaneous hide events come from the window system, for example when the window is minimised,
// and leave the countdown running. Being hidden by the application itself stops it.
void ChartAHeader::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        countdown_->stop();
    QWidget::hideEvent(event);
}

void ChartAHeader::refresh() {
    pill_->setText(minutesText(countdown_->secondsLeft()));
    button_->setText(countdown_->running() ? QStringLiteral("Stop")
                                           : QStringLiteral("Start 1 min"));
}

// The charts are chosen once and stay fixed for the life of the page, while the controls may be
// rebuilt. tickers_ is kept as a member because each build of the form page needs it for a new
// chart A header.
DomainSectionScreen::DomainSectionScreen(Kind kind, int grade, DomainSectionValues values,
                                         DomainSectionCallbacks callbacks,
                                         SectionTickerFactory tickers, QWidget* parent)
    : QWidget(parent), kind_(kind), grade_(grade), values_(std::move(values)),
      callbacks_(std::move(callbacks)), tickers_(std::move(tickers)) {
    setObjectName(prefix() + QStringLiteral("-section"));
    // build() reaches this layout through layout(), so it has to exist before the first build.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    switch (kind_) {
    case Kind::formPerception:
        charts_ = formPerceptionCharts(grade_);
        break;
    case Kind::sequence:
        charts_ = sequenceCharts(grade_);
        break;
    case Kind::spacialRelations:
        charts_ = spacialRelationsCharts(grade_);
        break;
    case Kind::auditory:
        charts_ = auditorySteps();
        break;
    }
    build();
    refresh();
}

QString DomainSectionScreen::prefix() const {
    return QString::fromLatin1(keyPrefix(kind_));
}

// On a sequence page, text("chart") looks up "sequence.chart". The "total" and "band" texts are
// shared by the kinds, so refresh() looks them up without a prefix.
QString DomainSectionScreen::text(const char* key) const {
    const QByteArray full = QByteArray(keyPrefix(kind_)) + '.' + key;
    return evaluationText(evaluation_copy::domains(), full.constData(), values_.language);
}

int DomainSectionScreen::maxTotal() const {
    switch (kind_) {
    case Kind::formPerception:
        return formPerceptionMax(grade_);
    case Kind::sequence:
        return sequenceMax(grade_);
    case Kind::spacialRelations:
        return spacialRelationsMax(grade_);
    case Kind::auditory:
        return kAuditoryMax;
    }
    return 0;
}

// Throws away the whole content and creates it anew in the current language. items_ and chartA_
// are reset first because they hold raw pointers into the content about to be deleted. On the
// first run content_ is null and the delete does nothing. A countdown running in the old chart A
// header ends with it.
void DomainSectionScreen::build() {
    items_.clear();
    chartA_ = nullptr;
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    const w::ScrollColumn page = w::scrollColumn(content_);
    QVBoxLayout* column = page.column;

    title_ = w::heading(text("title"), 18, content_);
    help_ = new QLabel(text("help"), content_);
    help_->setWordWrap(true);
    help_->setStyleSheet(QStringLiteral("color: #51606f;"));
    column->addWidget(title_);
    column->addWidget(help_);

    if (kind_ == Kind::formPerception) {
        auto* legend = new QHBoxLayout;
        auto* correct = new QLabel(text("correct"), content_);
        correct->setStyleSheet(QStringLiteral("QLabel { background: #0f766e; color: white; "
                                              "border-radius: 10px; padding: 3px 12px; }"));
        auto* wrong = new QLabel(text("wrong"), content_);
        wrong->setStyleSheet(QStringLiteral("QLabel { background: #eef2f6; color: #51606f; "
                                            "border-radius: 10px; padding: 3px 12px; }"));
        legend->addWidget(correct);
        legend->addWidget(wrong);
        legend->addStretch(1);
        column->addLayout(legend);
    }

    for (const SectionChart& chart : charts_) {
        QString title;
        switch (kind_) {
        case Kind::formPerception:
        case Kind::sequence:
        case Kind::spacialRelations:
            title = text("chart") + u' ' + chart.key;
            break;
        case Kind::auditory:
            title = text("step") + u' ' + chart.key + QStringLiteral(" / ") +
                    QString::number(chart.max);
            break;
        }
        // Spacial charts always use tiles, and form charts do except the one keyed "A". The others
        // get a row of chips, where the whole chart is a single value.
        const bool tiles =
            kind_ == Kind::spacialRelations || (kind_ == Kind::formPerception && chart.key != u"A");
        if (tiles) {
            addTileChart(column, chart, title);
        } else if (kind_ == Kind::formPerception) {
            chartA_ = new ChartAHeader(title, tickers_, content_);
            addChipChart(column, chart, title, chartA_);
        } else {
            addChipChart(column, chart, title, nullptr);
        }
    }

    auto* summary = new QFrame(content_);
    summary->setObjectName(prefix() + QStringLiteral("-summary"));
    summary->setStyleSheet(QStringLiteral("QFrame { background: #e6f4f1; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(summary);
    total_ = new QLabel(summary);
    total_->setObjectName(prefix() + QStringLiteral("-summary-total"));
    band_ = new QLabel(summary);
    band_->setObjectName(prefix() + QStringLiteral("-summary-band"));
    for (QLabel* l : {total_, band_}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    row->addWidget(total_);
    row->addStretch(1);
    row->addWidget(band_);
    column->addWidget(summary);

    // A null onTotal drops the entry. Otherwise the number is only reported, and the summary keeps
    // the old total until setValues() is called.
    manual_ = new w::ManualTotalField(
        values_.language, maxTotal(), kind_ == Kind::formPerception,
        [this](int total) {
            if (callbacks_.onTotal)
                callbacks_.onTotal(total);
        },
        prefix() + QStringLiteral("-manual-total"), content_);
    column->addWidget(manual_);
    column->addStretch(1);
}

// Makes one item for the whole chart, stored at chart.start, with a chip for each value from 0 to
// chart.max inclusive: a max of 3 gives four chips. If a header is passed, it takes the place of
// the plain heading and title is not used.
void DomainSectionScreen::addChipChart(QVBoxLayout* column, const SectionChart& chart,
                                       const QString& title, QWidget* header) {
    QFrame* frame = w::card(content_);
    auto* layout = static_cast<QVBoxLayout*>(frame->layout());
    layout->addWidget(header ? header : w::heading(title, 13, frame));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    ItemControl control{chart.start, false, {}, nullptr};
    for (int v = 0; v <= chart.max; ++v) {
        QPushButton* c =
            w::chip(QString::number(v),
                    QStringLiteral("%1-chip-%2-%3").arg(prefix()).arg(chart.start).arg(v), frame);
        // Copied to a local so that the handler holds the number and not the chart reference.
        const int index = chart.start;
        connect(c, &QPushButton::clicked, this, [this, index, v] {
            if (callbacks_.onItem)
                callbacks_.onItem(index, v);
            refresh();
        });
        chips->addWidget(c);
        control.chips.append(c);
    }
    chips->addStretch(1);
    layout->addLayout(chips);
    // items_ stores a copy, so this comes after the loop has filled the chip list. Chips must be
    // added in value order, since refresh() takes a chip's position as its value.
    items_.push_back(control);
    column->addWidget(frame);
}

// Makes one item per tile, unlike a chip chart. With start 5 and count 3, the tiles report items
// 5, 6 and 7 but are labelled 1, 2 and 3.
void DomainSectionScreen::addTileChart(QVBoxLayout* column, const SectionChart& chart,
                                       const QString& title) {
    QFrame* frame = w::card(content_);
    auto* layout = static_cast<QVBoxLayout*>(frame->layout());
    layout->addWidget(w::heading(title, 13, frame));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (int i = 0; i < chart.count; ++i) {
        const int index = chart.start + i;
        auto* tile = new QPushButton(frame);
        tile->setObjectName(QStringLiteral("%1-tile-%2").arg(prefix()).arg(index));
        // refresh() knows only the item index, so the number within the chart travels with the
        // tile.
        tile->setProperty("tileLabel", QString::number(i + 1));
        tile->setFixedSize(64, 64);
        tile->setCursor(Qt::PointingHandCursor);
        // Form-perception boxes are toggle buttons to assistive technology too.
        if (kind_ == Kind::formPerception) {
            tile->setCheckable(true);
            tile->setAccessibleName(title + QStringLiteral(" box ") + QString::number(i + 1));
        }
        connect(tile, &QPushButton::clicked, this, [this, index] {
            // Read at click time, so the tap works from the value now shown. An index past the end
            // of the list counts as 0.
            const int current = index < shown_.size() ? shown_[index] : 0;
            if (callbacks_.onItem)
                callbacks_.onItem(index, tileTapValue(current));
            // A checkable tile has already flipped its own checked state by now. This brings it
            // back in line with values_, whether or not the callback led to an update.
            refresh();
        });
        tiles->addWidget(tile);
        items_.push_back({index, true, {}, tile});
    }
    tiles->addStretch(1);
    layout->addLayout(tiles);
    column->addWidget(frame);
}

// Texts are set only while building, so a language change needs a rebuild; other updates keep the
// existing widgets. The languages are compared before values_ is overwritten, and refresh() must
// follow a rebuild because new controls start without values.
void DomainSectionScreen::setValues(DomainSectionValues values) {
    const bool relanguage = values.language != values_.language;
    values_ = std::move(values);
    if (relanguage)
        build();
    refresh();
}

// Turns the raw inputs into shown_ through the engine of this kind, then paints every control from
// that list. values_.inputs itself is left as received.
void DomainSectionScreen::refresh() {
    switch (kind_) {
    case Kind::formPerception:
        shown_ = FormPerceptionEngine::normalizeInputs(values_.inputs, grade_);
        break;
    case Kind::sequence:
        shown_ = SequenceEngine::normalizeInputs(values_.inputs, grade_);
        break;
    case Kind::spacialRelations:
        shown_ = SpacialRelationsEngine::normalizeInputs(values_.inputs, grade_);
        break;
    case Kind::auditory:
        shown_ = AuditoryEngine::normalizeInputs(values_.inputs);
        break;
    }
    for (const ItemControl& item : items_) {
        const int value = item.index < shown_.size() ? shown_[item.index] : 0;
        if (item.tile) {
            // Only exactly 1 counts as marked; any other value shows an unmarked tile.
            const bool marked = value == 1;
            // setChecked() does not emit clicked, so painting a tile cannot report a tap.
            if (item.tileButton->isCheckable())
                item.tileButton->setChecked(marked);
            styleTile(item.tileButton, item.tileButton->property("tileLabel").toInt(), marked);
        } else {
            // A value of 2 selects the third chip and deselects the rest. A value beyond the last
            // chip selects none.
            for (int v = 0; v < item.chips.size(); ++v)
                w::setChipSelected(item.chips[v], v == value);
        }
    }
    const auto& table = evaluation_copy::domains();
    // A missing total is shown as 0 here.
    total_->setText(evaluationText(table, "total", values_.language) + QStringLiteral(": ") +
                    QString::number(values_.total.value_or(0)) + QStringLiteral(" / ") +
                    QString::number(maxTotal()));
    band_->setText(evaluationText(table, "band", values_.language) + QStringLiteral(": ") +
                   summaryBand(values_.band));
    // The field receives the optional itself, so it can still tell a missing total from a real 0.
    manual_->setTotal(values_.total);
}

// Returns what refresh() last wrote, so a total that was reported but not yet handed back is not
// in it.
QString DomainSectionScreen::summaryTotalText() const {
    return total_->text();
}

QString DomainSectionScreen::summaryBandText() const {
    return band_->text();
}

} // namespace tessaly::evaluation
