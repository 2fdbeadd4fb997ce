// Small helpers of the archive tests: scratch folders, files and sample data.
#pragma once

#include "archive/archive_internal.h"
#include "tests/support/harness.h"
#include "tools/archive_writer/archive_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace archive_test {

// A fresh folder under the tests' working directory; returns its name relative to it.
inline std::string ScratchDir(const std::string& name)
{
    // One folder per test as well, so tests running side by side never share an archive file.
    std::string dir = "archive_" + name;
    if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info()) {
        dir += std::string("_") + info->test_suite_name() + "_" + info->name();
        for (char& c : dir)
            if (c == '/') c = '_';
    }
    std::filesystem::path host = vqtest::OutputPath(dir);
    std::filesystem::remove_all(host);
    std::filesystem::create_directories(host);
    return dir;
}

// Host path of a path relative to the working directory ('\' allowed).
inline std::string HostOf(const std::string& relative)
{
    std::string p = relative;
    for (char& c : p)
        if (c == '\\') c = '/';
    return vqtest::OutputPath(p);
}

inline void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path host = HostOf(relative);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Deterministic data with repeats (so packing has work) and noise (so it is not trivial).
inline std::vector<uint8_t> SampleData(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out;
    out.reserve(size);
    uint32_t s = seed * 2654435761u + 12345u;
    auto next = [&]() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    while (out.size() < size) {
        uint32_t r = next();
        if ((r & 3) == 0 && out.size() > 16) {
            size_t distance = 1 + (next() % std::min<size_t>(out.size(), 5000));
            size_t length = 4 + (next() % 60);
            size_t from = out.size() - distance;
            for (size_t k = 0; k < length && out.size() < size; ++k) out.push_back(out[from + k]);
        } else {
            out.push_back(uint8_t(r >> 8));
        }
    }
    return out;
}

inline bool BuildArchive(const ArchiveWriter& writer, const std::string& relative, const ArchiveWriterOptions& options)
{
    std::vector<uint8_t> bytes;
    if (!writer.Build(options, &bytes)) return false;
    WriteBytes(relative, bytes);
    return true;
}

// Reads a whole archived file in chunks of the given size.
inline std::vector<uint8_t> ReadAll(ArchivedFileState* state, size_t chunk)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
        uint64_t n = ReadFileInArchive(state, buffer.data(), chunk);
        if (n == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(n));
    }
    return out;
}

} // namespace archive_test
