#include "app/api/path_segment.h"

#include "app/api/api_errors.h"

#include <QUrl>

namespace tessaly::api {

QString pathSegment(const QString& id) {
    if (id.isEmpty() || id == u"." || id == u"..")
        throw InvalidRequestException(QStringLiteral("The request needs a valid id."));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace tessaly::api
