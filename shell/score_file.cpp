// VOrivur.dat: story progress, play time, the four ranking tables, story counters and survival statistics, as
// little-endian i32 values at fixed offsets. Every change rewrites the whole file through a temporary file.
#include "shell/shell_local.h"

#include <algorithm>

HighScoreEntry gHighScores[4][10];
int8_t gStoryProgress;
int32_t gPlayTimeSeconds;
int32_t gProgramStartSeconds;
int32_t gStoryAttempts[3][4];
int32_t gStoryClears[3][4];
int32_t gStoryClearedWithMelee[2];
int32_t gSurvivalTargetLife[3];
int32_t gSurvivalPlayerLife[3];
int32_t gSurvivalScore[3];
int32_t gSurvivalAttempts[3];

namespace {

constexpr int32_t kEmptyRowPacked = 0x2FFFFFF;

// Reads the i32 at an offset when the file holds it.
bool ReadField(const std::vector<uint8_t>& image, int offset, int32_t* out)
{
    if (offset < 0 || size_t(offset) + 4 > image.size()) return false;
    *out = ReadLe32(image.data() + offset);
    return true;
}

void ReadFieldArray(const std::vector<uint8_t>& image, int offset, int32_t* values, int count)
{
    for (int i = 0; i < count; ++i) ReadField(image, offset + 4 * i, &values[i]);
}

void WriteFieldArray(std::vector<uint8_t>& image, int offset, const int32_t* values, int count)
{
    for (int i = 0; i < count; ++i) WriteLe32(image.data() + offset + 4 * i, values[i]);
}

void UnpackRow(HighScoreEntry& e)
{
    int32_t p = e.packed;
    e.character = uint8_t(p % 10);
    e.stage = uint8_t(p / 10 % 10);
    e.day = uint8_t(p / 100 % 100);
    e.month = uint8_t(p / 10000 % 100);
    int32_t w = p / 1000000 % 1000;
    e.mainShot = uint8_t(w % 3);
    e.shieldShot = uint8_t(w / 3 % 3);
    e.thirdSlot = uint8_t(w / 9 % 3);
}

void UnpackCounts(HighScoreEntry& e)
{
    e.avoided = int16_t(e.counts % 10000);
    e.destroyed = int16_t(e.counts / 10000 % 10000);
}

// The story block order: attempts [character][difficulty], clears likewise, then the two melee flags.
void ReadStoryBlock(const std::vector<uint8_t>& image)
{
    ReadFieldArray(image, kScoreStoryBlock, &gStoryAttempts[0][0], 12);
    ReadFieldArray(image, kScoreStoryBlock + 48, &gStoryClears[0][0], 12);
    ReadFieldArray(image, kScoreStoryBlock + 96, gStoryClearedWithMelee, 2);
}

void ReadSurvivalBlock(const std::vector<uint8_t>& image)
{
    ReadFieldArray(image, kScoreSurvivalTargetLife, gSurvivalTargetLife, 3);
    ReadFieldArray(image, kScoreSurvivalPlayerLife, gSurvivalPlayerLife, 3);
    ReadFieldArray(image, kScoreSurvivalScore, gSurvivalScore, 3);
    ReadFieldArray(image, kScoreSurvivalAttempts, gSurvivalAttempts, 3);
}

void WriteSurvivalBlock(std::vector<uint8_t>& image)
{
    WriteFieldArray(image, kScoreSurvivalTargetLife, gSurvivalTargetLife, 3);
    WriteFieldArray(image, kScoreSurvivalPlayerLife, gSurvivalPlayerLife, 3);
    WriteFieldArray(image, kScoreSurvivalScore, gSurvivalScore, 3);
    WriteFieldArray(image, kScoreSurvivalAttempts, gSurvivalAttempts, 3);
}

// The score file as the readers use it. A file that is there but not a valid score file (the launcher could
// not back it up) would read as nonsense, a zero-filled one as every stage unlocked: the defaults stand in.
void ReadScoreImage(std::vector<uint8_t>& image)
{
    if (ReadGameFile(kScoreFileName, image) == 0 && !IsValidScoreImage(image)) {
        image.assign(size_t(kScoreFileSize), 0);
        BuildDefaultScoreImage(image.data());
    }
}

// Writes the whole image; an invalid file there is kept under a backup name first, or left alone.
void WriteScoreImage(const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> old;
    if (ReadGameFile(kScoreFileName, old) == 0 && !IsValidScoreImage(old) &&
        SetAsideGameFile(kScoreFileName, "not a valid score file") != 0)
        return;
    WriteGameFile(kScoreFileName, image);
}

bool IsRankingIndex(int table, int row)
{
    return table >= 0 && table < 4 && row >= 0 && row < 10;
}

} // namespace

void LoadScoreFile()
{
    for (auto& table : gHighScores)
        for (HighScoreEntry& e : table) {
            e = HighScoreEntry{};
            e.score = -1;
            e.packed = kEmptyRowPacked;
        }
    gRecordsPage = 0;

    // A short file leaves the rows it lacks as they are.
    std::vector<uint8_t> image;
    ReadScoreImage(image);
    for (int t = 0; t < 4; ++t) {
        int base = kScoreTables + kScoreTableSize * t;
        for (int r = 0; r < 10; ++r) {
            HighScoreEntry& e = gHighScores[t][r];
            ReadField(image, base + 4 * r, &e.score);
            if (ReadField(image, base + 40 + 4 * r, &e.packed)) UnpackRow(e);
            if (ReadField(image, base + 80 + 4 * r, &e.counts)) UnpackCounts(e);
            ReadField(image, base + 120 + 4 * r, &e.melee);
        }
    }
    ReadStoryCounters();
    ReadCharacterStats();
}

void ReadProgressAndPlayTime()
{
    std::vector<uint8_t> image;
    ReadScoreImage(image);
    int32_t stored;
    if (ReadField(image, kScoreProgress, &stored)) {
        int8_t progress = int8_t(uint32_t(stored) - uint32_t(kScoreProgressOffset));
        gStoryProgress = progress > 7 ? 6 : progress;
    }
    gProgramStartSeconds = TruncToInt(KitGetMillis() * 0.001);
    ReadField(image, kScorePlayTime, &gPlayTimeSeconds);
}

void AddPlayTimeToScoreFile()
{
    // The kit's clock wraps after 24.8 days; a run across the wrap adds nothing rather than a negative time.
    int elapsed = TruncToInt(KitGetMillis() * 0.001 - gProgramStartSeconds);
    if (elapsed < 0) elapsed = 0;
    gPlayTimeSeconds = int32_t(std::min<int64_t>(int64_t(gPlayTimeSeconds) + elapsed, INT32_MAX));
    std::vector<uint8_t> image;
    ReadScoreImageForUpdate(image);
    WriteLe32(image.data() + kScorePlayTime, gPlayTimeSeconds);
    WriteScoreImage(image);
}

void RaiseStoryProgress(int stage)
{
    if (stage < 1 || stage > 6 || stage <= gStoryProgress) return;
    gStoryProgress = int8_t(stage);
    std::vector<uint8_t> image;
    ReadScoreImageForUpdate(image);
    WriteLe32(image.data() + kScoreProgress, stage + kScoreProgressOffset);
    WriteScoreImage(image);
}

void InsertHighScore(int32_t score, int stage, int avoided, int destroyed)
{
    int table = uint8_t(GetDifficultyIndex());
    if (table > 3) return;
    int row = 0;
    while (row < 10 && gHighScores[table][row].score >= score) ++row;
    if (row == 10) return;
    for (int j = 9; j > row; --j) CopyHighScoreEntry(table, j - 1, j);
    WriteHighScoreTable(table, row, score, stage, avoided, destroyed);
}

void CopyHighScoreEntry(int table, int from, int to)
{
    if (!IsRankingIndex(table, from) || !IsRankingIndex(table, to)) return;
    gHighScores[table][to] = gHighScores[table][from];
}

void WriteHighScoreTable(int table, int row, int32_t score, int stage, int avoided, int destroyed)
{
    if (!IsRankingIndex(table, row)) return;
    KitDateTime now{};
    KitGetLocalDateTime(&now);
    int character = gPlayerCharacter > 2 ? 0 : gPlayerCharacter;
    HighScoreEntry& e = gHighScores[table][row];
    e.score = score;
    e.character = uint8_t(character);
    // Each packed field has its own decimal digits; larger values would spill into the next field.
    e.stage = uint8_t(std::clamp(stage, 0, 9));
    e.day = uint8_t(std::clamp(now.day, 0, 99));
    e.month = uint8_t(std::clamp(now.month, 0, 99));
    e.mainShot = gMainShotChoice[character];
    e.shieldShot = gShieldShotChoice[character];
    e.thirdSlot = 0;
    e.packed = e.character + 10 * e.stage + 100 * e.day + 10000 * e.month + 1000000 * (e.mainShot + 3 * e.shieldShot);
    e.avoided = int16_t(std::clamp(avoided, 0, 9999));
    e.destroyed = int16_t(std::clamp(destroyed, 0, 9999));
    e.counts = e.avoided + 10000 * e.destroyed;
    e.melee = gMeleeChoice[character];

    std::vector<uint8_t> image;
    ReadScoreImageForUpdate(image);
    int base = kScoreTables + kScoreTableSize * table;
    for (int r = 0; r < 10; ++r) {
        const HighScoreEntry& x = gHighScores[table][r];
        WriteLe32(image.data() + base + 4 * r, x.score);
        WriteLe32(image.data() + base + 40 + 4 * r, x.packed);
        WriteLe32(image.data() + base + 80 + 4 * r, x.counts);
        WriteLe32(image.data() + base + 120 + 4 * r, x.melee);
    }
    WriteScoreImage(image);
}

void ReadStoryCounters()
{
    std::vector<uint8_t> image;
    ReadScoreImage(image);
    ReadStoryBlock(image);
}

void WriteStoryCounters()
{
    std::vector<uint8_t> image;
    ReadScoreImageForUpdate(image);
    WriteFieldArray(image, kScoreStoryBlock, &gStoryAttempts[0][0], 12);
    WriteFieldArray(image, kScoreStoryBlock + 48, &gStoryClears[0][0], 12);
    WriteFieldArray(image, kScoreStoryBlock + 96, gStoryClearedWithMelee, 2);
    WriteScoreImage(image);
    WriteCharacterStats();
}

void ReadCharacterStats()
{
    std::vector<uint8_t> image;
    ReadScoreImage(image);
    ReadSurvivalBlock(image);
}

void WriteCharacterStats()
{
    std::vector<uint8_t> image;
    ReadScoreImageForUpdate(image);
    WriteSurvivalBlock(image);
    WriteScoreImage(image);
}
