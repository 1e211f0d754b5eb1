// Subsystems run in the order of their phase, whatever the order of installation, and the
// frame copes with installs and removals from inside a subsystem's hook.
#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace engine;

namespace {

struct Probe : Subsystem {
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onFrameBegin;
    Probe(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    const char* Name() const override { return name.c_str(); }
    void OnFrameBegin() override {
        log->push_back(name);
        if (onFrameBegin) onFrameBegin();
    }
    void OnShutdown() override { log->push_back("~" + name); }
};

class SubsystemPhaseTest : public coretest::EngineFixture {
  protected:
    std::vector<std::string> log;
    Probe render{"render", &log}, input{"input", &log}, ui{"ui", &log}, physics{"physics", &log};
    std::vector<std::string> Frame() {
        log.clear();
        Engine::Instance().Tick();
        return log;
    }
};

TEST_F(SubsystemPhaseTest, PhaseOrdersTheFrameAndTheShutdownRunsBackwards) {
    Engine& e = Engine::Instance();
    e.Install(render, SubsystemPhase::Render);
    e.Install(ui, SubsystemPhase::Ui);
    e.Install(input, SubsystemPhase::Input);
    e.Install(physics, SubsystemPhase::Physics);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"input", "physics", "ui", "render"}));
    e.Install(input, SubsystemPhase::Audio);  // installing again moves, never duplicates
    EXPECT_EQ(Frame(), (std::vector<std::string>{"physics", "ui", "render", "input"}));
    EXPECT_EQ(e.Subsystems().size(), 4u);
    log.clear();
    e.Shutdown();
    EXPECT_EQ(log, (std::vector<std::string>{"~input", "~render", "~ui", "~physics"}));
}

TEST_F(SubsystemPhaseTest, InstallAndUninstallFromAHookTakeEffectAfterThatStep) {
    Engine& e = Engine::Instance();
    e.Install(input, SubsystemPhase::Input);
    e.Install(ui, SubsystemPhase::Ui);
    e.Install(render, SubsystemPhase::Render);
    // The first subsystem removes a later one and adds a new one in the same phase as the removed.
    input.onFrameBegin = [&] {
        e.Uninstall(ui);
        e.Install(physics, SubsystemPhase::Ui);
        input.onFrameBegin = nullptr;
    };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"input", "render"}))
        << "the removed one is not called, the new one waits for the next step";
    EXPECT_EQ(Frame(), (std::vector<std::string>{"input", "physics", "render"}));
    // A subsystem that removes itself is called no more, not even in the rest of that frame.
    Probe temp("temp", &log);
    temp.onFrameBegin = [&] { e.Uninstall(temp); };
    e.Install(temp, SubsystemPhase::Input);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"input", "temp", "physics", "render"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"input", "physics", "render"}));
    EXPECT_EQ(e.GetSubsystem<Probe>(), &input);
}

}  // namespace

namespace {

long g_counted = 0;
long CountedSoFar() {
    return g_counted;
}

// Allocates (as far as the installed counter sees) in its UI step only.
struct Allocating : Subsystem {
    const char* Name() const override { return "allocating"; }
    void OnUi() override { g_counted += 3; }
};

TEST_F(SubsystemPhaseTest, TheFrameTimingsSplitTheWholeTickAndCountItsAllocations) {
    Engine& e = Engine::Instance();
    Allocating alloc;
    e.Install(alloc, SubsystemPhase::Ui);
    Frame();
    EXPECT_EQ(e.LastFrameTimings().allocations, -1) << "no counter installed: nothing is claimed";
    e.SetAllocationCounter(&CountedSoFar);
    Frame();
    const FrameTimings& t = e.LastFrameTimings();
    EXPECT_EQ(t.allocations, 3);
    for (double phase : {t.input, t.physics, t.gameplay, t.animation, t.ui, t.render, t.end})
        EXPECT_GE(phase, 0);
    EXPECT_NEAR(t.input + t.physics + t.gameplay + t.animation + t.ui + t.render + t.end, t.total, 1e-9);
    e.SetAllocationCounter(nullptr);
    e.Uninstall(alloc);
}

}  // namespace
