#include "app/core/http/requests_in_flight.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Between tests the process-wide state goes back to a fresh process's. A request a test left in
// flight ends first, its server gone with the test: left running, it would hold its network
// manager, whose worker thread then runs on into the next test or the process's exit.
class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        tessaly::test::waitUntil([] { return tessaly::http::requestsInFlight() == 0; }, 5000);
        tessaly::test::resetProcessState();
    }
};

} // namespace

// Every test of the logic runs with a GUI application (offscreen unless told otherwise), so fonts,
// pictures, timers and sockets work as they do in the program, and with a private profile.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    tessaly::test::enterTestProfile();
    QGuiApplication app(argc, argv);
    tessaly::test::resetProcessState();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    return RUN_ALL_TESTS();
}
