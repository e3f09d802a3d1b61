#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace tessaly::family {

// Holds a page or sheet opened for one signed-in scope. While that scope holds it shows the page;
// once the scope changes or is being changed it shows a short notice with "Close" instead, so
// one account's page is never used under another. The page is kept (not destroyed): a page that
// must stop work listens to the scope itself.
class SessionScopedContent : public QWidget {
    Q_OBJECT
public:
    SessionScopedContent(int revision, QWidget* child, QWidget* parent = nullptr);

    int revision() const { return revision_; }
    QWidget* child() const { return child_; }
    bool showsChild() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void close();

    int revision_;
    QWidget* child_;
    QStackedLayout* stack_ = nullptr;
    QWidget* notice_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace tessaly::family
