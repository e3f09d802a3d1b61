#pragma once

#include "app/features/evaluation/models/evaluation_types.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// Small parts the evaluation pages share: cards, choice chips, scrolling columns and the
// manual-total field.
namespace tessaly::evaluation::section_widgets {

// A rounded white card with a vertical layout inside.
QFrame* card(QWidget* parent = nullptr);
QLabel* heading(const QString& text, double points, QWidget* parent = nullptr);
// A pill-shaped choice; the page sets its selected state from its data.
QPushButton* chip(const QString& text, const QString& objectName, QWidget* parent = nullptr);
void setChipSelected(QPushButton* chip, bool selected);

// The white bar over an evaluation page: a back arrow with its tooltip (also its accessible name)
// and a bold title taking the room left. Its parts are named "<name>-app-bar", "<name>-back" and
// "<name>-title"; the caller connects the arrow and may add to the row.
struct PageBar {
    QFrame* bar;
    QHBoxLayout* row;
    QToolButton* back;
    QLabel* title;
};
PageBar pageBar(const QString& name, const QString& backTooltip, const QString& title,
                QWidget* parent);

// A page that scrolls: the column to fill and the area, for keeping a field in view.
struct ScrollColumn {
    QScrollArea* area;
    QVBoxLayout* column;
};
ScrollColumn scrollColumn(QWidget* page);

// Replaces the text only when it differs, with the caret at its end, so typing is never
// disturbed by its own echo.
void keepText(QLineEdit* field, const QString& text);

// "Enter total / 21": sends every change that reads as a whole number; shows the total it is
// given when that differs from what it holds.
class ManualTotalField : public QWidget {
    Q_OBJECT
public:
    ManualTotalField(AppLanguage language, int max, bool absentAsZero,
                     std::function<void(int)> onTotal, const QString& objectName,
                     QWidget* parent = nullptr);

    void setLanguage(AppLanguage language);
    void setMax(int max);
    void setTotal(std::optional<int> total);
    QLineEdit* field() const { return field_; }
    QString labelText() const;

private:
    void relabel();

    AppLanguage language_;
    int max_;
    bool absentAsZero_;
    std::function<void(int)> onTotal_;
    QLabel* label_;
    QLineEdit* field_;
};

} // namespace tessaly::evaluation::section_widgets
