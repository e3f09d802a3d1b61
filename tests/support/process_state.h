#pragma once

#include "app/api/session_links.h"

#include <gtest/gtest.h>

namespace tessaly::test {

// Puts the process-wide state back as a fresh process has it: preferences in memory, no
// secure store, scope revision 0, no bound session manager, an unrejected gate handed to the
// token store as start-up hands it, the real session link, no global error handler, no log sink,
// the navigator key without a navigator. test_main runs it after every test; ProcessStateFixture
// also before one.
void resetProcessState();

class ProcessStateFixture : public ::testing::Test {
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override { resetProcessState(); }
};

// The application's session links (token store, validity gate, scope revision) as start-up
// builds them, for tests of the real wiring.
api::SessionLinks applicationLinks();

// Points QStandardPaths and QSettings at a private temporary folder for the run, so no test
// reads or writes a real profile. Called by test_main before any test.
void enterTestProfile();

} // namespace tessaly::test
