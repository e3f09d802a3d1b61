/*
 * Lists the evaluation sessions a report can be made from and turns a picked one into a stored PDF
 * report card. listGeneratorSources gathers remote and local sources into a GeneratorSources,
 * which generatorPickOrder and generatorPickRow help to present. The dialog's texts become a
 * draft, and generateReadingReportCard or generateSkillsTestCard fills the inputs for its PDF
 * service. Both hand the bytes to saveGeneratedReport, the step that writes through the
 * repository. Listing turns load failures into a message, while generation lets exceptions reach
 * its caller.
 */
#include "app/features/report_cards/report_card_generation.h"

#include "app/core/errors.h"
#include "app/features/report_cards/report_batch.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"

#include <QLocale>
#include <algorithm>
#include <exception>

namespace tessaly::report_cards {

namespace {

QString generationTextOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString().trimmed();
}

// Blank text counts as missing, which is what lets callers chain fallbacks: a key holding "  "
// gives nothing, so the next key is tried. A missing map gives the same result as a missing key.
std::optional<QString> generationOptionalText(const std::optional<QVariantMap>& map,
                                              const char* key) {
    if (!map)
        return std::nullopt;
    const QString text = generationTextOf(map->value(QLatin1String(key)));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The check reports a problem by throwing, so an empty function means there is no check and the
// work goes on.
void generationCheck(const std::function<void()>& check) {
    if (check)
        check();
}

} // namespace

std::optional<ReportCardDraftInput> reportCardDraftInput(const QString& reportType,
                                                         const QString& title, const QString& term,
                                                         const QString& year,
                                                         bool approveAndShare) {
    const QString t = title.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    ReportCardDraftInput d;
    d.title = t;
    if (!term.trimmed().isEmpty())
        d.term = term.trimmed();
    bool ok = false;
    // The whole trimmed text must be a number that fits an int: " 2024 " gives 2024, while "24/25"
    // sets ok to false and the draft is still returned, without a year.
    const int y = year.trimmed().toInt(&ok);
    if (ok)
        d.year = y;
    d.approveAndShare = approveAndShare;
    d.reportType = reportType;
    return d;
}

QString generatorCentreName(const std::optional<QVariantMap>& franchise,
                            const std::optional<QVariantMap>& learner,
                            const QString& sessionCentreName) {
    // Pairs hold pointers, so the maps are not copied. Their order is the priority: with a blank
    // "name" and a "franchise_name" of "North", the loop skips the first and returns "North".
    const std::pair<const std::optional<QVariantMap>*, const char*> tries[] = {
        {&franchise, "name"},      {&franchise, "franchise_name"}, {&learner, "franchise_name"},
        {&learner, "centre_name"}, {&learner, "institution_name"},
    };
    for (const auto& [map, key] : tries)
        if (const std::optional<QString> v = generationOptionalText(*map, key))
            return *v;
    return sessionCentreName.trimmed();
}

ReportStudent generatorStudent(const QString& slug, const QString& displayName,
                               const std::optional<QVariantMap>& learner,
                               std::optional<QString> avatar, const QString& centreName) {
    std::optional<QString> grade = generationOptionalText(learner, "school_grade");
    if (!grade)
        grade = generationOptionalText(learner, "online_level");
    // Unlike the grade, a birth date that is present but blank is passed on as empty text; it
    // stays unset only when the learner row or its key is absent.
    std::optional<QString> birth;
    if (learner && learner->contains(QStringLiteral("birth_date")))
        birth = generationTextOf(learner->value(QStringLiteral("birth_date")));
    std::optional<QString> centre;
    if (!centreName.isEmpty())
        centre = centreName;
    // The avatar is used only together with a learner row; without one it is dropped even if the
    // caller supplied it.
    return ReportStudent(slug, displayName, std::nullopt, {}, grade, birth,
                         learner ? std::move(avatar) : std::nullopt, centre);
}

// The list and the hash must hold the same ids, so both are emptied together.
void GeneratorSources::clear() {
    ids_.clear();
    byId_.clear();
}

// Putting an id again replaces its source but keeps its first place in the list: after A, B, A the
// order is A, B, with the newer A. Appending without the test would make sessions() return A
// twice.
void GeneratorSources::put(const QString& sessionId, ReportSource source) {
    if (!byId_.contains(sessionId))
        ids_.append(sessionId);
    byId_.insert(sessionId, std::move(source));
}

// The pointer leads into the hash, so use it before the next put or clear and don't keep it beyond
// the life of this object.
const ReportSource* GeneratorSources::find(const QString& sessionId) const {
    const auto it = byId_.constFind(sessionId);
    return it == byId_.constEnd() ? nullptr : &*it;
}

// An unknown id gives false, the same answer as a source without an evaluation.
bool GeneratorSources::remote(const QString& sessionId) const {
    const ReportSource* s = find(sessionId);
    return s && s->evaluation.has_value();
}

// Walks the id list because a hash has no order of its own. Sources without a session are left
// out, so the result can be shorter than the list of ids.
QList<evaluation::EvaluationSession> GeneratorSources::sessions() const {
    QList<evaluation::EvaluationSession> out;
    for (const QString& id : ids_)
        if (const ReportSource* s = find(id); s && s->session)
            out.append(*s->session);
    return out;
}

QCoro::Task<GeneratorListing> listGeneratorSources(ReportStudent student,
                                                   GeneratorListingLinks links) {
    GeneratorListing out;
    QList<ReportSource> remote;
    try {
        generationCheck(links.check);
        if (links.remote) {
            auto fetch = links.remote(student);
            remote = co_await std::move(fetch);
        }
        // Checked again because the account can change while the fetch is suspended. A throw here
        // also lands in the catch below, which discards the rows already fetched.
        generationCheck(links.check);
    } catch (...) {
        remote.clear();
        out.message = reportFailure(std::current_exception(), kGeneratorStageRemote).message();
    }
    // Local sources are read even when the remote stage failed, so the listing can still offer
    // saved assessments beside the failure message.
    QList<ReportSource> local;
    try {
        if (links.local) {
            auto read = links.local(student);
            local = co_await std::move(read);
        }
        generationCheck(links.check);
    } catch (...) {
        local.clear();
        out.message = reportFailure(std::current_exception(), kGeneratorStageLocal).message();
    }
    // The stages above turn a throwing check into a message, so this last test decides whether the
    // result may be shown at all. A missing stillFor counts as current. If the check throws here,
    // the listing is dropped and its message cleared, so nothing about the former account or
    // learner reaches the screen.
    bool current = !links.stillFor || links.stillFor();
    if (current && links.check) {
        try {
            links.check();
        } catch (...) {
            current = false;
        }
    }
    if (!current) {
        out.dropped = true;
        out.message.reset();
        co_return out;
    }
    const QList<ReportSource> merged = mergeReportSources(remote, local);
    // Records are fetched after the awaits, so they reflect what the screen holds now rather than
    // when the listing began.
    const QList<ReportCardRecord> records =
        links.records ? links.records() : QList<ReportCardRecord>{};
    QStringList unusable;
    for (const ReportSource& source : merged) {
        // A source without a session cannot be keyed or picked; only its name is kept, for the
        // message below.
        if (!source.session) {
            unusable.append(source.evaluationName);
            continue;
        }
        evaluation::EvaluationSession session = *source.session;
        ReportFilter filter;
        filter.sourceKey = source.key();
        // The filter narrows the search to reading reports made from this very source, so fields
        // reviewed for another evaluation are not mixed in. Without such a report the session
        // stays as it came.
        if (const std::optional<ReportCardRecord> earlier =
                latestReport(student, ManagedReportType::reading, records, filter))
            session = applyReportFields(session, earlier->reviewFields);
        ReportSource entry;
        entry.session = session;
        entry.evaluationName = source.evaluationName;
        entry.evaluation = source.evaluation;
        entry.synced = source.synced;
        // Keyed by session id: if two merged sources share one, the later replaces the earlier in
        // its place.
        out.sources.put(session.id(), std::move(entry));
    }
    // Written last, so this text takes the place of a stage's failure message. Names A and B end
    // it as "A, B.".
    if (!unusable.isEmpty())
        out.message = QStringLiteral("Some evaluations need a recorded grade and language: ") +
                      unusable.join(QStringLiteral(", ")) + u'.';
    co_return out;
}

GeneratorPickRow generatorPickRow(const evaluation::EvaluationSession& session,
                                  const ReportSource* source, const QString& learnerSlug,
                                  const GeneratorPickTexts& texts) {
    GeneratorPickRow row;
    // The title falls back from the evaluation name to the student name on the session and then to
    // the slug, so a row without a source still gets a label.
    row.title = source ? source->evaluationName : QString();
    if (row.title.isEmpty())
        row.title = session.studentName().trimmed();
    if (row.title.isEmpty())
        row.title = learnerSlug;
    // A synced evaluation shows only the synced text; a local one shows its path and date, as in
    // "Basic Skills • " plus the date. The English locale keeps month names the same on each
    // computer, whatever its language.
    if (source && source->evaluation)
        row.subtitle = texts.synced;
    else
        row.subtitle =
            (session.path() == evaluation::EvaluationPath::basicSkills ? texts.basic
                                                                       : texts.scientific) +
            QStringLiteral(" • ") +
            QLocale(QLocale::English)
                .toString(session.lastUpdated(), QStringLiteral("dd MMM yyyy"));
    // Added to both kinds of subtitle, so a synced row can carry the missing note too.
    if (session.infoFeedback().trimmed().isEmpty())
        row.subtitle += texts.missing;
    return row;
}

QList<evaluation::EvaluationSession> generatorPickOrder(QList<evaluation::EvaluationSession> s) {
    // The comparison must stay strict: with >= two equal times would each come before the other,
    // which std::stable_sort does not allow.
    std::stable_sort(s.begin(), s.end(), [](const auto& a, const auto& b) {
        return a.lastUpdated() > b.lastUpdated();
    });
    return s;
}

QCoro::Task<ReportCardRecord> saveGeneratedReport(GeneratedReportStore store,
                                                  evaluation::EvaluationSession session,
                                                  std::optional<ReportSource> source,
                                                  ReportCardDraftInput draft, QByteArray bytes,
                                                  QString fileName) {
    generationCheck(store.check);
    // Comes before the first write, so a session of another learner is never stored under this
    // one.
    if (session.studentId() != store.learnerSlug)
        throw TessalyException(kGeneratorLearnerChanged);
    const bool synced = source && source->evaluation;
    NewReportCard card;
    card.reportType = draft.reportType;
    card.reviewFields = reportFields(session);
    card.source = kGeneratedSource;
    // The card points back to its origin in one of two ways: the evaluation slug when synced, the
    // session id otherwise. This function never sets both.
    if (synced)
        card.sourceEvaluationSlug = source->evaluation->evaluationSlug;
    card.studentName = store.displayName;
    card.studentSlug = store.learnerSlug;
    card.term = draft.term;
    card.title = draft.title;
    if (draft.year)
        card.year = *draft.year;
    if (!synced)
        card.sourceSessionId = session.id();
    card.fileName = fileName;
    const std::shared_ptr<ReportCardRepository> repository = store.repository;
    auto create = repository->create(std::move(card));
    const ReportCardRecord created = co_await std::move(create);
    // The check follows each await because the account can change during it; a throw here stops
    // the upload from starting.
    generationCheck(store.check);
    auto upload = repository->uploadPdf(std::move(bytes), fileName, created.id, store.learnerSlug);
    ReportCardRecord record = co_await std::move(upload);
    generationCheck(store.check);
    // Order matters: the record returned by the first action is the one passed to the second, so
    // sharing works on the approved state. When not asked for, the uploaded record is returned as
    // it is.
    if (draft.approveAndShare) {
        auto approve = repository->reviewAction(store.learnerSlug, record, true);
        record = co_await std::move(approve);
        generationCheck(store.check);
        auto share = repository->reviewAction(store.learnerSlug, record, false);
        record = co_await std::move(share);
        generationCheck(store.check);
    }
    co_return record;
}

evaluation::EvaluationSession refreshedCurrentValues(const evaluation::EvaluationSession& session,
                                                     const ReadingReportProgress& progress) {
    const ReadingReportInfo info(session, progress, true);
    // Comprehension comes as a whole number and is passed on as a double, so 72 becomes 72.0; a
    // missing value stays missing rather than turning into 0.
    std::optional<double> comprehension;
    if (const std::optional<int> c = info.currentComprehension())
        comprehension = double(*c);
    return session.copyWith({.infoCurrentReadingSpeed = info.currentReadingSpeed(),
                             .infoCurrentComprehension = comprehension,
                             .infoCurrentLevel = info.currentLevel()});
}

QCoro::Task<ReportCardRecord> generateReadingReportCard(ReadingReportGeneration g) {
    auto load = g.progress(g.session);
    const ReadingReportProgress progress = co_await std::move(load);
    // The same session goes into the PDF and into saveGeneratedReport, so the stored review fields
    // match the printed values. Saving g.session instead would lose the refreshed ones.
    const evaluation::EvaluationSession session =
        g.refreshCurrent ? refreshedCurrentValues(g.session, progress) : g.session;
    ReadingReportInputs in;
    if (g.student.centreName())
        in.centreName = g.student.centreName();
    // The labels are changed only for a synced source; otherwise the defaults of
    // ReadingReportInputs stay.
    if (g.source && g.source->evaluation) {
        in.sourceLabel = QStringLiteral("Corvanta evaluation");
        in.missingValueLabel = QStringLiteral("Not supplied by Corvanta");
    }
    in.progress = progress;
    in.evaluation = session;
    in.avatar = g.student.avatar();
    in.dateOfBirth = g.student.dateOfBirth();
    in.grade = g.student.grade();
    in.studentId = g.store.learnerSlug;
    in.studentName = g.store.displayName;
    in.term = g.draft.term;
    in.title = g.draft.title;
    in.year = g.draft.year;
    const std::shared_ptr<const TessalyReadingReportService> service = g.service;
    auto build = service->build(std::move(in));
    GeneratedTessalyReadingReport pdf = co_await std::move(build);
    // Only the bytes are moved out of the result, so its file name is still valid as the next
    // argument.
    auto save = saveGeneratedReport(g.store, session, g.source, g.draft, std::move(pdf.bytes),
                                    pdf.fileName);
    ReportCardRecord record = co_await std::move(save);
    co_return record;
}

QMap<QString, QString> skillsTestScores(const std::optional<ReportSource>& source) {
    QMap<QString, QString> out;
    if (!source || !source->evaluation)
        return out;
    // A key without text is left out rather than stored empty, so with two codes recorded the map
    // has two entries.
    for (const char* key :
         {"eye_hand_ear", "cross_dominance", "wilkins_test", "eye_muscle_movement"})
        if (const std::optional<QString> v = source->evaluation->fieldText(QLatin1String(key)))
            out.insert(QLatin1String(key), *v);
    return out;
}

QCoro::Task<ReportCardRecord> generateSkillsTestCard(SkillsTestGeneration g) {
    // Tested before anything is built or written, so an unsuitable source costs no PDF and leaves
    // no record. The text returned becomes the message of the exception.
    if (const std::optional<QString> problem =
            generationProblem(ManagedReportType::skills, g.source))
        throw TessalyException(*problem);
    ReadingSkillsTestInputs in;
    if (g.student.centreName())
        in.centreName = g.student.centreName();
    in.fields = skillsTestScores(g.source);
    in.evaluation = g.session;
    in.avatar = g.student.avatar();
    in.studentName = g.store.displayName;
    in.term = g.draft.term;
    in.title = g.draft.title;
    in.year = g.draft.year;
    const std::shared_ptr<const TessalyReadingSkillsTestService> service = g.service;
    auto build = service->build(std::move(in));
    GeneratedTessalyReadingSkillsTest pdf = co_await std::move(build);
    auto save = saveGeneratedReport(g.store, g.session, g.source, g.draft, std::move(pdf.bytes),
                                    pdf.fileName);
    ReportCardRecord record = co_await std::move(save);
    co_return record;
}

} // namespace tessaly::report_cards
