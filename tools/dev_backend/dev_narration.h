#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

// The spelling bee's narration: a WAV rendered with espeak-ng per language and text, kept in a
// folder and served from "/narration/<name>.wav". Off, the call answers 503, so the app falls
// back to the device voice.
class DevNarration {
public:
    struct Answer {
        int status = 200;
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        QByteArray raw;
        QByteArray contentType;
    };
    static inline const QString kPath = QStringLiteral("/api/narration/spelling-bee");

    DevNarration(QString folder, bool enabled);

    static bool handles(const QString& method, const QString& path);
    // `origin` is the back-end's own origin, for the address it answers.
    Answer handle(const QString& method, const QString& path, const QByteArray& body,
                  const QString& origin);

private:
    Answer render(const QByteArray& body, const QString& origin);
    Answer serve(const QString& path) const;

    QString folder_;
    bool enabled_;
};

} // namespace tessaly::devbackend
