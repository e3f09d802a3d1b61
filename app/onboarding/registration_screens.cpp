/*
 * Builds the guided registration, the screen that hands it to the browser, and the bar that leads
 * back to sign-in. In the flow, typing and buttons go to the controller, its changed signal calls
 * render(), and render() redraws all four steps from the controller's state. At the end
 * openWebForm() packs the state into a draft and pushes the application screen, which opens the
 * link, shows the details or copies them. The three widgets share one RegistrationServices object,
 * and it has to be complete before a screen uses it. The screens are created by name through the
 * registry at the bottom.
 */
#include "app/onboarding/registration_screens.h"

#include "app/core/log.h"
#include "app/onboarding/registration_copy.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/theme.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace tessaly::onboarding {
namespace {

using app::Navigator;

constexpr int kNoticeMs = 4000;
const char* const kWarning = "#f59e0b";
const char* const kAccent = "#22c55e";

QString rt(const QWidget* w, const char* key) {
    return registrationText(w, key);
}

ui::SnackBarHost* noticesOf(QWidget* screen) {
    if (auto* host = ui::SnackBarHost::of(screen))
        return host;
    return new ui::SnackBarHost(screen);
}

QPushButton* primaryButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(50);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: #2563eb; color: white; border: "
                       "none; border-radius: 8px; padding: 0 18px; font-weight: 600; }"
                       "QPushButton:disabled { background: #475569; color: #cbd5e1; }"));
    return b;
}

QPushButton* outlinedButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(44);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #e2e8f0; "
                                    "border: 1px solid #94a3b8; border-radius: 8px; padding: 0 "
                                    "18px; }"));
    return b;
}

// A size of 0 keeps the inherited one, and bold is then set through the font alone. The text
// format stays Qt's automatic one, so labels that show what a user typed are switched to plain
// text by their callers.
QLabel* textLabel(const QString& text, QWidget* parent, int pointSize = 0, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #e2e8f0;"));
    if (pointSize) {
        ui::setTextSize(l, pointSize, bold);
    } else if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Starts hidden and takes no room until showError() gives it a message.
QLabel* errorLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(kWarning)));
    l->hide();
    return l;
}

// Messages arrive in English and are translated here, for the label's own language. Without a
// message the label is emptied and hidden, so an old error disappears as soon as the state drops
// it.
void showError(QLabel* label, const std::optional<QString>& message) {
    label->setText(message ? registrationMessage(label, *message) : QString());
    label->setVisible(message.has_value());
}

// A labelled one-line field with its error under it.
QLineEdit* field(QVBoxLayout* column, const QString& caption, const QString& name, QLabel** error,
                 QWidget* parent) {
    // Returns the edit and hands the error label back through the pointer. The label's object name
    // is the field's name plus "-error". The caption is also set as the accessible name, as the
    // caption label is not tied to the edit as its buddy.
    column->addWidget(textLabel(caption, parent));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    edit->setMinimumHeight(36);
    column->addWidget(edit);
    *error = errorLabel(name + QStringLiteral("-error"), parent);
    column->addWidget(*error);
    return edit;
}

// A tinted, outlined box with an icon and a message.
QFrame* banner(const char* colour, QStyle::StandardPixmap icon, QLabel** message,
               const QString& name, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    // The rule names this one frame. QLabel derives from QFrame, so a plain "QFrame" rule would
    // draw the border around the icon and the message as well.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 8px; "
                                      "background: rgba(255,255,255,0.06); }")
                           .arg(name, QLatin1String(colour)));
    auto* row = new QHBoxLayout(box);
    auto* glyph = new QLabel(box);
    glyph->setPixmap(box->style()->standardIcon(icon).pixmap(20, 20));
    row->addWidget(glyph, 0, Qt::AlignTop);
    *message = new QLabel(box);
    (*message)->setWordWrap(true);
    (*message)->setStyleSheet(
        QStringLiteral("color: %1; border: none;").arg(QLatin1String(colour)));
    row->addWidget(*message, 1);
    return box;
}

QString stepName(const QWidget* w, RegistrationFlowStep step) {
    switch (step) {
    case RegistrationFlowStep::location:
        return rt(w, "step.location");
    case RegistrationFlowStep::parent:
        return rt(w, "step.parent");
    case RegistrationFlowStep::students:
        return rt(w, "step.students");
    case RegistrationFlowStep::review:
        return rt(w, "step.review");
    }
    // Reached only for a value outside the four steps; the switch has no default.
    return {};
}

// Gives, for example, "2. Name Surname (Player 1)". The review step and the details sheet both use
// it, so a learner reads the same in each.
QString learnerLine(int number, const StudentRegistrationModel& s) {
    return QString::number(number) + QStringLiteral(". ") + s.name + u' ' + s.surname +
           QStringLiteral(" (") + s.playerLabel + u')';
}

// While the user types, the state normally comes back equal to the field, and returning early
// leaves the cursor where it is; setText() would throw it to the end in the middle of an edit.
// Only a text that really differs is written. setText() does not emit textEdited, so the write is
// not sent back to the controller.
void setTextKeepingCursor(QLineEdit* edit, const QString& text) {
    if (edit->text() == text)
        return;
    edit->setText(text);
    edit->setCursorPosition(int(text.size()));
}

} // namespace

// Names the first missing service only, in the order written here. Both screens call it in their
// constructors, so an incomplete setup fails when the screen is made and not later at a button
// press.
void RegistrationServices::check() const {
    const char* missing = !repository          ? "repository"
                          : !openInBrowser     ? "openInBrowser"
                          : !readMainBearer    ? "readMainBearer"
                          : !sessionRejected   ? "sessionRejected"
                          : !bootstrapAndRoute ? "bootstrapAndRoute"
                                               : nullptr;
    if (missing)
        throw std::invalid_argument(std::string("registration services lack ") + missing);
}

// One learner's card: its fields keep their own text and follow the learner's id.
struct CorvantaRegistrationFlowScreen::StudentCard {
    // The widgets belong to their Qt parents, and these are plain pointers to them. Destroying a
    // StudentCard deletes no widget, so whoever drops a card must also dispose of its frame.
    QFrame* frame = nullptr;
    QLabel* title = nullptr;
    QPushButton* remove = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* surname = nullptr;
    QLineEdit* label = nullptr;
    QLabel* nameError = nullptr;
    QLabel* surnameError = nullptr;
    QLabel* labelError = nullptr;
};

CorvantaRegistrationFlowScreen::CorvantaRegistrationFlowScreen(
    std::shared_ptr<const RegistrationServices> services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    if (!services_)
        throw std::invalid_argument("the registration flow needs its services");
    services_->check();
    setObjectName(QStringLiteral("registration-flow"));
    // Made before the steps are built, because buildParentStep() copies this pointer into its
    // connections.
    controller_ = new CorvantaRegistrationFlowController(services_->repository, this);

    // The slow drift of the background: 18 seconds one way, then back.
    background_ = new QVariantAnimation(this);
    background_->setStartValue(0.0);
    background_->setEndValue(1.0);
    background_->setDuration(18000);
    connect(background_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // A run ends after 18 seconds; the direction is then turned round and the animation started
    // again, so it goes on for as long as the screen exists.
    connect(background_, &QVariantAnimation::finished, this, [this] {
        background_->setDirection(background_->direction() == QAbstractAnimation::Forward
                                      ? QAbstractAnimation::Backward
                                      : QAbstractAnimation::Forward);
        background_->start();
    });
    background_->start();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("registration-app-bar"));
    bar->setStyleSheet(QStringLiteral("background: #0f172a;"));
    auto* barRow = new QHBoxLayout(bar);
    backButton_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QString(), bar);
    backButton_->setObjectName(QStringLiteral("registration-back"));
    backButton_->setFlat(true);
    barRow->addWidget(backButton_);
    auto* title = textLabel(rt(this, "flow.title"), bar, 15, true);
    title->setObjectName(QStringLiteral("registration-title"));
    barRow->addWidget(title, 1);
    outer->addWidget(bar);
    // On a later step the arrow goes back within the flow. On the first step it leaves the screen,
    // and without a navigator it does nothing.
    connect(backButton_, &QPushButton::clicked, this, [this] {
        if (controller_->state().step != RegistrationFlowStep::location) {
            controller_->goBack();
            return;
        }
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area and its content are transparent so that the gradient from paintEvent() shows
    // around the card.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { "
                       "background: transparent; }"));
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    auto* card = new QFrame(holder);
    card->setObjectName(QStringLiteral("registration-card"));
    // The card grows with the window up to this size; beyond it the stretches on both sides keep
    // it centred.
    card->setMaximumSize(720, 640);
    card->setStyleSheet(QStringLiteral("QFrame#registration-card { background: rgba(15, 23, 42, "
                                       "0.78); border: 1px solid rgba(255,255,255,0.15); "
                                       "border-radius: 16px; }"));
    centre->addStretch();
    centre->addWidget(card, 1);
    centre->addStretch();
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    stepTitle_ = textLabel(QString(), card, 14, true);
    stepTitle_->setObjectName(QStringLiteral("registration-step-title"));
    column->addWidget(stepTitle_);
    progress_ = new QProgressBar(card);
    progress_->setObjectName(QStringLiteral("registration-progress"));
    // Steps count from 1 here, so the first step shows 1 of 4 and the review fills the bar.
    progress_->setRange(0, 4);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(6);
    column->addWidget(progress_);

    // The pages must be added in the order of RegistrationFlowStep, since render() uses the step's
    // number as the page index.
    steps_ = new QStackedWidget(card);
    steps_->addWidget(buildLocationStep());
    steps_->addWidget(buildParentStep());
    steps_->addWidget(buildStudentsStep());
    steps_->addWidget(buildReviewStep());
    column->addWidget(steps_, 1);

    // Connected once all pages exist, because render() touches widgets of every step. The call
    // that follows sets the first state; without it the banners and the review parts would stay
    // visible until the first change.
    connect(controller_, &CorvantaRegistrationFlowController::changed, this, [this] { render(); });
    render();
}

CorvantaRegistrationFlowScreen::~CorvantaRegistrationFlowScreen() {
    // Ends the animation while the screen is still whole, so no more repaints are asked for during
    // its destruction.
    background_->stop();
}

// The gradient's line swings with t: from top left to bottom right at 0, straight down the middle
// at 0.5, from top right to bottom left at 1. The middle colour brightens along with it, from a
// factor of 100 to 120.
void CorvantaRegistrationFlowScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double t = background_->currentValue().toDouble();
    QLinearGradient g(QPointF(width() * t, 0), QPointF(width() * (1 - t), height()));
    g.setColorAt(0, QColor(0x0b, 0x12, 0x20));
    g.setColorAt(0.5, QColor(0x1e, 0x29, 0x3b).lighter(100 + int(t * 20)));
    g.setColorAt(1, QColor(0x11, 0x18, 0x27));
    p.fillRect(rect(), g);
}

// What this step shows depends on the lookup. The error banner, the franchise banner with its
// address and the continue button are all created here, and render() shows or hides them.
QWidget* CorvantaRegistrationFlowScreen::buildLocationStep() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("registration-location-step"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(textLabel(rt(this, "location.intro"), page));
    locationPhone_ = field(column, rt(this, "phone"), QStringLiteral("registration-location-phone"),
                           &locationPhoneError_, page);
    locationPhone_->setPlaceholderText(rt(this, "phone.hint"));
    locationPhone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    locationPhone_->addAction(ui::glyphIcon(QStringLiteral("📞")), QLineEdit::LeadingPosition);
    // textEdited fires only for the user's own typing, so the values that syncControllers() writes
    // cause no loop. This field and the one on the parent step feed the same phone number.
    connect(locationPhone_, &QLineEdit::textEdited, this,
            [this](const QString& t) { controller_->updateParentPhone(t); });
    findButton_ =
        primaryButton(rt(this, "location.find"), QStringLiteral("registration-find"), page);
    findButton_->setIcon(ui::glyphIcon(QStringLiteral("📍")));
    column->addWidget(findButton_);
    // A second lookup is not started while one is running, even if a click gets in before render()
    // has disabled the button.
    connect(findButton_, &QPushButton::clicked, this, [this] {
        if (!controller_->state().isLookupLoading)
            ui::runOn(this, lookup());
    });
    // banner() fills lookupError_ with the label inside the box. The box itself is not kept;
    // render() reaches it as the label's parent.
    column->addWidget(banner(kWarning, QStyle::SP_MessageBoxWarning, &lookupError_,
                             QStringLiteral("registration-lookup-error"), page));
    lookupError_->setObjectName(QStringLiteral("registration-lookup-error-text"));
    franchiseBanner_ = banner(kAccent, QStyle::SP_DialogApplyButton, &franchiseName_,
                              QStringLiteral("registration-franchise-banner"), page);
    franchiseName_->setObjectName(QStringLiteral("registration-franchise-name"));
    column->addWidget(franchiseBanner_);
    franchiseUrl_ = new QLabel(page);
    franchiseUrl_->setObjectName(QStringLiteral("registration-franchise-url"));
    franchiseUrl_->setStyleSheet(QStringLiteral("color: #94a3b8; font-size: 11px;"));
    franchiseUrl_->setWordWrap(true);
    column->addWidget(franchiseUrl_);
    column->addStretch();
    continueToParent_ = primaryButton(rt(this, "location.continue"),
                                      QStringLiteral("registration-continue-parent"), page);
    column->addWidget(continueToParent_);
    connect(continueToParent_, &QPushButton::clicked, this,
            [this] { controller_->goToParentStep(); });
    return page;
}

QWidget* CorvantaRegistrationFlowScreen::buildParentStep() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("registration-parent-step"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(textLabel(rt(this, "parent.title"), page, 13, true));
    column->addWidget(textLabel(rt(this, "parent.intro"), page));
    // One row per field, so that building, error display and updating stay together. The edit
    // entry points at the screen's member to be filled, and key is the name under which the
    // controller's state reports that field's error.
    struct Spec {
        const char* caption;
        const char* name;
        const char* key;
        QLineEdit** edit;
        void (CorvantaRegistrationFlowController::*update)(const QString&);
    };
    const Spec specs[] = {
        {"name", "registration-parent-name", "parent.name", &name_,
         &CorvantaRegistrationFlowController::updateParentName},
        {"surname", "registration-parent-surname", "parent.surname", &surname_,
         &CorvantaRegistrationFlowController::updateParentSurname},
        {"email", "registration-parent-email", "parent.email", &email_,
         &CorvantaRegistrationFlowController::updateParentEmail},
        {"confirm.email", "registration-parent-confirm-email", "parent.confirmEmail",
         &confirmEmail_, &CorvantaRegistrationFlowController::updateParentConfirmEmail},
        {"phone", "registration-parent-phone", "parent.phoneNumber", &phone_,
         &CorvantaRegistrationFlowController::updateParentPhone},
    };
    for (const Spec& s : specs) {
        QLabel* error = nullptr;
        *s.edit = field(column, rt(this, s.caption), QString::fromLatin1(s.name), &error, page);
        // render() walks this map and asks the state for each key, so a field added to the table
        // shows its errors without further code.
        errorLabels_[QString::fromLatin1(s.key)] = error;
        // std::invoke rather than ->*: g++ 12's null check misreads a member-pointer call
        // through a captured this.
        connect(*s.edit, &QLineEdit::textEdited, this,
                [controller = controller_, update = s.update](const QString& t) {
                    // The controller and the member pointer were captured by value, because the
                    // table is a local that is gone by the time the user types.
                    std::invoke(update, controller, t);
                });
    }
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    confirmEmail_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addStretch();
    auto* row = new QHBoxLayout;
    auto* back = outlinedButton(rt(this, "back"), QStringLiteral("registration-parent-back"), page);
    auto* next =
        primaryButton(rt(this, "continue"), QStringLiteral("registration-parent-continue"), page);
    row->addWidget(back);
    row->addWidget(next);
    column->addLayout(row);
    // The buttons change no page themselves. They ask the controller, and the page turns when
    // render() sees another step in the state.
    connect(back, &QPushButton::clicked, this, [this] { controller_->goBack(); });
    connect(next, &QPushButton::clicked, this, [this] { controller_->continueFromParentStep(); });
    return page;
}

// Only the frame of the step is built here. The learners' cards are added and removed by
// renderStudents() as the list in the state changes.
QWidget* CorvantaRegistrationFlowScreen::buildStudentsStep() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("registration-students-step"));
    auto* column = new QVBoxLayout(page);
    auto* header = new QHBoxLayout;
    header->addWidget(textLabel(rt(this, "students.title"), page, 13, true), 1);
    auto* add =
        outlinedButton(rt(this, "students.add"), QStringLiteral("registration-add-student"), page);
    add->setIcon(ui::glyphIcon(QStringLiteral("✚"), 20, QColor(0xe2, 0xe8, 0xf0)));
    header->addWidget(add);
    column->addLayout(header);
    connect(add, &QPushButton::clicked, this, [this] { controller_->addStudent(); });
    column->addWidget(textLabel(rt(this, "students.intro"), page));
    studentsGlobal_ = errorLabel(QStringLiteral("registration-students-global"), page);
    column->addWidget(studentsGlobal_);
    auto* list = new QScrollArea(page);
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    auto* cards = new QWidget(list);
    cardsColumn_ = new QVBoxLayout(cards);
    cardsColumn_->setSpacing(10);
    // This stretch stays the last item and pushes the cards to the top; renderStudents() inserts
    // at positions from 0, which are always before it.
    cardsColumn_->addStretch();
    list->setWidget(cards);
    column->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    auto* back =
        outlinedButton(rt(this, "back"), QStringLiteral("registration-students-back"), page);
    auto* next =
        primaryButton(rt(this, "continue"), QStringLiteral("registration-students-continue"), page);
    row->addWidget(back);
    row->addWidget(next);
    column->addLayout(row);
    connect(back, &QPushButton::clicked, this, [this] { controller_->goBack(); });
    connect(next, &QPushButton::clicked, this, [this] { controller_->continueFromStudentsStep(); });
    return page;
}

// The page holds two alternatives, of which render() shows one: a notice with a back button while
// no franchise is known, or reviewBody_ with the summary, the approval and the button for the
// form.
QWidget* CorvantaRegistrationFlowScreen::buildReviewStep() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("registration-review-step"));
    auto* column = new QVBoxLayout(page);
    reviewMissing_ = textLabel(rt(this, "review.missing"), page);
    reviewMissing_->setObjectName(QStringLiteral("registration-review-missing"));
    column->addWidget(reviewMissing_);
    reviewMissingBack_ =
        outlinedButton(rt(this, "back"), QStringLiteral("registration-review-missing-back"), page);
    column->addWidget(reviewMissingBack_);
    connect(reviewMissingBack_, &QPushButton::clicked, this, [this] { controller_->goBack(); });

    reviewBody_ = new QWidget(page);
    auto* body = new QVBoxLayout(reviewBody_);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(textLabel(rt(this, "review.title"), reviewBody_, 13, true));
    auto* scroll = new QScrollArea(reviewBody_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* sections = new QVBoxLayout(list);
    // Adds a titled box to the list and returns its layout for the caller to fill. It captures
    // locals by reference and is used only inside this function.
    auto section = [&](const char* titleKey, const QString& name) {
        auto* box = new QFrame(list);
        box->setObjectName(name);
        box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid rgba(255,255,255,0.2); "
                                          "border-radius: 8px; }")
                               .arg(name));
        auto* col = new QVBoxLayout(box);
        col->addWidget(textLabel(rt(this, titleKey), box, 0, true));
        sections->addWidget(box);
        return col;
    };
    auto* franchise =
        section("review.franchise", QStringLiteral("registration-review-franchise-section"));
    // Created under the list, then moved under its box when added to the box's layout. The text is
    // filled in by render().
    reviewFranchise_ = textLabel(QString(), list, 0, true);
    reviewFranchise_->setObjectName(QStringLiteral("registration-review-franchise"));
    franchise->addWidget(reviewFranchise_);
    reviewUrl_ = textLabel(QString(), list);
    reviewUrl_->setObjectName(QStringLiteral("registration-review-url"));
    reviewUrl_->setStyleSheet(QStringLiteral("color: #cbd5e1; font-size: 11px;"));
    franchise->addWidget(reviewUrl_);
    auto* parentBox =
        section("review.parent", QStringLiteral("registration-review-parent-section"));
    reviewParent_ = textLabel(QString(), list);
    reviewParent_->setObjectName(QStringLiteral("registration-review-parent"));
    // The names and the address were typed by the user, so they are shown literally and never read
    // as rich text.
    reviewParent_->setTextFormat(Qt::PlainText);
    parentBox->addWidget(reviewParent_);
    auto* studentsBox =
        section("review.students", QStringLiteral("registration-review-students-section"));
    reviewStudents_ = textLabel(QString(), list);
    reviewStudents_->setObjectName(QStringLiteral("registration-review-students"));
    reviewStudents_->setTextFormat(Qt::PlainText);
    studentsBox->addWidget(reviewStudents_);
    approval_ = new QCheckBox(rt(this, "review.confirm"), list);
    approval_->setObjectName(QStringLiteral("registration-approval"));
    approval_->setStyleSheet(QStringLiteral("color: #e2e8f0;"));
    sections->addWidget(approval_);
    // setChecked() in render() emits toggled too. The syncing_ flag keeps such a change from being
    // sent to the controller as if the user had ticked the box.
    connect(approval_, &QCheckBox::toggled, this, [this](bool on) {
        if (!syncing_)
            controller_->setFinalApproval(on);
    });
    approvalError_ = errorLabel(QStringLiteral("registration-approval-error"), list);
    sections->addWidget(approvalError_);
    sections->addStretch();
    scroll->setWidget(list);
    body->addWidget(scroll, 1);
    auto* row = new QHBoxLayout;
    auto* back =
        outlinedButton(rt(this, "back"), QStringLiteral("registration-review-back"), reviewBody_);
    auto* open = primaryButton(rt(this, "review.open"), QStringLiteral("registration-open-form"),
                               reviewBody_);
    row->addWidget(back);
    row->addWidget(open);
    body->addLayout(row);
    connect(back, &QPushButton::clicked, this, [this] { controller_->goBack(); });
    connect(open, &QPushButton::clicked, this, [this] { ui::runOn(this, openWebForm()); });
    column->addWidget(reviewBody_, 1);
    return page;
}

// Finds the learner's card by id or builds it on first sight. A card is never built twice for one
// id while it is in cards_, so the text and cursor in its fields survive every render().
CorvantaRegistrationFlowScreen::StudentCard*
CorvantaRegistrationFlowScreen::cardFor(const StudentRegistrationModel& learner) {
    auto found = cards_.find(learner.id);
    if (found != cards_.end())
        return found->second.get();
    auto card = std::make_unique<StudentCard>();
    // The plain pointer stays good after the card is moved into the map, as only the ownership
    // moves and not the object.
    StudentCard* c = card.get();
    QWidget* host = cardsColumn_->parentWidget();
    c->frame = new QFrame(host);
    c->frame->setObjectName(QStringLiteral("student_card_") + learner.id);
    // The id becomes part of a style-sheet selector through the object name, so it may contain
    // only characters that are valid there.
    c->frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid rgba(255,255,255,0.2); "
                                           "border-radius: 8px; }")
                                .arg(c->frame->objectName()));
    auto* column = new QVBoxLayout(c->frame);
    auto* header = new QHBoxLayout;
    c->title = textLabel(QString(), c->frame, 0, true);
    c->title->setObjectName(QStringLiteral("student_title_") + learner.id);
    header->addWidget(c->title, 1);
    c->remove = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString(), c->frame);
    c->remove->setObjectName(QStringLiteral("student_remove_") + learner.id);
    c->remove->setToolTip(rt(this, "student.remove"));
    header->addWidget(c->remove);
    column->addLayout(header);
    // The connections below keep a copy of the id and not a position, since positions shift when
    // another learner is removed.
    const QString id = learner.id;
    c->name = field(column, rt(this, "name"), QStringLiteral("student_name_") + id, &c->nameError,
                    c->frame);
    c->surname = field(column, rt(this, "surname"), QStringLiteral("student_surname_") + id,
                       &c->surnameError, c->frame);
    c->label = field(column, rt(this, "student.label"), QStringLiteral("student_label_") + id,
                     &c->labelError, c->frame);
    // The fields take the learner's values once and then keep their own text.
    c->name->setText(learner.name);
    // Later changes to the learner in the state are not written to these fields; typing is the
    // only thing that alters them afterwards, and it goes from the field to the controller.
    c->surname->setText(learner.surname);
    c->label->setText(learner.playerLabel);
    connect(c->remove, &QPushButton::clicked, this, [this, id] { controller_->removeStudent(id); });
    connect(c->name, &QLineEdit::textEdited, this,
            [this, id](const QString& t) { controller_->updateStudentName(id, t); });
    connect(c->surname, &QLineEdit::textEdited, this,
            [this, id](const QString& t) { controller_->updateStudentSurname(id, t); });
    connect(c->label, &QLineEdit::textEdited, this,
            [this, id](const QString& t) { controller_->updateStudentLabel(id, t); });
    cards_[id] = std::move(card);
    return c;
}

// Brings the cards into line with the state in two passes: first the cards without a learner go,
// then the rest are placed, numbered and given their errors. With learners A, B and C, removing B
// moves C's card to position 1 and retitles it "Student 2", with its fields untouched.
void CorvantaRegistrationFlowScreen::renderStudents() {
    const auto& state = controller_->state();
    // Cards of learners that left go; the rest are laid out in the list's order.
    for (auto it = cards_.begin(); it != cards_.end();) {
        const bool present = std::any_of(state.students.begin(), state.students.end(),
                                         [&](const auto& s) { return s.id == it->first; });
        if (present) {
            ++it;
            continue;
        }
        // The removal may have come from this card's own button, whose click is still being
        // handled, so the frame must not be deleted on the spot. It is hidden as well, because the
        // deletion waits for the event loop.
        it->second->frame->deleteLater();
        it->second->frame->hide();
        // Only the entry goes here; the frame was dealt with above, while it could still be
        // reached. erase() returns the next valid iterator.
        it = cards_.erase(it);
    }
    // The only learner left has no remove button, so the list cannot be emptied from here.
    const bool removable = state.students.size() > 1;
    int position = 0;
    for (const auto& learner : state.students) {
        StudentCard* c = cardFor(learner);
        // Taking the frame out and putting it back at its place also covers a changed order. For a
        // new card, not yet in the layout, the removal does nothing.
        cardsColumn_->removeWidget(c->frame);
        cardsColumn_->insertWidget(position, c->frame);
        c->title->setText(rt(this, "student.title") + QString::number(position + 1));
        c->remove->setVisible(removable);
        // Error keys are built from the id, as in "students.<id>.surname", so an error stays with
        // its learner when the numbering changes.
        const QString base = QStringLiteral("students.") + learner.id + u'.';
        showError(c->nameError, state.error(base + QStringLiteral("name")));
        showError(c->surnameError, state.error(base + QStringLiteral("surname")));
        showError(c->labelError, state.error(base + QStringLiteral("playerLabel")));
        ++position;
    }
    showError(studentsGlobal_, state.error(QStringLiteral("students.global")));
}

// Writes the parent's values into the fields, touching only those that differ. The phone number
// goes to two fields, which is how a number typed on the first step turns up on the parent step
// and the other way round. The learners' cards are not part of this.
void CorvantaRegistrationFlowScreen::syncControllers() {
    const auto& p = controller_->state().parent;
    setTextKeepingCursor(name_, p.name);
    setTextKeepingCursor(surname_, p.surname);
    setTextKeepingCursor(email_, p.email);
    setTextKeepingCursor(confirmEmail_, p.confirmEmail);
    setTextKeepingCursor(phone_, p.phoneNumber);
    setTextKeepingCursor(locationPhone_, p.phoneNumber);
}

// Redraws everything from the controller's state, including pages that are not on view, so no step
// needs its own refresh when it is entered. It may be called at any time after the constructor has
// built the pages.
void CorvantaRegistrationFlowScreen::render() {
    const auto& state = controller_->state();
    // Stays set until the last line. An early return added in between would leave it on, and the
    // approval box would then no longer reach the controller.
    syncing_ = true;
    syncControllers();
    const int number = int(state.step) + 1;
    // Reads, for the second step, "Step 2 of 4: Parent".
    stepTitle_->setText(rt(this, "flow.step") + QString::number(number) + rt(this, "flow.of") +
                        QString::number(4) + QStringLiteral(": ") + stepName(this, state.step));
    progress_->setValue(number);
    backButton_->setToolTip(state.step == RegistrationFlowStep::location ? rt(this, "back")
                                                                         : rt(this, "back"));
    steps_->setCurrentIndex(int(state.step));

    // Location.
    auto phoneError = state.error(QStringLiteral("location.phone"));
    // Both phone fields hold the same number, so an error found on the parent step is shown here
    // too when this step has none of its own.
    if (!phoneError)
        phoneError = state.error(QStringLiteral("parent.phoneNumber"));
    showError(locationPhoneError_, phoneError);
    findButton_->setEnabled(!state.isLookupLoading);
    findButton_->setText(state.isLookupLoading ? rt(this, "location.finding")
                                               : rt(this, "location.find"));
    findButton_->setIcon(state.isLookupLoading ? style()->standardIcon(QStyle::SP_BrowserReload)
                                               : ui::glyphIcon(QStringLiteral("📍")));
    // The label is passed as context for the language. A message that the table does not know is
    // shown as it came.
    lookupError_->setText(state.lookupError ? registrationMessage(lookupError_, *state.lookupError)
                                            : QString());
    // The parent is the banner box, so the icon and outline vanish together with the text.
    lookupError_->parentWidget()->setVisible(state.lookupError.has_value());
    franchiseBanner_->setVisible(state.franchise.has_value());
    franchiseUrl_->setVisible(state.franchise.has_value());
    continueToParent_->setVisible(state.franchise.has_value());
    // The optional is read only when it holds a franchise. Otherwise the labels may keep an
    // earlier text, but they are hidden.
    if (state.franchise) {
        franchiseName_->setText(rt(this, "location.found") + state.franchise->franchiseName);
        franchiseUrl_->setText(state.franchise->registrationUrl.toString());
    }

    // Parent.
    for (const auto& [key, label] : errorLabels_)
        showError(label, state.error(key));

    // Learners.
    renderStudents();

    // Review.
    const bool known = state.franchise.has_value();
    // Exactly one of the two alternatives of the review page is visible.
    reviewMissing_->setVisible(!known);
    reviewMissingBack_->setVisible(!known);
    reviewBody_->setVisible(known);
    if (known) {
        reviewFranchise_->setText(state.franchise->franchiseName);
        reviewUrl_->setText(state.franchise->registrationUrl.toString());
    }
    // Filled even while the body is hidden, so the summary is current whenever it appears.
    reviewParent_->setText(state.parent.name + u' ' + state.parent.surname + u'\n' +
                           state.parent.email + u'\n' + state.parent.phoneNumber);
    QStringList rows;
    for (std::size_t i = 0; i < state.students.size(); ++i)
        rows << learnerLine(int(i) + 1, state.students[i]);
    reviewStudents_->setText(rows.join(u'\n'));
    // Emits toggled when the value changes, which is what the syncing_ flag is there for.
    approval_->setChecked(state.finalApprovalChecked);
    showError(approvalError_, state.error(QStringLiteral("review.approval")));
    syncing_ = false;
}

// Nothing is returned or shown from here. The outcome is read from the controller's state in
// render(), as either a franchise or a lookup error.
async::OwnedTask CorvantaRegistrationFlowScreen::lookup() {
    auto run = controller_->lookupNearestFranchise();
    co_await std::move(run);
}

// Earlier notices are cleared first, so repeated clicks replace the message and do not line up
// several of them.
void CorvantaRegistrationFlowScreen::showNotice(const QString& text) {
    auto* notices = noticesOf(this);
    notices->clearNotices();
    notices->showNotice(text, kNoticeMs);
}

// Stops quietly when the controller does not allow the form to be opened. If it allows it but no
// draft can be built, the user gets the notice about the missing link. Otherwise it waits until
// the pushed screen closes and makes no use of its result.
async::OwnedTask CorvantaRegistrationFlowScreen::openWebForm() {
    if (!controller_->canOpenApplicationForm())
        co_return;
    const auto draft = controller_->buildDraft();
    if (!draft) {
        showNotice(rt(this, "draft.missing"));
        co_return;
    }
    Navigator* nav = Navigator::of(this);
    if (!nav)
        co_return;
    QVariantMap options;
    // The draft travels under kApplicationDraft, the same key with which the factory in
    // registerRegistrationScreens() takes it out again.
    ui::putScreenArgument(options, kApplicationDraft, *draft);
    auto handle = nav->pushScreen(QStringLiteral("CorvantaApplicationWebViewScreen"), options);
    auto closed = handle.result();
    co_await std::move(closed);
}

// ---- The application screen ----

CorvantaApplicationWebViewScreen::CorvantaApplicationWebViewScreen(
    RegistrationDraftModel draft, std::shared_ptr<const RegistrationServices> services,
    QWidget* parent)
    : QWidget(parent), draft_(std::move(draft)), services_(std::move(services)) {
    if (!services_)
        throw std::invalid_argument("the application screen needs its services");
    // Done before the return bar is created further down, because that bar tests only that the
    // pointer is not null.
    services_->check();
    setObjectName(QStringLiteral("registration-application"));
    // Needed for the palette's window colour to be painted behind the content.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x0f, 0x17, 0x2a));
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    auto* barRow = new QHBoxLayout;
    auto* back = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QString(), this);
    back->setObjectName(QStringLiteral("registration-application-back"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });
    barRow->addWidget(back);
    auto* title = textLabel(rt(this, "app.title"), this, 15, true);
    title->setObjectName(QStringLiteral("registration-application-title"));
    barRow->addWidget(title, 1);
    outer->addLayout(barRow);

    outer->addStretch();
    auto* middle = new QVBoxLayout;
    middle->setAlignment(Qt::AlignHCenter);
    auto* intro = textLabel(rt(this, "app.intro"), this);
    intro->setAlignment(Qt::AlignCenter);
    intro->setFixedWidth(560); // a wrapped label needs its width to find its height
    middle->addWidget(intro, 0, Qt::AlignHCenter);
    auto* open =
        primaryButton(rt(this, "app.open"), QStringLiteral("registration-open-browser"), this);
    open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    middle->addWidget(open, 0, Qt::AlignHCenter);
    auto* view = new QPushButton(rt(this, "app.view"), this);
    view->setObjectName(QStringLiteral("registration-view-details"));
    view->setFlat(true);
    view->setStyleSheet(QStringLiteral("color: #93c5fd;"));
    middle->addWidget(view, 0, Qt::AlignHCenter);
    auto* copyButton = new QPushButton(rt(this, "app.copy"), this);
    copyButton->setObjectName(QStringLiteral("registration-copy-details"));
    copyButton->setFlat(true);
    copyButton->setStyleSheet(QStringLiteral("color: #93c5fd;"));
    middle->addWidget(copyButton, 0, Qt::AlignHCenter);
    outer->addLayout(middle);
    outer->addStretch();
    outer->addWidget(new RegistrationReturnActions(services_, this));

    connect(open, &QPushButton::clicked, this, [this] { ui::runOn(this, openBrowser()); });
    connect(view, &QPushButton::clicked, this, [this] { showDetailsSheet(); });
    connect(copyButton, &QPushButton::clicked, this, [this] { copyAllDetails(); });
}

// The draft's autofill form as JSON, indented by two spaces. It is what copyAllDetails() puts on
// the clipboard, whereas the sheet shows plain lines made from the same draft.
QString CorvantaApplicationWebViewScreen::detailsJson() const {
    return QString::fromStdString(draft_.toAutofillJson().dump(2));
}

void CorvantaApplicationWebViewScreen::showNotice(const QString& text) {
    auto* notices = noticesOf(this);
    notices->clearNotices();
    notices->showNotice(text, kNoticeMs);
}

async::OwnedTask CorvantaApplicationWebViewScreen::openBrowser() {
    const QUrl url = draft_.franchise.registrationUrl;
    // Stays false both when the address is not https and when the launch reports failure, so the
    // two cases end in the same notice. The comparison ignores case: "HTTPS" passes and "http"
    // does not.
    bool opened = false;
    // Only a secure page goes to the browser, though the lookup lists an "http" one.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        // The local copy keeps the services alive for the whole wait.
        const auto services = services_;
        auto launch = services->openInBrowser(url);
        opened = co_await std::move(launch);
    }
    if (!opened)
        showNotice(rt(this, "app.open.failed"));
}

// Builds the sheet anew each time from the draft. It lies over the screen and is part of no
// layout, which is why it is placed, shown and raised by hand at the end.
void CorvantaApplicationWebViewScreen::showDetailsSheet() {
    // A sheet that is still open is replaced. Deleting a null pointer is harmless, so the first
    // call needs no test.
    delete sheet_;
    sheet_ = new QFrame(this);
    sheet_->setObjectName(QStringLiteral("registration-details-sheet"));
    sheet_->setStyleSheet(QStringLiteral("QFrame#registration-details-sheet { background: #1e293b; "
                                         "border-top-left-radius: 16px; "
                                         "border-top-right-radius: 16px; }"));
    auto* column = new QVBoxLayout(sheet_);
    auto* header = new QHBoxLayout;
    header->addWidget(textLabel(rt(this, "details.title"), sheet_, 14, true), 1);
    auto* close =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), sheet_);
    close->setObjectName(QStringLiteral("registration-details-close"));
    close->setFlat(true);
    header->addWidget(close);
    column->addLayout(header);
    auto* scroll = new QScrollArea(sheet_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { "
                       "background: transparent; }"));
    auto* body = new QWidget(scroll);
    auto* lines = new QVBoxLayout(body);
    const auto& p = draft_.parent;
    QStringList text{rt(this, "details.parent") + p.name + u' ' + p.surname,
                     rt(this, "details.email") + p.email,
                     rt(this, "details.phone") + p.phoneNumber};
    for (const QString& line : text) {
        auto* l = textLabel(line, body);
        // These lines contain what the user typed and are therefore shown literally; the same goes
        // for the learners below.
        l->setTextFormat(Qt::PlainText);
        lines->addWidget(l);
    }
    lines->addWidget(textLabel(rt(this, "details.students"), body, 0, true));
    for (std::size_t i = 0; i < draft_.students.size(); ++i) {
        auto* l = textLabel(learnerLine(int(i) + 1, draft_.students[i]), body);
        l->setTextFormat(Qt::PlainText);
        lines->addWidget(l);
    }
    lines->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    connect(close, &QPushButton::clicked, this, [this] {
        // The click comes from a button inside the sheet, so deletion waits for the event loop.
        // Clearing the pointer keeps the next showDetailsSheet() from deleting the same sheet
        // again.
        sheet_->deleteLater();
        sheet_ = nullptr;
    });
    // Covers the lower two thirds. Subtracting the rounded third leaves no gap at the bottom: a
    // height of 800 gives a top of 266 and a height of 534.
    sheet_->setGeometry(0, height() / 3, width(), height() - height() / 3);
    sheet_->show();
    sheet_->raise();
}

// Replaces whatever the clipboard held, with the whole draft as JSON rather than the lines seen in
// the sheet.
void CorvantaApplicationWebViewScreen::copyAllDetails() {
    QGuiApplication::clipboard()->setText(detailsJson());
    showNotice(rt(this, "app.copied"));
}

// ---- The return bar ----

RegistrationReturnActions::RegistrationReturnActions(
    std::shared_ptr<const RegistrationServices> services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    if (!services_)
        throw std::invalid_argument("the return bar needs its services");
    setObjectName(QStringLiteral("registration-return-actions"));
    auto* column = new QVBoxLayout(this);
    auto* text = textLabel(rt(this, "return.text"), this);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    button_ = primaryButton(rt(this, "return.signin"), QStringLiteral("registration-return-signin"),
                            this);
    button_->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    column->addWidget(button_, 0, Qt::AlignHCenter);
    // The flag is tested here before a coroutine is even made, and once more at the start of
    // signIn() for other ways in.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            ui::runOn(this, signIn());
    });
}

// The flag and the button change together, so the button is greyed exactly while a sign-in is
// running.
void RegistrationReturnActions::setBusy(bool on) {
    busy_ = on;
    button_->setEnabled(!on);
}

// Chooses the way by the stored sign-in. Without a usable one it opens the login tab of the
// sign-in screen; with one it opens the directory of providers and routes onward only if that
// screen closes with true. The bar stays busy until the opened screen has closed.
async::OwnedTask RegistrationReturnActions::signIn() {
    if (busy_)
        co_return;
    setBusy(true);
    // A copy of its own, so the services last through all the waits below.
    const auto services = services_;
    try {
        auto read = services->readMainBearer();
        const std::optional<QString> bearer = co_await std::move(read);
        Navigator* nav = Navigator::of(this);
        // Thrown into the handler below, so a missing navigator gives the user the same notice as
        // any other failure.
        if (!nav)
            throw std::runtime_error("the return bar has no navigator");
        // A missing bearer, a blank one and a rejected session are treated alike. The session is
        // asked about only when a bearer with some text exists.
        if (!bearer || bearer->trimmed().isEmpty() || services->sessionRejected()) {
            auto handle = nav->pushScreen(QStringLiteral("AuthScreen"),
                                          {{QStringLiteral("autoRestore"), false},
                                           {QStringLiteral("initialTab"), QStringLiteral("login")},
                                           {QStringLiteral("centreAccount"), true}});
            auto closed = handle.result();
            co_await std::move(closed);
        } else {
            auto handle = nav->pushScreen(QStringLiteral("ParentTenantDirectoryScreen"));
            auto closed = handle.result();
            const QVariant result = co_await std::move(closed);
            // The type is tested first because QVariant also turns other values into a bool.
            // Closing the directory with no result, or with anything but a real true, leaves the
            // user on this screen.
            if (result.typeId() == QMetaType::Bool && result.toBool()) {
                auto route = services->bootstrapAndRoute(this);
                co_await std::move(route);
            }
        }
    } catch (...) {
        // The cause goes to the log and the user sees a general text. The exception ends here, so
        // the code after the handler still runs.
        debugLog(QStringLiteral("[registration] sign-in from the application screen failed: ") +
                 logErrorText(std::current_exception()));
        auto* notices = noticesOf(this);
        notices->clearNotices();
        notices->showNotice(rt(this, "return.failed"), kNoticeMs);
    }
    // Reached after success and failure alike, since no path returns early once the bar is busy. A
    // return added above would leave the button disabled.
    setBusy(false);
}

// The names are those used with pushScreen() and must match them. The flow needs no options and is
// registered normally, while the application screen is registered as pushed only, because it
// cannot be built without the draft that openWebForm() puts in the options.
void registerRegistrationScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("CorvantaRegistrationFlowScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap&) -> QWidget* {
                     return new CorvantaRegistrationFlowScreen(c.service(kRegistrationServices));
                 });
    registry.addPushedOnly(QStringLiteral("CorvantaApplicationWebViewScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& options) -> QWidget* {
                               return new CorvantaApplicationWebViewScreen(
                                   ui::screenArgument(options, kApplicationDraft),
                                   c.service(kRegistrationServices));
                           });
}

} // namespace tessaly::onboarding
