// Event scenes in a replay: each scene's skip clicks travel in the in-game frames after it, and a playback
// follows them. Two scenes may come one in-game frame apart (stage 2's rescue ends by re-testing the goal,
// which asks for the stage's event when one target is left): each must still find its own clicks. A replay
// kept before scenes could follow each other so closely must play as it always did.
#include "tests/shell/ingame_test_support.h"
#include "tests/shell/stage_two_player.h"

#include "shell/shell_local.h"
#include "stage/stage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class EventSceneReplayTest : public ingametest::FrontEndPathTest {
protected:
    // Targets left when the player stops shooting: from then on only the rescues lower the count, each
    // asked for when the player's life runs out, and the third of them (at two left) asks for event 2.
    static constexpr int kHoldFireAt = 4;

    struct Scene {
        int id = 0;
        int entryFrame = 0;      // the stage frame it was entered at
        std::vector<int> clicks; // the scene frames of the clicks it kept (a run) or followed (a playback)
        bool ended = false;
    };
    // A digest costs more than a game frame: the run keeps one for every game frame of a scene and of the 40
    // stage frames after one (where the clicks travel), and for every 60th game frame elsewhere; 0 for none.
    struct Run {
        std::vector<uint64_t> digests;
        std::vector<Scene> scenes;
    };
    static bool KeepsDigest(size_t gameFrame, const std::vector<Scene>& scenes)
    {
        if (gameFrame % 60 == 0 || gSceneId == SceneEvent) return true;
        return !scenes.empty() && gStageFrame <= scenes.back().entryFrame + 40;
    }

    // Notes the scene a pass entered or left.
    static void NoteScenes(bool wasInScene, std::vector<Scene>& scenes)
    {
        const bool inScene = gSceneId == SceneEvent;
        if (inScene && !wasInScene) scenes.push_back({int(gEventId), gStageFrame, {}, false});
        if (!inScene && wasInScene && !scenes.empty()) {
            scenes.back().clicks.assign(gEventClickLog.frames, gEventClickLog.frames + gEventClickLog.count);
            scenes.back().ended = true;
        }
    }

    // Plays on from the list's start to the list again; the first kept game frame whose digest is not the
    // run's fails. The scenes it ran, each with the clicks it followed.
    static void ExpectPlaybackAsRun(const Run& run, std::vector<Scene>& played)
    {
        const int frames = gStageFrameCounts[2];
        ASSERT_GT(frames, 0);
        size_t gameFrames = 0;
        for (int pass = 0; pass < 4 * frames && gSceneId != SceneReplayList; ++pass) {
            KitTestSetMouse(13 + pass % 700, 590 - pass % 500, pass % 7 == 0 ? 1 : 0); // the viewer's own hand
            const bool wasInScene = gSceneId == SceneEvent;
            bool gameFrame = false;
            vqrunner::RunOneFrame(gameFrame);
            NoteScenes(wasInScene, played);
            if (wasInScene && gSceneId == SceneEvent && gEventFrames == 1) {
                EXPECT_EQ(gEventClicksReplayed, 1) << "event " << gEventId << " follows recorded clicks";
            }
            if (!gameFrame) continue;
            ASSERT_LT(gameFrames, run.digests.size()) << "the playback runs no longer than the run";
            if (run.digests[gameFrames] != 0 && vqrunner::PlayedStateDigest() != run.digests[gameFrames])
                FAIL() << "the playback parts from the run at game frame " << gameFrames + 1 << " (stage frame "
                       << gStageFrame << ", scene " << int(gSceneId) << ", event " << gEventId << ")";
            ++gameFrames;
        }
        ASSERT_EQ(gSceneId, SceneReplayList);
    }

    // The click record a replay file holds at a stage frame of its stage 2: the word above the nine press
    // digits of that frame and of the frames after it (a count, then the clicks' scene frames).
    static std::vector<int> ClickRecordInFile(const std::string& path, int stageFrame)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto wordAt = [&](size_t record) {
            const size_t at = size_t(kReplayStreamOffset) + record * 8;
            if (at + 8 > bytes.size()) return -2;
            const int32_t digits = int32_t(uint32_t(bytes[at + 4]) | uint32_t(bytes[at + 5]) << 8 |
                                           uint32_t(bytes[at + 6]) << 16 | uint32_t(bytes[at + 7]) << 24);
            return digits < 0 ? -2 : digits / 19683 - 1;
        };
        // stage 2's frames follow its marker, the stream's first record (the run began at stage 2)
        const int count = wordAt(size_t(stageFrame) + 1);
        std::vector<int> record;
        if (count < 0) return record;
        for (int i = 0; i <= count; ++i) record.push_back(wordAt(size_t(stageFrame) + 1 + i));
        return record;
    }
};

TEST_F(EventSceneReplayTest, ScenesOneFrameApartAndScenesFarApartPlayBackAsTheyRan)
{
    OpenTheTitle();
    vqrunner::StartRun(stagetwo::StorySetup());
    Run run;
    int chainEnd = -1; // the stage frame by which event 2's clicks are surely all recorded
    for (int pass = 0; pass < 9000 && (chainEnd < 0 || gStageFrame < chainEnd || gSceneId != SceneInGame); ++pass) {
        stagetwo::PlayerInput(pass, kHoldFireAt);
        const bool wasInScene = gSceneId == SceneEvent;
        bool gameFrame = false;
        vqrunner::RunOneFrame(gameFrame);
        NoteScenes(wasInScene, run.scenes);
        if (gameFrame)
            run.digests.push_back(KeepsDigest(run.digests.size(), run.scenes) ? vqrunner::PlayedStateDigest() : 0);
        if (chainEnd < 0 && !run.scenes.empty() && run.scenes.back().id == EventStage2 && run.scenes.back().ended)
            chainEnd = gStageFrame + 100;
    }
    ASSERT_EQ(gSceneId, SceneInGame);
    ASSERT_GT(chainEnd, 0) << "event 2 ran";

    // Three rescues as the player's life ran out, the targets falling 4 -> 3 -> 2 -> 1; the last rescue's goal
    // test asked for event 2, entered at the end of the first in-game frame after the rescue.
    ASSERT_EQ(run.scenes.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run.scenes[size_t(i)].id, EventStage2Rescue) << i;
    EXPECT_EQ(run.scenes[3].id, EventStage2);
    EXPECT_EQ(run.scenes[3].entryFrame, run.scenes[2].entryFrame + 1);
    for (const Scene& s : run.scenes) EXPECT_FALSE(s.clicks.empty()) << "event " << s.id << " was clicked through";
    ASSERT_FALSE(HasFatalFailure());

    LeaveFromThePauseMenu();
    KeepInSlotOne();
    ASSERT_FALSE(HasFatalFailure());
    // In the kept file the rescue's record starts at its entry frame and event 2's right after it.
    const Scene& rescue = run.scenes[2];
    const Scene& second = run.scenes[3];
    std::vector<int> expected = {int(rescue.clicks.size())};
    expected.insert(expected.end(), rescue.clicks.begin(), rescue.clicks.end());
    EXPECT_EQ(ClickRecordInFile("Replay/Rre01.rpl", rescue.entryFrame), expected);
    expected = {int(second.clicks.size())};
    expected.insert(expected.end(), second.clicks.begin(), second.clicks.end());
    EXPECT_EQ(ClickRecordInFile("Replay/Rre01.rpl", rescue.entryFrame + 1 + int(rescue.clicks.size())), expected);
    PlayFromTheList(2);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Scene> played;
    ExpectPlaybackAsRun(run, played);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(played.size(), run.scenes.size());
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].id, run.scenes[i].id) << i;
        EXPECT_EQ(played[i].entryFrame, run.scenes[i].entryFrame) << i;
        EXPECT_EQ(played[i].clicks, run.scenes[i].clicks) << "event " << played[i].id << " at " << played[i].entryFrame;
        EXPECT_TRUE(played[i].ended);
    }
    ASSERT_EQ(gSceneId, SceneReplayList);

    // The same play kept by the game before the clicks of one scene could queue behind another's: the run
    // left from the pause menu after the second rescue, each rescue's record at its own entry frame. Played
    // now it follows those records and digests as the run above at every kept game frame.
    const std::string kept = std::string(VQ_TEST_DATA_DIR) + "/shell/replay_stage2_rescues_apart.rpl";
    std::filesystem::copy_file(kept, "Replay/Rre01.rpl", std::filesystem::copy_options::overwrite_existing);
    PlayFromTheList(2);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Scene> keptScenes;
    ExpectPlaybackAsRun(run, keptScenes);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(keptScenes.size(), 2u);
    for (size_t i = 0; i < keptScenes.size(); ++i) {
        EXPECT_EQ(keptScenes[i].entryFrame, run.scenes[i].entryFrame) << i;
        // that recorder kept every press, the one now only those that took effect
        EXPECT_TRUE(std::includes(keptScenes[i].clicks.begin(), keptScenes[i].clicks.end(),
                                  run.scenes[i].clicks.begin(), run.scenes[i].clicks.end()))
            << i;
        const std::vector<int> record = ClickRecordInFile(kept, keptScenes[i].entryFrame);
        ASSERT_FALSE(record.empty()) << "the file holds a record at the rescue's entry frame";
        EXPECT_EQ(std::vector<int>(record.begin() + 1, record.end()), keptScenes[i].clicks) << "rescue " << i;
    }
}

} // namespace
