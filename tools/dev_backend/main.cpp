// The development back-end of `scripts/run --demo`: the sign-in road's calls and the cloud
// server on 127.0.0.1, with seeded accounts printed at every start.
#include "tools/dev_backend/dev_arcade_stages.h"
#include "tools/dev_backend/dev_backend.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

namespace {

// Returns 2 as well as printing, so main can end with `return fail(...)` and the message and exit
// code stay together. It writes to stderr, which leaves stdout to the list of accounts.
int fail(const char* message) {
    std::fprintf(stderr, "tessaly_dev_backend: %s\n", message);
    return 2;
}

// Negative, empty or non-numeric text is refused by toUInt through `ok`. The range is tested on
// the full 32-bit value, because `out` has already been narrowed by then: 65536 leaves 0 in `out`
// and returns false. Use `out` only when the result is true.
bool portValue(const QString& text, quint16& out) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    out = quint16(value);
    return ok && value <= 65535;
}

} // namespace

int main(int argc, char** argv) {
    // The evaluation reports are drawn as PDFs, which needs fonts but never a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform variable in this constructor, so it has to be set before this line.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaly_dev_backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Development back-end for Tessaly: sign-in, gateway and cloud calls."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Folder of the back-end's state (required)."),
                                  QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port of the gateway calls (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption cloudPort(QStringLiteral("cloud-port"),
                                       QStringLiteral("Port of the cloud calls (0: any free one)."),
                                       QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption configOut(
        QStringLiteral("write-config"),
        QStringLiteral("Write the application's back-end configuration file here."),
        QStringLiteral("file"));
    const QCommandLineOption pagePort(
        QStringLiteral("page-port"),
        QStringLiteral("Port of the Google sign-in's https page (0: any free one)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption noNarration(
        QStringLiteral("no-narration"),
        QStringLiteral("Answer the spelling bee's narration calls as unavailable"));
    const QCommandLineOption deviceDocuments(
        QStringLiteral("device-documents"),
        QStringLiteral("The demo device's documents folder, given an older copy of a centre "
                       "story."),
        QStringLiteral("folder"));
    const QCommandLineOption arcadeContent(
        QStringLiteral("arcade-content"),
        QStringLiteral("The arcade stage content answers: normal, none (no content), nobank (400 "
                       "for a content bank), unauthorized (401) or slow (20 s)."),
        QStringLiteral("script"), QStringLiteral("normal"));
    parser.addOptions(
        {data, port, cloudPort, pagePort, configOut, noNarration, deviceDocuments, arcadeContent});
    // Prints the help or an unknown-option error and exits by itself, so the code below runs only
    // with a well-formed command line.
    parser.process(app);

    if (!parser.isSet(data))
        return fail("--data <folder> is required");
    tessaly::devbackend::DevBackendOptions options;
    options.dataFolder = parser.value(data);
    options.narration = !parser.isSet(noNarration);
    options.deviceDocuments = parser.value(deviceDocuments);
    options.arcadeContent = parser.value(arcadeContent);
    // The default "normal" goes through this check too. An unknown name ends here, before the
    // back-end is built.
    if (!tessaly::devbackend::DevArcadeStages::scriptNamed(options.arcadeContent))
        return fail("--arcade-content must be normal, none, nobank, unauthorized or slow");
    // The chain stops at the first bad port and leaves the later ones unread, which is harmless
    // because the program then returns.
    if (!portValue(parser.value(port), options.port) ||
        !portValue(parser.value(cloudPort), options.cloudPort) ||
        !portValue(parser.value(pagePort), options.pagePort))
        return fail("a port must be a number from 0 to 65535");
    // Set before the back-end is constructed, since the options are handed over there.
    options.log = [](const QString& line) {
        std::fprintf(stderr, "[dev-backend] %s\n", line.toUtf8().constData());
    };

    tessaly::devbackend::DevBackend backend(options);
    // Listening comes before the configuration and the printed addresses, because a port given as
    // 0 has no real number until a free one is taken.
    if (!backend.listen())
        return fail("cannot start: a port is taken or the data folder cannot be written");

    if (parser.isSet(configOut)) {
        // QSaveFile writes to a temporary file and puts it in place at commit(), so a reader never
        // meets half a configuration and a failure leaves an earlier file as it was. An error in
        // write() also makes commit() fail, so its result is not tested separately.
        QSaveFile file(parser.value(configOut));
        if (!file.open(QIODevice::WriteOnly))
            return fail("cannot write the configuration file");
        file.write(QByteArray::fromStdString(backend.appConfiguration().dump(2)));
        if (!file.commit())
            return fail("cannot write the configuration file");
    }

    std::printf("Tessaly development back-end on %s (cloud %s)\n",
                backend.origin().toUtf8().constData(), backend.cloudOrigin().toUtf8().constData());
    std::printf("Google sign-in page on %s (a certificate of its own: the browser will warn)\n",
                backend.pageOrigin().toUtf8().constData());
    std::printf("Sign in with one of these accounts (made on first start, kept in %s):\n",
                QDir(options.dataFolder).absolutePath().toUtf8().constData());
    // The column widths count UTF-8 bytes, not characters, so a name with accented letters gets
    // fewer padding spaces.
    for (const auto& a : backend.accounts())
        std::printf("  %-13s %-26s %-26s password %-14s choose \"%s\"\n",
                    a.kind.toUtf8().constData(), a.centreName.toUtf8().constData(),
                    a.email.toUtf8().constData(), a.password.toUtf8().constData(),
                    a.signInChoice.toUtf8().constData());
    std::printf("(the sign-in screen's account picker names the kinds, not the centres)\n");
    // When stdout is a pipe it is buffered in blocks, and exec() does not return while the server
    // runs. Without the flush a calling script could wait for the account list indefinitely.
    std::fflush(stdout);
    return app.exec();
}
