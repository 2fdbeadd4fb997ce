/*
 * Starts and stops the kit headless around each fixture test, builds paths under the data and
 * scratch trees, reads whole files, and checks canvas hashes against golden sets kept as one name
 * and hash per line. MatchesGoldenFrame reads its set file on every call, so tests may store
 * several names in one set. With VQ_UPDATE_GOLDEN=1 it rewrites the whole file with the new hash
 * merged in; otherwise a mismatch saves the canvas as a PNG in the scratch tree.
 */
#include "tests/support/harness.h"

#include "kit/kit.h"
#include "kit/kit_test.h"

#include <cinttypes>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace vqtest {

HeadlessKit::HeadlessKit()
{
    KitStartOptions options{1, 1, 1};
    KitSetStartOptions(&options);
    // A start that returns nonzero is not thrown; HeadlessTest::SetUp reports it through
    // started().
    started_ = KitStartup() == 0;
}

HeadlessKit::~HeadlessKit()
{
    KitShutdown();
}

void HeadlessTest::SetUp()
{
    kit_ = new HeadlessKit();
    // A failed assertion here skips the test body, but gtest still runs TearDown, which deletes
    // the kit and shuts it down.
    ASSERT_TRUE(kit_->started()) << "the headless kit did not start";
}

void HeadlessTest::TearDown()
{
    delete kit_;
    kit_ = nullptr;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string DataPath(const std::string& relative)
{
    return std::string(VQ_TEST_DATA_DIR) + "/" + relative;
}

std::string OutputPath(const std::string& relative)
{
    // A whole-binary run gets a scratch tree of its own, so it never shares files with the one-test runs
    // going on beside it.
    const char* dir = std::getenv("VQ_TEST_OUTPUT_DIR");
    // An empty VQ_TEST_OUTPUT_DIR falls back to the built-in folder, as an unset one does.
    return std::string(dir && *dir ? dir : VQ_TEST_OUTPUT_DIR) + "/" + relative;
}

namespace {

std::map<std::string, std::string> ReadGoldenSet(const std::string& file)
{
    std::map<std::string, std::string> hashes;
    std::ifstream in(file);
    std::string name, hash;
    while (in >> name >> hash) hashes[name] = hash;
    return hashes;
}

void WriteGoldenSet(const std::string& file, const std::map<std::string, std::string>& hashes)
{
    std::ofstream out(file, std::ios::trunc);
    for (auto& [name, hash] : hashes) out << name << ' ' << hash << '\n';
}

} // namespace

::testing::AssertionResult MatchesGoldenFrame(const std::string& set, const std::string& name)
{
    char actual[32];
    // The hash is written as 16 zero-padded lowercase hex digits, the form the stored strings are
    // compared in.
    std::snprintf(actual, sizeof actual, "%016" PRIx64, KitTestHashCanvas());
    std::string file = DataPath("golden/" + set + ".txt");
    auto hashes = ReadGoldenSet(file);
    const char* update = std::getenv("VQ_UPDATE_GOLDEN");
    // Only the exact value 1 updates the set; any other value compares as usual.
    if (update && std::string(update) == "1") {
        hashes[name] = actual;
        WriteGoldenSet(file, hashes);
        return ::testing::AssertionSuccess();
    }
    auto it = hashes.find(name);
    if (it != hashes.end() && it->second == actual) return ::testing::AssertionSuccess();
    std::string png = OutputPath(name + "-Actual.png");
    KitTestSaveCanvasPng(png.c_str());
    return ::testing::AssertionFailure()
           << "frame '" << name << "' hash " << actual << " != expected "
           << (it == hashes.end() ? std::string("(none stored)") : it->second) << "; actual frame written to " << png
           << " (run with VQ_UPDATE_GOLDEN=1 to accept it on purpose)";
}

} // namespace vqtest
