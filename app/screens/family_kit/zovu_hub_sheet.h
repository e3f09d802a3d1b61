#pragma once

#include "app/screens/family_kit/zovu_kit.h"

#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace tessaly::family {

// The hub's detail sheet: a Zovu sheet at most 680 wide that slides up over 180 ms and, when
// the hub closes it, down over 140 ms; its title, subtitle and content are set again whenever
// what it shows changes.
class ZovuHubSheet : public ZovuSheet {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 680;
    static constexpr int kOpenMs = 180;
    static constexpr int kCloseMs = 140;

    ZovuHubSheet(QWidget* page, const QString& title, const QString& subtitle);

    void setTitle(const QString& title);
    void setSubtitle(const std::optional<QString>& subtitle);
    // Takes the widgets over in place of the content shown.
    void setContent(std::vector<QWidget*> content);
    QString title() const;
    QWidget* content() const { return content_; }
    // Slides out, then finishes without an answer; `animated` off finishes at once.
    void close(bool animated);

protected:
    void placeContent() override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* content_;
    QVBoxLayout* column_;
    QVariantAnimation* slide_;
    double shown_ = 1.0; // how far the panel is up, 0 to 1
    bool closing_ = false;
};

} // namespace tessaly::family
