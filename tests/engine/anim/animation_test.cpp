// The clip player: sampling on the parts (positions, rotations, scales, component
// settings), queued cross-fades in order, per-clip speed, automatic play of the
// default clip from scene data, and harmless missing names.
#include <cmath>

#include "anim_fixture.h"
#include "engine/assets/scene_file.h"

namespace tw::test {
namespace {

// A part's component whose settings clips animate.
class GlowProbe : public Behaviour {
    TW_TYPE(GlowProbe, Behaviour)

public:
    float glow = 0.0f;
    int disabledCalls = 0;
    // Counts real on-to-off changes, so a test can tell a switch through SetEnabled from a flag
    // written directly.
    void OnDisable() override { ++disabledCalls; }
};

// Clips reach this field by its registered name, as in the property "GlowProbe.glow".
TW_REGISTER(GlowProbe) { t.Field("glow", &GlowProbe::glow); }

class AnimationTest : public AnimTest {
protected:
    // Builds the roots of a scene text and adds them to the active scene.
    static void LoadScene(const std::string& text) {
        // The roots are owned here until they are moved into the active scene below.
        std::vector<std::unique_ptr<GameObject>> roots;
        std::vector<std::string> errors;
        // A failed ASSERT returns from this helper only, so the calling test goes on and its
        // lookups by name would then find nothing.
        ASSERT_TRUE(SceneFile::ReadScene(text, "scenes/Test.json", roots, errors)) << errors.front();
        for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    }
};

TEST_F(AnimationTest, SamplesEveryKindOfCurveAtKeysAndBetween) {
    Write("animations/Test/Hop.json", R"({"curves": [
        {"path": "Body/Tail", "property": "localPosition.y", "keys": [[0, 0], [0.5, 10], [1, 4]]},
        {"path": "Body/Tail", "property": "localEulerAngles.z", "keys": [[0, 0], [1, 80]]},
        {"path": "Body", "property": "localScale.x", "keys": [[0, 1], [1, 3]]},
        {"path": "Body", "property": "GlowProbe.glow", "keys": [[0, 0], [1, 1]]},
        {"path": "Body", "property": "GlowProbe.enabled", "interpolation": "constant", "keys": [[0, 1], [0.4, 0]]}
    ]})");
    GameObject* dog = MakeModel();
    Transform& body = *dog->GetTransform().Find("Body");
    auto* glow = body.GetGameObject().AddComponent<GlowProbe>();
    auto* player = dog->AddComponent<Animation>();
    player->AddClip(Clips::Load("Test/Hop"), "Hop");
    ASSERT_TRUE(player->Play("Hop"));
    struct Case {
        int frames;  // frames of 0.05 s since Play
        float y, z, scale, glow;
        bool enabled;
    };
    // Values are linear between keys. At frame 5 (0.25 s) y is halfway from 0 to 10, so 5, and z
    // is 80 * 0.25 = 20. At frame 15 (0.75 s) y is halfway from 10 down to 4, so 7. The enabled
    // curve is constant: it holds 1 until its key at 0.4 s, so it is still on at frame 5 and off
    // at frame 10.
    const Case cases[] = {
        {5, 5.0f, 20.0f, 1.5f, 0.25f, true},   {10, 10.0f, 40.0f, 2.0f, 0.5f, false},
        {15, 7.0f, 60.0f, 2.5f, 0.75f, false}, {20, 4.0f, 80.0f, 3.0f, 1.0f, false},
        {30, 4.0f, 80.0f, 3.0f, 1.0f, false},  // a Once clip keeps its last pose
    };
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // Case frames count from Play, so just the difference is run: 5, 5, 5, 5 and then 10
        // frames.
        Frames(c.frames - done, 0.05);
        done = c.frames;
        EXPECT_NEAR(Tail(*dog).LocalPosition().y, c.y, 1e-3f);
        EXPECT_NEAR(Tail(*dog).LocalEulerAngles().z, c.z, 1e-2f);
        EXPECT_NEAR(body.LocalScale().x, c.scale, 1e-3f);
        EXPECT_NEAR(glow->glow, c.glow, 1e-3f);
        EXPECT_EQ(glow->Enabled(), c.enabled);
    }
    EXPECT_FALSE(player->IsPlaying("Hop")) << "a Once clip stops at its end";
    // The curve yields 0 on many frames after 0.4 s, yet a single OnDisable is expected: writing
    // the same value again must not count as a switch.
    EXPECT_EQ(glow->disabledCalls, 1) << "switches go through SetEnabled";
}

TEST_F(AnimationTest, QueuedCrossFadesPlayInTheOrderQueued) {
    struct Case {
        const char* what;
        float fade;
        int bStartFrame;  // frame whose step starts B
    };
    // Each clip lasts 0.5 s. With a fade of 0.1 s, B starts at 0.4 s, which is frame 20; without a
    // fade it starts at 0.5 s, frame 25.
    const Case cases[] = {{"cross-fades, starting a fade early", 0.1f, 20}, {"cuts at the end of each clip", 0.0f, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        GameObject* dog = MakeModel();
        auto* probe = dog->AddComponent<EventProbe>();
        auto* player = dog->AddComponent<Animation>();
        for (const char* name : {"A", "B", "C"}) {
            AnimationClip clip = Slide(name, "Body/Tail", 1.0f, 0.5f);
            // An event at time 0 records the start of its clip, so the marks show both the order
            // and that no clip was started twice.
            AddMark(clip, 0.0f, name);
            player->AddClip(Clips::Add(std::string("Test/") + name, clip), name);
        }
        player->Play("A");
        if (c.fade > 0.0f) {
            player->CrossFadeQueued("B", c.fade);
            player->CrossFadeQueued("C", c.fade);
        } else {
            player->PlayQueued("B");
            player->PlayQueued("C");
        }
        std::vector<std::string> fronts;
        int bFrame = -1;
        // 100 frames are 2 s, longer than the 1.5 s the three clips take end to end, so the queue
        // has run dry by the end.
        for (int f = 1; f <= 100; ++f) {
            World::Get().RunFrame(0.02);
            const std::string front = player->FrontClip();
            // Repeats of the same front clip are folded into one entry, which leaves the order of
            // the changes.
            if (!front.empty() && (fronts.empty() || fronts.back() != front)) fronts.push_back(front);
            if (bFrame < 0 && player->IsPlaying("B")) bFrame = f;
        }
        EXPECT_EQ(probe->marks, (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(fronts, (std::vector<std::string>{"A", "B", "C"}));
        // One frame of slack, because summed steps of 0.02 s can land just short of the start
        // time.
        EXPECT_NEAR(bFrame, c.bStartFrame, 1);
        EXPECT_EQ(player->QueuedCount(), 0u);
        EXPECT_FALSE(player->IsPlaying()) << "the last clip ran out";
    }
}

TEST_F(AnimationTest, PerClipSpeedScalesItsClock) {
    struct Case {
        float speed;
        bool throughState;  // State(name).speed instead of SetSpeed
        float wantX;        // tail x after 10 frames of 0.02 s on a clip sliding 0 -> 10 in 1 s
    };
    // Ten frames are 0.2 s, and the slide covers 10 units a second. At speed 2 the clip's clock
    // reaches 0.4 s and x is 4; at speed 0 the clip is playing but stays at its start.
    const Case cases[] = {{1.0f, false, 2.0f}, {2.0f, false, 4.0f}, {0.5f, true, 1.0f}, {0.0f, true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        World::Reset();
        GameObject* dog = MakeModel();
        auto* player = dog->AddComponent<Animation>();
        player->AddClip(Clips::Add("Test/Slide", Slide("Slide", "Body/Tail", 10.0f, 1.0f, WrapMode::Loop)), "Slide");
        player->AddClip(Clips::Add("Test/Other", Slide("Other", "Body", 10.0f, 1.0f, WrapMode::Loop)), "Other");
        if (c.throughState)
            player->State("Slide").speed = c.speed;
        else
            player->SetSpeed("Slide", c.speed);
        player->Play("Slide");
        Frames(10);
        EXPECT_NEAR(Tail(*dog).LocalPosition().x, c.wantX, 1e-3f);
        // The state's time runs at the clip's own speed, so it is x / 10 on this slide: 0.4 s for
        // x = 4.
        EXPECT_NEAR(player->State("Slide").time, c.wantX / 10.0f, 1e-4f);
        EXPECT_FLOAT_EQ(player->State("Other").speed, 1.0f) << "other clips keep their own speed";
    }
}

TEST_F(AnimationTest, CrossFadeHandsOverAndStopsTheOldClip) {
    GameObject* dog = MakeModel();
    auto* player = dog->AddComponent<Animation>();
    player->AddClip(Clips::Add("Test/Low", Slide("Low", "Body/Tail", 0.0f, 1.0f, WrapMode::Loop)), "Low");
    // High holds the tail at y = 4 (a constant curve on another axis).
    AnimationClip high = Slide("High", "Body/Tail", 0.0f, 1.0f, WrapMode::Loop);
    // Axis 1 is y. Low drives x, so the height of the tail shows the weight of High alone.
    high.curves[0].axis = 1;
    // A single key gives the same value at any time, so changes in y come from the fade and not
    // from the clip's clock.
    high.curves[0].curve.keys = {Keyframe{0.0f, 4.0f}};
    player->AddClip(Clips::Add("Test/High", high), "High");
    player->Play("Low");
    Frames(5);
    player->CrossFade("High", 0.2f);
    Frames(5);
    EXPECT_TRUE(player->IsPlaying("Low")) << "still fading out";
    // Five frames are 0.1 s of a 0.2 s fade, so the weight is 0.5. Low has no y curve, so the
    // other half comes from the rest position: 0.5 * 4 + 0.5 * 0 = 2.
    EXPECT_NEAR(player->State("High").weight, 0.5f, 1e-3f);
    EXPECT_NEAR(Tail(*dog).LocalPosition().y, 2.0f, 1e-3f);
    // One frame more than the fade needs (0.22 s in all), so rounding can't leave it unfinished.
    Frames(6);
    EXPECT_FALSE(player->IsPlaying("Low"));
    EXPECT_TRUE(player->IsPlaying("High"));
    EXPECT_NEAR(Tail(*dog).LocalPosition().y, 4.0f, 1e-4f);
}

TEST_F(AnimationTest, PlaysTheDefaultClipAutomaticallyFromSceneData) {
    Write("animations/Test/Idle.json",
          R"({"length": 1, "curves": [{"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [1, 1]]}]})");
    Write("animations/Test/WagFile.json", R"({"name": "Wag", "length": 1,
        "curves": [{"path": "Body", "property": "localPosition.z", "keys": [[0, 0], [1, 1]]}]})");
    LoadScene(R"({"objects": [
        {"name": "Auto", "children": [{"name": "Body"}],
         "components": [{"type": "Animation", "clips": ["Test/Idle", "Test/WagFile"], "clip": "Wag", "wrapMode": "Loop"}]},
        {"name": "Manual", "children": [{"name": "Body"}],
         "components": [{"type": "Animation", "clips": ["Test/Idle"], "playAutomatically": false}]}]})");
    auto* autoPlayer = GameObject::Find("Auto")->GetComponent<Animation>();
    auto* manual = GameObject::Find("Manual")->GetComponent<Animation>();
    EXPECT_TRUE(autoPlayer->HasClip("Idle")) << "named by its file";
    EXPECT_TRUE(autoPlayer->HasClip("Wag")) << "named by its name field";
    // No frame has run yet: loading the scene is enough to start the default clip.
    EXPECT_TRUE(autoPlayer->IsPlaying("Wag"));
    EXPECT_FALSE(autoPlayer->IsPlaying("Idle"));
    EXPECT_FALSE(manual->IsPlaying());
    Frames(75);
    EXPECT_TRUE(autoPlayer->IsPlaying("Wag")) << "the player's wrap mode makes the Once clip loop";
    // 75 frames are 1.5 s, which on a looping one-second clip is 0.5 s into the second pass.
    EXPECT_NEAR(GameObject::Find("Auto/Body")->GetTransform().LocalPosition().z, 0.5f, 1e-3f);
    autoPlayer->SetEnabled(false);
    Frames(10);
    // State time is not wrapped at the clip's length: it reads 1.5 while the pose is sampled at
    // 0.5. Ten steps more would have made it 1.7.
    EXPECT_NEAR(autoPlayer->State("Wag").time, 1.5f, 1e-3f) << "a disabled player does not step";
    EXPECT_NEAR(GameObject::Find("Auto/Body")->GetTransform().LocalPosition().z, 0.5f, 1e-3f);
    // This player's data names no "clip", so a Play without a name falls back to the first entry
    // of "clips".
    EXPECT_TRUE(manual->Play()) << "the first clip is the default";
    EXPECT_TRUE(manual->IsPlaying("Idle"));
}

TEST_F(AnimationTest, MissingClipNamesAreHarmlessWithOneLinePerName) {
    GameObject* dog = MakeModel();
    auto* player = dog->AddComponent<Animation>();
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(player->Play("Nope"));
        player->CrossFade("Nope", 0.2f);
        player->CrossFadeQueued("Nope");
        player->SetSpeed("Nope", 2.0f);
        // State returns something writable even for an unknown name, so callers can set fields
        // without a check first.
        player->State("Nope").speed = 5.0f;  // a scratch state
    }
    EXPECT_FALSE(player->Play()) << "no default clip";
    // Fifteen calls through five different methods share one log line, because the line is kept
    // per name and not per call or per method.
    EXPECT_EQ(log.Count("'Nope'"), 1);
    EXPECT_EQ(log.Count("no default clip"), 1);
    // A missing clip must not take a place in the queue, where it would wait for a turn that can't
    // come.
    EXPECT_EQ(player->QueuedCount(), 0u);
    Frames(3);
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
}  // namespace tw::test
