// A headless run builds no draw lists and no interface triangles (nobody sees its frames), and the
// game plays the same for it: the bot's run of the first level ends with the same play hash whether
// the renderer fills and sorts its lists and the interface builds its triangles or not.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/devtools/BotPlayer.h"
#include "game/flow/AppSetup.h"
#include "game/flow/LevelManager.h"
#include "tests/support/GameFixture.h"

namespace {

class HeadlessFramesTest : public testsupport::GameFixture {
  protected:
    HeadlessFramesTest() : GameFixture("headless-frames") {}
    struct Run {
        bool won = false;
        uint64_t playHash = 0;
        size_t mostDraws = 0;       // the most draw items of a frame
        size_t mostUiVertices = 0;  // the most interface vertices of a frame
    };
    // The bot plays level 0 from a fresh install in a child process: a second game in the same
    // process would not start from the same state (the first run leaves statics behind).
    Run Play(bool lists) {
        int out[2];
        if (pipe(out) != 0) return {};
        const pid_t child = fork();
        if (child == 0) {
            close(out[0]);
            const Run r = PlayHere(lists);
            const ssize_t wrote = write(out[1], &r, sizeof r);
            _exit(wrote == static_cast<ssize_t>(sizeof r) ? 0 : 1);
        }
        close(out[1]);
        Run r;
        const ssize_t got = child > 0 ? read(out[0], &r, sizeof r) : 0;
        close(out[0]);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        EXPECT_EQ(got, static_cast<ssize_t>(sizeof r)) << "the child's run ended early";
        return r;
    }
    Run PlayHere(bool lists) {
        ShutdownGame();
        drawLists = lists;
        dataDir = tempDir / (lists ? "drawn" : "headless");
        testsupport::fs::create_directories(dataDir);
        BootGame();
        Run r;
        game::AppSetup::Init();
        game::LevelManager::OverrideStartLevel(0);
        if (!engine::SceneLoader::LoadScene("Loader")) return r;
        game::BotPlayer* bot = game::BotPlayer::Install(false);
        for (int f = 0; f < 60 * 200 && !bot->Done(); ++f) {
            Frames(1);
            size_t draws = 0;
            for (const engine::RenderQueue& q : render->Queues())
                draws += q.opaque.size() + q.transparent.size();
            r.mostDraws = std::max(r.mostDraws, draws);
            r.mostUiVertices = std::max(r.mostUiVertices, engine::UiSystem::Instance().LastVertexCount());
        }
        r.won = bot->Result() == game::BotPlayer::Outcome::Win;
        r.playHash = game::BotPlayer::PlayHash();
        return r;
    }
};

TEST_F(HeadlessFramesTest, TheLevelPlaysTheSameWithoutDrawLists) {
    const Run drawn = Play(true);
    const Run headless = Play(false);  // as the executable's headless runs
    ASSERT_TRUE(drawn.won);
    ASSERT_TRUE(headless.won);
    EXPECT_GT(drawn.mostDraws, 50u) << "the lists of a frame of play";
    EXPECT_EQ(headless.mostDraws, 0u) << "a headless run fills no draw lists";
    // Nor does it build the interface's triangles, yet the bot's taps on the buttons work.
    EXPECT_GT(drawn.mostUiVertices, 100u);
    EXPECT_EQ(headless.mostUiVertices, 0u);
    EXPECT_NE(drawn.playHash, 0u);
    EXPECT_EQ(headless.playHash, drawn.playHash);
}

}  // namespace
