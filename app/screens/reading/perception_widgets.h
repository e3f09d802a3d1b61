#pragma once

#include "app/screens/play/lesson_widgets.h"
#include "app/screens/reading/reading_result_panel.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace tessaly::reading {

// A label in the lesson look.
QLabel* lessonLabel(const QString& text, const QFont& font, const QColor& colour,
                    Qt::Alignment align = Qt::AlignCenter);

// Answer-panel callbacks that keep what is typed in the screen's `typed` and hand it to `submit`
// on the panel's check; both stay quiet once the screen is gone.
template <class Screen>
void keepTypedAnswer(play::LessonAnswerPanel::Inputs& in, Screen* screen, QString Screen::*typed,
                     void (Screen::*submit)(const QString&)) {
    QPointer<Screen> self(screen);
    in.onChanged = [self, typed](const QString& text) {
        if (self)
            self.data()->*typed = text;
    };
    in.onSubmit = [self, typed, submit]() {
        return runNow([self, typed, submit] {
            if (self)
                (self.data()->*submit)(self.data()->*typed);
        });
    };
}

} // namespace tessaly::reading
