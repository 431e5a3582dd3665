// The state digest with navigation agents running: the House played by the script
// runner with the joystick and the buttons, while four agents cross a walkway below it
// (steering round each other), ends in the same digest in two runs, and the agents did
// walk (the digest covers their transforms).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_session.h"
#include "app/play_script.h"
#include "app/script_runner.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/agent.h"
#include "engine/nav/surface.h"
#include "engine/physics/collider.h"
#include "engine/services/application.h"

namespace tw::app {
namespace {

namespace fs = std::filesystem;

const char* kStart = "clock \"2026/03/14 15:09:26\"\nseed 7\nset pref int FirstGameTips 1\nscene Game\nwait 1\n";
const char* kPlay =
    "joystick 0 1 0.5\nbutton JumpButton press\nwait 0.4\njoystick 1 0 0.75\nbutton PunchButton down\nwait 0.3\n"
    "button PunchButton up\njoystick -0.7 0.7 1.2\nbutton JumpButton press\nwait 2\n";

// A flat walkway far below the House, baked as a surface, with agents sent across it.
void AddWalkers() {
    GameObject* way = GameObject::Create("Walkway");
    way->GetTransform().SetPosition({0, -60, 0});
    way->AddComponent<BoxCollider>()->SetSize({24, 0.2f, 24});
    way->AddComponent<NavMeshSurface>();
    const glm::vec3 from[] = {{-8, 0, -8}, {8, 0, 8}, {-8, 0, 8}, {8, 0, -8}};
    for (int i = 0; i < 4; ++i) {
        GameObject* g = GameObject::Create("Walker" + std::to_string(i));
        g->GetTransform().SetPosition(from[i] + glm::vec3(0, -59.9f, 0));
        auto* agent = g->AddComponent<NavMeshAgent>();
        agent->SetDestination(-from[i] + glm::vec3(0, -59.9f, 0));
    }
}

struct Outcome {
    std::string digest;
    glm::vec3 walker{0.0f};
};

Outcome PlayOnce(const std::string& name) {
    const fs::path data = fs::path(TAILWAG_BINARY_DIR) / "test-data" / ("endurance-agents-" + name);
    fs::remove_all(data);
    World::Reset();
    Application::Reset();
    Options o;
    o.headless = true;
    o.dataDir = data.string();
    GameSession session(o);
    EXPECT_TRUE(session.Init());
    ScriptRunner runner(session);
    auto play = [&](const std::string& text) {
        Script s;
        std::string err;
        EXPECT_TRUE(ParseScript(text, name + ".play", s, err)) << err;
        EXPECT_EQ(runner.Run(s), 0) << runner.Failure();
    };
    play(kStart);
    AddWalkers();
    play(kPlay);
    Outcome out;
    out.digest = session.DigestHex();
    if (GameObject* w = GameObject::Find("Walker0")) out.walker = w->GetTransform().Position();
    session.Quit();
    World::Reset();
    return out;
}

TEST(Digest, TheHouseWithAgentsWalkingEndsInTheSameStateTwice) {
    const Outcome first = PlayOnce("first");
    const Outcome second = PlayOnce("second");
    EXPECT_EQ(first.digest, second.digest);
    EXPECT_GT(glm::distance(first.walker, glm::vec3(-8, -59.9f, -8)), 3.0f) << "the agents walked";
}

}  // namespace
}  // namespace tw::app
