/*
 * Decides whether a report file is acceptable and describes it for a command. validate() holds the
 * declared type against the first bytes, and descriptor() takes the size and hash from the bytes
 * themselves without validating them.
 */
#include "app/features/family_school_records/school_file.h"

#include <QCryptographicHash>

namespace tessaly::family {
namespace {

bool signatureAt(const QByteArray& bytes, std::initializer_list<unsigned char> signature) {
    // Too few bytes are refused before any is indexed: 3 bytes cannot match the 5 of "%PDF-".
    if (bytes.size() < qsizetype(signature.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char expected : signature)
        if (static_cast<unsigned char>(bytes[i++]) != expected)
            return false;
    return true;
}

// Both kinds of slash are refused, so the name cannot carry a folder; so are control characters.
bool plainFileName(const QString& name) {
    if (name.isEmpty() || name.size() > SchoolFile::kMaxNameLength)
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() <= 0x1f || c.unicode() == 0x7f)
            return false;
    return true;
}

bool schoolSignatureFits(const QString& type, const QByteArray& bytes) {
    if (type == QLatin1String("application/pdf"))
        return signatureAt(bytes, {'%', 'P', 'D', 'F', '-'});
    if (type == QLatin1String("image/png"))
        return signatureAt(bytes, {137, 80, 78, 71, 13, 10, 26, 10});
    if (type == QLatin1String("image/jpeg"))
        return signatureAt(bytes, {0xFF, 0xD8, 0xFF});
    return false;
}

} // namespace

void SchoolFile::validate() const {
    // The limit itself passes: 10485760 bytes are accepted, one more is not.
    if (bytes_.isEmpty() || bytes_.size() > kMaxBytes || !plainFileName(fileName_) ||
        !schoolSignatureFits(contentType_, bytes_))
        throw SchoolFileError();
}

SchoolAttachment SchoolFile::descriptor() const {
    SchoolAttachment a;
    a.fileName = fileName_;
    a.contentType = contentType_;
    a.bytes = bytes_.size();
    a.sha256 = schoolSha256(bytes_);
    return a;
}

QString schoolSha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace tessaly::family
