#pragma once

#include "app/features/family_core/family_records.h"
#include "app/features/family_hub/family_hub_controller.h"
#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace tessaly::family {

// "Link an existing Player": the candidates as rows, "More Players" while the last page has a
// cursor, and "Cancel". A row answers its index in the choice's candidates.
class FamilyLinkDialog : public support::ModalLayer {
    Q_OBJECT
public:
    FamilyLinkDialog(QWidget* page, std::shared_ptr<FamilyLinkChoice> choice,
                     QPointer<FamilyHubController> hub, bool afrikaans);

    static constexpr int kMaxWidth = 420;

protected:
    void placeContent() override;
    bool onContent(const QPoint& point) const override;

private:
    void fill();
    QString t(const QString& english) const;

    std::shared_ptr<FamilyLinkChoice> choice_;
    QPointer<FamilyHubController> hub_;
    bool afrikaans_ = false;
    QFrame* box_ = nullptr;
    QLabel* title_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QPointer<QWidget> actions_;
};

// Shows the dialog over `page` and yields the chosen candidate; none on cancel, when the page
// goes, or when the hub asks the dialog to close.
QCoro::Task<std::optional<FamilyLinkCandidate>>
askFamilyLinkCandidate(QPointer<QWidget> page, std::shared_ptr<FamilyLinkChoice> choice,
                       QPointer<FamilyHubController> hub, bool afrikaans);

} // namespace tessaly::family
