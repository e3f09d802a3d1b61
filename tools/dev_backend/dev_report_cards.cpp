#include "tools/dev_backend/dev_report_cards.h"

#include "tests/support/report_card_server/report_card_server.h"

#include <QString>
#include <string>

namespace tessaly::devbackend {

namespace {

struct Learner {
    const char* slug;
    const char* name;
    const char* tenant;
    const char* centre;
};

constexpr Learner kLearners[] = {
    {"kiran-naidoo", "Kiran Naidoo", "tenant-riverside", "riverside"},
    {"maya-naidoo", "Maya Naidoo", "tenant-riverside", "riverside"},
    {"lwazi-mokoena", "Lwazi Mokoena", "tenant-riverside", "riverside"},
    {"thandi-dlamini", "Thandi Dlamini", "tenant-hillcrest", "hillcrest"},
    {"pieter-botha", "Pieter Botha", "tenant-hillcrest", "hillcrest"},
};

using reportcards::Json;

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

void seedReportCards(reportcards::ReportCardServer& server) {
    for (const Learner& l : kLearners) {
        const std::string name = l.name;
        // Published and shared a while ago: the family has seen this share.
        Json published =
            base(l, name + " · Term 1 reading report", "reading-report", "published", "1", 2026);
        published["visibleToParents"] = true;
        published["approvedRevision"] = 1;
        published["approvedBy"] = "Centre reviewer";
        published["sharedAt"] = "2026-03-28T10:00:00Z";
        published["fileName"] = name + " Term 1 reading report.pdf";
        server.add(l.slug, published, pdfOf(name + " · Term 1 reading report"));

        Json draft =
            base(l, name + " · Term 2 reading report", "reading-report", "draft", "2", 2026);
        server.add(l.slug, draft);

        Json archived =
            base(l, name + " · 2025 skills test", "reading-skills-test", "archived", "4", 2025);
        archived["approvedRevision"] = 1;
        archived["approvedBy"] = "Centre reviewer";
        server.add(l.slug, archived, pdfOf(name + " · 2025 skills test"));

        // Published and visible, but its file was never stored: parents do not see it.
        Json noFile =
            base(l, name + " · Term 1 skills test", "reading-skills-test", "published", "1", 2026);
        noFile["visibleToParents"] = true;
        server.add(l.slug, noFile);

        // A file waiting for review.
        Json unapproved =
            base(l, name + " · Term 2 skills test", "reading-skills-test", "draft", "2", 2026);
        server.add(l.slug, unapproved, pdfOf(name + " · Term 2 skills test"));
    }
    // The newest share of the family's child, still unread by the family.
    const Learner& kiran = kLearners[0];
    Json fresh = base(kiran, "Kiran Naidoo · Term 2 progress report", "evaluation-report",
                      "published", "2", 2026);
    fresh["visibleToParents"] = true;
    fresh["sharedAt"] = "2026-06-12T09:00:00Z";
    fresh["shareVersion"] = "share-kiran-term2";
    fresh["fileName"] = "Kiran Naidoo Term 2 progress report.pdf";
    server.add(kiran.slug, fresh, pdfOf("Kiran Naidoo · Term 2 progress report"));
    // No parent account is linked to Pieter: a share answers NO_LINKED_PARENT.
    server.setLinkedParent("pieter-botha", false);
}

} // namespace tessaly::devbackend
