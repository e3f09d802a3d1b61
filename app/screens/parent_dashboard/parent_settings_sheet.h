#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace tessaly::parent {

struct ParentSettingsActions {
    std::function<void()> openLegal;
    std::function<void()> logOut;
};

// The account sheet over the dashboard: a dimmed cover with a glass panel along the bottom that
// opens at 35 % of the window's height; its handle drags it between 30 % and 60 %. A row closes
// the sheet before it runs its action; a tap on the cover or Escape closes it.
class ParentSettingsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kOpenFraction = 0.35;
    static constexpr double kMinFraction = 0.30;
    static constexpr double kMaxFraction = 0.60;

    // Shows the sheet over `host` (which it covers and follows in size).
    static ParentSettingsSheet* open(QWidget* host, ParentSettingsActions actions);

    double heightFraction() const { return fraction_; }
    // Clamped to the drag range.
    void setHeightFraction(double fraction);
    // The panel's height for the host's height now.
    int panelHeight() const;
    QWidget* panel() const { return panel_; }
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ParentSettingsSheet(QWidget* host, ParentSettingsActions actions);
    void place();
    void retranslate();
    QPushButton* row(const QString& key, const QString& glyph);
    void runRow(const std::function<void()>& action);

    QPointer<QWidget> host_;
    ParentSettingsActions actions_;
    QWidget* panel_;
    QWidget* handle_;
    QLabel* title_;
    QPushButton* legal_;
    QPushButton* logOut_;
    double fraction_ = kOpenFraction;
    int dragStartY_ = 0;
    double dragStartFraction_ = kOpenFraction;
    bool dragging_ = false;
};

} // namespace tessaly::parent
