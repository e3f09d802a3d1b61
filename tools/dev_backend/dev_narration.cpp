/*
 * Turns a text into a WAV file and hands back its address, then serves that file when the address
 * is fetched. The file name is derived from voice and text, so the folder works as a cache: a
 * repeated request finds its file and starts no process. render() and serve() share no state but
 * the folder and the name format, which must stay in step.
 */
#include "tools/dev_backend/dev_narration.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace tessaly::devbackend {
namespace {

using Json = nlohmann::ordered_json;

DevNarration::Answer narrationFailure(int status, const char* message) {
    DevNarration::Answer a;
    a.status = status;
    a.body = Json{{"message", message}};
    return a;
}

} // namespace

DevNarration::DevNarration(QString folder, bool enabled)
    : folder_(std::move(folder)), enabled_(enabled) {}

// Claims any GET below "/narration/"; serve() does the strict check of the name and answers the
// 404.
bool DevNarration::handles(const QString& method, const QString& path) {
    return (method == QLatin1String("POST") && path == kPath) ||
           (method == QLatin1String("GET") && path.startsWith(QLatin1String("/narration/")));
}

DevNarration::Answer DevNarration::handle(const QString& method, const QString& path,
                                          const QByteArray& body, const QString& origin) {
    // Comes before the enabled_ check, so files rendered earlier can still be fetched while
    // narration is off.
    if (method == QLatin1String("GET"))
        return serve(path);
    if (!enabled_)
        return narrationFailure(503, "narration is off");
    return render(body, origin);
}

DevNarration::Answer DevNarration::render(const QByteArray& body, const QString& origin) {
    const Json request = Json::parse(body.toStdString(), nullptr, false);
    // The object check must come first, because value() throws on anything that is not an object.
    if (!request.is_object() || !request.value("text", Json()).is_string())
        return narrationFailure(400, "text is required");
    const QString text = QString::fromStdString(request["text"].get<std::string>()).trimmed();
    const Json code = request.value("languageCode", Json("en-ZA"));
    const QString language = code.is_string() ? QString::fromStdString(code.get<std::string>())
                                              : QStringLiteral("en-ZA");
    // Measured after trimming, in UTF-16 units, so a character outside the basic plane counts as
    // two.
    if (text.isEmpty() || text.size() > 400)
        return narrationFailure(400, "text must hold 1 to 400 characters");
    // Every language but "af-ZA" gets the English voice, so "en-ZA" and "en-US" share one file for
    // the same text.
    const QString voice =
        language == QLatin1String("af-ZA") ? QStringLiteral("af") : QStringLiteral("en-gb");
    // The voice is part of the hash, so one text has separate files in Afrikaans and English. The
    // 32 lowercase hex digits are the form serve() accepts.
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash((voice + QLatin1Char('|') + text).toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(32));
    QDir().mkpath(folder_);
    const QString file = QDir(folder_).filePath(name + QStringLiteral(".wav"));
    if (!QFile::exists(file)) {
        // Arguments as a list: the text never reaches a shell.
        QProcess espeak;
        // The "--" ends the options, so a text such as "-v" is spoken and not read as a switch.
        espeak.start(QStringLiteral("espeak-ng"),
                     {QStringLiteral("-v"), voice, QStringLiteral("-s"), QStringLiteral("140"),
                      QStringLiteral("-w"), file, QStringLiteral("--"), text});
        // Also covers a program that cannot be started, since the wait then returns false. It
        // blocks the calling thread for up to 15 seconds.
        if (!espeak.waitForFinished(15000) || espeak.exitStatus() != QProcess::NormalExit ||
            espeak.exitCode() != 0 || !QFile::exists(file)) {
            // A partial file left here would pass the exists() check next time and be served as
            // finished.
            QFile::remove(file);
            return narrationFailure(503, "the narration could not be rendered");
        }
    }
    const QString address = origin + QStringLiteral("/narration/") + name + QStringLiteral(".wav");
    Answer a;
    a.body = Json{{"audioUrl", address.toStdString()}};
    return a;
}

DevNarration::Answer DevNarration::serve(const QString& path) const {
    // Admitting only hex digits and ".wav" keeps slashes and ".." out of the file path built
    // below.
    static const QRegularExpression name(QStringLiteral("^/narration/([0-9a-f]{32})\\.wav$"));
    const QRegularExpressionMatch m = name.match(path);
    if (!m.hasMatch())
        return narrationFailure(404, "no such narration");
    QFile file(QDir(folder_).filePath(m.captured(1) + QStringLiteral(".wav")));
    if (!file.open(QIODevice::ReadOnly))
        return narrationFailure(404, "no such narration");
    Answer a;
    a.raw = file.readAll();
    a.contentType = "audio/wav";
    return a;
}

} // namespace tessaly::devbackend
