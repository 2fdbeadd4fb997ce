// A digest of the whole game state: every pool and game global (units, player, shields, effects,
// projectiles, stage state, the two random generators). Replays and determinism checks compare it frame by
// frame; for a mismatch, a snapshot of the fields tells which ones differ, by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A 64-bit hash over every listed field, a word of each pool at a time under the listed bytes' masks (padding
// and unlisted fields never count). No allocation after the first call.
uint64_t ComputeStateDigest();

// Every listed field's bytes in table order, to be compared later.
struct StateSnapshot {
    std::vector<uint8_t> bytes;
};
void CaptureStateSnapshot(StateSnapshot& out);

// Writes a snapshot's bytes back into every listed field and both generators, so that a test process can
// start each case from the state it began with. False (and nothing written) for a snapshot of another layout.
bool RestoreStateSnapshot(const StateSnapshot& in);

// The fields that differ between two snapshots, as "pool[index].field: a != b" lines, at most maxLines
// (a final line counts the rest). Empty when they agree.
std::vector<std::string> DescribeStateDifferences(const StateSnapshot& a, const StateSnapshot& b, int maxLines = 20);

// The number of pools and the name of each, in digest order (for tools listing what is covered).
int StateDigestPoolCount();
const char* StateDigestPoolName(int pool);
