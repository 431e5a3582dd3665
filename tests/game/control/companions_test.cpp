// The control companions: joystick direction fix, message button, bouncing button,
// menu-pet clip players, and the controls written as scene data through the real
// scene reader (settings by their registered names, bad values refused).
#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/anim/clip.h"
#include "engine/assets/scene_file.h"
#include "engine/core/scene.h"
#include "engine/input/pointer_event.h"
#include "engine/ui/rect_transform.h"
#include "game/control/control_companions.h"
#include "rig_fixture.h"

namespace tw::game::test {
namespace {

// Records the messages a DogButton sends.
class MessageProbe : public Behaviour {
    TW_TYPE(MessageProbe, Behaviour)
public:
    // Messages are kept in order of arrival, so comparing this with a wanted list checks their
    // order and number as well as their names.
    std::vector<std::string> got;
    void OnClickDown() { got.push_back("OnClickDown"); }
    void OnClickUp() { got.push_back("OnClickUp"); }
    void Bark() { got.push_back("Bark"); }
};
// Messages travel as strings, and the handlers are entered here under those strings. "Fetch",
// which one case below sends, is not entered, so it is a message without a receiver.
TW_REGISTER(MessageProbe) {
    t.Op("OnClickDown", &MessageProbe::OnClickDown);
    t.Op("OnClickUp", &MessageProbe::OnClickUp);
    t.Op("Bark", &MessageProbe::Bark);
}

class ControlCompanions : public ::testing::Test {
protected:
    // Resetting before and after keeps the objects of one test from being found by name or type in
    // the next.
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }
    // A frame is 0.02 s, so 50 frames make one second. The frame counts in the tests below rest on
    // this step.
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
    }
    // The speed is read through the type's registered field, which gives a JSON array of x and y.
    // Index 1 is the forward part that the switch may flip.
    static float SpeedY(OnScreenJoystick& j) { return j.Type().FindField("speed")->toJson(&j)[1].get<float>(); }
    static float SpeedX(OnScreenJoystick& j) { return j.Type().FindField("speed")->toJson(&j)[0].get<float>(); }

    // A legacy clip player with empty clips of `seconds` each.
    static Animation* Player(GameObject* g, const std::vector<std::string>& names, float seconds) {
        auto* player = g->AddComponent<Animation>();
        for (const std::string& n : names) {
            // A list may name a clip more than once, as the menu pets' performances do; the repeat
            // is skipped and the player gets the clip a single time.
            if (player->HasClip(n)) continue;
            AnimationClip clip;
            clip.name = n;
            clip.length = seconds;
            clip.wrapMode = WrapMode::Once;
            // The clip is stored under a key with the ControlTest/ prefix, while the player knows
            // it by the bare name, the one the components ask for.
            player->AddClip(Clips::Add("ControlTest/" + n, clip), n);
        }
        return player;
    }
};

TEST_F(ControlCompanions, JoystickSwitchMakesABackwardsJoystickBelowItWalkForward) {
    struct Case {
        const char* what;
        glm::vec2 speed;
        bool below;  // the joystick is a descendant of the switch
        float wantY;
    };
    const Case cases[] = {
        {"negative speed is flipped", {90.0f, -5.0f}, true, 5.0f},
        {"positive speed unchanged", {90.0f, 5.0f}, true, 5.0f},
        {"a joystick elsewhere is left alone", {90.0f, -5.0f}, false, -5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        GameObject* input = GameObject::Create("Input");
        input->AddComponent<JoystickSwitch>();
        // With no parent the holder is a root of its own. The third case thus has the same
        // joystick name and speed as the first and differs in nothing but its place in the tree.
        GameObject* holder = GameObject::Create("Pad", c.below ? &input->GetTransform() : nullptr);
        GameObject* stickObject = GameObject::Create(kMoveJoystickName, &holder->GetTransform());
        auto* stick = stickObject->AddComponent<OnScreenJoystick>();
        // The speed must be in place before the first frame, because the switch does its work when
        // that frame runs: -5 becomes 5, while 5 stays 5.
        stick->SetSpeed(c.speed);
        Frames();
        EXPECT_FLOAT_EQ(SpeedY(*stick), c.wantY);
        // The turning part keeps its 90 in all the cases, so the fix touches y alone.
        EXPECT_FLOAT_EQ(SpeedX(*stick), 90.0f);
    }
    World::Reset();
    GameObject::Create("Input")->AddComponent<JoystickSwitch>();
    Frames();  // nothing below it: nothing to do
}

// The handlers are called directly with a hand-made event, so this covers what the button sends
// and not how a pointer finds it. A missing target or a message without a receiver has to pass
// without an error in the log.
TEST_F(ControlCompanions, DogButtonSendsItsMessagesToTheTargetOnPressAndRelease) {
    struct Case {
        const char* what;
        bool target;
        std::string down, up;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"defaults", true, "OnClickDown", "OnClickUp", {"OnClickDown", "OnClickUp"}},
        {"empty up message sends nothing on release", true, "Bark", "", {"Bark"}},
        {"a message nobody receives", true, "Fetch", "OnClickUp", {"OnClickUp"}},
        {"no target", false, "OnClickDown", "OnClickUp", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        GameObject* dog = GameObject::Create("Dog");
        auto* probe = dog->AddComponent<MessageProbe>();
        GameObject* buttonObject = GameObject::Create("DogButton");
        auto* button = buttonObject->AddComponent<DogButton>();
        // Without this the target keeps its unset default, and the wanted list is empty although
        // the probe's object exists in the world.
        if (c.target) button->target = dog;
        button->downMessage = c.down;
        button->upMessage = c.up;
        Frames();
        PointerEvent e;
        e.target = buttonObject;
        // Capturing starts after the first frame, so the check for errors below sees what press
        // and release log and nothing from the start-up.
        LogCapture log;
        button->OnPointerDown(e);
        button->OnPointerUp(e);
        EXPECT_EQ(probe->got, c.want);
        EXPECT_FALSE(log.ContainsAt(LogLevel::Error, "DogButton"));
    }
    // A button on no object shows the values it is constructed with. The "defaults" case above
    // writes the same two names itself, so it cannot prove them.
    DogButton fresh;
    EXPECT_EQ(fresh.downMessage, "OnClickDown");
    EXPECT_EQ(fresh.upMessage, "OnClickUp");
}

TEST_F(ControlCompanions, TouchButtonBounceBobsAroundItsRestHeightUntilDisabled) {
    GameObject* g = GameObject::Create("JumpButton");
    auto* rect = g->AddComponent<RectTransform>();
    // The position has to be set before the bounce is added: the rest height is checked right
    // after AddComponent, with no frame in between, so it is taken at that moment.
    rect->SetAnchoredPosition(glm::vec2(12.0f, 40.0f));
    auto* button = g->AddComponent<OnScreenButton>();
    auto* bounce = g->AddComponent<TouchButtonBounce>();
    EXPECT_FLOAT_EQ(bounce->InitialY, 40.0f);
    // The bounce found its neighbour by itself when it was added, which is why the OnScreenButton
    // comes first.
    EXPECT_EQ(bounce->button.Get(), button);
    EXPECT_FLOAT_EQ(bounce->BounceAmt, 2.0f);
    EXPECT_FLOAT_EQ(bounce->BounceTime, 0.5f);

    float lo = 40.0f, hi = 40.0f;
    float firstQuarter = 0.0f;
    for (int f = 1; f <= 100; ++f) {  // two seconds: four halves
        Frames();
        glm::vec2 p = rect->AnchoredPosition();
        EXPECT_FLOAT_EQ(p.x, 12.0f);
        // The extremes over the whole run give the amplitude: rest height 40 plus and minus the
        // BounceAmt of 2 means 42 and 38.
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
        // Frame 12 is 0.24 s, about the middle of the first 0.5 s half, where the button must be
        // clearly above its rest height.
        if (f == 12) firstQuarter = p.y;
    }
    EXPECT_GT(firstQuarter, 40.5f) << "the first half goes up";
    EXPECT_LT(firstQuarter, 42.0f);
    EXPECT_NEAR(hi, 42.0f, 0.1f);
    EXPECT_NEAR(lo, 38.0f, 0.1f) << "the second half goes down from the rest height";
    // The checks with 0.1 of slack show that the ends are reached. These two tighter ones show
    // that the motion does not overshoot them.
    EXPECT_GE(lo, 37.999f);
    EXPECT_LE(hi, 42.001f);

    // Disabling stops the tween where it is; the height read here must still hold 0.6 s later.
    bounce->SetEnabled(false);
    float frozen = rect->AnchoredPosition().y;
    Frames(30);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, frozen);
    EXPECT_FALSE(bounce->ltBounce.IsRunning());
    bounce->SetEnabled(true);
    Frames(6);
    EXPECT_GT(rect->AnchoredPosition().y, 40.0f) << "enabled again, it starts upwards from the rest height";
}

TEST_F(ControlCompanions, AnimSpeedPicksTheIdleClipByTheSceneName) {
    struct Case {
        const char* scene;
        const char* randomised;
        const char* untouched;
    };
    const Case cases[] = {
        {"DogJumpGame", "B_idle", "B_idle_loop"},
        {"CatSwingMenu", "B_idle_loop", "B_idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        World::Reset();
        // The lambda below keeps its own copy of this string, because the scene manager holds on
        // to the lambda after this pass of the loop has ended.
        std::string wanted = c.scene;
        SceneManager::SetExtraSceneCheck([wanted](const std::string& n) { return n == wanted; });
        // Stands in for a scene file: whatever name is loaded, the new scene gets one root called
        // "Pet". The objects are made detached and handed over through the roots list.
        SceneManager::SetBuilder([](const std::string&, std::vector<std::unique_ptr<GameObject>>& roots, std::string&) {
            roots.push_back(GameObject::NewDetached("Pet"));
            return true;
        });
        SceneManager::LoadScene(c.scene);
        // The scene name is read after a frame has run, and it must be right before AnimSpeed is
        // added, since the component chooses its clip by that name.
        Frames();
        ASSERT_EQ(SceneManager::ActiveSceneName(), c.scene);
        GameObject* pet = GameObject::Find("Pet");
        ASSERT_NE(pet, nullptr);
        // The player comes before AnimSpeed so that it is there, with both clips, when the
        // component starts.
        Animation* player = Player(pet, {"B_idle", "B_idle_loop"}, 1.0f);
        pet->AddComponent<AnimSpeed>();
        Frames();
        // The speed is random, so the test can check just its range, 0.5 to 1.2. The other clip
        // must keep exactly 1.
        float s = player->State(c.randomised).speed;
        EXPECT_GE(s, 0.5f);
        EXPECT_LE(s, 1.2f);
        EXPECT_FLOAT_EQ(player->State(c.untouched).speed, 1.0f);
    }
    // The two hooks belong to the scene manager and not to a test's world, so they are emptied
    // here to keep them from answering for later tests.
    SceneManager::SetBuilder({});
    SceneManager::SetExtraSceneCheck({});
}

TEST_F(ControlCompanions, AnimSpeedUpSetsOneClipAndMissingPiecesOnlyWarn) {
    GameObject* pet = GameObject::Create("Pet");
    Animation* player = Player(pet, {"Run", "Walk"}, 1.0f);
    auto* up = pet->AddComponent<AnimSpeedUp>();
    up->AnimName = "Run";
    up->SpeedUp = 2.5f;
    GameObject* bare = GameObject::Create("Bare");
    // Bare has no clip player at all, so both components reach the first kind of warning. Odd,
    // below, has a player that lacks the wanted clips, which is the second kind.
    bare->AddComponent<AnimSpeed>();
    bare->AddComponent<DogAnims>();
    GameObject* odd = GameObject::Create("Odd");
    Player(odd, {"Walk"}, 1.0f);
    odd->AddComponent<AnimSpeed>();
    auto* missing = odd->AddComponent<AnimSpeedUp>();
    missing->AnimName = "Fly";
    // The warnings come from Start, which runs in the next frame, so the capture has to be open
    // before it.
    LogCapture log;
    Frames();
    EXPECT_FLOAT_EQ(player->State("Run").speed, 2.5f);
    EXPECT_FLOAT_EQ(player->State("Walk").speed, 1.0f);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "AnimSpeed Start: Bare has no Animation"));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "DogAnims Start: Bare has no Animation"));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "AnimSpeed Start: Odd has no clip B_idle_loop"));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "AnimSpeedUp Start: Odd has no clip Fly"));
}

TEST_F(ControlCompanions, MenuPetsPlayTheirQueuedPerformanceAndEndOnTheLoopingIdle) {
    struct Case {
        const char* what;
        bool dog;
        std::vector<std::string> round;
        std::string last;
    };
    const Case cases[] = {
        {"dog",
         true,
         {"A_idle_no_loop", "A_cry", "A_idle_no_loop", "A_play", "A_idle_no_loop", "AtoB", "B_paw", "B_idle_no_loop",
          "B_sit_high_no_loop", "B_idle_no_loop"},
         "B_idle"},
        {"cat",
         false,
         {"A_idle", "A_cry", "A_idle", "A_play", "A_idle", "AtoB", "B_picks", "B_idle", "B_wash", "B_idle"},
         "B_idle_loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        GameObject* pet = GameObject::Create("MenuPet");
        // The clip list is the component's own sequence, so every clip it will queue exists on the
        // player.
        std::vector<std::string> all = c.dog ? DogAnims::Sequence() : CatAnims::Sequence();
        Animation* player = Player(pet, all, 0.5f);
        player->Play(all.front());  // what a menu pet plays on its own at first
        if (c.dog)
            pet->AddComponent<DogAnims>();
        else
            pet->AddComponent<CatAnims>();
        // The clips in front, as they change (repeats of one clip read as one).
        std::vector<std::string> fronts;
        // Two rounds of ten half-second clips and the closing idle take about 10.5 s. The limit of
        // 2000 frames, 40 s, ends the loop should the player keep on playing.
        for (int f = 0; f < 2000 && player->IsPlaying(); ++f) {
            Frames();
            std::string front = player->FrontClip();
            if (!front.empty() && (fronts.empty() || fronts.back() != front)) fronts.push_back(front);
        }
        // The wanted order is the round twice and then the final idle, 10 + 10 + 1 = 21 entries. A
        // round's last clip differs from its first, so the seam between the rounds stays visible.
        std::vector<std::string> want = c.round;
        want.insert(want.end(), c.round.begin(), c.round.end());
        want.push_back(c.last);
        EXPECT_EQ(fronts, want);
        EXPECT_EQ(player->QueuedCount(), 0u);
    }
}

TEST_F(ControlCompanions, ControlsReadFromASceneFileByTheirSettingNames) {
    const char* scene = R"({"objects": [
      {"name": "CharController", "tag": "Player", "components": [
        {"type": "Rigidbody", "mass": 2},
        {"type": "CapsuleCollider", "height": 1.6},
        {"type": "PetBodyController", "gravity": 12, "jumpHeight": 1.5, "canJump": false},
        {"type": "PetAnimationDriver", "pet": {"ref": "CharController"}}]},
      {"name": "Target"},
      {"name": "Input", "components": [{"type": "JoystickSwitch"}], "children": [
        {"name": "JumpButton", "transform": {"type": "RectTransform", "anchoredPosition": [0, 30]},
         "components": [{"type": "OnScreenButton"},
                        {"type": "TouchButtonBounce", "BounceAmt": 4, "BounceTime": 0.25, "TweenType": "OutQuad"}]},
        {"name": "DogButton", "components": [
          {"type": "DogButton", "target": {"ref": "Target"}, "downMessage": "Sit", "upMessage": ""}]}]},
      {"name": "Menu", "components": [{"type": "AnimSpeedUp", "AnimName": "Run", "SpeedUp": 3}]}]})";
    // The reader hands over finished root objects, which this list owns until they are moved into
    // the world. The components start in the frame after that move.
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/ControlTest.json", roots, errors))
        << (errors.empty() ? "" : errors.front());
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    Frames();
    auto* controller = World::Get().FindFirst<PetBodyController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FLOAT_EQ(controller->gravity, 12.0f);
    EXPECT_FLOAT_EQ(controller->jumpHeight, 1.5f);
    // This is not a setting in the data: the controller took it from the 1.6 high capsule beside
    // it.
    EXPECT_FLOAT_EQ(controller->bodyBolliderHeight, 1.6f);
    auto* driver = World::Get().FindFirst<PetAnimationDriver>();
    ASSERT_NE(driver, nullptr);
    // The data does not name the driver for the controller either; the link is made by the
    // components when they start.
    EXPECT_EQ(controller->joystickEvent.Get(), driver);
    EXPECT_EQ(driver->pet.Get(), &GameObject::Find("CharController")->GetTransform());
    auto* bounce = World::Get().FindFirst<TouchButtonBounce>();
    ASSERT_NE(bounce, nullptr);
    EXPECT_FLOAT_EQ(bounce->BounceAmt, 4.0f);
    // The rest height is the y of the anchoredPosition in the data, so the reader must have placed
    // the rect before the bounce read it.
    EXPECT_FLOAT_EQ(bounce->InitialY, 30.0f);
    EXPECT_EQ(bounce->TweenType, Ease::OutQuad);
    auto* button = World::Get().FindFirst<DogButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->target.Get(), GameObject::Find("Target"));
    EXPECT_EQ(button->downMessage, "Sit");
    EXPECT_EQ(button->upMessage, "");
    EXPECT_EQ(World::Get().FindFirst<AnimSpeedUp>()->SpeedUp, 3.0f);
    // The jump and punch buttons reach the body controller's operations by name.
    GameObject::Find("CharController")->SendMessage("Punch");
    // A punch adds 0.25 to the height at once, with no frame run: 1.6 + 0.25 = 1.85.
    EXPECT_FLOAT_EQ(controller->bodyCollider->Height(), 1.85f);

    struct Bad {
        const char* component;
        const char* path;
    };
    const Bad bad[] = {
        {R"({"type": "PetBodyController", "jumpHeight": "high"})", "/objects/0/components/0/jumpHeight"},
        {R"({"type": "TouchButtonBounce", "TweenType": "Wobbly"})", "/objects/0/components/0/TweenType"},
        {R"({"type": "DogButton", "target": {"ref": "Nowhere"}})", "/objects/0/components/0/target"},
        {R"({"type": "DogButton", "downMessage": 5})", "/objects/0/components/0/downMessage"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.component);
        // Wraps the component in the smallest scene, one object with one component, so both
        // indices in the expected path are 0.
        std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + b.component + "]}]}";
        // Both lists still hold the results of the previous read, which would otherwise count
        // towards this case.
        roots.clear();
        errors.clear();
        EXPECT_FALSE(SceneFile::ReadScene(text, "scenes/Bad.json", roots, errors));
        // A single bad value refuses the whole file, so no half-built object is handed out.
        EXPECT_TRUE(roots.empty());
        // One error that contains the path is enough; the wording and any further errors are left
        // open.
        bool named = std::any_of(errors.begin(), errors.end(),
                                 [&](const std::string& e) { return e.find(b.path) != std::string::npos; });
        EXPECT_TRUE(named) << (errors.empty() ? "no error" : errors.front());
    }
}

}  // namespace
}  // namespace tw::game::test
