#pragma once

namespace tessaly::reportcards {
class ReportCardServer;
}
namespace tessaly::evaluations {
class EvaluationServer;
}

namespace tessaly::devbackend {

// Each demo learner's report cards: a published one, a draft, an archived one, a published one
// without its file and an unapproved one; the family's child Kiran also has a newly shared one.
void seedReportCards(reportcards::ReportCardServer& server);
// The same, each learner's generated reports naming the evaluation they were made from (the
// learner's first one with a recorded grade and language), as the review dialog expects.
void seedReportCards(reportcards::ReportCardServer& server,
                     const evaluations::EvaluationServer& evaluations);
// The other Hillcrest learners' two or three saved reports (run by seedReportCards).
void seedRosterReportCards(reportcards::ReportCardServer& server);

} // namespace tessaly::devbackend
