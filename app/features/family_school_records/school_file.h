#pragma once

#include "app/core/errors.h"
#include "app/features/family_school_records/school_record.h"

#include <QByteArray>
#include <QString>

namespace tessaly::family {

// A report file that is not a PDF, PNG or JPEG of 1 byte to 10 MiB with a plain name. The text
// is fit for the user.
class SchoolFileError : public TessalyException {
public:
    SchoolFileError() : TessalyException(kText) {}
    static inline const QString kText = QStringLiteral("Choose a PDF, PNG or JPEG up to 10 MB.");
};

// A school report file held in memory, as picked, stored or downloaded. Immutable.
class SchoolFile {
public:
    SchoolFile(QString fileName, QString contentType, QByteArray bytes)
        : fileName_(std::move(fileName)), contentType_(std::move(contentType)),
          bytes_(std::move(bytes)) {}

    const QString& fileName() const { return fileName_; }
    const QString& contentType() const { return contentType_; }
    const QByteArray& bytes() const { return bytes_; }

    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;
    static constexpr int kMaxNameLength = 120;

    // Throws SchoolFileError unless the size, the name and the type with its signature hold.
    void validate() const;
    // fileName, contentType, the byte count and the SHA-256 of the bytes in lowercase hex.
    SchoolAttachment descriptor() const;

private:
    QString fileName_;
    QString contentType_;
    QByteArray bytes_;
};

// The SHA-256 of the bytes as 64 lowercase hexadecimal digits.
QString schoolSha256(const QByteArray& bytes);

} // namespace tessaly::family
