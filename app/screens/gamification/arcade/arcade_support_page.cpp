/*
 * Builds the support page for parents and the dialogs it opens, with interface texts picked in
 * Afrikaans or English. ArcadeSupportPage reads one snapshot while it is constructed and lays
 * itself out from that, while ArcadeSupportActions answers its summary and professional support
 * buttons through the callbacks in ArcadeSupportHost. The summary path goes from a consent tick to
 * a text built from the current snapshot and then to the clipboard, and the copy is refused once
 * the identity revision has moved since the dialog opened. The professional support path uses the
 * opener's own request in the parent view, or else a dialog that leads to the parent dashboard or
 * the login.
 */
#include "app/screens/gamification/arcade/arcade_support_page.h"

#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/insights/arcade_referral_service.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/arcade_detailed_stats.h"
#include "app/screens/gamification/arcade/widgets/arcade_scope_guard.h"
#include "app/screens/gamification/arcade/widgets/arcade_skill_insights.h"
#include "app/screens/gamification/arcade/widgets/insight_parts.h"
#include "app/screens/support/learning_world_guide.h"
#include "app/session/app_session.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly::arcade {
namespace {

// One text in both languages. The pointers refer to string literals, so a row owns nothing and the
// table can be constexpr.
struct SupportText {
    const char* key;
    const char* en;
    const char* af;
};

// Keys must stay unique, because supportText() stops at the first match. The texts hold characters
// such as ’ outside Latin-1, so they have to be read as UTF-8.
constexpr SupportText kSupportTexts[] = {
    {"title", "For parents", "Vir ouers"},
    {"subtitle", "Support the next small step.", "Ondersteun die volgende klein stap."},
    {"suggestion",
     "Some reading skills are still proving difficult despite regular practice. A professional "
     "reading assessment may help us understand where additional support is needed.",
     "Sommige leesvaardighede bly moeilik ondanks gereelde oefening. ’n Professionele "
     "leesevaluering kan ons help verstaan waar bykomende ondersteuning nodig is."},
    {"continue", "Continue practising", "Oefen verder"},
    {"prepare", "Prepare performance summary", "Berei prestasie-opsomming voor"},
    {"several",
     "Look at several comparable rounds together. A single game cannot tell you whether a child "
     "has a reading difficulty or attention condition.",
     "Kyk saam na verskeie vergelykbare rondtes. ’n Enkele speletjie kan jou nie sê of ’n kind "
     "’n leesprobleem of ’n aandagtoestand het nie."},
    {"guidance", "Need a little more guidance?", "Het jy ’n bietjie meer leiding nodig?"},
    {"dialogTitle", "For a parent or responsible adult",
     "Vir ’n ouer of verantwoordelike volwassene"},
    {"dialogIntro",
     "Prepare a Tessaly performance summary on this device. Nothing is sent automatically. Only "
     "share it with a professional you choose.",
     "Berei ’n Tessaly-prestasie-opsomming op hierdie toestel voor. Niks word outomaties "
     "gestuur nie. Deel dit net met ’n professionele persoon wat jy kies."},
    {"consent", "I am the parent or authorised adult and agree to prepare this learner’s summary.",
     "Ek is die ouer of gemagtigde volwassene en stem in om hierdie leerder se opsomming voor "
     "te berei."},
    {"close", "Close", "Sluit"},
    {"copy", "Copy summary", "Kopieer opsomming"},
};

// Searches the table from the top, which is cheap for so few rows. A key that is not found comes
// back as the text itself, so a mistyped key shows up on screen instead of leaving a gap.
QString supportText(const char* key, bool af) {
    for (const SupportText& t : kSupportTexts)
        if (qstrcmp(t.key, key) == 0)
            return QString::fromUtf8(af ? t.af : t.en);
    return QString::fromLatin1(key);
}

// The consent's text, which wraps where a check box's own text would not; pressing it ticks.
class ConsentText : public QLabel {
public:
    // The box is borrowed, not owned. Both widgets are given the same parent, so the pointer stays
    // good for as long as the label can be pressed.
    ConsentText(const QString& text, QCheckBox* box, QWidget* parent)
        : QLabel(text, parent), box_(box) {
        setWordWrap(true);
        // Plain text stops Qt from guessing whether the string is rich text and reading markup
        // into it.
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color:white;font-size:%1px;background:transparent;")
                          .arg(insightSize(14)));
    }

protected:
    // toggle() emits the box's toggled signal, so pressing the text runs showConsent() just as
    // pressing the box does. A second press withdraws the consent again.
    void mouseReleaseEvent(QMouseEvent*) override { box_->toggle(); }

private:
    QCheckBox* box_;
};

// The match is exact: "af" gives Afrikaans, while "AF", "af_ZA" or an empty string gives English.
bool isAfrikaans(const ArcadeSupportHost& host) {
    return host.uiLanguage == u"af";
}

// Shared by the summary dialog and the professional support dialog. The selectors name widget
// types, so check boxes and buttons placed in either dialog pick the look up without a style of
// their own. The single arg() call fills both %1 places, which keeps check box and button text the
// same size.
QString dialogStyle() {
    return QStringLiteral("QDialog{background:#252346;}"
                          "QCheckBox{color:white;font-size:%1px;spacing:10px;}"
                          "QCheckBox::indicator{width:18px;height:18px;border:2px solid "
                          "#8CDFF7;border-radius:5px;"
                          "background:#1B1936;}"
                          "QCheckBox::indicator:checked{background:#8CDFF7;}"
                          "QPushButton{color:white;background:#302D53;border:1px solid "
                          "#494363;border-radius:10px;"
                          "padding:8px 14px;font-size:%1px;}"
                          "QPushButton:disabled{color:#7D7895;border-color:#3A3658;}")
        .arg(insightSize(14));
}

} // namespace

// Looks at the session afresh on each call, so a login or logout between two calls changes the
// answer. With no session manager it is false, which sends parentHandoff() to the login when this
// function is used as host.parentSignedIn.
bool arcadeParentSignedIn() {
    const SessionManager* manager = SessionRuntime::manager();
    if (!manager)
        return false;
    const AppSession& session = manager->session();
    return session.isAuthenticated() &&
           (session.role() == UserRole::parent || session.role() == UserRole::affiliatedParent);
}

// revision_ is read from host_ and not from the parameter, which has been moved from by then, so
// host_ has to stay declared before revision_. The number fixed here is what copySummary()
// compares with later. A missing identity gives 0, but copySummary() refuses that case anyway.
ArcadeSummaryDialog::ArcadeSummaryDialog(ArcadeSupportHost host, QWidget* parent)
    : QDialog(parent), host_(std::move(host)),
      revision_(host_.identity ? host_.identity->value() : 0) {
    const bool af = isAfrikaans(host_);
    setObjectName(QStringLiteral("arcadeSummaryDialog"));
    setWindowTitle(supportText("dialogTitle", af));
    setStyleSheet(dialogStyle());
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(insightText(supportText("dialogTitle", af), 18, this, true));

    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(insightText(supportText("dialogIntro", af), 14, content, false,
                               QColor::fromRgba(space::kMuted)));
    consent_ = new QCheckBox(content);
    consent_->setObjectName(QStringLiteral("arcadeSummaryConsent"));
    // The box carries no text of its own, since the wrapping label beside it shows the sentence.
    // The accessible name is what gives a screen reader the consent wording.
    consent_->setAccessibleName(supportText("consent", af));
    auto* consentRow = new QHBoxLayout;
    consentRow->addWidget(consent_, 0, Qt::AlignTop);
    consentRow->addWidget(new ConsentText(supportText("consent", af), consent_, content), 1);
    box->addLayout(consentRow);
    summary_ = insightText(QString(), 13, content);
    summary_->setObjectName(QStringLiteral("arcadeSummaryText"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Appended to the style insightText() set, because setStyleSheet() replaces the whole sheet
    // and would otherwise drop the label's font size and colour.
    summary_->setStyleSheet(summary_->styleSheet() +
                            QStringLiteral("font-family:monospace;padding:8px;"
                                           "background:#1B1936;border-radius:8px;"));
    // Starts hidden and empty; showConsent() fills and shows it once the box is ticked.
    summary_->hide();
    box->addWidget(summary_);
    box->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches on the content's background fill, so an explicit
    // transparent background lets the dialog's colour through. The summary label keeps its dark
    // panel because its own sheet wins over the one inherited here.
    content->setStyleSheet(QStringLiteral("background:transparent;"));
    // The guard wraps the scrolling part alone. The button row below is added to the outer layout,
    // so Close stays within reach when the guard replaces the content.
    guard_ = new ArcadeScopeGuard(host_.identity, revision_, scroll, this);
    outer->addWidget(guard_, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(supportText("close", af), this);
    close->setObjectName(QStringLiteral("arcadeSummaryClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    copy_ = new QPushButton(supportText("copy", af), this);
    copy_->setObjectName(QStringLiteral("arcadeSummaryCopy"));
    // Disabled to match the unticked box; from here on showConsent() keeps the two in step.
    copy_->setEnabled(false);
    connect(copy_, &QPushButton::clicked, this, [this] { copySummary(); });
    row->addWidget(copy_);
    outer->addLayout(row);
    // Connected after copy_ and summary_ exist, because showConsent() uses both without checking
    // them.
    connect(consent_, &QCheckBox::toggled, this, [this](bool given) { showConsent(given); });
    resize(620, 520);
}

// Both the shown text and the copied text come from here. The local shared pointer keeps the
// snapshot alive while the summary is built, and a missing callback or snapshot gives an empty
// string.
QString ArcadeSummaryDialog::currentSummary() const {
    const std::shared_ptr<const ArcadePlatformSnapshot> snapshot =
        host_.snapshot ? host_.snapshot() : nullptr;
    return snapshot ? ArcadeReferralService::summary(*snapshot, host_.studentName) : QString();
}

// Withdrawing consent clears the label as well as hiding it, so the learner's figures do not
// linger in a hidden widget.
void ArcadeSummaryDialog::showConsent(bool given) {
    copy_->setEnabled(given);
    // Built afresh from the current snapshot each time it is shown; never kept.
    summary_->setText(given ? currentSummary() : QString());
    summary_->setVisible(given);
}

void ArcadeSummaryDialog::copySummary() {
    // The method is public, so it checks consent itself and does not rely on the button being
    // disabled. The revision must equal the one from the opening: a dialog opened at revision 4
    // copies nothing once the hub is at 5. A destroyed identity object makes the QPointer null and
    // also stops the copy.
    if (!consent_->isChecked() || !host_.identity || host_.identity->value() != revision_)
        return;
    // Built again instead of taken from the label, so the clipboard gets the figures of this
    // moment, which may be newer than those on screen. An empty result leaves the clipboard as it
    // was and the dialog open.
    const QString text = currentSummary();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    // Closing applies to a dialog on screen; a caller may also run the copy on one that was never
    // opened.
    if (isVisible())
        accept();
}

// The dialog parent is also the QObject parent, so these actions are destroyed with that widget
// and dialogParent_ cannot outlive it.
ArcadeSupportActions::ArcadeSupportActions(ArcadeSupportHost host, QWidget* dialogParent)
    : QObject(dialogParent), host_(std::move(host)), dialogParent_(dialogParent) {}

// An empty callback counts as "no", so a host that wires neither check is never ignored.
bool ArcadeSupportActions::ignored() const {
    return (host_.scopeLost && host_.scopeLost()) || (host_.restricted && host_.restricted());
}

void ArcadeSupportActions::requestProfessionalSupport() {
    if (ignored())
        return;
    // Both conditions are needed. A parent view whose opener gave no request falls through to the
    // dialog below, so the button still leads somewhere.
    if (host_.parentView && host_.onRequestProfessionalAssessment) {
        host_.onRequestProfessionalAssessment();
        return;
    }
    const ArcadeV3Copy copy(isAfrikaans(host_));
    auto* dialog = new QDialog(dialogParent_);
    dialog->setObjectName(QStringLiteral("arcadeProfessionalDialog"));
    // open() returns at once, so the dialog lives on the heap and deletes itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(copy.text(QStringLiteral("professionalAssessment")));
    dialog->setStyleSheet(dialogStyle());
    auto* box = new QVBoxLayout(dialog);
    box->addWidget(
        insightText(copy.text(QStringLiteral("professionalAssessment")), 18, dialog, true));
    box->addWidget(insightText(copy.text(QStringLiteral("professionalGuide")), 14, dialog));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* enrol = new QPushButton(copy.text(QStringLiteral("openParentEnrolment")), dialog);
    enrol->setObjectName(QStringLiteral("arcadeOpenParentEnrolment"));
    auto* close = new QPushButton(copy.text(QStringLiteral("close")), dialog);
    close->setObjectName(QStringLiteral("arcadeProfessionalClose"));
    row->addWidget(enrol);
    row->addWidget(close);
    box->addStretch(1);
    box->addLayout(row);
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(enrol, &QPushButton::clicked, this, [this, dialog] {
        // The dialog is closed before the hand-off, so it does not stay open over the route that
        // gets pushed. parentHandoff() asks ignored() again because the hub may have been
        // restricted or lost its scope while the dialog was open.
        dialog->accept();
        parentHandoff();
    });
    dialog->setMinimumWidth(520);
    dialog->adjustSize();
    dialog->open();
}

void ArcadeSupportActions::parentHandoff() {
    if (ignored())
        return;
    // A signed-in parent without a dashboard callback gets no navigation at all; the login is
    // reserved for the case where no parent is signed in.
    if (host_.parentSignedIn && host_.parentSignedIn()) {
        if (host_.toParentDashboard)
            host_.toParentDashboard();
    } else if (host_.toPublicLogin) {
        host_.toPublicLogin();
    }
}

// The dialog gets its own copy of the host and notes the revision at this moment. The returned
// pointer dangles after the dialog closes, so a caller that keeps it should hold it in a QPointer.
ArcadeSummaryDialog* ArcadeSupportActions::prepareSummary() {
    auto* dialog = new ArcadeSummaryDialog(host_, dialogParent_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Everything on the page is decided here, from a single snapshot, and nothing in the class
// refreshes it. Showing newer figures takes a new page.
ArcadeSupportPage::ArcadeSupportPage(ArcadeSupportHost host, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("arcadeSupportPage"));
    setAttribute(Qt::WA_TranslucentBackground);
    const bool af = isAfrikaans(host);
    const ArcadeV3Copy copy(af);
    const std::shared_ptr<const ArcadePlatformSnapshot> snapshot =
        host.snapshot ? host.snapshot() : nullptr;
    // Created before the early return below, so actions() is valid even on a page without a
    // snapshot. The host is copied and not moved because the rest of the constructor still reads
    // it.
    actions_ = new ArcadeSupportActions(host, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignTop);
    column->addWidget(insightText(supportText("title", af), 26, this, true));
    column->addWidget(
        insightText(supportText("subtitle", af), 15, this, false, QColor::fromRgba(space::kMuted)));
    // Without a snapshot the page ends after the heading and this notice, and suggesting() stays
    // false.
    if (!snapshot) {
        column->addWidget(insightText(kArcadeGettingReady, 16, this));
        return;
    }
    // Kept in a member so suggesting() reports the decision the page was drawn with, even if a
    // later snapshot would decide otherwise.
    suggesting_ = ArcadeReferralService::shouldSuggestSupport(*snapshot);
    if (suggesting_) {
        QVBoxLayout* box = nullptr;
        auto* panel = insightPanel(20, QColor::fromRgba(space::kGold), this, &box);
        panel->setObjectName(QStringLiteral("arcadeSupportSuggestion"));
        box->addWidget(insightText(supportText("suggestion", af), 19, panel, true));
        auto* practise = new QPushButton(supportText("continue", af), panel);
        practise->setObjectName(QStringLiteral("arcadeSupportContinue"));
        practise->setFlat(true);
        practise->setCursor(Qt::PointingHandCursor);
        practise->setStyleSheet(QStringLiteral("QPushButton{color:#FFD782;font-size:%1px;"
                                               "font-weight:700;background:transparent;"
                                               "border:none;text-align:left;}")
                                    .arg(insightSize(15)));
        // Only this callback is copied into the click handler. The host parameter is gone once the
        // constructor returns, so capturing it by reference would dangle.
        const std::function<void()> open = host.openSkillPacks;
        connect(practise, &QPushButton::clicked, this, [open] {
            if (open)
                open();
        });
        box->addWidget(practise, 0, Qt::AlignLeft);
        column->addWidget(panel);
    }
    auto* prepare = new SpaceButton(
        supportText("prepare", af), [this] { actions_->prepareSummary(); }, QStringLiteral("📄"),
        QColor(0x8C, 0xDF, 0xF7), insightSize(15), this);
    prepare->setObjectName(QStringLiteral("arcadePrepareSummary"));
    column->addWidget(prepare, 0, Qt::AlignLeft);
    auto* chat = new support::SupportChatButton(this);
    chat->setStyleSheet(QStringLiteral("QPushButton{color:#8CDFF7;font-size:%1px;font-weight:700;"
                                       "background:transparent;border:none;text-align:left;}")
                            .arg(insightSize(15)));
    column->addWidget(chat, 0, Qt::AlignLeft);
    column->addWidget(
        insightText(supportText("several", af), 14, this, false, QColor::fromRgba(space::kMuted)));
    // Uses the same snapshot as the suggestion above, so the history and the suggestion describe
    // the same rounds. The profile's language and the interface language are passed separately, as
    // they can differ.
    column->addWidget(new ArcadeDetailedStats(ArcadeSnapshotFigures::performanceSessions(*snapshot),
                                              snapshot->profile.language, host.uiLanguage, this));
    QVBoxLayout* box = nullptr;
    auto* guidance = insightPanel(20, std::nullopt, this, &box);
    guidance->setObjectName(QStringLiteral("arcadeSupportGuidance"));
    box->addWidget(insightText(supportText("guidance", af), 18, guidance, true));
    box->addWidget(insightText(copy.text(QStringLiteral("providerSupport")), 14, guidance, false,
                               QColor::fromRgba(space::kMuted)));
    // The click goes through actions_, which decides between the opener's request and the dialog
    // and checks ignored() at that moment, not when the page is built.
    auto* professional = new SpaceButton(
        copy.text(QStringLiteral("getProfessionalSupport")),
        [this] { actions_->requestProfessionalSupport(); }, QStringLiteral("🛟"),
        QColor::fromRgba(space::kGold), insightSize(15), guidance);
    professional->setObjectName(QStringLiteral("arcadeGetProfessionalSupport"));
    box->addWidget(professional, 0, Qt::AlignLeft);
    column->addWidget(guidance);
}

} // namespace tessaly::arcade
