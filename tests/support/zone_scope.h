#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace tessaly::test {

// Sets the process time zone for the length of a test.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
        : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    QByteArray old_;
    bool had_;
};

} // namespace tessaly::test
