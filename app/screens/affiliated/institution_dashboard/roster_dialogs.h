#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/pick_list.h"
#include "app/screens/support/copy_lookup.h"
#include "app/widgets/modal_layer.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessaly::institution {

// The pick list of one slot: search, the learners with their ticks, what room is left. Answers
// 1 for "Add to Slot" (take toAdd()), nothing otherwise.
class AddToSlotDialog : public support::ModalLayer {
    Q_OBJECT
public:
    // placedNow tells whether a learner has been placed on the shown day meanwhile, in another
    // slot.
    AddToSlotDialog(QWidget* page, PickList list, std::function<bool(const QString&)> placedNow,
                    bool afrikaans);

    const PickListSelection& selection() const { return selection_; }
    QStringList toAdd() const { return selection_.toAdd(); }
    // What "Add to Slot" took, kept past the dialog's end.
    std::shared_ptr<QStringList> chosen() const { return chosen_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }
    QCheckBox* checkBox(const QString& key) const { return boxes_.value(key); }
    QString title() const;
    // Ticks or unticks a row as a click would.
    void toggle(const QString& key);

protected:
    void placeContent() override;

private:
    void fillRows();
    void syncTicks();

    PickListSelection selection_;
    std::function<bool(const QString&)> placedNow_;
    support::CopyLookup copy_;
    QWidget* box_ = nullptr;
    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* remaining_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowColumn_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* add_ = nullptr;
    QHash<QString, QCheckBox*> boxes_;
    std::shared_ptr<QStringList> chosen_ = std::make_shared<QStringList>();
};

// A question with a cancel and a confirming button: answers 1 for the confirming one.
class ConfirmLayer : public support::ModalLayer {
    Q_OBJECT
public:
    ConfirmLayer(QWidget* page, const QString& title, const QString& text, const QString& cancel,
                 const QString& confirm);
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void placeContent() override;

private:
    QWidget* box_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

} // namespace tessaly::institution
