#pragma once

#include <QString>
#include <exception>
#include <string>

namespace tessaly {

// The one base of the application's exceptions; the message is a user-safe text.
class TessalyException : public std::exception {
public:
    explicit TessalyException(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// A labelled step did not finish in its time.
class StepTimeoutException : public TessalyException {
public:
    explicit StepTimeoutException(QString label)
        : TessalyException(QStringLiteral("Timed out during: ") + label), label_(std::move(label)) {}
    const QString& label() const noexcept { return label_; }

private:
    QString label_;
};

} // namespace tessaly
