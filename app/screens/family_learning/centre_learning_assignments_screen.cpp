/*
 * Registers and builds the staff page of one student's assigned practice. The student's slug is
 * turned into a request path; if that works, a panel reads through a repository that the screen
 * shares with it, and otherwise a warning takes the panel's place. Either one sits in a scroll
 * area inside the page frame, which is in turn wrapped in content tied to the session revision.
 * The screen closes the repository when it is destroyed, after the panel is gone.
 */
#include "app/screens/family_learning/centre_learning_assignments_screen.h"

#include "app/api/api_errors.h"
#include "app/features/family_core/family_device_services.h"
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/learning_assignments_panel.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::family {

using namespace school_ui;

// The slug and name come from the arguments the page is pushed with; a missing one arrives as an
// empty string. Only the preferences are filled in here, and the other hooks keep their defaults.
void registerCentreLearningAssignmentsScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("CentreLearningAssignmentsScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               CentreAssignmentsHooks hooks;
                               hooks.preferences = c.service(kFamilyDeviceServices)->preferences;
                               return new CentreLearningAssignmentsScreen(
                                   o.value(QStringLiteral("studentSlug")).toString(),
                                   o.value(QStringLiteral("studentName")).toString(),
                                   c.languageCode(), std::move(hooks));
                           });
}

CentreLearningAssignmentsScreen::CentreLearningAssignmentsScreen(QString slug, QString name,
                                                                 const QString& languageCode,
                                                                 CentreAssignmentsHooks hooks,
                                                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CentreLearningAssignmentsScreen"));
    // Comes before the texts are looked up: this constructor already asks for the copy of `this`,
    // and the factory creates the screen without a parent to take a language from.
    ui::opensInLanguage(this, languageCode);
    // Read before the client and the panel exist and passed on at the end, so the content belongs
    // to the session in which building began.
    const int revision = SessionScopeChanges::revision();
    // Moves out just this member; the preferences and the scope in `hooks` are still used below.
    // The base path is set after the move, so it replaces whatever the caller supplied.
    FamilyRepositoryOptions repository = std::move(hooks.repository);
    repository.basePath = QStringLiteral("/app/arcade");
    api_ = std::make_shared<FamilyRepository>(std::move(repository));

    auto* body = new QWidget;
    applyLook(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 24);
    std::optional<QString> path;
    // A slug that is refused leaves `path` empty and leads to the warning below. Other exceptions
    // are not caught here.
    try {
        path = assignmentsStaffPath(slug);
    } catch (const api::InvalidRequestException&) {
    }
    if (path) {
        LearningAssignmentsPanelOptions o;
        o.repository = api_;
        o.path = *path;
        o.view = AssignmentsView::staff;
        o.preferences = hooks.preferences;
        o.scope = std::move(hooks.scope);
        panel_ = new LearningAssignmentsPanel(std::move(o));
        column->addWidget(panel_);
    } else {
        auto* missing = label(FamilyV3Copy::of(this).text(assignment_text::kReadFailed),
                              Text::warning, QStringLiteral("assignments-error"));
        missing->setTextFormat(Qt::PlainText);
        column->addWidget(missing);
    }
    // Takes up the spare height, so a short list stays at the top of the page.
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("centre-assignments-scroll"));
    // The body follows the width of the view, so its content wraps and only vertical scrolling is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);

    // The name is joined in as it stands; an empty one leaves the title starting with the
    // separator.
    title_ = name + QStringLiteral(" · ") +
             FamilyV3Copy::of(this).text(QStringLiteral("Assigned practice"));
    ZovuShellOptions so;
    so.title = title_;
    so.body = scroll;
    auto* shell = new ZovuShell(std::move(so));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SessionScopedContent(revision, shell));
}

// Child widgets are normally deleted by the QWidget destructor, which runs after this body. Left
// to that, the panel would still be alive when its repository is closed.
CentreLearningAssignmentsScreen::~CentreLearningAssignmentsScreen() {
    // The panel goes first; then the client it read through.
    delete panel_;
    panel_ = nullptr;
    api_->close();
}

} // namespace tessaly::family
