#pragma once

#include "app/features/gamification/arcade/lumarok_expedition.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class QPainter;

namespace tessaly::arcade {

// The shape symbols the pattern and memory games use as text: "●", "▲", "■", "◆", "★", and "?"
// for the unknown next item.
struct LumarokSymbolText {
    // Not empty, only the five symbols, "?" and white space, with at least one symbol.
    static bool supports(const QString& text);
    // The spoken name of one character; "af" picks Afrikaans. Any other character as it is.
    static QString name(QChar symbol, const QString& language);
    // The names of the characters of a text (white space aside) joined by ", ".
    static QString describe(const QString& text, const QString& language);
};

// One symbol character, filled in its colour around the centre of `area`.
void paintLumarokSymbol(QPainter& painter, const QRectF& area, QChar symbol, const QColor& colour);
// The radar and scan games' scope: three rings and four ticks.
void paintLumarokScope(QPainter& painter, const QRectF& area, const QColor& colour);
// The route of a game's eight rounds with its markers and the ship at `progress` (0..1).
void paintLumarokRoute(QPainter& painter, const QRectF& area, const QString& gameId,
                       const QColor& colour, double progress);

class LumarokSymbolPainter : public QWidget {
    Q_OBJECT
public:
    LumarokSymbolPainter(QChar symbol, QColor colour, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QChar symbol_;
    QColor colour_;
};

// A symbol text drawn as symbols, wrapped and centred, read as one label.
class LumarokSymbols : public QWidget {
    Q_OBJECT
public:
    LumarokSymbols(const QString& track, const QString& language, int size, QColor colour,
                   QWidget* parent = nullptr);
    static bool supports(const QString& text) { return LumarokSymbolText::supports(text); }
    static QString name(QChar symbol, const QString& language) {
        return LumarokSymbolText::name(symbol, language);
    }
};

// The scope around the radar and scan prompts, holding the prompt.
class LumarokScope : public QWidget {
    Q_OBJECT
public:
    LumarokScope(QColor colour, QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

class LumarokRoute : public QWidget {
    Q_OBJECT
public:
    LumarokRoute(const LumarokExpedition& expedition, int step, int total, int height,
                 QWidget* parent = nullptr);
    double progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString gameId_;
    QColor colour_;
    double progress_;
};

class LumarokCrewPortrait : public QWidget {
    Q_OBJECT
public:
    LumarokCrewPortrait(LumarokCrew crew, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage portrait_;
};

// The crew portrait with the world's name and the objective of the level.
class LumarokBriefing : public QWidget {
    Q_OBJECT
public:
    LumarokBriefing(const LumarokExpedition& expedition, int level, const QString& language,
                    QWidget* parent = nullptr);
};

// A framed panel in the expedition's colour holding a content view.
class LumarokInstrument : public QWidget {
    Q_OBJECT
public:
    LumarokInstrument(const LumarokExpedition& expedition, QWidget* content,
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

} // namespace tessaly::arcade
