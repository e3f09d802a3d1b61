/*
 * Keeps the interface language in one widget and passes each change on to the widgets below it. A
 * scope takes its first code from the device locale, then a background read may replace it with
 * the stored one, while select switches at once and writes afterwards. Widgets bound with
 * bindLanguage find their scope by walking up their parents and are called again through
 * codeChanged. The coroutines can outlive the scope, so after a wait they use shared pointers and
 * a QPointer instead of relying on this.
 */
#include "app/ui/language_scope.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/preferences.h"

#include <QEvent>
#include <QVBoxLayout>

namespace tessaly::ui {
namespace {

class PreferencesLanguage : public LanguagePreference {
public:
    QCoro::Task<std::optional<QString>> read() override {
        // The store answers from memory; the scope still treats the read as asynchronous so a
        // choice made meanwhile is never overwritten.
        co_await async::delay(std::chrono::milliseconds(0));
        co_return Preferences::instance().getString(kKey);
    }
    QCoro::Task<void> write(QString code) override {
        auto store = Preferences::instance().setString(kKey, code);
        if (!co_await std::move(store))
            debugLog(QStringLiteral("[language] could not store the interface language"));
    }
};

// Follows a widget's scope: found when the widget is placed in the tree.
class LanguageBinding : public QObject {
public:
    // The widget is the parent, so the binding goes when the widget does and widget_ needs no
    // guard. apply_ first runs inside this constructor, so whatever it captures must be ready by
    // then.
    LanguageBinding(QWidget* widget, std::function<void(const TessalyCopy&)> apply)
        : QObject(widget), widget_(widget), apply_(std::move(apply)) {
        widget->installEventFilter(this);
        rebind();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An ancestor that is moved sends this widget no ParentChange; the check at Show catches
        // that case.
        if (watched == widget_ &&
            (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
            rebind();
        return false;
    }

private:
    void rebind() {
        auto* scope = TessalyLanguageScope::of(widget_);
        if (scope != scope_) {
            if (scope_)
                disconnect(scope_, nullptr, this, nullptr);
            scope_ = scope;
            if (scope_)
                connect(scope_, &TessalyLanguageScope::codeChanged, this,
                        [this](const QString&) { refresh(); });
        }
        refresh();
    }
    void refresh() {
        const TessalyCopy copy = TessalyCopy::of(widget_);
        if (copy.code() == applied_)
            return;
        // Recorded before the call, so if apply_ shows or reparents the widget, the nested refresh
        // finds nothing to do.
        applied_ = copy.code();
        apply_(copy);
    }

    QWidget* widget_;
    std::function<void(const TessalyCopy&)> apply_;
    QPointer<TessalyLanguageScope> scope_;
    QString applied_;
};

} // namespace

std::shared_ptr<LanguagePreference> LanguagePreference::standard() {
    return std::make_shared<PreferencesLanguage>();
}

TessalyLanguageScope::TessalyLanguageScope(QWidget* child, QWidget* parent)
    : TessalyLanguageScope(child, Options{}, parent) {}

TessalyLanguageScope::TessalyLanguageScope(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), code_(TessalyCopy::languageCode(options.deviceLocale)),
      preference_(std::move(options.preference)) {
    setObjectName(QStringLiteral("tessaly-language-scope"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    // The counter is passed by value as it stands now; restore compares it later to notice a
    // choice made during the read.
    if (preference_)
        async::detach(QStringLiteral("language"), restore(this, preference_, changes_));
    else
        restored_->open();
}

TessalyLanguageScope* TessalyLanguageScope::of(const QWidget* context) {
    for (auto* w = context; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<const TessalyLanguageScope*>(w))
            return const_cast<TessalyLanguageScope*>(scope);
    }
    return nullptr;
}

QCoro::Task<void> TessalyLanguageScope::select(const QWidget* context, QString code) {
    QPointer<TessalyLanguageScope> scope = of(context);
    if (!scope)
        co_return;
    co_await scope->select(std::move(code));
}

QCoro::Task<void> TessalyLanguageScope::select(QString code) {
    const QString normalised = TessalyCopy::languageCode(code);
    // Stored after the switch; the scope may be gone by the time the write completes.
    auto preference = preference_;
    // Counts even a choice of the current language: with "en" showing and "af" stored, picking
    // "en" emits nothing, yet the counter goes from 0 to 1 and the late "af" is dropped.
    ++changes_;
    setCode(normalised);
    co_await store(std::move(preference), normalised);
}

QCoro::Task<void> TessalyLanguageScope::store(std::shared_ptr<LanguagePreference> preference,
                                              QString code) {
    if (!preference)
        co_return;
    try {
        co_await preference->write(code);
    } catch (...) {
        // The choice holds for this run.
        debugLog(QStringLiteral("[language] could not store the interface language"));
    }
}

QCoro::Task<void> TessalyLanguageScope::restored() {
    // A copy of the shared pointer keeps the gate alive if the scope is destroyed while someone
    // waits.
    auto gate = restored_;
    co_await gate->wait();
}

QCoro::Task<void> TessalyLanguageScope::restore(QPointer<TessalyLanguageScope> self,
                                                std::shared_ptr<LanguagePreference> preference,
                                                int counterAtStart) {
    // Taken before the first suspension, while self still exists.
    auto gate = self->restored_;
    std::optional<QString> stored;
    try {
        stored = co_await preference->read();
    } catch (...) {
        debugLog(QStringLiteral("[language] could not read the stored interface language"));
    }
    // Dropped when the scope is gone or the user picked a language meanwhile.
    if (self && stored && self->changes_ == counterAtStart)
        self->setCode(TessalyCopy::languageCode(*stored));
    // Opened after setCode and also after a failed read, so waiters see the restored code and are
    // not left hanging.
    gate->open();
}

void TessalyLanguageScope::setCode(const QString& code) {
    if (code == code_)
        return;
    code_ = code;
    Q_EMIT codeChanged(code_);
}

void bindLanguage(QWidget* widget, std::function<void(const TessalyCopy&)> apply) {
    new LanguageBinding(widget, std::move(apply));
}

void opensInLanguage(QWidget* screen, const QString& code) {
    if (screen && !code.isEmpty())
        screen->setProperty(kOpeningLanguageProperty, TessalyCopy::languageCode(code));
}

} // namespace tessaly::ui
