// The archive's LZ codes: hand-made vectors, the decoder's bounds, and the writer's packing round trip.
#include "archive_test_support.h"

#include <gtest/gtest.h>

namespace {

// A packed stream: header (unpacked size, packed size, escape) and the codes.
std::vector<uint8_t> Packed(uint32_t unpacked, uint8_t escape, const std::vector<uint8_t>& codes)
{
    std::vector<uint8_t> out(ArchiveLzHeaderSize + codes.size());
    ArchivePutU32(out.data(), unpacked);
    ArchivePutU32(out.data() + 4, uint32_t(out.size()));
    out[8] = escape;
    std::copy(codes.begin(), codes.end(), out.begin() + ArchiveLzHeaderSize);
    return out;
}

std::string Decode(const std::vector<uint8_t>& packed, uint64_t capacity)
{
    std::vector<uint8_t> out(capacity + 1, '#');
    int64_t n = DecodeArchiveLz(packed.data(), packed.size(), out.data(), capacity);
    if (n < 0) return "<fail>";
    return std::string(out.begin(), out.begin() + n);
}

struct LzVector {
    const char* name;
    uint8_t escape;
    std::vector<uint8_t> codes;
    std::string expected; // "<fail>" for a stream the decoder must refuse
};

TEST(ArchiveLz, DecodesHandMadeVectors)
{
    const std::string hundredX(101, 'x');
    const std::vector<LzVector> vectors = {
        {"literals, escape doubled", 0xFF, {'a', 'b', 0xFF, 0xFF, 'c'}, std::string("ab\xFF" "c")},
        // length 10 = code 6 << 3, distance 1 = one byte 0
        {"distance 1 length 10 repeats", 0xFF, {'x', 0xFF, 6 << 3, 0}, std::string(11, 'x')},
        // length 100: code (96 & 31) << 3 | 4 and x = 96 >> 5
        {"extended length byte", 0xFF, {'x', 0xFF, 4, 3, 0}, hundredX},
        {"one-byte distance", 0xFF, {'a', 'b', 'c', 0xFF, 0 << 3 | 0, 2}, "abcabca"},
        {"two-byte distance", 0xFF, {'a', 'b', 'c', 0xFF, 0 << 3 | 1, 2, 0}, "abcabca"},
        {"three-byte distance", 0xFF, {'a', 'b', 'c', 0xFF, 0 << 3 | 2, 2, 0, 0}, "abcabca"},
        // codes above the escape are stored one higher: code 8 (length 5) with escape 4 is written 9
        {"code above the escape", 4, {'a', 'b', 4, 9, 1}, "abababa"},
        // reuse: the kept value is the previous distance (4), so this match reaches back 5
        {"reuse code keeps the last distance", 0xFF, {'a', 'b', 'c', 'd', 0xFF, 0 << 3 | 0, 3, 0xFF, 0 << 3 | 3},
         "abcdabcddabc"},
        {"distance before the output", 0xFF, {'a', 0xFF, 0, 1}, "<fail>"},
        {"distance with nothing produced", 0xFF, {0xFF, 0, 0}, "<fail>"},
        {"match runs past the end", 0xFF, {'a', 0xFF, 31 << 3, 0}, "<fail>"},
        {"escape cut at the end", 0xFF, {'a', 0xFF}, "<fail>"},
        {"length byte cut", 0xFF, {'a', 0xFF, 4}, "<fail>"},
        {"distance bytes cut", 0xFF, {'a', 'b', 0xFF, 2, 0, 0}, "<fail>"},
        {"literal past the end", 0xFF, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "<fail>"},
    };
    for (const LzVector& v : vectors) {
        // the unpacked size the header claims is what a correct decode gives (or 7 for the failures)
        uint32_t unpacked = v.expected == "<fail>" ? 7 : uint32_t(v.expected.size());
        EXPECT_EQ(Decode(Packed(unpacked, v.escape, v.codes), unpacked), v.expected) << v.name;
    }
}

TEST(ArchiveLz, RefusesHeadersThatDoNotFitTheBuffers)
{
    std::vector<uint8_t> ok = Packed(3, 0xFF, {'a', 'b', 'c'});
    EXPECT_EQ(Decode(ok, 3), "abc");
    EXPECT_EQ(DecodeArchiveLz(ok.data(), ok.size(), nullptr, 0), 3) << "a null output asks only the size";

    EXPECT_EQ(Decode(ok, 2), "<fail>") << "unpacked size above the output buffer";
    std::vector<uint8_t> longer = ok;
    ArchivePutU32(longer.data() + 4, uint32_t(ok.size() + 1));
    EXPECT_EQ(Decode(longer, 3), "<fail>") << "packed size beyond the bytes read";
    std::vector<uint8_t> tiny = ok;
    ArchivePutU32(tiny.data() + 4, 5);
    EXPECT_EQ(Decode(tiny, 3), "<fail>") << "packed size below the header";
    EXPECT_EQ(DecodeArchiveLz(ok.data(), 8, nullptr, 0), -1) << "a header cut short";
    std::vector<uint8_t> shortOutput = Packed(5, 0xFF, {'a', 'b', 'c'});
    EXPECT_EQ(Decode(shortOutput, 5), "<fail>") << "codes that end before the unpacked size";
}

TEST(ArchiveLz, PackingRoundTrips)
{
    std::vector<std::vector<uint8_t>> inputs = {
        {},
        {0x42},
        std::vector<uint8_t>(50000, 0x00),
        archive_test::SampleData(1, 1),
        archive_test::SampleData(4097, 2),
        archive_test::SampleData(300000, 3),
    };
    // every byte value equally often: the escape is common and many literals are doubled
    std::vector<uint8_t> all;
    for (int r = 0; r < 40; ++r)
        for (int b = 0; b < 256; ++b) all.push_back(uint8_t(b * 7 + r));
    inputs.push_back(all);
    // long runs at long distances: extended lengths and three-byte distances
    std::vector<uint8_t> far = archive_test::SampleData(200000, 4);
    far.insert(far.end(), far.begin(), far.begin() + 20000);
    inputs.push_back(far);

    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<uint8_t>& in = inputs[i];
        std::vector<uint8_t> packed = PackArchiveLz(in.data(), in.size());
        std::vector<uint8_t> out(in.size());
        ASSERT_EQ(DecodeArchiveLz(packed.data(), packed.size(), out.data(), out.size()), int64_t(in.size()))
            << "input " << i;
        EXPECT_EQ(out, in) << "input " << i;
    }
    std::vector<uint8_t> zeros(50000, 0);
    EXPECT_LT(PackArchiveLz(zeros.data(), zeros.size()).size(), 100u) << "a run packs to a few codes";
}

} // namespace
