#pragma once

#include "app/features/family_presentation/learning_provider.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <memory>

namespace tessaly::http {
class HttpTransport;
}

namespace tessaly::family {

// The centre's circular logo. The logo is fetched only from an https address without user
// information, through the transport given (none: never fetched), and decoded at the size it is
// shown at; anything that fails shows the fallback without a message.
class LearningProviderMark : public QWidget {
    Q_OBJECT
public:
    LearningProviderMark(LearningProviderIdentity identity, int size, QColor colour, bool attention,
                         std::shared_ptr<http::HttpTransport> transport, QWidget* parent = nullptr);

    const LearningProviderIdentity& identity() const { return identity_; }
    // The decoded network logo; null while none is shown.
    const QImage& logo() const { return logo_; }
    // The fallback picture ("vessa-dravek" only); null when the school icon stands in.
    const QImage& fallbackPicture() const { return fallback_; }
    bool fetching() const { return fetching_; }

    // A picture's bytes decoded to fit `size` × the pixel ratio; null when they do not decode.
    static QImage decodeFitted(const QByteArray& bytes, int size, double devicePixelRatio);

signals:
    void logoSettled(); // the fetch ended, with a logo or without

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startFetch(std::shared_ptr<http::HttpTransport> transport);

    LearningProviderIdentity identity_;
    int size_;
    QColor colour_;
    bool attention_;
    QImage logo_;
    QImage fallback_;
    bool fetching_ = false;
};

} // namespace tessaly::family
