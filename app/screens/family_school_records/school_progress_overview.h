#pragma once

#include "app/features/family_school_records/school_progress_timeline.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::family {

// The six series colours, in order and repeated; the tiles' and warning colours.
namespace school_colors {
inline constexpr QRgb kSeries[6] = {0xFF62E0CE, 0xFFB8A4FF, 0xFFFFCF79,
                                    0xFF7CCAFF, 0xFFFFA8C0, 0xFFC9DE88};
inline constexpr QRgb kHigher = 0xFF62E0CE;
inline constexpr QRgb kSteady = 0xFF7CCAFF;
inline constexpr QRgb kLower = 0xFFFFCF79;
inline constexpr QRgb kWarning = 0xFFFFCF79;
inline constexpr QRgb kMuted = 0xFF9DAACB;
inline constexpr QRgb kPanel = 0xFF151D33; // the chart's ground, and the dots' holes
} // namespace school_colors

// The colour of the subject at this position of its timeline.
QColor schoolSeriesColor(int subjectIndex);

// The line chart of one timeline: the visible numeric subjects as percentages over its periods.
// Height 240; as wide as it is given, but never under 100 per period + 72. Drawn afresh on every
// paint at fixed label sizes. A tap chooses the nearest period.
class SchoolProgressChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 240;

    explicit SchoolProgressChart(QWidget* parent = nullptr);

    void setData(SchoolProgressTimeline timeline, QList<int> visibleSubjects, int chosen,
                 QStringList labels, QString fontFamily);

    // The chart's width for the width available and the number of periods.
    static int widthFor(int available, int periods);
    static double xFor(int period, int periods, double width);
    static double yFor(double percent, double height = kHeight);
    // The period a tap at x chooses: the nearest column, halves away from zero.
    static int periodAt(double x, int periods, double width);

    const SchoolProgressTimeline& timeline() const { return timeline_; }
    const QList<int>& visibleSubjects() const { return visible_; }
    int chosen() const { return chosen_; }

Q_SIGNALS:
    void periodTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SchoolProgressTimeline timeline_{QString(), QString(), {}};
    QList<int> visible_;
    int chosen_ = 0;
    QStringList labels_; // cut to 90 wide
    QList<double> labelWidths_;
    QString family_;
};

// One subject's card for the chosen period, drawn by itself (a report may have 30 subjects): its
// name, the mark in its colour, the scale, the change line, the record it came from or the
// report page it was read on; a button opens the source report when the host allows it.
class SchoolSubjectCard : public QWidget {
    Q_OBJECT
public:
    struct Lines {
        QString name;
        QString mark; // empty unless the period holds one point
        QString scale;
        QString change;
        bool negative = false;
        QString source; // "title · period" of the record
        QString page;   // "Source page 3"
    };
    SchoolSubjectCard(Lines lines, QColor colour, QWidget* parent = nullptr);

    const Lines& lines() const { return lines_; }
    // Made by the card's owner when the source report may be opened.
    void setOpenButton(QAbstractButton* button);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        std::shared_ptr<QTextLayout> text; // shaped once; broken into lines per width
        QColor ink;
    };
    // Lays every row out at a width; the total height.
    int layOut(int width) const;

    Lines lines_;
    QColor colour_;
    QList<Row> rows_;
    QAbstractButton* open_ = nullptr;
    // A page settling asks the same few widths again and again.
    mutable QHash<int, int> heights_;
    mutable int laidOutWidth_ = -1;
};

// The panel of school marks over time: a choice of comparable series, the Higher, Steady and
// Lower tiles, the chart of numeric marks, the period chips and one card per subject for the
// chosen period. Its choices survive new inputs. Its texts are English or Afrikaans as its host
// says. Server and report texts are shown as plain text.
class SchoolProgressOverview : public QWidget {
    Q_OBJECT
public:
    using OpenFile = std::function<void(const SchoolRecord&)>;

    explicit SchoolProgressOverview(QWidget* parent = nullptr);

    // The timelines most recent first; `partial` when the host holds part of the records;
    // `onOpenFile` none while no source report may be opened.
    void setInputs(QList<SchoolProgressTimeline> timelines, bool afrikaans, bool partial,
                   OpenFile onOpenFile);

    // The choices.
    void chooseTimeline(const QString& key);
    void choosePeriod(const QString& period);
    void toggleSubject(const QString& subjectKey);

    // What is shown after resolving the choices; none while there is no timeline.
    const SchoolProgressTimeline* shown() const;
    int chosenIndex() const;
    // The keys of the subjects drawn.
    QSet<QString> visibleKeys() const;
    SchoolProgressChart* chart() const { return chart_; }
    const std::optional<QString>& selectedKey() const { return selectedKey_; }
    const std::optional<QString>& selectedPeriod() const { return selectedPeriod_; }

    QString periodLabel(const SchoolProgressTimeline& timeline, const QString& period) const;
    QString contextLabel(const SchoolProgressTimeline& timeline) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString t(const char* english, const char* afrikaans) const;
    void rebuild();
    void fill(QVBoxLayout* col);
    void placeChart();
    QWidget* subjectCard(const SchoolProgressSubject& subject, int index, int period);
    QString changeLine(const SchoolProgressSubject& subject, int period, bool* negative) const;
    QString measureText(const SchoolMeasure& measure) const;

    QList<SchoolProgressTimeline> timelines_;
    bool afrikaans_ = false;
    bool partial_ = false;
    OpenFile onOpenFile_;
    std::optional<QString> selectedKey_;
    std::optional<QString> selectedPeriod_;
    std::optional<QSet<QString>> visibleKeys_;

    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollArea* chartScroll_ = nullptr;
    SchoolProgressChart* chart_ = nullptr;
};

} // namespace tessaly::family
