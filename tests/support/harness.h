// The headless harness: starts the kit with no window, no audio device and a clock that only code moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vqtest {

// Starts the kit headless for the life of the object.
class HeadlessKit {
public:
    HeadlessKit();
    ~HeadlessKit();
    HeadlessKit(const HeadlessKit&) = delete;
    HeadlessKit& operator=(const HeadlessKit&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

// A fixture whose every test runs on a freshly started headless kit.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HeadlessKit* kit_ = nullptr;
};

// Path of a file under tests/data, and of a scratch file in the build tree (VQ_TEST_OUTPUT_DIR in the
// environment moves the scratch tree; the tests run with it as their working folder).
std::string DataPath(const std::string& relative);
std::string OutputPath(const std::string& relative);

// A whole file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);

// Golden frames: compares the canvas hash with the one stored under `name` in tests/data/golden/<set>.txt.
// On a mismatch the actual frame is written as <name>-Actual.png in the output folder. With VQ_UPDATE_GOLDEN=1
// in the environment the stored hash is replaced instead (regenerate references only on purpose).
::testing::AssertionResult MatchesGoldenFrame(const std::string& set, const std::string& name);

} // namespace vqtest
