#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QToolButton;

namespace tessaly::app {
class Navigator;
}

namespace tessaly::ui {

class TextLabel;
class TessalyLanguagePicker;

// The page shell of the family pages: the family theme, a header bar (back control, title,
// subtitle, actions and the language picker) and the family backdrop with the content centred
// at most 1000 pixels wide.
class TessalyShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 1000;

    TessalyShell(QString title, std::optional<QString> subtitle, QWidget* content,
                 QList<QWidget*> actions = {}, QWidget* parent = nullptr);

    // textScale x (84 with a subtitle, 52 without) + 16.
    static int headerHeight(bool hasSubtitle, double textScale);

    QFrame* header() const { return header_; }
    QToolButton* backButton() const { return back_; }
    TessalyLanguagePicker* languagePicker() const { return picker_; }

protected:
    bool event(QEvent* event) override;

private:
    void followNavigator();
    void refreshBack();

    QFrame* header_;
    QToolButton* back_;
    TessalyLanguagePicker* picker_;
    QPointer<app::Navigator> navigator_;
};

// A plain page header: the product label "TESSALY", the title and the subtitle, then actions.
class TessalyHeader : public QWidget {
    Q_OBJECT
public:
    TessalyHeader(QString title, std::optional<QString> subtitle = std::nullopt,
                  QList<QWidget*> actions = {}, QWidget* parent = nullptr);
};

} // namespace tessaly::ui
