// The kit's random numbers: MT19937 with the old-style seeding, and the C library's fixed LCG.
#include "kit/kit.h"

#include <cstring>

namespace {

// Keeps two separate generators in file-level state: a Mersenne Twister whose words, index and
// seeded flag sit in one KitRandomState that callers can copy out and back, and an LCG with its
// own 32-bit state. Seeding refills the twister's block at once, and draws refill it when the
// index runs out.
constexpr int kN = 624;
constexpr int kM = 397;

KitRandomState gRandom{};
uint32_t gCRandState = 1;

// Each word takes the top 16 bits of two successive 69069 LCG steps, high half first.
void SeedWords(uint32_t s)
{
    for (int i = 0; i < kN; ++i) {
        uint32_t word = s & 0xFFFF0000u;
        s = 69069u * s + 1u;
        word |= (s & 0xFFFF0000u) >> 16;
        s = 69069u * s + 1u;
        gRandom.words[i] = word;
    }
    gRandom.seeded = 1;
}

void GenerateBlock()
{
    uint32_t* mt = gRandom.words;
    auto twist = [](uint32_t upper, uint32_t lower, uint32_t far) {
        uint32_t y = (upper & 0x80000000u) | (lower & 0x7FFFFFFFu);
        return far ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    };
    int k = 0;
    for (; k < kN - kM; ++k) mt[k] = twist(mt[k], mt[k + 1], mt[k + kM]);
    for (; k < kN - 1; ++k) mt[k] = twist(mt[k], mt[k + 1], mt[k + kM - kN]);
    mt[kN - 1] = twist(mt[kN - 1], mt[0], mt[kM - 1]);
    gRandom.index = 0;
}

uint32_t NextOutput()
{
    if (!gRandom.seeded) {
        // A generator never seeded seeds itself with 4357.
        SeedWords(4357u);
        GenerateBlock();
    }
    // A negative or too-large index, such as a restored state might hold, forces a fresh block
    // instead of reading out of range.
    if (gRandom.index >= kN || gRandom.index < 0) GenerateBlock();
    uint32_t y = gRandom.words[gRandom.index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

} // namespace

void KitSeedRandom(uint32_t seed)
{
    SeedWords(seed);
    GenerateBlock();
}

int KitGetRandom(int max)
{
    // Multiply-and-shift maps the output into 0..max inclusive: with max 9, output 0x80000000
    // times 10 gives 5.
    uint64_t product = uint64_t(NextOutput()) * (uint64_t(uint32_t(max)) + 1u);
    return int(product >> 32);
}

void KitGetRandomState(KitRandomState* out)
{
    if (out) std::memcpy(out, &gRandom, sizeof gRandom);
}

void KitSetRandomState(const KitRandomState* state)
{
    if (state) std::memcpy(&gRandom, state, sizeof gRandom);
}

int KitCRand()
{
    gCRandState = gCRandState * 214013u + 2531011u;
    // Keeps bits 16..30 of the new state, so results run 0..32767.
    return int((gCRandState >> 16) & 0x7FFFu);
}

uint32_t KitGetCRandState()
{
    return gCRandState;
}

void KitSetCRandState(uint32_t state)
{
    gCRandState = state;
}
