/*
 * Fills a report card server with demo records in different states of review, so that lists,
 * sharing and parent views have something to show. Both public entry points lead to one seeding
 * routine, with or without evaluations to link to. It adds a fixed set for each learner in the
 * table, then one extra share for Kiran, and last the remaining Hillcrest roster.
 */
#include "tools/dev_backend/dev_report_cards.h"

#include "tests/support/evaluation_server/evaluation_server.h"
#include "tests/support/report_card_server/report_card_server.h"
#include "tools/dev_backend/dev_centre_desk.h"

#include <QString>
#include <optional>
#include <string>

namespace tessaly::devbackend {

namespace {

// Holds borrowed pointers and copies no text, so the strings must outlive the entry. The table
// below uses literals, which always do.
struct Learner {
    const char* slug;
    const char* name;
    const char* tenant;
    const char* centre;
};

// Kiran has to stay first, because the seeding takes entry 0 for the family's child.
constexpr Learner kLearners[] = {
    {"kiran-naidoo", "Kiran Naidoo", "tenant-riverside", "riverside"},
    {"maya-naidoo", "Maya Naidoo", "tenant-riverside", "riverside"},
    {"lwazi-mokoena", "Lwazi Mokoena", "tenant-riverside", "riverside"},
    {"thandi-dlamini", "Thandi Dlamini", "tenant-hillcrest", "hillcrest"},
    {"pieter-botha", "Pieter Botha", "tenant-hillcrest", "hillcrest"},
};

using reportcards::Json;

// Sets the fields common to all seeded reports; callers add what depends on the state, such as
// visibility, approval or file name. Every record gets the same creation time.
Json base(const Learner& l, const std::string& title, const char* type, const char* status,
          const char* term, int year) {
    return Json{{"tenantId", l.tenant},
                {"centreId", l.centre},
                {"studentName", l.name},
                {"title", title},
                {"term", term},
                {"year", year},
                {"reportType", type},
                {"status", status},
                {"source", "tessaly_generate"},
                {"reviewManaged", true},
                {"reviewFields", Json{{"feedback", "Reads with growing confidence."}}},
                {"createdAt", "2026-03-20T08:00:00Z"}};
}

QByteArray pdfOf(const std::string& title) {
    return reportcards::ReportCardServer::pdf(QString::fromStdString(title));
}

} // namespace

namespace {

// The learner's first evaluation that a reading report can be made from; none without one.
std::optional<std::string> reportSourceOf(const evaluations::EvaluationServer* evaluations,
                                          const std::string& learner) {
    if (!evaluations)
        return std::nullopt;
    // Takes the first evaluation that has both a grade and a language text; a missing language
    // counts as empty and is passed over.
    for (const evaluations::RemoteEvaluation& e : evaluations->evaluationsOf(learner))
        if (e.grade && !e.fields.value("language", std::string()).empty())
            return e.slug;
    return std::nullopt;
}

// Declared ahead because the two public overloads call it before its definition further down.
void seedLearnerReportCards(reportcards::ReportCardServer& server,
                            const evaluations::EvaluationServer* evaluations);

} // namespace

// With no evaluations, none of the cards names a source.
void seedReportCards(reportcards::ReportCardServer& server) {
    seedLearnerReportCards(server, nullptr);
}

void seedReportCards(reportcards::ReportCardServer& server,
                     const evaluations::EvaluationServer& evaluations) {
    seedLearnerReportCards(server, &evaluations);
}

namespace {

void seedLearnerReportCards(reportcards::ReportCardServer& server,
                            const evaluations::EvaluationServer* evaluations) {
    // Gives every learner the same five records, which differ in status, visibility and whether a
    // file comes with them.
    for (const Learner& l : kLearners) {
        const std::string name = l.name;
        const std::optional<std::string> source = reportSourceOf(evaluations, l.slug);
        // Works on a copy and adds the source only when one was found, so the key is otherwise
        // absent, not null.
        const auto made = [&source](Json record) {
            if (source)
                record["sourceEvaluationSlug"] = *source;
            return record;
        };
        // Published and shared a while ago: the family has seen this share.
        Json published =
            base(l, name + " · Term 1 reading report", "reading-report", "published", "1", 2026);
        published["visibleToParents"] = true;
        published["approvedRevision"] = 1;
        published["approvedBy"] = "Centre reviewer";
        published["sharedAt"] = "2026-03-28T10:00:00Z";
        published["fileName"] = name + " Term 1 reading report.pdf";
        server.add(l.slug, made(published), pdfOf(name + " · Term 1 reading report"));

        Json draft =
            base(l, name + " · Term 2 reading report", "reading-report", "draft", "2", 2026);
        // No file is passed, so this draft is a record alone, unlike the Term 2 skills test below.
        server.add(l.slug, made(draft));

        Json archived =
            base(l, name + " · 2025 skills test", "reading-skills-test", "archived", "4", 2025);
        // Approved once and then archived, but without "visibleToParents".
        archived["approvedRevision"] = 1;
        archived["approvedBy"] = "Centre reviewer";
        server.add(l.slug, made(archived), pdfOf(name + " · 2025 skills test"));

        // Published and visible, but its file was never stored: parents do not see it.
        Json noFile =
            base(l, name + " · Term 1 skills test", "reading-skills-test", "published", "1", 2026);
        noFile["visibleToParents"] = true;
        server.add(l.slug, made(noFile));

        // A file waiting for review.
        Json unapproved =
            base(l, name + " · Term 2 skills test", "reading-skills-test", "draft", "2", 2026);
        server.add(l.slug, made(unapproved), pdfOf(name + " · Term 2 skills test"));
    }
    // The newest share of the family's child, still unread by the family.
    const Learner& kiran = kLearners[0];
    // Does not go through made, so it carries no source evaluation even when the learner has one.
    Json fresh = base(kiran, "Kiran Naidoo · Term 2 progress report", "evaluation-report",
                      "published", "2", 2026);
    // Must match the "refId" of Kiran's report notice in DevParent.
    fresh["id"] = "rc-kiran-term2"; // the family's report update names it
    fresh["visibleToParents"] = true;
    fresh["sharedAt"] = "2026-06-12T09:00:00Z";
    fresh["shareVersion"] = "share-kiran-term2";
    fresh["fileName"] = "Kiran Naidoo Term 2 progress report.pdf";
    server.add(kiran.slug, fresh, pdfOf("Kiran Naidoo · Term 2 progress report"));
    // No parent account is linked to Pieter: a share answers NO_LINKED_PARENT.
    server.setLinkedParent("pieter-botha", false);
    seedRosterReportCards(server);
}

} // namespace

// The rest of Hillcrest's roster: two or three saved reports each, so the centre's library
// runs over more than one page.
void seedRosterReportCards(reportcards::ReportCardServer& server) {
    const Json roster = CentreDesk::rosterOnlyLearners(QStringLiteral("hillcrest"));
    // The running number alone decides state, dates and number of reports, so the result depends
    // on the order of the roster.
    int n = 0;
    for (const Json& learner : roster) {
        const std::string slug = learner.value("student_slug", "");
        // A learner without a name appears under the slug.
        const std::string name = learner.value("name", slug);
        // Points into the two strings above, which live until the end of this pass. Building it
        // from temporaries would leave dangling pointers.
        const Learner l{slug.c_str(), name.c_str(), "tenant-hillcrest", "hillcrest"};
        // Every third learner, starting with the first, gets a draft and the others a published
        // report. The visibility line uses the same test, and the two must change together: n = 3
        // gives a hidden draft, n = 4 a visible published report.
        Json first = base(l, name + " · Term 1 reading report", "reading-report",
                          n % 3 == 0 ? "draft" : "published", "1", 2026);
        first["visibleToParents"] = n % 3 != 0;
        first["fileName"] = name + " Term 1 reading report.pdf";
        // The day is 10 plus n and must stay a real date. The February stamp below is the tighter
        // limit: n = 18 gives the 28th, so the scheme holds for up to 19 learners.
        first["updatedAt"] = "2026-03-" + std::to_string(10 + n) + "T09:00:00Z";
        server.add(slug, first, pdfOf(name + " · Term 1 reading report"));
        Json second =
            base(l, name + " · Term 1 skills test", "reading-skills-test", "draft", "1", 2026);
        second["uploadedAt"] = "2026-02-" + std::to_string(10 + n) + "T09:00:00Z";
        server.add(slug, second, pdfOf(name + " · Term 1 skills test"));
        // Learners with an even number get an archived third report: n = 0 has three and n = 1 has
        // two.
        if (n % 2 == 0) {
            Json third =
                base(l, name + " · 2025 evaluation", "evaluation-report", "archived", "4", 2025);
            third["fileName"] = name + " 2025 evaluation.pdf";
            server.add(slug, third, pdfOf(name + " · 2025 evaluation"));
        }
        ++n;
    }
}

} // namespace tessaly::devbackend
