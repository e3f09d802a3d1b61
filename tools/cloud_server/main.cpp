// The development back-end for sign-in and documents: the local server with its state in a data
// file, on 127.0.0.1 only. Prints its base URL on one line once it listens.
#include "tests/support/cloud_server/cloud_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    // The application object must exist before parser.process(app), which reads the arguments from
    // it, and before the event loop at the end.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaly_cloud_backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local sign-in and document server for development."));
    parser.addHelpOption();
    // This option has no default value, so isSet() below is the only thing that enforces it; the
    // other three fall back to their defaults.
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Folder of the data file (required)."),
                                  QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption project(QStringLiteral("project"), QStringLiteral("Project id."),
                                     QStringLiteral("id"), QStringLiteral("demo-tessaly"));
    const QCommandLineOption key(QStringLiteral("api-key"),
                                 QStringLiteral("API key the sign-in calls must carry."),
                                 QStringLiteral("key"), QStringLiteral("local-api-key"));
    parser.addOptions({data, port, project, key});
    // Handles --help and unknown options itself by printing and ending the process, so the code
    // below sees only options declared above.
    parser.process(app);

    if (!parser.isSet(data)) {
        std::fputs("tessaly_cloud_backend: --data <folder> is required\n", stderr);
        return 2;
    }
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // Both halves are needed: "-1" or "abc" fails the conversion, while 65536 converts but would
    // wrap to 0 in the quint16 cast below and silently mean any free port.
    if (!portOk || portNumber > 65535) {
        std::fputs("tessaly_cloud_backend: --port must be a number from 0 to 65535\n", stderr);
        return 2;
    }
    const QString folder = parser.value(data);
    // mkpath also succeeds when the folder already exists, so a restart with the same folder is
    // fine.
    if (!QDir().mkpath(folder)) {
        std::fputs("tessaly_cloud_backend: cannot create the data folder\n", stderr);
        return 2;
    }

    tessaly::cloud::CloudServerOptions options;
    options.projectId = parser.value(project);
    options.apiKey = parser.value(key);
    options.dataFile = QDir(folder).filePath(QStringLiteral("cloud_state.json"));
    options.port = quint16(portNumber);
    tessaly::cloud::CloudServer server(options);
    // A failed bind exits with 1, whereas unusable arguments or an unusable folder exit with 2, so
    // a script can tell them apart.
    if (!server.listen()) {
        std::fputs("tessaly_cloud_backend: cannot listen on the port\n", stderr);
        return 1;
    }
    // Every change is on disk before its answer goes out, so a signal may end the program at once.
    std::printf("%s\n", server.baseUrl().toUtf8().constData());
    // Stdout is usually block-buffered when piped; without the flush, a process waiting for the
    // URL could wait as long as the server runs.
    std::fflush(stdout);
    return app.exec();
}
