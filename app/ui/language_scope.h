#pragma once

#include "app/core/async.h"
#include "app/ui/tessaly_copy.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::ui {

// Set by opensInLanguage on a screen not yet placed in its scope.
inline constexpr const char* kOpeningLanguageProperty = "tessalyOpeningLanguage";

// Where the interface language is kept between runs (preference "tessaly.ui.language.v1").
class LanguagePreference {
public:
    static inline const QString kKey = QStringLiteral("tessaly.ui.language.v1");

    virtual ~LanguagePreference() = default;
    virtual QCoro::Task<std::optional<QString>> read() = 0;
    virtual QCoro::Task<void> write(QString code) = 0;

    // The preferences store; the read answers on a later turn of the event loop.
    static std::shared_ptr<LanguagePreference> standard();
};

// The one interface language of the application, "en" or "af", around all pages. It starts
// from the device language, then restores the stored choice; a choice made before the stored
// value arrives wins.
class TessalyLanguageScope : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString deviceLocale = QLocale::system().name();
        std::shared_ptr<LanguagePreference> preference = LanguagePreference::standard();
    };

    explicit TessalyLanguageScope(QWidget* child, QWidget* parent = nullptr);
    TessalyLanguageScope(QWidget* child, Options options, QWidget* parent = nullptr);

    // The nearest enclosing scope, or null.
    static TessalyLanguageScope* of(const QWidget* context);
    // Switches the nearest enclosing scope; completes after the choice is stored. Without a
    // scope it does nothing.
    static QCoro::Task<void> select(const QWidget* context, QString code);

    const QString& code() const { return code_; }
    int changeCounter() const { return changes_; }
    QCoro::Task<void> select(QString code);
    // Completes once the stored value has been read (or the read was dropped or failed).
    QCoro::Task<void> restored();

Q_SIGNALS:
    // Only when the code really changes.
    void codeChanged(const QString& code);

private:
    static QCoro::Task<void> restore(QPointer<TessalyLanguageScope> self,
                                     std::shared_ptr<LanguagePreference> preference,
                                     int counterAtStart);
    static QCoro::Task<void> store(std::shared_ptr<LanguagePreference> preference, QString code);
    void setCode(const QString& code);

    QString code_;
    int changes_ = 0;
    std::shared_ptr<LanguagePreference> preference_;
    std::shared_ptr<async::Gate> restored_ = std::make_shared<async::Gate>();
};

// Calls apply with the copy of the widget's language now and whenever it changes; the widget
// finds its scope once it is placed in the tree.
void bindLanguage(QWidget* widget, std::function<void(const TessalyCopy&)> apply);

// A screen built before it joins its scope takes its texts in the language it will open in:
// until it is placed, its widgets' copy is in that code ("en" or "af"). An empty code leaves the
// screen as it is.
void opensInLanguage(QWidget* screen, const QString& code);

} // namespace tessaly::ui
