// Character reactions on small scenes built in code: the reaction timeline (sound,
// mark, achievement, later animation), once per life, the timed walk, the mark hidden
// when a character goes, the head icon, the emote interaction, and the settings read
// from a scene file with bad values refused by their path.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/assets/scene_file.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "game/achievements/leaderboard_services.h"
#include "game/characters/emotions.h"
#include "game/level/game.h"
#include "silent_clip.h"

namespace tw::game::test {
namespace {

// Characters react on a stage with one Game component, whose ExclamationLabel is the shared mark.
// EmotionTrigger::Emote passes over its characters and starts the EmotionHandler of those that can
// still react. A handler plays its sound at once, shows the mark and fires its achievement after
// EmotionTriggerDelay, and fires the later animation after a further AfterEmotionTriggerWaitTime.
// With UseSplineWalk that animation also enables a SplineAnimator, which serves as a timer and
// ends the walk with the idle trigger. Tests advance time with Run and look shortly before and
// shortly after each moment, so they depend on game time and not on the clock.
class Emotions : public ::testing::Test {
protected:
    Game* game = nullptr;
    GameObject* mark = nullptr;

    // Also called by hand inside a test loop, so it has to clear everything a previous pass left,
    // including the global time scale.
    void SetUp() override {
        World::Reset();
        Prefs::DeleteAll();
        Time::SetTimeScale(1);
        GameObject* level = GameObject::Create("Level");
        game = level->AddComponent<Game>();
        mark = GameObject::Create("ExclamationLabel");
        // Inactive from the start, so a test that finds the mark active knows a reaction showed
        // it.
        mark->SetActive(false);
        game->ExclamationLabel = mark;
        for (const char* clip : {"Sounds/Surprise", "Sounds/Bark", "Sounds/Hmm", "Sounds/Bag"}) RegisterClip(clip);
    }
    void TearDown() override { World::Reset(); }

    // Runs whole 0.02 s steps for `seconds` of game time.
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame. Plain truncation could lose one where a quotient
        // such as 4.8 / 0.02 lands just below 240.
        const int frames = int(seconds / 0.02 + 0.5);
        for (int i = 0; i < frames; ++i) World::Get().RunFrame(0.02);
    }
    // A character with an animator whose controller defines the triggers the tests fire.
    GameObject* Character(const std::string& name) {
        GameObject* c = GameObject::Create(name);
        // The animator sits on a child model, so it has to be looked up through the children, as
        // AnimatorOf does.
        GameObject* model = GameObject::Create(name + "Model", &c->GetTransform());
        auto ctrl = std::make_shared<AnimatorController>();
        for (const char* p : {"surprised", "idle"}) {
            AnimatorParameter a;
            a.name = p;
            a.type = AnimatorParameterType::Trigger;
            ctrl->parameters.push_back(a);
        }
        // One state and no transitions: nothing uses up a fired trigger, so it stays set and tests
        // can read it later with GetBool.
        AnimatorState s;
        s.name = "Stand";
        ctrl->states.push_back(s);
        model->AddComponent<Animator>()->SetController(ctrl);
        return c;
    }
    static Animator* AnimatorOf(GameObject* c) { return c->GetComponentInChildren<Animator>(true); }
    // Makes a new trigger object at each call. The order of the characters is kept, which matters
    // where one that cannot react comes first.
    EmotionTrigger* Trigger(std::vector<GameObject*> characters) {
        auto* t = GameObject::Create("Trigger")->AddComponent<EmotionTrigger>();
        for (GameObject* c : characters) t->CharactersToEmote.emplace_back(c);
        return t;
    }
};

TEST_F(Emotions, ReactionRunsSoundMarkAchievementAndLaterAnimationOnTime) {
    struct Case {
        float delay, wait;
    };
    // The later animation is due at 15 s, 17 s and 4 s. The third case puts it before the mark
    // disappears at 6 s, so the two timers have to run independently.
    for (Case c : {Case{0, 15}, Case{2, 15}, Case{1, 3}}) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " wait " << c.wait);
        // A handler reacts only once and the score adds up, so each case starts on a fresh stage.
        SetUp();
        GameObject* mom = Character("Mom");
        auto* h = mom->AddComponent<EmotionHandler>();
        h->EmotionTriggerDelay = c.delay;
        h->AfterEmotionTriggerWaitTime = c.wait;
        h->AfterEmotionTriggerName = "surprised";
        h->InteractionAudio = "Sounds/Surprise";
        auto* ach = mom->AddComponent<AchievementHandler>();
        ach->AchivementName = "achievementAnnoyMom";
        ach->AchievementGroup = "mom";
        EmotionTrigger* pan = Trigger({mom});
        // Two frames for the components to start before the reaction is set off.
        Run(0.04);
        // Kept so that the check is on the gain of 10, whatever the score stood at.
        const int before = game->levelCurrentScore;

        pan->Emote();
        EXPECT_TRUE(h->Active);
        // Looked at before any frame runs, because the sound does not wait for the delay.
        AudioSource* src = mom->GetComponent<AudioSource>();
        ASSERT_NE(src, nullptr) << "the sound starts at once on a source added for it";
        EXPECT_EQ(src->ClipPath(), "Sounds/Surprise");
        EXPECT_TRUE(src->IsPlaying());
        EXPECT_EQ(h->audioSource.Get(), src);
        if (c.delay > 0) {
            // With a delay of 2 this stops at 1.9 s, and the following 0.2 s go to 2.1 s, just
            // past the moment the mark is due.
            Run(c.delay - 0.1);
            EXPECT_FALSE(mark->ActiveSelf()) << "no mark before the delay";
            EXPECT_EQ(game->levelCurrentScore, before);
            Run(0.2);
        } else {
            Run(0.04);
        }
        EXPECT_TRUE(mark->ActiveSelf()) << "mark shown after the delay";
        EXPECT_EQ(game->levelCurrentScore, before + 10) << "the character's achievement fires with the mark";
        // For a delayed case this is 4.9 s after the mark appeared, and the next 0.2 s bring it to
        // 5.1 s, on either side of the 5 s it stays.
        Run(4.8);
        EXPECT_TRUE(mark->ActiveSelf());
        Run(0.2);
        EXPECT_FALSE(mark->ActiveSelf()) << "mark hidden 5 s after it showed";
        // Time since the mark appeared, exact for the delayed cases. With no delay it is 5.04 s,
        // still within the 0.1 s margins used below.
        const double sinceMark = 5.1;
        // For a wait of 15 the run goes on to 14.9 s and then 15.1 s after the mark. With a wait
        // of 3 the animation has already fired, so only the final check applies.
        if (c.wait > sinceMark) {
            Run(c.wait - sinceMark - 0.1);
            EXPECT_FALSE(AnimatorOf(mom)->GetBool("surprised"));
            Run(0.2);
        }
        EXPECT_TRUE(AnimatorOf(mom)->GetBool("surprised")) << "later animation at delay + wait";
    }
}

TEST_F(Emotions, CharacterReactsOnceAndTriggersSkipWhatCannotReact) {
    GameObject* dad = Character("Dad");
    auto* h = dad->AddComponent<EmotionHandler>();
    GameObject* lamp = GameObject::Create("Lamp");  // no handler
    // The lamp stands before the dad, so skipping it must not end the pass over the list.
    EmotionTrigger* bag = Trigger({lamp, dad});
    bag->CharactersToEmote.emplace_back();  // an empty entry
    EmotionTrigger* ball = Trigger({dad});
    Run(0.04);
    LogCapture log;
    bag->Emote();
    // Follows in the same frame, so the first call must already have marked the dad as reacting.
    ball->Emote();
    Run(0.1);
    EXPECT_TRUE(h->Active);
    EXPECT_EQ(log.Count("EmotionTrigger : StartEmote"), 1) << "the second trigger finds it already reacting";
    EXPECT_EQ(game->levelCurrentScore, 0) << "no achievement handler: nothing counted";

    // Re-enabling puts it back where it started, and it still reacts no more.
    dad->GetTransform().SetLocalPosition({4, 0, 1});
    // Switching off and on works at once, without a frame: the position is back at the origin,
    // where the dad was created. The reaction already spent is not given back.
    dad->SetActive(false);
    dad->SetActive(true);
    EXPECT_EQ(dad->GetTransform().LocalPosition(), glm::vec3(0.0f));
    ball->Emote();
    Run(0.1);
    EXPECT_EQ(log.Count("EmotionTrigger : StartEmote"), 1);
}

TEST_F(Emotions, StartPositionIsWhereTheCharacterFirstStood) {
    GameObject* girl = GameObject::Create("Girl");
    // Set before the first frame, because the handler takes its start position when it starts and
    // not when it is added.
    girl->GetTransform().SetLocalPosition({2, 0, 3});
    auto* h = girl->AddComponent<EmotionHandler>();
    Run(0.04);
    EXPECT_EQ(h->StartPosition, glm::vec3(2, 0, 3));
    girl->GetTransform().SetLocalPosition({7, 0, 3});
    girl->SetActive(false);
    // Goes back to the stored (2, 0, 3), not to the (7, 0, 3) it was moved to afterwards.
    girl->SetActive(true);
    EXPECT_EQ(girl->GetTransform().LocalPosition(), glm::vec3(2, 0, 3));
}

TEST_F(Emotions, WalkTimerEndsTheWalkWithTheIdleTrigger) {
    GameObject* boy = Character("Boy");
    auto* timer = boy->AddComponent<SplineAnimator>();
    // passedTime grows by speed per second and the timer is done at 1, so 0.25 gives a walk of 4
    // s.
    timer->speed = 0.25f;
    auto* h = boy->AddComponent<EmotionHandler>();
    h->UseSplineWalk = true;
    h->AfterEmotionTriggerName = "surprised";
    h->AfterEmotionTriggerWaitTime = 1;
    h->AfterEmotionIdleTriggerName = "idle";
    Run(0.04);
    EXPECT_FALSE(timer->Enabled()) << "the walk timer waits for the reaction";
    EXPECT_FLOAT_EQ(timer->passedTime, 0.0f);

    h->Emote();
    // The walk begins 1 s after Emote. This run ends at 1.1 s, the next at 4.9 s and the last at
    // 5.2 s, so the end at 5 s lies between the last two.
    Run(1.1);
    EXPECT_TRUE(AnimatorOf(boy)->GetBool("surprised"));
    EXPECT_TRUE(timer->Enabled()) << "the later animation starts the walk";
    Run(3.8);
    EXPECT_FALSE(AnimatorOf(boy)->GetBool("idle"));
    Run(0.3);
    EXPECT_TRUE(AnimatorOf(boy)->GetBool("idle")) << "speed 0.25: the walk ends 4 s after it began";
    EXPECT_FALSE(timer->Enabled());

    // Without a timer the later animation still fires.
    GameObject* girl = Character("Girl");
    auto* g = girl->AddComponent<EmotionHandler>();
    // The walk is asked for, but the girl has no SplineAnimator.
    g->UseSplineWalk = true;
    g->AfterEmotionTriggerName = "surprised";
    g->AfterEmotionTriggerWaitTime = 0.5f;
    Run(0.04);
    g->Emote();
    Run(0.6);
    EXPECT_TRUE(AnimatorOf(girl)->GetBool("surprised"));
}

TEST_F(Emotions, TimerCompletesOnlyWithListenersAndAgainWhenReEnabled) {
    GameObject* o = GameObject::Create("Timer");
    auto* timer = o->AddComponent<SplineAnimator>();
    // Reaches 1 after 0.1 s, so after 0.2 s the timer is past its end with nobody listening.
    timer->speed = 10;
    Run(0.2);
    EXPECT_GE(timer->passedTime, 1.0f);
    int raised = 0;
    timer->OnSplineCompleted.AddListener([&] { ++raised; });
    // Two frames give two calls. A listener that wants a single completion has to disable the
    // timer itself.
    Run(0.04);
    EXPECT_EQ(raised, 2) << "raised every frame until someone disables it";
    timer->SetEnabled(false);
    Run(0.04);
    EXPECT_EQ(raised, 2);
    timer->SetEnabled(true);
    // passedTime kept its value while the timer was disabled, so one frame is enough for the third
    // call.
    Run(0.02);
    EXPECT_EQ(raised, 3) << "never reset: a finished timer completes on its next frame";
}

TEST_F(Emotions, ExclamationMarkHiddenWhenTheCharacterIsDestroyed) {
    GameObject* mom = Character("Mom");
    auto* timer = mom->AddComponent<SplineAnimator>();
    auto* h = mom->AddComponent<EmotionHandler>();
    h->UseSplineWalk = true;
    Run(0.04);
    // The handler registers its own listener when it starts with UseSplineWalk set.
    EXPECT_EQ(timer->OnSplineCompleted.ListenerCount(), 1u);
    h->Emote();
    Run(0.04);
    ASSERT_TRUE(mark->ActiveSelf());
    // Only the handler is destroyed. The character and its timer stay, so the listener count can
    // still be read from the timer below.
    Destroy(h);
    Run(0.02);
    EXPECT_FALSE(mark->ActiveSelf());
    EXPECT_EQ(timer->OnSplineCompleted.ListenerCount(), 0u) << "the walk listener goes with the handler";

    // No level controller at all: the reaction runs without a mark.
    Destroy(&game->GetGameObject());
    Run(0.02);
    GameObject* dad = Character("Dad");
    auto* d = dad->AddComponent<EmotionHandler>();
    d->AfterEmotionTriggerName = "surprised";
    d->AfterEmotionTriggerWaitTime = 0.1f;
    Run(0.04);
    d->Emote();
    Run(0.2);
    EXPECT_TRUE(AnimatorOf(dad)->GetBool("surprised"));
    // Destroying a character that has reacted must also work when there is no mark to hide.
    Destroy(dad);
    Run(0.02);
}

TEST_F(Emotions, ReactionSoundUsesTheCharactersOwnSourceAndEndAudioRemovesIt) {
    GameObject* puppy = GameObject::Create("Puppy");
    auto* own = puppy->AddComponent<AudioSource>();
    // A value of its own, so that a volume overwritten by the handler would show.
    own->SetVolume(0.8f);
    auto* h = puppy->AddComponent<EmotionHandler>();
    h->InteractionAudio = "Sounds/Bark";
    Run(0.04);
    h->Emote();
    std::vector<AudioSource*> sources;
    // Goes through all components to count the sources. GetComponent alone would not show whether
    // a second one had been added.
    for (auto& c : puppy->Components())
        if (auto* s = dynamic_cast<AudioSource*>(c.get())) sources.push_back(s);
    EXPECT_EQ(sources.size(), 1u);
    EXPECT_EQ(own->ClipPath(), "Sounds/Bark");
    EXPECT_FLOAT_EQ(own->Volume(), 0.8f) << "plays at the source's own volume";
    h->EndAudio();
    // The removal is checked after a frame, once the destroyed source has gone.
    Run(0.02);
    EXPECT_EQ(puppy->GetComponent<AudioSource>(), nullptr);
    h->EndAudio();  // nothing left to stop

    GameObject* quiet = GameObject::Create("Quiet");
    auto* q = quiet->AddComponent<EmotionHandler>();
    Run(0.02);
    // With no InteractionAudio the reaction still starts, but the object must not gain a source.
    q->Emote();
    EXPECT_EQ(quiet->GetComponent<AudioSource>(), nullptr) << "no clip: silent, no source added";
}

TEST_F(Emotions, EmoticonSwitchesPictureAndTalkText) {
    GameObject* icon = GameObject::Create("Emoticon");
    auto* r = icon->AddComponent<MeshRenderer>();
    GameObject* bubble = GameObject::Create("Bubble", &icon->GetTransform());
    auto* label = GameObject::Create("Label", &bubble->GetTransform())->AddComponent<TextMesh>();
    auto* e = icon->AddComponent<Emoticon>();
    e->TalkBubble = bubble;
    e->TalkTexts.emplace_back(label);
    for (const char* n : {"Happy", "Angry"}) {
        auto m = std::make_shared<Material>();
        m->SetName(n);
        e->Materials.push_back(m);
    }
    // On starting, the icon hides its own bubble and switches its renderer off, although neither
    // was set that way here.
    Run(0.04);
    EXPECT_FALSE(bubble->ActiveSelf());
    EXPECT_FALSE(r->Enabled());

    // The picture is chosen by comparing the given name with the names of the materials in the
    // list.
    e->ChangeEmotion("Angry");
    EXPECT_TRUE(r->Enabled());
    ASSERT_NE(r->SharedMaterial(), nullptr);
    EXPECT_EQ(r->SharedMaterial()->Name(), "Angry");
    // A name not in the list must clear the previous "Angry" picture, not leave it showing.
    e->ChangeEmotion("Sleepy");
    EXPECT_TRUE(r->Enabled());
    EXPECT_EQ(r->SharedMaterial(), nullptr) << "no material of that name: the icon shows without one";
    e->ChangeTalkText("Hey!");
    EXPECT_TRUE(bubble->ActiveSelf());
    EXPECT_EQ(label->GetText(), "Hey!");

    // An icon without a renderer ignores emotion changes.
    auto* bare = GameObject::Create("Bare")->AddComponent<Emoticon>();
    Run(0.02);
    bare->ChangeEmotion("Happy");
    // This icon also has no bubble and no labels, so talk text must cope with both missing.
    bare->ChangeTalkText("x");
}

TEST_F(Emotions, EmoteInteractionWaitsSetsOffItsTriggerRetiresAndRunsTheFollowOn) {
    GameObject* girl = Character("Girl");
    auto* h = girl->AddComponent<EmotionHandler>();
    GameObject* stand = GameObject::Create("MusicStand");
    stand->SetTag("JumpAtObject");
    // The trigger sits on the same object as the interaction, which is where the interaction finds
    // it.
    stand->AddComponent<EmotionTrigger>()->CharactersToEmote.emplace_back(girl);
    auto* emote = stand->AddComponent<EmoteInteraction>();
    emote->Delay = 1;
    emote->RemoveAfterShow = true;
    GameObject* helper = GameObject::Create("Helper");
    auto* next = helper->AddComponent<SimpleInteraction>();
    emote->FollowOnInteraction = next;
    Run(0.04);
    LogCapture log;
    emote->HandleInteraction();
    // Stops at 0.9 s and then at 1.1 s, on either side of the 1 s delay.
    Run(0.9);
    EXPECT_FALSE(h->Active) << "waits Delay seconds";
    Run(0.2);
    EXPECT_TRUE(h->Active);
    // Retiring clears the tag and removes the interaction component, while the object itself stays
    // in the scene.
    EXPECT_EQ(stand->Tag(), "Untagged");
    EXPECT_EQ(stand->GetComponent<EmoteInteraction>(), nullptr);
    EXPECT_TRUE(log.Contains("EmotionTrigger Emote"));

    // Kept when RemoveAfterShow is off; no trigger on the object is fine.
    GameObject* box = GameObject::Create("Box");
    box->SetTag("HitObject");
    auto* plain = box->AddComponent<EmoteInteraction>();
    // This object has no EmotionTrigger, and handling the interaction must neither fail nor touch
    // its tag.
    Run(0.02);
    plain->HandleInteraction();
    Run(0.1);
    EXPECT_EQ(box->Tag(), "HitObject");
    EXPECT_EQ(box->GetComponent<EmoteInteraction>(), plain);
}

TEST_F(Emotions, SettingsReadFromASceneFileAndBadValuesRefusedByPath) {
    // References are given by object name. The golf bag's trigger points to another object, and
    // the dad's camera point to the object it belongs to.
    const char* scene = R"({"objects": [
      {"name": "Dad", "components": [
        {"type": "SplineAnimator", "speed": 0.5, "offSet": 0.1, "wrapMode": "Loop"},
        {"type": "EmotionHandler", "EmotionTriggerName": "x", "EmotionTriggerDelay": 2,
         "AfterEmotionTriggerName": "annoyed", "AfterEmotionIdleTriggerName": "idle",
         "AfterEmotionTriggerWaitTime": 6, "UseSplineWalk": true, "InteractionAudio": "Sounds/Hmm",
         "AudioVolume": 0.5, "EmotionCameraPoint": {"ref": "Dad"}}]},
      {"name": "GolfBag", "tag": "HitWithPawObject", "components": [
        {"type": "EmotionTrigger", "CharactersToEmote": [{"ref": "Dad"}]},
        {"type": "EmoteInteraction", "Delay": 0.5, "RemoveAfterShow": true, "InteractionAudio": "Sounds/Bag"}]}]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/EmoteTest.json", roots, errors))
        << (errors.empty() ? "" : errors.front());
    // ReadScene hands over detached objects. Moving them into the world passes on ownership and
    // lets their components start in the frames that follow.
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    Run(0.04);
    auto* h = World::Get().FindFirst<EmotionHandler>();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->EmotionTriggerDelay, 2);
    EXPECT_EQ(h->AfterEmotionTriggerName, "annoyed");
    EXPECT_EQ(h->AfterEmotionIdleTriggerName, "idle");
    EXPECT_FLOAT_EQ(h->AfterEmotionTriggerWaitTime, 6);
    EXPECT_TRUE(h->UseSplineWalk);
    EXPECT_EQ(h->InteractionAudio, "Sounds/Hmm");
    EXPECT_EQ(h->EmotionCameraPoint.Get(), GameObject::Find("Dad"));
    auto* timer = World::Get().FindFirst<SplineAnimator>();
    EXPECT_FLOAT_EQ(timer->speed, 0.5f);
    EXPECT_EQ(timer->wrapMode, WrapMode::Loop);
    // Not set in the scene text: the handler picks up the timer on its own object when it starts.
    EXPECT_EQ(h->splineAnimation.Get(), timer);
    auto* t = World::Get().FindFirst<EmotionTrigger>();
    ASSERT_EQ(t->CharactersToEmote.size(), 1u);
    EXPECT_EQ(t->CharactersToEmote[0].Get(), GameObject::Find("Dad"));
    auto* e = World::Get().FindFirst<EmoteInteraction>();
    EXPECT_FLOAT_EQ(e->Delay, 0.5f);
    EXPECT_TRUE(e->RemoveAfterShow);
    // What the interactions call by name reaches the trigger.
    LogCapture log;
    GameObject::Find("GolfBag")->SendMessage("Emote");
    // Active is set as soon as the reaction begins, so no time has to pass even though
    // EmotionTriggerDelay is 2.
    EXPECT_TRUE(h->Active);

    // Each entry pairs a faulty component with the path its error must name: object 0, component
    // 0, then the field. The faults are text for a number, a reference to no object, an unknown
    // enum name and a number for a flag.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"type": "EmotionHandler", "EmotionTriggerDelay": "soon"})", "/objects/0/components/0/EmotionTriggerDelay"},
        {R"({"type": "EmotionTrigger", "CharactersToEmote": [{"ref": "Nobody"}]})",
         "/objects/0/components/0/CharactersToEmote"},
        {R"({"type": "SplineAnimator", "wrapMode": "Sideways"})", "/objects/0/components/0/wrapMode"},
        {R"({"type": "EmoteInteraction", "RemoveAfterShow": 3})", "/objects/0/components/0/RemoveAfterShow"},
    };
    for (const auto& [component, path] : bad) {
        SCOPED_TRACE(component);
        std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + component + "]}]}";
        // Cleared for each case, so the roots and errors checked below come from this read alone.
        roots.clear();
        errors.clear();
        EXPECT_FALSE(SceneFile::ReadScene(text, "scenes/Bad.json", roots, errors));
        // One bad value refuses the whole scene, and no half-read objects are returned.
        EXPECT_TRUE(roots.empty());
        // The path is searched for inside the messages, so their wording may change as long as the
        // place of the error is named.
        bool named = std::any_of(errors.begin(), errors.end(),
                                 [&](const std::string& e) { return e.find(path) != std::string::npos; });
        EXPECT_TRUE(named) << (errors.empty() ? "no error" : errors.front());
    }
}

}  // namespace
}  // namespace tw::game::test
