/*
 * Builds the list of shared report cards as tiles with action buttons, runs those actions as
 * coroutines, and shows a report's PDF in a preview dialog. Clicks start tasks through ui::runOn,
 * and the tasks talk to the user through the callbacks in SharedReportsLinks. The links and the
 * selection are held by shared pointer, so tiles, chips and running tasks see the same state and
 * keep it alive between them. Since the widget behind links->over can disappear during a wait,
 * tasks test it again before touching the interface.
 */
#include "app/screens/report_cards/shared_reports_section.h"

#include "app/core/async.h"
#include "app/core/log.h"
#include "app/core/pdf/pdf_document.h"
#include "app/core/user_errors.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/shared_report_tiles.h"
#include "app/screens/report_cards/report_panel_kit.h"
#include "app/ui/screen_task.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/pdf_page_view.h"
#include "app/widgets/pdf_printing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

namespace tessaly::report_card {

using report_cards::ReportCardBinaryFile;
using report_cards::ReportCardRecord;
using report_cards::SavedReportCardFile;

namespace {

// The colour is written as #AARRGGBB, which Qt style sheets accept, so a translucent colour keeps
// its alpha. The extra declarations follow the colour in the same style string and so can add
// font, background or padding rules.
QLabel* sharedReportsLine(const QString& text, const QString& name, const QColor& colour,
                          QWidget* parent, const QString& extra = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; %2").arg(colour.name(QColor::HexArgb), extra));
    return l;
}

QString sharedReportsErrorText(const std::exception_ptr& e) {
    return userErrorText(e);
}

// A coroutine can resume after the widget it reports to has been destroyed. Tasks ask this after a
// wait and stop quietly when it returns true.
bool sharedReportsGone(const std::shared_ptr<SharedReportsLinks>& links) {
    return !links->over;
}

// The choice rests on the kind that sharedReportStatusKind derives, not on the raw status text.
// Kinds other than published and archived share the last colour. QColor ignores the alpha byte of
// a plain RGB number, so values written with and without the leading FF are equally opaque.
QColor sharedStatusColour(const QString& status) {
    const QString kind = report_cards::sharedReportStatusKind(status);
    if (kind == u"published")
        return QColor(0xFF1D4ED8);
    if (kind == u"archived")
        return QColor(0xFF6B7280);
    return QColor(0xFF92400E);
}

// Trimming serves the blank test alone: a title of three spaces gives the fallback, while " Maths
// " comes back with its spaces.
QString sharedReportTitleOr(const ReportCardRecord& r, const QString& fallback) {
    return r.title.trimmed().isEmpty() ? fallback : r.title;
}

} // namespace

// Builds the whole section once from the state at this moment. Labels, counts and enabled chips
// are not updated in place later, which is why the handlers below report their changes through
// selectionChanged.
SharedReportsSection::SharedReportsSection(const shared::DashboardPalette& p,
                                           std::shared_ptr<SharedReportsLinks> links,
                                           std::shared_ptr<SharedReportsSelection> selection,
                                           QList<ReportCardRecord> records, bool canManage,
                                           bool checking, bool offline, QWidget* parent)
    : QWidget(parent), links_(std::move(links)), selection_(std::move(selection)),
      records_(std::move(records)) {
    setObjectName(QStringLiteral("report-shared-section"));
    // Ids that left the list leave the selection.
    QStringList kept;
    // The order in which ids were picked is kept. With ids a, b, c and records c, a the result is
    // a, c.
    for (const QString& id : std::as_const(selection_->ids))
        if (std::any_of(records_.begin(), records_.end(),
                        [&id](const ReportCardRecord& r) { return r.id == id; }))
            kept.append(id);
    // This writes to the shared selection, so other holders see the trimmed list too.
    // selectionChanged is not called for it, because the section being built already reflects the
    // result.
    selection_->ids = kept;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto& text = links_->text;
    // The generator chips and the selection chips are for managers; other viewers get the tiles or
    // the empty text alone.
    if (canManage) {
        auto* generators = new QWidget(this);
        auto* flow = new widgets::FlowLayout(8, 8, Qt::AlignLeft, generators);
        flow->setContentsMargins(0, 0, 0, 0);
        auto* info = new ReportHeaderActionChip(p, QStringLiteral("✎"), text("info.button"),
                                                QColor(0x22C55E), links_->updateInfo, generators);
        info->setObjectName(QStringLiteral("report-info-button"));
        flow->addWidget(info);
        // One row per generator chip. The icons hold non-ASCII characters and must go through
        // fromUtf8 below, whereas the object names are plain ASCII and can use QLatin1String.
        const struct {
            const char* icon;
            const char* key;
            QColor tone;
            std::function<void()> run;
            const char* name;
        } makers[] = {
            {"📖", "generate.reading", QColor(0xF59E0B), links_->generateReading,
             "report-generate-reading"},
            {"☑", "generate.skills", QColor(0xEC4899), links_->generateSkills,
             "report-generate-skills"},
            {"☁", "generate.corvanta", QColor(0x38BDF8), links_->generateFromCorvanta,
             "report-generate-corvanta"},
        };
        for (const auto& m : makers) {
            auto* chip = new ReportHeaderActionChip(p, QString::fromUtf8(m.icon), text(m.key),
                                                    m.tone, m.run, generators);
            chip->setObjectName(QLatin1String(m.name));
            flow->addWidget(chip);
        }
        column->addWidget(generators);

        auto* chips = new QWidget(this);
        auto* selFlow = new widgets::FlowLayout(8, 8, Qt::AlignLeft, chips);
        selFlow->setContentsMargins(0, 0, 0, 0);
        // The handlers capture these two shared pointers and not this, so they hold no pointer to
        // the section and stay valid if the callback leads to its replacement.
        const std::shared_ptr<SharedReportsSelection> sel = selection_;
        const std::shared_ptr<SharedReportsLinks> l = links_;
        const bool any = !records_.isEmpty();
        // selectionChanged may be unset, so the test lives here once and the handlers can call
        // this freely after altering the selection.
        auto changed = [l] {
            if (l->selectionChanged)
                l->selectionChanged();
        };
        // With no records the chip is given an empty function, so there is no selection mode to
        // enter. The icon and wording follow the mode at build time.
        auto* select = new ReportHeaderActionChip(
            p, sel->mode ? QStringLiteral("☷") : QStringLiteral("☰"),
            sel->mode ? text("shared.selecting") : text("shared.select"), QColor(0x38BDF8),
            any ? std::function<void()>([sel, changed] {
                sel->mode = !sel->mode;
                // Leaving selection mode also drops the picked ids; otherwise they would remain
                // selected with no circles on the tiles to unpick them.
                if (!sel->mode)
                    sel->ids.clear();
                changed();
            })
                : std::function<void()>(),
            chips);
        select->setObjectName(QStringLiteral("report-shared-select"));
        // A copy of the ids taken now: "select all" picks the records this section was built from,
        // and replaces the earlier selection, so no id can end up in it twice.
        QStringList allIds;
        for (const ReportCardRecord& r : std::as_const(records_))
            allIds.append(r.id);
        auto* all = new ReportHeaderActionChip(
            p, QStringLiteral("☑"), text("shared.selectAll"), QColor(0x38BDF8),
            sel->mode && any ? std::function<void()>([sel, allIds, changed] {
                sel->ids = allIds;
                changed();
            })
                             : std::function<void()>(),
            chips);
        all->setObjectName(QStringLiteral("report-shared-select-all"));
        // Has an action in selection mode even with nothing picked, because clearing also ends the
        // mode. It has one outside the mode as well, should ids still be held.
        auto* clear = new ReportHeaderActionChip(
            p, QStringLiteral("✕"), text("shared.clear"), QColor(255, 255, 255, 178),
            sel->mode || !sel->ids.isEmpty() ? std::function<void()>([sel, changed] {
                sel->ids.clear();
                sel->mode = false;
                changed();
            })
                                             : std::function<void()>(),
            chips);
        clear->setObjectName(QStringLiteral("report-shared-clear"));
        // The delete handler gets its own copy of the records, since records_ goes away with the
        // section. The ids are not copied: the task reads them from the shared selection when it
        // starts.
        const QList<ReportCardRecord> listed = records_;
        // The count is part of the label, for instance " (3)" after the text when three ids are
        // picked, and is left out at zero, where the chip has no action either.
        auto* del = new ReportHeaderActionChip(
            p, QStringLiteral("🗑"),
            sel->ids.isEmpty()
                ? text("shared.deleteSelected")
                : text("shared.deleteSelected") + QStringLiteral(" (%1)").arg(sel->ids.size()),
            QColor(0xEF4444),
            !sel->ids.isEmpty() ? std::function<void()>([l, sel, listed] {
                if (l->over)
                    ui::runOn(l->over, deleteSelectedSharedReports(l->over, l, sel, listed));
            })
                                : std::function<void()>(),
            chips);
        del->setObjectName(QStringLiteral("report-shared-delete-selected"));
        // The casts give the braced list a single element type; without them the loop could not
        // deduce one from the chip pointers.
        for (QWidget* w : {static_cast<QWidget*>(select), static_cast<QWidget*>(all),
                           static_cast<QWidget*>(clear), static_cast<QWidget*>(del)})
            selFlow->addWidget(w);
        column->addWidget(chips);
    }
    if (records_.isEmpty()) {
        // The text depends on whether a check is running, whether the device is offline and
        // whether the viewer can manage reports, so an empty list can explain itself differently
        // in each case.
        const QString key = report_cards::sharedReportsEmptyKey(checking, offline, canManage);
        column->addWidget(sharedReportsLine(text(key.toUtf8().constData()),
                                            QStringLiteral("report-shared-empty"),
                                            reportSecondaryTextColor(p), this));
        // The manager chips were added before this point, so reports can still be generated from
        // an empty list.
        return;
    }
    for (const ReportCardRecord& r : std::as_const(records_))
        column->addWidget(tile(p, r, canManage));
}

// Builds one card: an optional selection circle, the title, details and badges, then the buttons
// that sharedReportButtons grants for this record and viewer. The handlers copy the record, so
// they keep working on the version shown here.
QWidget* SharedReportsSection::tile(const shared::DashboardPalette& p, const ReportCardRecord& r,
                                    bool canManage) {
    const auto& text = links_->text;
    // Created without a parent because it is handed to the ReportPanelCard at the end, once its
    // content is complete.
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    // Worked out regardless of the mode, as it also decides the highlight of the card at the end.
    const bool selected = selection_->ids.contains(r.id);
    if (canManage && selection_->mode) {
        auto* circle = new QToolButton(inner);
        circle->setObjectName(QStringLiteral("report-shared-tile-select"));
        circle->setFixedSize(30, 30);
        circle->setText(selected ? QStringLiteral("✔") : QStringLiteral("○"));
        circle->setCheckable(true);
        circle->setChecked(selected);
        const std::shared_ptr<SharedReportsSelection> sel = selection_;
        const std::shared_ptr<SharedReportsLinks> l = links_;
        const QString id = r.id;
        // The shared list decides the toggle, not the button's checked state: removeOne returns
        // false when the id was absent, and then it is added. With a, b picked, a click on b
        // leaves a, and a second click gives a, b again.
        connect(circle, &QToolButton::clicked, inner, [sel, l, id] {
            if (!sel->ids.removeOne(id))
                sel->ids.append(id);
            if (l->selectionChanged)
                l->selectionChanged();
        });
        row->addWidget(circle, 0, Qt::AlignTop);
    }
    // The background carries its alpha first: 33 hex is 51 of 255, a 20 percent tint of the same
    // red as the text.
    auto* icon = sharedReportsLine(QStringLiteral("PDF"), QString(), QColor(0xDC2626), inner,
                                   QStringLiteral("font-weight: 800; background: #33DC2626;"
                                                  " border-radius: 8px; padding: 10px 6px;"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* info = new QVBoxLayout;
    info->addWidget(sharedReportsLine(r.title, QStringLiteral("report-shared-tile-title"),
                                      reportTextColor(p), inner,
                                      QStringLiteral("font-weight: 700;")));
    // Blank or missing parts are skipped so no stray separators appear. Term "2", year 2024 and a
    // creation date of 5 March 2024 give "Term 2 • 2024 • 05 Mar 2024" in an English locale.
    QStringList parts;
    if (r.term && !r.term->trimmed().isEmpty())
        parts.append(QStringLiteral("Term ") + r.term->trimmed());
    if (r.year)
        parts.append(QString::number(*r.year));
    // The date is converted to local time before formatting, so a report made near midnight UTC
    // may show the neighbouring day. A missing date adds the "unknown" text, which means this line
    // always has at least one part.
    parts.append(r.createdAt
                     ? QLocale().toString(r.createdAt->toLocalTime(), QStringLiteral("dd MMM yyyy"))
                     : text("shared.unknownDate"));
    info->addWidget(sharedReportsLine(parts.join(QStringLiteral(" • ")),
                                      QStringLiteral("report-shared-tile-meta"),
                                      reportSecondaryTextColor(p), inner));
    auto* badges = new QWidget(inner);
    auto* badgeFlow = new widgets::FlowLayout(6, 6, Qt::AlignLeft, badges);
    badgeFlow->setContentsMargins(0, 0, 0, 0);
    // The badge shows the raw status in capitals, while its colour comes from the derived kind, so
    // two differently worded statuses can share a colour.
    auto* status = new ReportValueBadge(p, r.status.toUpper(), sharedStatusColour(r.status),
                                        QColor(Qt::white), badges);
    status->setObjectName(QStringLiteral("report-shared-status"));
    badgeFlow->addWidget(status);
    if (r.visibleToParents) {
        auto* vis = new ReportValueBadge(p, text("shared.visible"), QColor(0xFF166534),
                                         QColor(Qt::white), badges);
        vis->setObjectName(QStringLiteral("report-shared-visible"));
        badgeFlow->addWidget(vis);
    }
    auto* type =
        new ReportValueBadge(p, report_cards::sharedReportTypeLabel(r.reportType),
                             reportSoftSurface(p, QColor(0x7DD3FC)), reportTextColor(p), badges);
    type->setObjectName(QStringLiteral("report-shared-type"));
    badgeFlow->addWidget(type);
    info->addWidget(badges);
    row->addLayout(info, 1);
    col->addLayout(row);

    auto* actions = new QWidget(inner);
    auto* actionFlow = new widgets::FlowLayout(8, 8, Qt::AlignLeft, actions);
    actionFlow->setContentsMargins(0, 0, 0, 0);
    const std::shared_ptr<SharedReportsLinks> l = links_;
    // Turns a task factory into a click handler. The task is not created until the click, and not
    // at all when the widget behind l->over has gone; this also means make() reads l->over at that
    // moment and not while the tile is being built.
    auto run = [l](std::function<async::OwnedTask()> make) {
        return [l, make] {
            if (l->over)
                ui::runOn(l->over, make());
        };
    };
    for (const report_cards::SharedReportButton& b :
         report_cards::sharedReportButtons(r, canManage)) {
        QColor colour;
        QString glyph, label;
        std::function<async::OwnedTask()> make;
        // The prefix test below catches both "publish" and "published". A generated report without
        // a review therefore loses its publish button but keeps the others it was granted, such as
        // draft or archive.
        const QString k = b.key;
        // Without a review, a generated report can neither be reviewed nor published here.
        if (!l->review && (k == u"review" || (r.reviewManaged && k.startsWith(u"publish"))))
            continue;
        if (k == u"view") {
            colour = QColor(0x22C55E), glyph = QStringLiteral("👁"), label = text("shared.view");
            // The factory copies the links and the record, so a later click does not depend on r,
            // which is a reference into the section's list.
            make = [l, r] { return openSharedReport(l->over, l, r); };
        } else if (k == u"download") {
            colour = QColor(0xF59E0B), glyph = QStringLiteral("⬇"), label = text("shared.download");
            // No file is at hand on a tile, so nullopt makes the task fetch it, and true makes it
            // show the busy notice. The preview passes its own file and false.
            make = [l, r] { return downloadSharedReport(l->over, l, r, std::nullopt, true); };
        } else if (k == u"review") {
            colour = QColor(0x6366F1), glyph = QStringLiteral("☑"), label = text("shared.review");
            make = [l, r] { return reviewSharedReport(l->over, l, r); };
        } else if (k == u"publish" || k == u"published") {
            // Both keys run the same update. The colour and glyph follow the record's visibility,
            // and the key decides just the wording.
            const bool visible = r.visibleToParents;
            colour = visible ? QColor(0x22C55E) : QColor(0xF59E0B);
            glyph = visible ? QStringLiteral("✔") : QStringLiteral("📱");
            label = k == u"published" ? text("shared.published") : text("shared.publish");
            make = [l, r] {
                return updateSharedReportStatus(l->over, l, r, QStringLiteral("published"), true);
            };
        } else if (k == u"email" || k == u"share") {
            // Email and share differ in glyph and label; both run the same share task.
            colour = QColor(0x14B8A6);
            glyph = k == u"email" ? QStringLiteral("✉") : QStringLiteral("⇪");
            label = k == u"email" ? text("shared.email") : text("shared.share");
            make = [l, r] { return shareSharedReport(l->over, l, r, std::nullopt, true); };
        } else if (k == u"draft") {
            colour = QColor(0x7DD3FC), glyph = QStringLiteral("✎"), label = text("shared.draft");
            make = [l, r] {
                return updateSharedReportStatus(l->over, l, r, QStringLiteral("draft"), false);
            };
        } else if (k == u"archive") {
            colour = QColor(0x7C3AED), glyph = QStringLiteral("🗄"),
            label = text("shared.archive");
            make = [l, r] {
                return updateSharedReportStatus(l->over, l, r, QStringLiteral("archived"), false);
            };
        } else {
            // This last branch has no test of its own and takes whatever key is left, so a new key
            // needs its branch above it or it would be drawn as a delete button.
            colour = QColor(0xEF4444), glyph = QStringLiteral("🗑"),
            label = text("shared.delete");
            make = [l, r] { return deleteSharedReport(l->over, l, r); };
        }
        QWidget* button = nullptr;
        // The review action is a full push button with its label written out. The button is also
        // the context object of the connection, so the handler goes away with it.
        if (k == u"review") {
            auto* t = new QPushButton(QStringLiteral("☑ ") + label, actions);
            connect(t, &QPushButton::clicked, t, run(make));
            button = t;
        } else {
            // A disabled action still appears, with its label as tooltip, but gets an empty
            // function in place of a handler.
            button = institution::InstitutionStudentActionPill::buildActionOrb(
                colour, glyph,
                b.enabled ? std::function<void()>(run(make)) : std::function<void()>(), label, 40,
                18);
        }
        button->setObjectName(QStringLiteral("report-shared-action"));
        // These properties tell the buttons apart, since they all share one object name.
        button->setProperty("actionKey", k);
        button->setProperty("actionEnabled", b.enabled);
        button->setToolTip(label);
        actionFlow->addWidget(button);
    }
    col->addWidget(actions);
    auto* card = new ReportPanelCard(p, inner, this);
    card->setObjectName(QStringLiteral("report-shared-tile"));
    card->setProperty("reportId", r.id);
    // The highlight stays outside the selection-mode test, so a picked tile is marked wherever its
    // id is still in the selection.
    if (selected)
        card->setHighlight(QColor(0x38BDF8));
    return card;
}

// ---- the actions -------------------------------------------------------------------------------

// The copy on this device opened; says so when it is gone or cannot be opened.
async::OwnedTask openCachedSharedReport(QWidget* /*owner*/, std::shared_ptr<SharedReportsLinks> l,
                                        QString reportId) {
    try {
        auto find = l->files->loadCachedFile(reportId, l->slug);
        const std::optional<SavedReportCardFile> saved = co_await std::move(find);
        if (!saved) {
            // The task may resume after the widget has gone; then it ends without a message.
            if (l->over)
                l->notice(l->text("shared.notSaved"), 4000);
            co_return;
        }
        auto open = l->files->openFile(saved->path);
        co_await std::move(open);
    } catch (...) {
        if (l->over)
            l->notice(l->text("shared.downloadFailed") +
                          sharedReportsErrorText(std::current_exception()),
                      4000);
    }
}

// The copy on this device handed to the share window; says where it is when sharing fails.
async::OwnedTask shareCachedSharedReport(QWidget* /*owner*/, std::shared_ptr<SharedReportsLinks> l,
                                         QString reportId) {
    std::optional<SavedReportCardFile> saved;
    try {
        auto find = l->files->loadCachedFile(reportId, l->slug);
        saved = co_await std::move(find);
    } catch (...) {
        // A failed lookup is treated like a missing copy, so both lead to the "not saved" notice
        // below.
        saved.reset();
    }
    if (!l->over)
        co_return;
    if (!saved) {
        l->notice(l->text("shared.notSaved"), 4000);
        co_return;
    }
    try {
        // The lookup and the sharing have separate try blocks because their failures tell the user
        // different things: here a copy does exist, and its path is named in the message.
        auto share = l->files->shareFile(saved->path, QString());
        co_await std::move(share);
    } catch (...) {
        if (l->over)
            l->notice(l->text("shared.shareUnavailable") + saved->path, 6000);
    }
}

// Tries the server first and falls back to the copy on this device. Either way the preview gets
// two handlers that suit the source of its bytes, so its buttons work on the same report the user
// is looking at.
async::OwnedTask openSharedReport(QWidget* /*owner*/, std::shared_ptr<SharedReportsLinks> links,
                                  ReportCardRecord r) {
    if (!links->files) {
        links->notice(links->text("shared.filesMissing"), 4000);
        co_return;
    }
    links->notice(links->text("shared.loadingPreview"), 60000);
    const QString title = sharedReportTitleOr(r, links->text("shared.previewTitle"));
    // Stays empty unless the download and the caching both succeed, and that is how the code after
    // the try block knows which path to take.
    std::optional<ReportCardBinaryFile> fresh;
    try {
        // The limit of eight seconds keeps a slow connection from holding back the local copy. A
        // failure is logged and not shown, because the fallback may still succeed.
        auto download =
            async::withTimeout(links->repository->downloadPdf(r.id, links->slug),
                               std::chrono::seconds(8), QStringLiteral("report preview"));
        ReportCardBinaryFile file = co_await std::move(download);
        // Caching must finish before the file is moved into fresh, since it reads the same object.
        // An error here also leads to the fallback.
        auto cache = links->files->cacheDownloadedFile(file, r.id, links->slug);
        co_await std::move(cache);
        fresh = std::move(file);
    } catch (...) {
        debugLog(QStringLiteral("[report-card] preview download failed: ") +
                 logErrorText(std::current_exception()));
    }
    // Checked after the catch as well as after success, because the widget can go away in either
    // case.
    if (sharedReportsGone(links))
        co_return;
    if (fresh) {
        // The handlers copy the file, so Download and Share in the preview reuse these bytes
        // without another request. They pass false for showBusy, as there is nothing left to
        // fetch.
        const ReportCardBinaryFile file = *fresh;
        links->notice(QString(), 0);
        links->preview(
            title, file.fileName, file.bytes,
            [links, r, file] {
                if (links->over)
                    ui::runOn(links->over,
                              downloadSharedReport(links->over, links, r, file, false));
            },
            [links, r, file] {
                if (links->over)
                    ui::runOn(links->over, shareSharedReport(links->over, links, r, file, false));
            });
        co_return;
    }
    // The fallback is placed after the handler and not inside it because C++ does not allow
    // co_await in a catch block.
    std::optional<QByteArray> cached;
    try {
        auto read = links->files->loadCachedBytes(r.id, links->slug);
        cached = co_await std::move(read);
    } catch (...) {
        cached.reset();
    }
    if (sharedReportsGone(links))
        co_return;
    if (!cached) {
        links->notice(links->text("shared.notSaved"), 4000);
        co_return;
    }
    links->notice(QString(), 0);
    // The id is enough here: the cached variants look the copy up again when clicked.
    const QString id = r.id;
    // The copy on this device: "Download" opens it, "Share" hands it on; both say when they fail.
    auto onDownload = [links, id]() {
        if (links->over)
            ui::runOn(links->over, openCachedSharedReport(links->over, links, id));
    };
    auto onShare = [links, id]() {
        if (links->over)
            ui::runOn(links->over, shareCachedSharedReport(links->over, links, id));
    };
    // There is no downloaded file to supply a name on this path, so the record provides it.
    links->preview(title, r.effectiveFileName(), *cached, onDownload, onShare);
}

// Saves the PDF and then offers to show where it went. With a binary given, the download is
// skipped and the given bytes are saved as they are.
async::OwnedTask downloadSharedReport(QWidget* /*owner*/, std::shared_ptr<SharedReportsLinks> links,
                                      ReportCardRecord r,
                                      std::optional<ReportCardBinaryFile> binary, bool showBusy) {
    if (!links->files) {
        links->notice(links->text("shared.filesMissing"), 4000);
        co_return;
    }
    if (showBusy)
        links->notice(links->text("shared.downloading"), 60000);
    try {
        if (!binary) {
            auto download = links->repository->downloadPdf(r.id, links->slug);
            binary = co_await std::move(download);
        }
        auto save = links->files->saveDownloadedFile(*binary);
        const SavedReportCardFile saved = co_await std::move(save);
        // The file has been saved by now, so leaving here drops the question to the user but not
        // the result.
        if (sharedReportsGone(links))
            co_return;
        links->notice(QString(), 0);
        auto ask =
            links->ask(QStringLiteral("report-shared-downloaded"),
                       links->text("shared.downloadedTitle"), links->text("shared.downloaded"),
                       links->text("shared.close"), links->text("shared.takeMeThere"));
        const bool reveal = co_await std::move(ask);
        // The question can stay open for a long time, so the widget is tested again before the
        // folder is shown.
        if (reveal && links->over) {
            auto show = links->files->revealFile(saved.path);
            co_await std::move(show);
        }
    } catch (...) {
        if (links->over)
            links->notice(links->text("shared.downloadFailed") +
                              sharedReportsErrorText(std::current_exception()),
                          4000);
    }
}

// Saves the PDF first and then hands over its path, because the share facility works on a file and
// not on bytes in memory.
async::OwnedTask shareSharedReport(QWidget* /*owner*/, std::shared_ptr<SharedReportsLinks> links,
                                   ReportCardRecord r, std::optional<ReportCardBinaryFile> binary,
                                   bool showBusy) {
    if (!links->files) {
        links->notice(links->text("shared.filesMissing"), 4000);
        co_return;
    }
    if (showBusy)
        links->notice(links->text("shared.preparingShare"), 60000);
    // Declared outside the try block so that the second one can still reach the path. The first
    // block covers fetching and saving, where a failure leaves nothing to share and ends the task.
    SavedReportCardFile saved;
    try {
        if (!binary) {
            auto download = links->repository->downloadPdf(r.id, links->slug);
            binary = co_await std::move(download);
        }
        auto save = links->files->saveDownloadedFile(*binary);
        saved = co_await std::move(save);
    } catch (...) {
        if (links->over)
            links->notice(links->text("shared.shareFailed") +
                              sharedReportsErrorText(std::current_exception()),
                          4000);
        co_return;
    }
    if (sharedReportsGone(links))
        co_return;
    links->notice(QString(), 0);
    try {
        auto share = links->files->shareFile(saved.path, r.title);
        co_await std::move(share);
    } catch (...) {
        // Where the desktop offers no share facility the copy is kept and its place named.
        debugLog(QStringLiteral("[report-card] share unavailable: ") +
                 logErrorText(std::current_exception()));
        if (links->over)
            links->notice(links->text("shared.shareUnavailable") + saved.path, 6000);
    }
}

// Hands the record to the review callback and waits for nothing. It is a task so that it fits the
// factories the tiles use.
async::OwnedTask reviewSharedReport(QWidget* /*owner*/, std::shared_ptr<SharedReportsLinks> links,
                                    ReportCardRecord r) {
    // Offered only with a review to open.
    Q_ASSERT(links->review);
    // Q_ASSERT disappears in release builds, so the test is still needed there: calling an empty
    // std::function would throw.
    if (links->review)
        links->review(std::move(r));
    // This statement makes the function a coroutine, as there is no co_await in it.
    co_return;
}

// Sets status and visibility together in one update, so the two cannot be stored half changed by
// separate requests.
async::OwnedTask updateSharedReportStatus(QWidget* /*owner*/,
                                          std::shared_ptr<SharedReportsLinks> links,
                                          ReportCardRecord r, QString status,
                                          bool visibleToParents) {
    // Just the step towards visibility is redirected. A generated report set to "draft" or
    // "archived" comes with visibleToParents false and goes through the plain update below.
    if (r.reviewManaged && visibleToParents) {
        // A generated report is published through its review, never by flipping its status.
        Q_ASSERT(links->review);
        if (links->review)
            links->review(r);
        co_return;
    }
    links->notice(links->text("shared.updating"), 60000);
    try {
        report_cards::ReportCardChanges changes;
        changes.status = status;
        changes.visibleToParents = visibleToParents;
        auto update = links->repository->update(r.id, links->slug, changes);
        co_await std::move(update);
        // The reload is not tied to the widget: it is asked for even when links->over has gone,
        // and the notice alone is held back.
        links->refresh();
        if (links->over)
            links->notice(links->text("shared.updated"), 4000);
    } catch (...) {
        if (links->over)
            links->notice(links->text("shared.updateFailed") +
                              sharedReportsErrorText(std::current_exception()),
                          4000);
    }
}

async::OwnedTask deleteSharedReport(QWidget* /*owner*/, std::shared_ptr<SharedReportsLinks> links,
                                    ReportCardRecord r) {
    // A blank title is replaced by a general phrase. Otherwise the title is quoted, so a report
    // called Spring appears as "Spring" between the two parts of the question.
    const QString name =
        r.title.trimmed().isEmpty() ? links->text("shared.thisReport") : u'"' + r.title + u'"';
    auto ask = links->ask(QStringLiteral("report-shared-delete"), links->text("shared.deleteTitle"),
                          links->text("shared.deleteWord") + u' ' + name + u' ' +
                              links->text("shared.deleteTail"),
                          links->text("dialog.cancel"), links->text("dialog.delete"));
    // The answer is awaited before links->over is read, so the test reflects the state after the
    // dialog closed. Nothing has been sent to the repository up to here.
    if (!co_await std::move(ask) || !links->over)
        co_return;
    links->notice(links->text("shared.deleting"), 60000);
    try {
        auto remove = links->repository->remove(r.id, links->slug);
        co_await std::move(remove);
        // Reached after a successful removal, since an exception above skips it; a failed delete
        // leaves the list as it was.
        links->refresh();
        if (links->over)
            links->notice(links->text("shared.deleted"), 4000);
    } catch (...) {
        if (links->over)
            links->notice(links->text("shared.deleteFailed") +
                              sharedReportsErrorText(std::current_exception()),
                          4000);
    }
}

// Deletes the picked reports after one shared question. The records come from the section that was
// on screen, the ids from the live selection, and the two are matched when the task starts.
async::OwnedTask deleteSelectedSharedReports(QWidget* /*owner*/,
                                             std::shared_ptr<SharedReportsLinks> links,
                                             std::shared_ptr<SharedReportsSelection> selection,
                                             QList<ReportCardRecord> records) {
    const QList<ReportCardRecord> chosen =
        report_cards::selectedSharedReports(records, selection->ids);
    // Nothing matched, so no question is asked about zero reports.
    if (chosen.isEmpty())
        co_return;
    // Fixed before the question so that the question and the final notice name the same number,
    // even if the selection changes in between.
    const int n = static_cast<int>(chosen.size());
    auto ask = links->ask(
        QStringLiteral("report-shared-delete-selected"), links->text("shared.deleteManyTitle"),
        links->text("shared.deleteManyLead") + QString::number(n) +
            (n == 1 ? links->text("shared.deleteManyOne") : links->text("shared.deleteManyMore")),
        links->text("dialog.cancel"), links->text("dialog.delete"));
    if (!co_await std::move(ask) || !links->over)
        co_return;
    links->notice(links->text("shared.deletingMany"), 60000);
    const std::shared_ptr<report_cards::ReportCardRepository> repository = links->repository;
    const QString slug = links->slug;
    // The lambda owns copies of the repository pointer and the slug, so it does not reach back
    // into the links. There is no try block here because a failure is reported in the outcome,
    // next to the ids that were deleted.
    auto run = report_cards::deleteSharedReportsInOrder(
        chosen, [repository, slug](QString id) { return repository->remove(id, slug); });
    const report_cards::SharedReportDeletion outcome = co_await std::move(run);
    // A stop part-way still reloads, so the deleted ones leave the list and the selection.
    for (const QString& id : outcome.deleted)
        selection->ids.removeIf([&id](const QString& kept) { return kept == id; });
    // If two of three reports were deleted before an error, two ids have been dropped, the third
    // stays picked and selection mode remains on, so the user can try again at once.
    if (outcome.complete())
        selection->mode = false;
    // Comes after the selection was trimmed, so a list rebuilt by the reload does not meet ids of
    // deleted reports.
    links->refresh();
    if (!links->over)
        co_return;
    if (links->selectionChanged)
        links->selectionChanged();
    // The notice is sent last, after the reload and the selection callback, and gives the error
    // that stopped the run.
    if (!outcome.complete()) {
        links->notice(
            links->text("shared.deleteManyFailed") + sharedReportsErrorText(outcome.error), 4000);
        co_return;
    }
    links->notice(n == 1 ? links->text("shared.deleted")
                         : QString::number(n) + links->text("shared.deletedMany"),
                  4000);
}

// ---- the preview -------------------------------------------------------------------------------

// The preview's pages through the print dialog; only a failure is told, a cancel prints nothing.
async::OwnedTask printSharedReport(QWidget* over, QByteArray pdf, QString job,
                                   std::function<QString(const char*)> t,
                                   std::function<void(const QString&, int)> say) {
    // The print dialog can outlast the preview that opened it. A plain pointer would dangle after
    // the wait, whereas the QPointer turns null and the failure message is then dropped.
    QPointer<QWidget> alive(over);
    auto print = widgets::printPdfWithDialog(std::move(pdf), std::move(job), alive);
    const widgets::PdfPrintAnswer answer = co_await std::move(print);
    if (answer == widgets::PdfPrintAnswer::Failed && alive)
        say(t("shared.printFailed") + t("shared.printFailedWhy"), 4000);
}

// Shows a PDF held in memory, with share, print and download in the top bar. Share and download
// are supplied by the caller, so the dialog does not need to know whether the bytes came from the
// server or from this device.
SharedReportPreview::SharedReportPreview(QString title, QString fileName, QByteArray bytes,
                                         std::function<void()> onDownload,
                                         std::function<void()> onShare,
                                         std::function<QString(const char*)> text,
                                         std::function<void(const QString&, int)> notice,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("report-shared-preview"));
    setWindowTitle(title);
    // Closing destroys the dialog, so it must be created with new, and pointers to it that outlive
    // a click have to be guarded.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    auto* back = new QToolButton(this);
    back->setText(QStringLiteral("←"));
    back->setToolTip(text("back"));
    connect(back, &QToolButton::clicked, this, &QDialog::close);
    bar->addWidget(back);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("report-shared-preview-title"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    bar->addWidget(heading, 1);
    // Buttons are added to the bar from left to right in the order of the calls. An empty function
    // is allowed and makes the click do nothing.
    auto addButton = [this, bar](const QString& glyph, const QString& tip, const QString& name,
                                 std::function<void()> run) {
        auto* b = new QToolButton(this);
        b->setText(glyph);
        b->setToolTip(tip);
        b->setObjectName(name);
        connect(b, &QToolButton::clicked, this, [run] {
            if (run)
                run();
        });
        bar->addWidget(b);
    };
    addButton(QStringLiteral("⇪"), text("shared.previewShare"),
              QStringLiteral("report-shared-preview-share"), std::move(onShare));
    QPointer<SharedReportPreview> self(this);
    // The handler keeps its own copies, which is cheap for the bytes because QByteArray shares its
    // data until someone writes. It also leaves bytes intact for openPdf further down.
    addButton(QStringLiteral("🖨"), text("shared.previewPrint"),
              QStringLiteral("report-shared-preview-print"), [self, bytes, title, text, notice] {
                  if (!self)
                      return;
                  // The dialog itself owns the print task, unlike the download and share handlers,
                  // which run on links->over.
                  ui::runOn(self, printSharedReport(self.data(), bytes, title, text, notice));
              });
    addButton(QStringLiteral("⬇"), text("shared.previewDownload"),
              QStringLiteral("report-shared-preview-download"), std::move(onDownload));
    column->addLayout(bar);
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("report-shared-preview-file"));
    // Names wider than 1200 pixels are cut at the right with an ellipsis, and the tooltip keeps
    // the full name. The width is measured with the dialog's font.
    name->setText(fontMetrics().elidedText(fileName, Qt::ElideRight, 1200));
    name->setToolTip(fileName);
    name->setStyleSheet(QStringLiteral("padding: 6px 12px; background: rgba(0,0,0,0.06);"));
    column->addWidget(name);
    std::unique_ptr<widgets::PdfDocument> document = widgets::openPdf(bytes);
    // An unreadable file and a document without pages get the same message. The bar was built
    // before this, so the file can still be saved or shared when it cannot be drawn.
    if (!document || document->pageCount() <= 0) {
        auto* unreadable = new QLabel(text("shared.previewUnreadable"), this);
        unreadable->setAlignment(Qt::AlignCenter);
        unreadable->setWordWrap(true);
        column->addWidget(unreadable, 1);
    } else {
        auto* pages = new widgets::PdfPageView({}, this);
        pages->setObjectName(QStringLiteral("report-shared-preview-pages"));
        // The page view takes over the document, so the page count had to be read before this
        // move.
        pages->setDocument(std::move(document));
        column->addWidget(pages, 1);
    }
    // Covers the same area as the window it was opened from, and uses a fixed size when there is
    // no parent.
    resize(parent ? parent->window()->size() : QSize(1000, 760));
}

} // namespace tessaly::report_card
