#pragma once

#include "app/features/gamification/arcade/insights/arcade_performance_history.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

class QPainter;
class QVBoxLayout;

namespace tessaly::arcade {

// Draws one line chart: five grid lines, then a polyline with a dot at each value.
class ArcadeSessionChartPainter {
public:
    ArcadeSessionChartPainter(QList<double> values, double maximum)
        : values_(std::move(values)), maximum_(maximum) {}

    void paint(QPainter& painter, const QRectF& area) const;
    // Where value i of n goes in a w × h chart.
    static QPointF pointAt(qsizetype i, qsizetype n, double value, double maximum, double w,
                           double h);
    bool shouldRepaint(const ArcadeSessionChartPainter& previous) const {
        return maximum_ != previous.maximum_ || values_ != previous.values_;
    }
    const QList<double>& values() const { return values_; }
    double maximum() const { return maximum_; }

    static QColor lineColor();

private:
    QList<double> values_;
    double maximum_;
};

// A chart with its top label, bottom label and day range, painted as one block that assistive
// technology reads as one label.
class ArcadeChartBlock : public QWidget {
    Q_OBJECT
public:
    explicit ArcadeChartBlock(const ArcadeHistoryChart& chart, QWidget* parent = nullptr);
    void setChart(const ArcadeHistoryChart& chart);
    const ArcadeHistoryChart& chart() const { return chart_; }
    // Where the painter draws, in the block's coordinates.
    QRectF chartRect() const;
    int paints() const { return paints_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineHeight() const;

    ArcadeHistoryChart chart_;
    ArcadeSessionChartPainter painter_;
    int paints_ = 0;
};

// "Performance history": a player's saved rounds by results language and activity, with the
// difficulty chart of the chosen activity, accuracy charts of comparable rounds and the recent
// rounds. Keeps only its two filters; never writes.
class ArcadeDetailedStats : public QWidget {
    Q_OBJECT
public:
    // `language` is the first results language; `uiLanguage` ("af" or else English) the texts'.
    ArcadeDetailedStats(QList<ArcadeGameSession> sessions, QString language, QString uiLanguage,
                        QWidget* parent = nullptr);

    const QString& resultsLanguage() const { return resultsLanguage_; }
    const std::optional<QString>& selectedGame() const { return selectedGame_; }
    void setResultsLanguage(const QString& language);
    void selectGame(const std::optional<QString>& gameId);
    const ArcadePerformanceHistoryModel& model() const { return model_; }
    QList<ArcadeChartBlock*> charts() const;

private:
    void rebuild();
    void focusChoice(const QString& prefix);
    QWidget* chartPanel(const ArcadeHistoryChart& chart, QWidget* parent) const;

    QList<ArcadeGameSession> sessions_;
    QString resultsLanguage_;
    std::optional<QString> selectedGame_;
    bool afrikaans_;
    ArcadePerformanceHistoryModel model_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
};

} // namespace tessaly::arcade
