// The object-effect kinds and their scene components on scenes built in code: dominoes,
// the sand castle, switching objects, scripts, particles, materials and animations, fire,
// the extinguisher, screen effects, the rocket, props, swaps, corn, fences, water, the
// windmill and breakable objects.
#include <set>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/math/random.h"
#include "engine/physics/controllers.h"
#include "engine/render/post_effects.h"
#include "game/interactions/effect_components.h"
#include "game/interactions/effect_kinds.h"
#include "interaction_stage.h"

namespace tw::game::test {

// Counts how often a trigger of an animator was fired (it clears the trigger each frame).
class TriggerCounter : public Behaviour {
    TW_TYPE(TriggerCounter, Behaviour)
public:
    Ref<Animator> animator;
    std::string trigger;
    int count = 0;
    // Looks late in the frame, after the updates that may fire the trigger. Clearing it makes each
    // firing count once, but two firings within one frame count as one, and a test cannot also
    // read the counted trigger with GetBool.
    void LateUpdate() override {
        Animator* a = animator.Get();
        // The animator is held by a reference that may be empty or outlive its object, so it is
        // checked each frame.
        if (a && a->GetBool(trigger)) {
            ++count;
            a->ResetTrigger(trigger);
        }
    }
};
TW_REGISTER(TriggerCounter) {}

// A character's reaction, counted.
class ReactionCounter : public Behaviour, public EmoteReceiver {
    TW_TYPE(ReactionCounter, Behaviour)
public:
    int emotes = 0;
    // Only counts, so a test can tell one reaction from none or from a repeated one.
    void Emote() override { ++emotes; }
};
TW_REGISTER(ReactionCounter) {}

// A script to switch: counts its frames while enabled.
class Spinner : public Behaviour {
    TW_TYPE(Spinner, Behaviour)
public:
    int frames = 0;
    void Update() override { ++frames; }
};
TW_REGISTER(Spinner) {}

namespace {

using EffectKinds = InteractionStage;

// The counter sits on the animator's own object and goes with it. It has to be added before the
// interaction starts, or early firings are missed.
TriggerCounter* CountTrigger(Animator* a, const std::string& trigger) {
    auto* c = a->GetGameObject().AddComponent<TriggerCounter>();
    c->animator = a;
    c->trigger = trigger;
    return c;
}

Rigidbody* DynamicBody(GameObject* g, bool gravity = true) {
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetUseGravity(gravity);
    return rb;
}

TEST_F(EffectKinds, DominoesFallInTurnWithTheControlsHiddenThenTheFollowOnAndTheKindGoes) {
    MakePet();
    GameObject* row = GameObject::Create("Dominoes");
    auto* domino = row->AddComponent<DominoObjectInteraction>();
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 6; ++i) {
        pieces.push_back(Point("Domino" + std::to_string(i), {float(i), 0, 0}));
        domino->DominoObjects.push_back(pieces.back());
    }
    // The interaction gets the controls as references, so it can hide them for the run and bring
    // them back itself.
    domino->JoyStick = &joystick->GetGameObject();
    domino->JumpButton = jump;
    ProbeInteraction* next = Probe();
    domino->FollowOnInteraction = next;
    Step();
    domino->HandleInteraction();
    EXPECT_FALSE(joystick->GetGameObject().ActiveSelf());
    EXPECT_FALSE(jump->ActiveSelf());
    // Each piece takes 0.5 s, so at 0.52 s the first has finished its turn, the second has just
    // begun and the third would not start before 1.0 s. A turn of -25 degrees reads back as 335.
    Seconds(0.52f);
    EXPECT_NEAR(pieces[0]->GetTransform().EulerAngles().x, 360.0f - 25.0f, 0.1f) << "25 degrees about -x";
    EXPECT_NEAR(pieces[2]->GetTransform().EulerAngles().x, 0.0f, 1e-3f) << "the third waits its turn";
    // Now at 2.9 s, just short of the 3.0 s that six pieces take; the next wait goes to 3.2 s,
    // past the end.
    Seconds(2.38f);
    EXPECT_FALSE(jump->ActiveSelf()) << "hidden for 6 x 0.5 s";
    EXPECT_EQ(next->runs, 0);
    Seconds(0.3f);
    EXPECT_TRUE(joystick->GetGameObject().ActiveSelf());
    EXPECT_TRUE(jump->ActiveSelf());
    EXPECT_EQ(next->runs, 1);
    // The component removes itself at the end while the row stays, so the dominoes cannot be
    // started twice.
    EXPECT_EQ(row->GetComponent<DominoObjectInteraction>(), nullptr);
    EXPECT_EQ(log.Count("rotate"), 6);

    // An empty row completes at once.
    auto* empty = GameObject::Create("None")->AddComponent<DominoObjectInteraction>();
    ProbeInteraction* after = Probe("After");
    empty->FollowOnInteraction = after;
    Step();
    empty->HandleInteraction();
    // No time passes between the call and this check: with no pieces the wait is 0 x 0.5 s and the
    // follow-on runs within the call.
    EXPECT_EQ(after->runs, 1);
}

TEST_F(EffectKinds, SandCastleTakesTwelveSecondsAndTwelvePunchesForFourPieces) {
    MakePet();
    MakeLivePet();
    Floor();
    // The pet's model reaches the interaction through this hook. The next test leaves it out to
    // get the case without a pet.
    LevelLink::PetPlayer = [this] { return model; };
    CameraRig();
    GameObject* pile = Volume("SandPile", "BuildObject", {0, 0, 6});
    auto* build = pile->AddComponent<BuildSandCastleInteraction>();
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 4; ++i) {
        pieces.push_back(GameObject::Create("Piece" + std::to_string(i), &pile->GetTransform()));
        pieces.back()->SetActive(false);
        build->SandCastlePieces.push_back(pieces.back());
    }
    GameObject* sand = GameObject::Create("Sand", &pile->GetTransform());
    sand->SetActive(false);
    build->SandParticles = sand;
    GameObject* partner = Point("Partner", {2, 0, 6});
    Animator* partnerAnim = TriggerAnimator(partner, {"trigger_excited"});
    build->PartnerAnimator = partnerAnim;
    build->AutoCamPoint = Point("CastleCam", {0, 3, 3});
    ProbeInteraction* next = Probe();
    build->FollowOnInteraction = next;
    MovePetTo({3, 0, 0});
    // Attached before the start so that the first punch is counted as well. The idle trigger is
    // left alone, since it is read directly further down.
    TriggerCounter* punches = CountTrigger(petAnimator, "trigger_punch");
    Step();
    build->HandleInteraction();
    EXPECT_EQ(CameraTarget(), &build->AutoCamPoint->GetTransform());
    EXPECT_TRUE(sand->ActiveSelf());
    // From (3, 0, 0) to the pile at (0, 0, 6) the direction is (-3, 0, 6) with length sqrt(45), so
    // its x is -3 / sqrt(45) = -sqrt(9 / 45) = -sqrt(0.2), about -0.447.
    glm::vec3 f = pet->GetTransform().Forward();
    EXPECT_NEAR(f.x, -std::sqrt(0.2f), 0.02f) << "the pet turns to the pile at its own height";
    EXPECT_NEAR(f.y, 0.0f, 1e-4f);
    // Four pieces share 12 s, 3 s each. The first piece shows and the sand stops within the first
    // 2.1 s of its share, while the second piece is still hidden.
    Seconds(2.1f);
    EXPECT_TRUE(pieces[0]->ActiveSelf());
    EXPECT_FALSE(sand->ActiveSelf());
    EXPECT_FALSE(pieces[1]->ActiveSelf());
    // Each wait ends on a frame boundary, so the 12 s come out a frame or so longer per wait.
    Seconds(9.6f);
    // At 11.7 s the build is not over yet, so neither the follow-on nor the idle pose may have
    // come. The next wait reaches 12.4 s, which leaves room for the frames lost at each wait.
    EXPECT_EQ(next->runs, 0);
    EXPECT_FALSE(petAnimator->GetBool("trigger_idle"));
    Seconds(0.7f);
    // Three punches for each of the four pieces.
    EXPECT_EQ(punches->count, 12);
    for (GameObject* p : pieces) EXPECT_TRUE(p->ActiveSelf());
    EXPECT_TRUE(petAnimator->GetBool("trigger_idle"));
    EXPECT_TRUE(partnerAnim->GetBool("trigger_excited"));
    EXPECT_EQ(next->runs, 1);
    EXPECT_EQ(CameraTarget(), &pet->GetTransform());
    // Losing the action tag and the component together keeps the finished castle from being
    // offered or built again.
    EXPECT_EQ(pile->Tag(), "Untagged");
    EXPECT_EQ(pile->GetComponent<BuildSandCastleInteraction>(), nullptr);
}

TEST_F(EffectKinds, SandCastleWithoutALevelControllerStillBuildsAndSaysOnce) {
    GameObject* pile = Point("SandPile", {0, 0, 0});
    auto* build = pile->AddComponent<BuildSandCastleInteraction>();
    GameObject* piece = GameObject::Create("Piece", &pile->GetTransform());
    piece->SetActive(false);
    build->SandCastlePieces = {piece};
    // Keeps the component after the first build, so that it can run a second time and show that
    // the message is not repeated.
    build->RemoveAfterShow = false;
    Step();
    build->HandleInteraction();
    // A single piece takes its 3 s share also without a pet to animate.
    Seconds(3.1f);
    EXPECT_TRUE(piece->ActiveSelf());
    build->HandleInteraction();
    Seconds(3.1f);
    EXPECT_EQ(log.Count("has no level controller pet"), 1);
}

TEST_F(EffectKinds, EnableObjectSwitchesAtTheTimerWithSoundFollowOnAndRetiringThen) {
    GameObject* bowl = Volume("FishBowl", "EatDrinkObject", {0, 0, 0});
    GameObject* fish = GameObject::Create("Fish", &bowl->GetTransform());
    fish->SetActive(false);
    auto* enable = bowl->AddComponent<EnableObjectInteraction>();
    enable->Object = fish;
    // The interaction sets the object to this state when the timer ends, so here it hides the fish
    // that was shown at the start.
    enable->Enable = false;
    enable->Timer = 2.0f;
    enable->RemoveOnComplete = true;
    enable->InteractionAudio = "Sounds/Splash";
    ProbeInteraction* next = Probe();
    enable->FollowOnInteraction = next;
    // The first frame sets the starting state: the fish was created hidden and comes out shown.
    Step();
    EXPECT_TRUE(fish->ActiveSelf()) << "shown at start unless DisableOnStart";
    enable->HandleInteraction();
    Seconds(1.9f);
    EXPECT_TRUE(fish->ActiveSelf());
    // The audio source appears only when the sound is played, so its absence proves silence.
    EXPECT_EQ(bowl->GetComponent<AudioSource>(), nullptr) << "no sound before the switch";
    EXPECT_EQ(bowl->Tag(), "EatDrinkObject");
    EXPECT_EQ(next->runs, 0);
    // At 2.02 s, just past the timer, the switch, the sound, the follow-on and the retiring have
    // all happened. None of them was there at 1.9 s.
    Seconds(0.12f);
    EXPECT_FALSE(fish->ActiveSelf());
    EXPECT_NE(bowl->GetComponent<AudioSource>(), nullptr);
    EXPECT_EQ(next->runs, 1);
    EXPECT_EQ(bowl->Tag(), "Untagged");
    EXPECT_EQ(bowl->GetComponent<EnableObjectInteraction>(), nullptr);

    GameObject* lid = GameObject::Create("Lid");
    auto* hide = GameObject::Create("Helper")->AddComponent<EnableObjectInteraction>();
    hide->Object = lid;
    // The opposite start: the object is hidden on the first frame, without any interaction.
    hide->DisableOnStart = true;
    Step();
    EXPECT_FALSE(lid->ActiveSelf());
}

TEST_F(EffectKinds, ScaleSwitchesScriptsOnWhenTriggeredAndOffWhenAnythingLeaves) {
    MakePet();
    GameObject* tray = Volume("LunchTray", "EatDrinkObject", {0, 0, 0});
    GameObject* fan = GameObject::Create("Fan");
    auto* spinner = fan->AddComponent<Spinner>();
    auto* scale = tray->AddComponent<ScaleInteraction>();
    scale->ScaleTo = glm::vec3(0.2f);
    scale->Time = 1.0f;
    scale->EnabledObjects = {fan};
    scale->InteractionAudio = "Sounds/Slurp";
    Step(2);
    EXPECT_FALSE(spinner->Enabled()) << "off at start";
    // The pet has to be inside the tray's volume first, so that there is something to leave it
    // later.
    MovePetTo({0, 0, 0});
    Step();
    scale->HandleInteraction();
    EXPECT_TRUE(spinner->Enabled());
    Seconds(0.5f);
    // Halfway through the second the scale has gone half of the way from 1 to 0.2: 1 - 0.8 x 0.5 =
    // 0.6.
    EXPECT_NEAR(tray->GetTransform().LocalScale().x, 0.6f, 0.05f);
    MovePetTo(kAway);
    Step(2);
    // Leaving switches the scripts off but does not stop the scaling, which runs on to its end
    // below.
    EXPECT_FALSE(spinner->Enabled()) << "any collider leaving switches them off";
    Seconds(0.6f);
    EXPECT_NEAR(tray->GetTransform().LocalScale().x, 0.2f, 1e-3f);
    EXPECT_EQ(tray->GetComponent<ScaleInteraction>(), nullptr);
    // No audio source is expected on the tray, although a clip was named above.
    EXPECT_EQ(tray->GetComponent<AudioSource>(), nullptr);
}

TEST_F(EffectKinds, ScriptParticleAnimationAndShaderKinds) {
    MakePet();
    CameraRig();
    // DisableScriptInteraction removes the given component.
    GameObject* fan = GameObject::Create("CeilingFan");
    auto* spinner = fan->AddComponent<Spinner>();
    auto* off = GameObject::Create("FanSwitch")->AddComponent<DisableScriptInteraction>();
    off->Script = Ref<Component>(spinner);
    Step();
    off->HandleInteraction();
    // The removal is checked a frame after the call, not straight after it.
    Step();
    EXPECT_EQ(fan->GetComponent<Spinner>(), nullptr);
    EXPECT_TRUE(log.Contains("DisableScriptInteraction"));
    // The reference now points at a removed component. Two more calls must do no harm and give one
    // message between them.
    off->HandleInteraction();
    off->HandleInteraction();
    EXPECT_EQ(log.Count("has no Script"), 1);

    // ParticleInteraction shows (or hides) its particle object and runs the follow-on.
    GameObject* notes = GameObject::Create("MusicNotes");
    notes->SetActive(false);
    auto* particles = GameObject::Create("Radio")->AddComponent<ParticleInteraction>();
    particles->Particles = notes;
    ProbeInteraction* next = Probe();
    particles->FollowOnInteraction = next;
    particles->HandleInteraction();
    EXPECT_TRUE(notes->ActiveSelf());
    EXPECT_EQ(next->runs, 1);
    // The same component now hides: the setting is read at each call, not just at the start.
    particles->TurnOn = false;
    particles->HandleInteraction();
    EXPECT_FALSE(notes->ActiveSelf());

    // AnimationInteraction fires the trigger below the target and shows the camera point.
    GameObject* tank = Point("FishTank", {0, 0, 4});
    GameObject* fishModel = GameObject::Create("Model", &tank->GetTransform());
    Animator* swim = TriggerAnimator(fishModel, {"trigger_swim"});
    auto* anim = tank->AddComponent<AnimationInteraction>();
    // The target is the tank while the animator sits on its child, so the trigger has to be looked
    // for below the target.
    anim->AnimationTarget = tank;
    anim->TriggerName = "trigger_swim";
    anim->AutoCamPoint = Point("TankCam", {0, 2, 2});
    anim->TimeCam = 1.0f;
    Step();
    anim->HandleInteraction();
    EXPECT_TRUE(swim->GetBool("trigger_swim"));
    EXPECT_EQ(CameraTarget(), &anim->AutoCamPoint->GetTransform());
    // Past TimeCam of 1 s the camera returns to the pet by itself.
    Seconds(1.1f);
    EXPECT_EQ(CameraTarget(), &pet->GetTransform());

    // ShaderPropertyInteraction writes From at start and tweens to To.
    auto glow = std::make_shared<Material>(ShaderKind::Lit);
    // A value that is neither end of the tween, so the 0 read after the first frame must have been
    // written at the start.
    glow->SetFloat("_Emission", 0.7f);
    auto* shader = GameObject::Create("Lamp")->AddComponent<ShaderPropertyInteraction>();
    shader->ShaderMaterial = glow;
    shader->ShaderPropertyName = "_Emission";
    Step();
    EXPECT_FLOAT_EQ(glow->GetFloat("_Emission"), 0.0f);
    shader->HandleInteraction();
    Seconds(0.5f);
    EXPECT_NEAR(glow->GetFloat("_Emission"), 0.5f, 0.05f);
    // At 1.1 s the tween of 1 s is over. The end value must be met, not just approached.
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(glow->GetFloat("_Emission"), 1.0f);
}

TEST_F(EffectKinds, FireGlassFallsFireAtOneSecondReactionAtTwo) {
    Floor();
    GameObject* set = Point("ChemistrySet", {0, 0, 0});
    auto* counter = set->AddComponent<ReactionCounter>();
    GameObject* glass = Point("Glass", {0, 1, 0});
    glass->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.2f));
    // Without gravity the glass hangs in place until the interaction switches gravity on, so the
    // fall below comes from the interaction.
    Rigidbody* glassBody = DynamicBody(glass, false);
    GameObject* smoke = GameObject::Create("SmokeParticle", &glass->GetTransform());
    GameObject* fire1 = GameObject::Create("Fire1", &set->GetTransform());
    GameObject* fire2 = GameObject::Create("Fire2", &set->GetTransform());
    fire1->SetActive(false);
    fire2->SetActive(false);
    auto* fire = set->AddComponent<StartFireInteraction>();
    fire->ChemicalGlass = glass;
    fire->InteractionAudio = "Sounds/Crash";
    Step();
    fire->HandleInteraction();
    EXPECT_TRUE(glassBody->UseGravity());
    // The smoke belongs to the whole glass and goes at once, a second before the fire shows.
    EXPECT_FALSE(smoke->ActiveSelf());
    Seconds(0.9f);
    EXPECT_FALSE(fire1->ActiveSelf());
    // The crash belongs to the moment of the fire. At 0.9 s there is no source yet, at 1.1 s there
    // is.
    EXPECT_EQ(set->GetComponent<AudioSource>(), nullptr);
    EXPECT_LT(At(glass).y, 0.6f) << "the glass falls";
    Seconds(0.2f);
    EXPECT_TRUE(fire1->ActiveSelf());
    EXPECT_TRUE(fire2->ActiveSelf());
    EXPECT_NE(set->GetComponent<AudioSource>(), nullptr);
    EXPECT_EQ(counter->emotes, 0);
    // 2.1 s after the start, past the reaction at 2 s; the count of 1 also rules out an earlier or
    // repeated reaction.
    Seconds(1.0f);
    EXPECT_EQ(counter->emotes, 1);

    // Missing parts: logged once each, the rest goes on.
    auto* bare = GameObject::Create("Bare")->AddComponent<StartFireInteraction>();
    // This glass has neither a body nor a child for the smoke, and its owner has no fires, so each
    // missing part is met in one run.
    bare->ChemicalGlass = Point("NoBody", {5, 0, 0});
    bare->HandleInteraction();
    bare->HandleInteraction();
    // The missing fires are noticed only when they should appear, at 1 s, so the wait has to go
    // past that.
    Seconds(1.1f);
    EXPECT_EQ(log.Count("has no body in ChemicalGlass"), 1);
    EXPECT_EQ(log.Count("has no ChemicalGlass child"), 1);
    EXPECT_EQ(log.Count("Bare has no child \"Fire1\""), 1);
}

TEST_F(EffectKinds, ExtinguisherSpraysForTenSecondsAndTumbles) {
    GameObject* ext = Point("Extinguisher", {0, 3, 0});
    ext->AddComponent<BoxCollider>()->SetSize({0.3f, 0.8f, 0.3f});
    Rigidbody* rb = DynamicBody(ext, false);
    // A kinematic body ignores forces, so the speeds checked below also prove that the interaction
    // set the body free first.
    rb->SetKinematic(true);
    GameObject* smoke = GameObject::Create("SmokeParticles", &ext->GetTransform());
    auto* spray = ext->AddComponent<FireExtinguisherInteraction>();
    Step();
    EXPECT_FALSE(smoke->ActiveSelf()) << "hidden at start";
    spray->HandleInteraction();
    EXPECT_TRUE(smoke->ActiveSelf());
    // An impulse shows in the velocity only after a physics step, so a couple of frames have to
    // run.
    Step(2);
    EXPECT_GT(rb->Velocity().y, 10.0f) << "15 N s up on 1 kg";
    EXPECT_GT(glm::length(rb->AngularVelocity()), 1.0f) << "and a turn about its right axis";
    // The spray lasts 10 s: it still shows at about 9.84 s and is gone at about 10.14 s.
    Seconds(9.8f);
    EXPECT_TRUE(smoke->ActiveSelf());
    Seconds(0.3f);
    EXPECT_FALSE(smoke->ActiveSelf());
    auto* bare = GameObject::Create("Bare")->AddComponent<FireExtinguisherInteraction>();
    Step();
    bare->HandleInteraction();
    EXPECT_TRUE(log.Contains("Bare has no child \"SmokeParticles\""));
    EXPECT_TRUE(log.Contains("Bare has no Rigidbody"));
}

TEST_F(EffectKinds, ScreenEffectsAreOnFromStartDelayForEndDelaySeconds) {
    GameObject* cam = GameObject::Create("Main Camera");
    auto* dream = cam->AddComponent<DistortionEffect>();
    auto* wobble = cam->AddComponent<WobbleEffect>();
    // Both effects start switched off, so being on later can only come from the interactions.
    dream->SetEnabled(false);
    wobble->SetEnabled(false);
    auto* coffee = GameObject::Create("CoffeeMachine")->AddComponent<CoffeeInteraction>();
    // The coffee keeps its default delays, 1 s before and 5 s of effect, while the other kind gets
    // 0.5 s and 2 s. The two overlap in time, which shows that neither switches off the other's
    // effect.
    coffee->CameraFilter = dream;
    auto* drunk = GameObject::Create("Freezer")->AddComponent<DrunkInteraction>();
    drunk->CameraFilter = wobble;
    drunk->StartDelay = 0.5f;
    drunk->EndDelay = 2.0f;
    Step();
    coffee->HandleInteraction();
    drunk->HandleInteraction();
    // The checks fall at 0.4, 0.6, 1.1, 2.6 and 6.1 s. The wobble is on from 0.5 to 2.5 s and the
    // distortion from 1 to 6 s, so each check lies close to one of the four changes.
    Seconds(0.4f);
    EXPECT_FALSE(dream->Enabled());
    EXPECT_FALSE(wobble->Enabled());
    Seconds(0.2f);
    EXPECT_TRUE(wobble->Enabled());
    Seconds(0.5f);
    EXPECT_TRUE(dream->Enabled());
    Seconds(1.5f);
    EXPECT_FALSE(wobble->Enabled()) << "0.5 + 2 s";
    EXPECT_TRUE(dream->Enabled());
    Seconds(3.5f);
    EXPECT_FALSE(dream->Enabled()) << "1 + 5 s";
    // With its effect gone the interaction still waits out its start delay of 1 s, so the message
    // is looked for after 1.1 s, once for two calls.
    coffee->CameraFilter.Reset();
    coffee->HandleInteraction();
    coffee->HandleInteraction();
    Seconds(1.1f);
    EXPECT_EQ(log.Count("has no CameraFilter"), 1);
}

// The rocket's climb after its thrust, at a frame rate.
float RocketHeightAt(double frameSeconds) {
    // Starts from an empty world, so that the two runs at different frame rates share nothing and
    // their heights can be compared.
    World::Reset();
    GameObject* rocket = GameObject::Create("Rocket");
    rocket->GetTransform().SetEulerAngles({-90, 0, 0});  // nose up
    rocket->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* rb = rocket->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // The rocket stands still until the interaction releases it, and without gravity the height
    // comes from the thrust alone.
    rb->SetKinematic(true);
    auto* fly = rocket->AddComponent<ToyRocketInteraction>();
    World::Get().RunFrame(frameSeconds);
    fly->HandleInteraction();
    // Runs 3.5 s of game time whatever the frame length: about 105 frames at 30 a second and 210
    // at 60.
    for (double t = 0; t < 3.5; t += frameSeconds) World::Get().RunFrame(frameSeconds);
    return rocket->GetTransform().Position().y;
}

TEST_F(EffectKinds, RocketThrustIsPerPhysicsStepWhateverTheFrameRateAndTheRocketGoes) {
    float at30 = RocketHeightAt(1.0 / 30.0);
    float at60 = RocketHeightAt(1.0 / 60.0);
    EXPECT_GT(at60, 100.0f);
    // Thrust added per drawn frame would act about twice as often at 60 frames a second as at 30
    // and miss this 3 % margin by far.
    EXPECT_NEAR(at30, at60, at60 * 0.03f);

    World::Reset();
    // The helper emptied the world, the stage's own objects included, so the stage has to be set
    // up again before the pet and the camera are made.
    SetUp();
    MakePet();
    CameraRig();
    GameObject* rocket = GameObject::Create("Rocket");
    rocket->AddComponent<Rigidbody>()->SetUseGravity(false);
    auto* fly = rocket->AddComponent<ToyRocketInteraction>();
    fly->AutoCamPoint = Point("RocketCam", {0, 5, -5});
    ProbeInteraction* next = Probe();
    fly->FollowOnInteraction = next;
    Step();
    fly->HandleInteraction();
    EXPECT_EQ(CameraTarget(), &fly->AutoCamPoint->GetTransform());
    // The default watch time is 5 s: the rocket still exists at 4.9 s and is gone at 5.1 s.
    Seconds(4.9f);
    EXPECT_NE(GameObject::Find("Rocket"), nullptr);
    Seconds(0.2f);
    EXPECT_EQ(GameObject::Find("Rocket"), nullptr) << "gone at WatchTime";
    EXPECT_EQ(next->runs, 1);
    EXPECT_EQ(CameraTarget(), &pet->GetTransform());
}

TEST_F(EffectKinds, PropsDropInOnceOneAfterAnotherAndHideAgain) {
    GameObject* shelf = GameObject::Create("Shelf");
    auto* props = shelf->AddComponent<EnableProps>();
    std::vector<GameObject*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(Point("Prop" + std::to_string(i), {float(i), 2, 0}));
        items.back()->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.2f));
        // The props start without gravity, so finding it on later shows that the interaction makes
        // them drop.
        DynamicBody(items.back(), false)->SetKinematic(false);
        props->Props.push_back(items.back());
    }
    GameObject* keep = Point("Sign", {5, 0, 0});
    keep->SetTag("NoHideTag");
    props->Props.push_back(keep);
    Step();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(items[i]->ActiveSelf());
    EXPECT_TRUE(keep->ActiveSelf()) << "NoHideTag props stay";
    // Both calls are logged, but the second must not start a second round; the count at the end of
    // the run relies on that.
    props->ActivateProps();
    props->ActivateProps();
    EXPECT_EQ(log.Count("Shelf ActivateProps"), 2);
    EXPECT_TRUE(items[0]->ActiveSelf()) << "the first at once";
    EXPECT_TRUE(items[0]->GetComponent<Rigidbody>()->UseGravity());
    EXPECT_FALSE(items[1]->ActiveSelf());
    // The gap between two props is random, from 1 to 3 s. At 0.9 s the second cannot be there yet,
    // and at 3.1 s it must be.
    Seconds(0.9f);
    EXPECT_FALSE(items[1]->ActiveSelf()) << "1 to 3 s later";
    Seconds(2.2f);
    EXPECT_TRUE(items[1]->ActiveSelf());
    // 4.1 s after the start, so the first prop's 4 s are over. Each prop has its own time, counted
    // from its own appearance.
    Seconds(1.0f);
    EXPECT_FALSE(items[0]->ActiveSelf()) << "hidden 4 s after it appeared";
    // At most two gaps of 3 s and then 4 s shown make 10 s for the last prop, so by 14.1 s the
    // round is over.
    Seconds(10.0f);
    int shown = 0;
    for (GameObject* g : items) shown += g->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 0) << "once only: a second call started nothing";

    auto* quiet = GameObject::Create("Quiet")->AddComponent<EnableProps>();
    GameObject* q = Point("Q", {0, 0, 0});
    quiet->Props = {q};
    // The prop is still hidden at the start, but activating then shows nothing.
    quiet->DoEnable = false;
    Step();
    quiet->ActivateProps();
    EXPECT_FALSE(q->ActiveSelf());
}

TEST_F(EffectKinds, TriggerEnableSwapsWhileATaggedColliderIsInside) {
    MakePet();
    GameObject* door = Volume("AutoDoor", "Untagged", {0, 0, 0});
    GameObject* closed = GameObject::Create("Closed");
    GameObject* open = GameObject::Create("Open");
    auto* swap = door->AddComponent<TriggerEnable>();
    swap->TriggerTag = "Player";
    swap->TriggerOut = closed;
    swap->TriggerIn = open;
    Step();
    EXPECT_TRUE(closed->ActiveSelf());
    EXPECT_FALSE(open->ActiveSelf());
    MovePetTo({0, 0, 0});
    Step();
    EXPECT_FALSE(closed->ActiveSelf());
    EXPECT_TRUE(open->ActiveSelf());
    MovePetTo(kAway);
    Step();
    EXPECT_TRUE(closed->ActiveSelf());
    // Retagged while outside, so the next entry is that of a collider with another tag and not a
    // change made inside the volume.
    pet->SetTag("Untagged");
    MovePetTo({0, 0, 0});
    Step();
    EXPECT_TRUE(closed->ActiveSelf()) << "other tags do not count";
}

// Something dynamic dropped onto an object.
GameObject* DropOnto(const std::string& name, glm::vec3 at, const std::string& tag = "Untagged") {
    // The sphere falls by itself under default gravity. A caller that wants a level push instead
    // switches gravity off on the returned object and sets a velocity.
    GameObject* g = GameObject::Create(name);
    g->SetTag(tag);
    g->GetTransform().SetPosition(at);
    g->AddComponent<SphereCollider>()->SetRadius(0.2f);
    g->AddComponent<Rigidbody>();
    return g;
}

TEST_F(EffectKinds, CornLiesFlatOnceAtAWholeHeadingFromMinus90To89) {
    std::set<int> headings;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        World::Reset();
        // A fixed seed for each round gives the same headings on every run.
        Random::Seed(seed);
        GameObject* corn = Point("Corn", {0, 0.5f, 0});
        corn->AddComponent<BoxCollider>();
        corn->AddComponent<CornCollider>();
        DropOnto("Ball", {0, 1.5f, 0});
        // The second ball comes down a little later and to the side. It would turn the corn again
        // if the corn could still be hit.
        DropOnto("Ball2", {0.2f, 1.6f, 0});
        for (int i = 0; i < 60; ++i) World::Get().RunFrame(0.02);
        glm::quat q = corn->GetTransform().LocalRotation();
        bool matched = false;
        // Tries the 180 whole headings against the actual rotation, with -90 degrees about z for
        // lying flat. Neighbours are 1 degree apart, so with a tolerance of 0.01 at most one can
        // match.
        for (int y = -90; y <= 89; ++y) {
            if (Rot::Angle(q, Rot::Euler(0.0f, float(y), -90.0f)) < 0.01f) {
                headings.insert(y);
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << "seed " << seed;
        EXPECT_EQ(corn->GetComponent<BoxCollider>(), nullptr) << "it can no longer be hit";
    }
    // Twelve seeds must give at least seven different headings, which a constant or a choice of a
    // few fixed angles would fail.
    EXPECT_GT(headings.size(), 6u) << "a random heading";
}

TEST_F(EffectKinds, FencesPushThePetBackAgainstItsHeading) {
    GameObject* fence = Point("Fence", {0, 0.5f, 2});
    fence->AddComponent<BoxCollider>()->SetSize({4, 1, 0.2f});
    auto* repel = fence->AddComponent<WallColliderRepel>();
    repel->RepelForce = 6.0f;
    GameObject* petBall = DropOnto("Pet", {0, 0.5f, 1.2f}, "Player");
    auto* rb = petBall->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // The fence's near face is at z = 1.9 and the ball's front at 1.4, so at 2 m/s it touches
    // after 0.25 s, well within the 30 frames of 0.02 s.
    rb->SetVelocity({0, 0, 2});
    for (int i = 0; i < 30; ++i) World::Get().RunFrame(0.02);
    EXPECT_TRUE(log.Contains("WallRepel Player"));
    EXPECT_LT(rb->Velocity().z, -3.0f) << "6 N s against its forward (+z)";
    // Facing sideways, it is pushed along its own back, not away from the wall.
    log.Clear();
    World::Reset();
    // The reset destroyed the first fence and ball, so the pointers are all taken anew.
    fence = Point("Fence", {0, 0.5f, 2});
    fence->AddComponent<BoxCollider>()->SetSize({4, 1, 0.2f});
    fence->AddComponent<WallColliderRepel>()->RepelForce = 6.0f;
    petBall = DropOnto("Pet", {0, 0.5f, 1.2f}, "Player");
    // The pet now faces +x while still moving along +z into the fence. A push along its own back
    // goes to -x, a push away from the wall would go to -z.
    petBall->GetTransform().SetEulerAngles({0, 90, 0});
    rb = petBall->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    // Keeps the contact from turning the ball, since the direction of the push depends on its
    // heading.
    rb->FreezeRotation(1, true);
    rb->SetVelocity({0, 0, 2});
    for (int i = 0; i < 30; ++i) World::Get().RunFrame(0.02);
    EXPECT_LT(rb->Velocity().x, -3.0f);
    GameObject* stone = DropOnto("Stone", {1, 0.5f, 1.2f});
    stone->GetComponent<Rigidbody>()->SetUseGravity(false);
    stone->GetComponent<Rigidbody>()->SetVelocity({0, 0, 2});
    // Cleared so that the checks below see only the stone's contact and not the pet's earlier one.
    log.Clear();
    for (int i = 0; i < 30; ++i) World::Get().RunFrame(0.02);
    // A contact without the Player tag is logged too, under the tag it has.
    EXPECT_TRUE(log.Contains("WallRepel"));
    EXPECT_FALSE(log.Contains("WallRepel Player"));
}

TEST_F(EffectKinds, WaterSplashesWhileThePetTouchesItAndTheWindmillStops) {
    GameObject* splash = GameObject::Create("SplashSound");
    auto* sound = splash->AddComponent<AudioSource>();
    // The sound object is not linked to the pond in any setting; the pond finds it by its name in
    // the scene.
    sound->SetEnabled(false);
    GameObject* pond = Point("Pond", {0, -0.5f, 0});
    pond->AddComponent<BoxCollider>()->SetSize({4, 1, 4});
    pond->AddComponent<WaterSoundEffects>();
    GameObject* petBall = DropOnto("Pet", {0, 0.5f, 0}, "Player");
    for (int i = 0; i < 30; ++i) World::Get().RunFrame(0.02);
    EXPECT_TRUE(sound->Enabled());
    // Puts the ball far off the pond in one move. The check of its position makes sure that it
    // really left before the sound is judged.
    petBall->GetTransform().SetPosition({20, 5, 0});
    for (int i = 0; i < 5; ++i) World::Get().RunFrame(0.02);
    EXPECT_GT(At(petBall).x, 19.0f);
    EXPECT_FALSE(sound->Enabled());

    // With the sound object gone the ball touches the water again, and the missing object must be
    // reported just once.
    World::Get().Destroy(splash);
    petBall->GetTransform().SetPosition({0, 0.5f, 0});
    for (int i = 0; i < 60; ++i) World::Get().RunFrame(0.02);
    EXPECT_EQ(log.Count("has no scene object \"SplashSound\""), 1);

    GameObject* mill = Point("Windmill", {10, 0.5f, 0});
    mill->AddComponent<BoxCollider>();
    auto* sails = mill->AddComponent<Animation>();
    mill->AddComponent<StopAnimation>();
    DropOnto("Stone", {10.3f, 2, 0});
    for (int i = 0; i < 60; ++i) World::Get().RunFrame(0.02);
    EXPECT_TRUE(sails->Enabled()) << "only the pet stops it";
    // Both dropped objects carry the same default tag, so it is the name CharController that marks
    // this one as the pet.
    DropOnto("CharController", {9.7f, 2, 0});
    for (int i = 0; i < 60; ++i) World::Get().RunFrame(0.02);
    EXPECT_FALSE(sails->Enabled());
}

TEST_F(EffectKinds, BreakablesShatterOnTheFloorOnceAndOnlyAfterTwoSeconds) {
    std::vector<std::string> played;
    // Stands in for the level's sound player and records the clips, so the crash can be checked
    // after the computer itself is hidden.
    LevelLink::PlayAudioClip = [&](const std::string& clip) { played.push_back(clip); };
    Floor()->SetTag("floor");
    auto* service = GameObject::Create("PlaceServices")->AddComponent<ShatterService>();
    // A small fixed number, so the fragments in the scene can be counted exactly.
    service->SetFragmentCount(12);
    GameObject* computer = Point("Computer", {0, 0.3f, 0});
    computer->AddComponent<BoxCollider>()->SetSize({0.5f, 0.4f, 0.3f});
    computer->AddComponent<Rigidbody>();
    auto* breaks = computer->AddComponent<ExplodeCollide>();
    auto* crash = computer->AddComponent<AudioSource>();
    crash->SetClip("Sounds/Crash");
    auto* reaction = computer->AddComponent<ReactionCounter>();
    Seconds(1.0f);
    EXPECT_TRUE(computer->ActiveSelf()) << "landing in the first two seconds breaks nothing";
    EXPECT_FALSE(breaks->Started);
    // 2.1 s in total, past the waiting time of 2 s, with the computer already lying on the floor.
    // Only a new collision breaks it, hence the lift and second drop below.
    Seconds(1.1f);
    EXPECT_TRUE(breaks->Started);
    computer->GetTransform().SetPosition({0, 1.0f, 0});
    Seconds(1.0f);
    EXPECT_TRUE(breaks->Collided) << "\"floor\" matches \"Floor\" ignoring case";
    EXPECT_FALSE(computer->ActiveSelf());
    EXPECT_EQ(reaction->emotes, 1);
    EXPECT_EQ(played, std::vector<std::string>{"Sounds/Crash"});
    int fragments = 0;
    World::Get().ForEachObject(false, [&](GameObject& g) {
        // Returning true keeps the walk going through the rest of the objects.
        fragments += g.Name() == "Computer Fragment" ? 1 : 0;
        return true;
    });
    EXPECT_EQ(fragments, 12);
    EXPECT_TRUE(SameTextIgnoringCase("Floor", "fLOOR"));
    EXPECT_FALSE(SameTextIgnoringCase("Floor", "Floors"));

    // Without a shattering service, or with an empty tag: logged once, nothing breaks.
    World::Reset();
    Floor();
    GameObject* vase = Point("Vase", {0, 0.3f, 0});
    vase->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.3f));
    vase->AddComponent<Rigidbody>();
    auto* vb = vase->AddComponent<ExplodeCollide>();
    // No waiting time, so already the first landing counts as a break.
    vb->timeUntilStarted = 0.0f;
    GameObject* jar = Point("Jar", {3, 0.3f, 0});
    jar->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.3f));
    jar->AddComponent<Rigidbody>();
    jar->AddComponent<ExplodeCollide>()->CollisionTag = "";
    Seconds(1.0f);
    // The collision is still marked as used up, but with no service to make the fragments the vase
    // stays visible.
    EXPECT_TRUE(vb->Collided);
    EXPECT_TRUE(vase->ActiveSelf());
    EXPECT_EQ(log.Count("Vase has no ShatterService in the scene"), 2) << "at start, and at the break";
    EXPECT_EQ(log.Count("has no CollisionTag"), 1);
    // An empty tag must match nothing, not even a floor the jar is lying on.
    EXPECT_FALSE(jar->GetComponent<ExplodeCollide>()->Collided);
}

}  // namespace
}  // namespace tw::game::test
