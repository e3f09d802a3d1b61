#pragma once

#include <QByteArray>
#include <string>
#include <vector>

namespace tessaly::fuzz {

// Each runs one reader of outside input over the bytes, the way the application calls it. The
// reader's usual failure is fine; any other exception, a sanitizer report, or a value that does
// not read back as itself is a fault. Returns the fault, empty when there is none.
std::string cloudWire(const QByteArray& input);
std::string jwt(const QByteArray& input);
std::string gateway(const QByteArray& input);
std::string identity(const QByteArray& input);
std::string contract(const QByteArray& input);
std::string backendConfig(const QByteArray& input);
std::string lessonText(const QByteArray& input);
std::string outboxAnswers(const QByteArray& input);
std::string errorBodies(const QByteArray& input);
std::string familyAnswers(const QByteArray& input);
std::string schoolRecords(const QByteArray& input);
std::string learningDocuments(const QByteArray& input);
std::string zovuDocuments(const QByteArray& input);
std::string centreAnswers(const QByteArray& input);
std::string reportCards(const QByteArray& input);
std::string arcadeCloud(const QByteArray& input);
std::string arcadeJournal(const QByteArray& input);
std::string centreStories(const QByteArray& input);
std::string wholeNumbers(const QByteArray& input);
std::string zovuAmounts(const QByteArray& input);
std::string calendarEntries(const QByteArray& input);
std::string kidModeHome(const QByteArray& input);
// Part of learningDocuments: the learning pages' controllers over the answer.
std::string learningPages(const QByteArray& input);

struct Reader {
    const char* name; // the fuzz target's name and its folder of saved inputs
    std::string (*check)(const QByteArray& input);
};
const std::vector<Reader>& readers();

} // namespace tessaly::fuzz
