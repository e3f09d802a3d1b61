#pragma once

#include "app/screens/play/presentation/lesson_dialog.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tessaly::play {
class FlashSpeedAdjuster;
}

namespace tessaly::reading {

// A lesson dialog that a press beside its content dismisses.
class DismissibleLessonDialog : public play::LessonDialog {
    Q_OBJECT
public:
    DismissibleLessonDialog(QWidget* page, Options options) : LessonDialog(page, options) {}

Q_SIGNALS:
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The ride's group, card kind, flash time and train sounds, changed during a visit.
class TicketSettingsDialog : public DismissibleLessonDialog {
    Q_OBJECT
public:
    struct Values {
        QString group;
        QString mode; // "pictures" or "words"
        int flashMs = 2000;
        bool sounds = true;
    };
    struct Outcome {
        bool saved = false;
        Values values;
    };

    // The group as the dialog shows it: "6" for a random ride, a whole number without its
    // leading zeros, else the text unchanged.
    static QString normalisedGroup(const QString& group);

    TicketSettingsDialog(QWidget* page, Values values, bool rideComplete,
                         std::shared_ptr<Outcome> outcome);

    const Values& values() const { return values_; }
    const QString& openingGroup() const { return opening_; }
    QString noteText() const;
    QString saveLabel() const;

    QComboBox* groupBox() const { return group_; }
    QPushButton* picturesChip() const { return pictures_; }
    QPushButton* lettersChip() const { return letters_; }
    play::FlashSpeedAdjuster* speed() const { return speed_; }
    QCheckBox* soundSwitch() const { return sounds_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

    void chooseGroup(const QString& group);
    void chooseMode(const QString& mode);

private:
    void refresh();
    void finish(bool saved);

    Values values_;
    QString opening_;
    bool rideComplete_;
    std::shared_ptr<Outcome> outcome_;
    QComboBox* group_;
    QLabel* note_;
    QPushButton* pictures_;
    QPushButton* letters_;
    play::FlashSpeedAdjuster* speed_;
    QCheckBox* sounds_;
    QPushButton* save_;
    QPushButton* cancel_;
};

} // namespace tessaly::reading
