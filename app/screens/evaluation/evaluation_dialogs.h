#pragma once

#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

class QLabel;
class QScrollArea;

namespace tessaly::app {
class Navigator;
}

namespace tessaly::evaluation {

// A white card in the middle of the dimmed window, at most `maxWidth` wide; content taller than
// the window scrolls inside the card.
class EvaluationCardLayer : public support::ModalLayer {
    Q_OBJECT
public:
    EvaluationCardLayer(QWidget* page, support::ModalLayerOptions options, QWidget* content,
                        int maxWidth);

    QWidget* content() const { return content_; }
    // The page the dialog was opened over (gone once the page is).
    QWidget* page() const { return page_; }

protected:
    void placeContent() override;
    bool onContent(const QPoint& point) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* content_;
    QPointer<QWidget> page_;
    QScrollArea* scroll_;
    int maxWidth_;
};

// The navigator of the page the widget is on; inside a dialog's layer (which lies over the whole
// window), the one of the page the dialog was opened over.
app::Navigator* pageNavigator(QWidget* widget);

// A page pushed from inside a dialog opens under the dialog's layer: while one of these lives,
// the layer around the widget (if any) steps aside, and it comes back after.
class LayerAside {
public:
    explicit LayerAside(QWidget* inside);
    ~LayerAside();
    LayerAside(const LayerAside&) = delete;
    LayerAside& operator=(const LayerAside&) = delete;

private:
    QPointer<QWidget> layer_;
};

// A plain-text label that wraps, named `name` when one is given.
QLabel* wrapped(const QString& text, QWidget* parent, const QString& name = {});

// The dimmed layer's options of the evaluation screens' dialogs.
support::ModalLayerOptions evaluationDialogOptions(bool outsideCloses);

// A dialog of a title, a text and two buttons over the page: 1 for the confirming button, 0 for
// the other, nothing when it was dismissed. The controls are named after `name`: "-title",
// "-text", "-cancel", "-confirm".
QCoro::Task<std::optional<int>> askEvaluationDialog(QWidget* page, QString name, QString title,
                                                    QString text, QString cancel, QString confirm);

} // namespace tessaly::evaluation
