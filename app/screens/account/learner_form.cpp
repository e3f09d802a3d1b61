/*
 * Supplies the choice lists for learner forms and the shared steps for reporting a failed save and
 * closing the page.
 */
#include "app/screens/account/learner_form.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/screens/account/account_copy.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"

namespace tessaly::screens {

const QStringList& schoolGrades() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList list = [] {
        QStringList out{QStringLiteral("R")};
        for (int g = 1; g <= 12; ++g)
            out.append(QString::number(g));
        return out;
    }();
    return list;
}

const QStringList& learnerLanguages() {
    static const QStringList list{QStringLiteral("English"), QStringLiteral("Afrikaans")};
    return list;
}

void showFailureNotice(QWidget* screen, const QString& text) {
    auto* host = noticesFor(screen);
    // Clearing first makes repeated failures replace each other instead of lining up.
    host->clearNotices();
    host->showNotice(text, ui::kFailureNoticeMs);
}

void reportSaveFailure(QWidget* screen, const char* logTag, const std::exception_ptr& failure,
                       const QString& text) {
    debugLog(QString::fromLatin1(logTag) + QStringLiteral(" save failed: ") +
             logErrorText(failure));
    showFailureNotice(screen, text);
}

void closeIfShown(QWidget* screen, const QVariant& result) {
    // A screen without a navigator, or one that is no longer the current page, is left alone, so a
    // late save cannot pop another page.
    if (auto* nav = app::Navigator::of(screen); nav && nav->currentPage() == screen)
        nav->pop(result);
}

} // namespace tessaly::screens
