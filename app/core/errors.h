#pragma once

#include <QString>
#include <exception>
#include <string>

namespace tessaly {

// The one base of the application's exceptions. message() is the failure's own text (what());
// userText() is what a person may read (empty: the mapper's generic text); logDetail() is what
// the debug log gets. Neither of the last two carries secrets, bodies or queries.
class TessalyException : public std::exception {
public:
    // A failure whose text is safe to show as it is.
    explicit TessalyException(QString message)
        : message_(std::move(message)), utf8_(message_.toStdString()), userText_(message_) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }
    virtual QString userText() const { return userText_; }
    virtual QString logDetail() const { return message_; }

protected:
    struct NotForUsers {};
    // A failure whose text is detail for the log only; users see the generic text.
    TessalyException(QString message, NotForUsers)
        : message_(std::move(message)), utf8_(message_.toStdString()) {}

private:
    QString message_;
    std::string utf8_;
    QString userText_;
};

// A labelled step did not finish in its time.
class StepTimeoutException : public TessalyException {
public:
    explicit StepTimeoutException(QString label)
        : TessalyException(QStringLiteral("Timed out during: ") + label), label_(std::move(label)) {
    }
    const QString& label() const noexcept { return label_; }

private:
    QString label_;
};

// The work was dropped before it finished: its owner went away or it was called off.
class CancelledException : public TessalyException {
public:
    explicit CancelledException(QString what = QStringLiteral("Cancelled"))
        : TessalyException(std::move(what), NotForUsers{}) {}
};

} // namespace tessaly
