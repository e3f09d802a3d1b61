#include "app/core/http/requests_in_flight.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"

#include <QGuiApplication>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Between tests the process-wide state goes back to a fresh process's. A request a test left in
// flight is aborted and let end first: left running, it holds its network manager, whose worker
// thread then runs on into the next test or the process's exit. One that does not end is said on
// stderr.
class ResetAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        tessaly::http::abortRequestsInFlight();
        if (!tessaly::test::waitUntil([] { return tessaly::http::requestsInFlight() == 0; }, 2000))
            std::fprintf(stderr, "[test] %d requests still in flight after the test\n",
                         tessaly::http::requestsInFlight());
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
