// Sources, listeners and the master switches, checked through what the silent
// backend records. Clips: Short 0.1 s, Medium 0.25 s, Long 1 s; a frame is 0.02 s.
#include <cmath>

#include "audio_fixture.h"
#include "engine/assets/scene_file.h"
#include "engine/core/scene.h"

namespace tw::test {
namespace {

using AudioSourceTest = AudioTest;

TEST_F(AudioSourceTest, OneShotsOverlapScaledByTheSourceVolume) {
    AddListener();
    AudioSource* bell = AddSource("Bell");
    // Expected volumes are source volume times scale: 0.5 x 1, 0.5 x 0.6 and 0.5 x 0.2.
    bell->SetVolume(0.5f);
    // The clip is passed as an object here and by path in the next two calls, so both overloads
    // are covered.
    bell->PlayOneShot(AudioClip::Load(kShort));
    bell->PlayOneShot(kMedium, 0.6f);
    bell->PlayOneShot(kShort, 0.2f);

    const auto& played = Silent().Played();
    ASSERT_EQ(played.size(), 3u);
    const float volumes[] = {0.5f, 0.3f, 0.1f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(played[i].oneShot) << i;
        EXPECT_FALSE(played[i].loop) << i;
        EXPECT_EQ(played[i].source, "Bell") << i;
        EXPECT_NEAR(played[i].volume, volumes[i], 1e-6) << i;
    }
    EXPECT_EQ(Silent().PlaysOf(kShort).size(), 2u);
    EXPECT_EQ(Silent().Voices().size(), 3u) << "all three sound at once";
    EXPECT_TRUE(bell->IsPlaying());

    bell->SetVolume(1.0f);
    Frames(1);
    // The voice keeps its own scale of 0.6, and the new source volume of 1 is multiplied in again
    // during the frame. The id in the play record finds the voice that is still sounding.
    EXPECT_NEAR(Silent().Find(played[1].voice)->volume, 0.6f, 1e-6) << "the source volume applies while they sound";

    Frames(5);  // 0.12 s: both short ones ran out, the medium one goes on
    ASSERT_EQ(Silent().Voices().size(), 1u);
    EXPECT_EQ(Silent().Voices()[0].clip, kMedium);
    EXPECT_TRUE(Silent().Stopped().empty()) << "running out is not a stop";
    Frames(7);  // 0.26 s
    EXPECT_FALSE(bell->IsPlaying());
    EXPECT_TRUE(Silent().Voices().empty());
}

TEST_F(AudioSourceTest, ALongRunKeepsOnlyTheLatestRecords) {
    AddListener();
    AudioSource* bell = AddSource("Bell");
    // The bound comes from the backend's own constant, so the test follows if that changes.
    const size_t kept = SilentAudioBackend::kKeptRecords;
    for (size_t i = 0; i < 5 * kept; ++i) {
        bell->PlayOneShot(kShort, 0.5f);
        // Ten frames are 0.2 s, twice the clip's length, so the voices started so far are released
        // and at most 64 pile up.
        if (i % 64 == 0) Frames(10);  // the short ones run out
    }
    EXPECT_GE(Silent().Played().size(), kept);
    EXPECT_LE(Silent().Played().size(), 2 * kept) << "bounded however long the run";
    // Needs a voice that still sounds, so the last round must not be one that runs frames.
    EXPECT_EQ(Silent().Played().back().voice, Silent().Voices().back().voice) << "the latest play is kept";
}

TEST_F(AudioSourceTest, PlayRestartsTheOwnClipAndLeavesOneShots) {
    AddListener();
    AudioSource* radio = AddSource("Radio", kLong);
    radio->Play();
    Frames(10);
    EXPECT_NEAR(radio->Time(), 0.2, 1e-6);
    // Played halfway through so that the restart below has a one-shot it must leave alone.
    radio->PlayOneShot(kMedium);

    radio->Play();
    EXPECT_NEAR(radio->Time(), 0.0, 1e-9);
    const auto& played = Silent().Played();
    // In order: the first pass of the long clip, the medium one-shot, the second pass of the long
    // clip.
    ASSERT_EQ(played.size(), 3u);
    ASSERT_EQ(Silent().Stopped().size(), 1u);
    EXPECT_EQ(Silent().Stopped()[0].voice, played[0].voice) << "the first pass of the own clip was halted";
    EXPECT_EQ(played[2].clip, kLong);
    EXPECT_FALSE(played[2].oneShot);
    ASSERT_EQ(Silent().Voices().size(), 2u) << "the one-shot goes on";
    Frames(5);
    // Counted from the restart; a clock that had carried on would read 0.3. The medium one-shot,
    // 0.25 s long, is still sounding too, so Stop has two voices to halt.
    EXPECT_NEAR(radio->Time(), 0.1, 1e-6);
    radio->Stop();
    EXPECT_FALSE(radio->IsPlaying());
    EXPECT_TRUE(Silent().Voices().empty()) << "Stop halts one-shots too";
    EXPECT_DOUBLE_EQ(radio->Time(), 0.0);
}

// One way to switch a source off and on, with or without playOnAwake. The four cases cover both
// choices of both flags.
struct SwitchCase {
    const char* what;
    bool playOnAwake;
    bool offByObject;  // deactivate the object rather than disable the source
};

TEST_F(AudioSourceTest, EnablingPlaysOnAwakeAndSwitchingOffStops) {
    const SwitchCase cases[] = {
        {"playOnAwake, source disabled", true, false},
        {"playOnAwake, object deactivated", true, true},
        {"no playOnAwake, source disabled", false, false},
        {"no playOnAwake, object deactivated", false, true},
    };
    for (const SwitchCase& c : cases) {
        // A new world for each case, so the record counts below start from nothing.
        Fresh();
        AddListener();
        GameObject* g = GameObject::Create("Fountain");
        // Switched off before the source is added. On an active object playOnAwake would come too
        // early, before the clip and the flag are set.
        g->SetActive(false);
        auto* src = g->AddComponent<AudioSource>();
        src->SetClip(kLong);
        src->SetLoop(true);
        src->SetPlayOnAwake(c.playOnAwake);
        EXPECT_TRUE(Silent().Played().empty()) << c.what << ": nothing on an inactive object";

        g->SetActive(true);
        EXPECT_EQ(src->IsPlaying(), c.playOnAwake) << c.what;
        EXPECT_EQ(Silent().Played().size(), c.playOnAwake ? 1u : 0u) << c.what;
        // Without playOnAwake the sound is started by hand, so in all four cases there is one
        // voice for switching off to stop.
        if (!c.playOnAwake) src->Play();
        Frames(3);

        if (c.offByObject)
            g->SetActive(false);
        else
            src->SetEnabled(false);
        EXPECT_FALSE(src->IsPlaying()) << c.what;
        EXPECT_EQ(Silent().Stopped().size(), 1u) << c.what;
        EXPECT_TRUE(Silent().Voices().empty()) << c.what;

        if (c.offByObject)
            g->SetActive(true);
        else
            src->SetEnabled(true);
        // Switching on does not resume what was stopped: a source started by hand stays quiet, and
        // only playOnAwake starts it again.
        EXPECT_EQ(src->IsPlaying(), c.playOnAwake) << c.what << ": on again";
        if (c.playOnAwake) {
            // The clock stood at 0.06 s when the source was switched off, so zero shows a new
            // start and not a resume.
            EXPECT_NEAR(src->Time(), 0.0, 1e-9) << c.what << ": from the beginning";
        }
    }
}

// State of the listener when the sounds start, and the volume then expected from a source at 0.8.
struct ListenerCase {
    const char* what;
    bool present, enabled, objectActive;
    float heard;
};

// Documented choice: without a listener plays are recorded at volume 0.
TEST_F(AudioSourceTest, WithoutAnEnabledListenerOnAnActiveObjectSoundsAreSilent) {
    // The last case is the control: the same source is heard at 0.8 once the listener exists, is
    // enabled and sits on an active object.
    const ListenerCase cases[] = {
        {"no listener", false, true, true, 0.0f},
        {"listener disabled", true, false, true, 0.0f},
        {"listener object inactive", true, true, false, 0.0f},
        {"listener on", true, true, true, 0.8f},
    };
    for (const ListenerCase& c : cases) {
        Fresh();
        AudioListener* ears = nullptr;
        if (c.present) {
            ears = AddListener()->GetComponent<AudioListener>();
            ears->SetEnabled(c.enabled);
            ears->GetGameObject().SetActive(c.objectActive);
        }
        AudioSource* src = AddSource("Bird", kLong, true);
        src->SetVolume(0.8f);
        src->Play();
        src->PlayOneShot(kShort);
        ASSERT_EQ(Silent().Played().size(), 2u) << c.what << ": plays are recorded either way";
        EXPECT_FLOAT_EQ(Silent().Played()[0].volume, c.heard) << c.what;
        EXPECT_FLOAT_EQ(Silent().Played()[1].volume, c.heard) << c.what;
        EXPECT_TRUE(src->IsPlaying()) << c.what << ": the clock runs without a listener";

        // Switching the listener on (or adding one) is heard from the next frame on.
        if (!ears) {
            // Takes the default name "Ears", so the Find below works for this case as for the
            // others.
            AddListener();
        } else {
            ears->SetEnabled(true);
            ears->GetGameObject().SetActive(true);
        }
        Frames(1);
        // Voice 0 is the looping clip, which was played first. It was started while nothing could
        // hear it in three of the cases, so its volume must be worked out again each frame and not
        // fixed at the start.
        EXPECT_FLOAT_EQ(Silent().Voices()[0].volume, 0.8f) << c.what;
        // The other direction: losing the listener silences a voice that goes on sounding in the
        // backend.
        GameObject::Find("Ears")->SetActive(false);
        Frames(1);
        EXPECT_FLOAT_EQ(Silent().Voices()[0].volume, 0.0f) << c.what;
    }
}

// Expected volume is master (held to 0..1) x source x scale, at most 1, and 0 when muted. For
// example 0.5 x 0.8 x 0.5 = 0.2, while 1 x 0.5 x 3 = 1.5 is cut to 1.
struct VolumeCase {
    float master, source, scale;
    bool mute;
    float heard;
};

TEST_F(AudioSourceTest, MasterVolumeScalesEverySound) {
    const VolumeCase cases[] = {
        {1.0f, 1.0f, 1.0f, false, 1.0f},  {0.5f, 0.8f, 1.0f, false, 0.4f},
        {0.5f, 0.8f, 0.5f, false, 0.2f},  {2.0f, 0.5f, 1.0f, false, 0.5f},  // master clamps to 1
        {-1.0f, 1.0f, 1.0f, false, 0.0f}, {1.0f, 1.0f, 1.0f, true, 0.0f},
        {1.0f, 0.5f, 3.0f, false, 1.0f},  // a loud one-shot stops at full volume
        {NAN, 0.5f, 1.0f, false, 0.5f},   // not a number: the default, 1
    };
    for (const VolumeCase& c : cases) {
        Fresh();
        AddListener();
        // Set after Fresh, because World::Reset puts the master volume back to 1.
        Audio::SetMasterVolume(c.master);
        AudioSource* src = AddSource("Horn");
        src->SetVolume(c.source);
        src->SetMute(c.mute);
        src->PlayOneShot(kLong, c.scale);
        ASSERT_EQ(Silent().Played().size(), 1u);
        std::string what = "master " + std::to_string(c.master) + " source " + std::to_string(c.source) + " scale " +
                           std::to_string(c.scale) + (c.mute ? " muted" : "");
        EXPECT_NEAR(Silent().Played()[0].volume, c.heard, 1e-6) << what;
    }
    // A change of the master volume reaches sounding voices at once.
    Fresh();
    AddListener();
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1.0f) << "World::Reset restores it";
    AudioSource* src = AddSource("Horn", kLong);
    src->SetVolume(0.5f);
    src->Play();
    Audio::SetMasterVolume(0.5f);
    // No frame runs after the change, so 0.5 x 0.5 must have been passed on by SetMasterVolume
    // itself.
    EXPECT_FLOAT_EQ(Silent().Voices()[0].volume, 0.25f);
}

// Whether a clip still plays after a number of frames. A clip that does not loop lasts its length
// divided by the pitch.
struct EndCase {
    const char* clip;
    bool loop;
    float pitch;
    int frames;
    bool playing;
};

TEST_F(AudioSourceTest, IsPlayingEndsWhenTheClipRunsOutOnTheRealClock) {
    // Frame counts stay off the exact end so that rounding cannot decide a case: the 0.1 s clip is
    // checked at 0.08 s and 0.12 s, not at 5 frames. Medium at pitch 2 lasts 0.125 s and is
    // checked at 0.14 s; at pitch 0.5 it lasts 0.5 s and is checked at 0.4 s.
    const EndCase cases[] = {
        {kShort, false, 1.0f, 4, true},   {kShort, false, 1.0f, 6, false},  {kShort, true, 1.0f, 60, true},
        {kMedium, false, 1.0f, 12, true}, {kMedium, false, 2.0f, 7, false},  // 0.125 s at double speed
        {kMedium, false, 0.5f, 20, true},                                    // 0.5 s at half speed
        {kShort, false, NAN, 4, true},    {kShort, false, NAN, 6, false},    // not a number: pitch 1
    };
    for (const EndCase& c : cases) {
        Fresh();
        AddListener();
        AudioSource* src = AddSource("Clock", c.clip, c.loop);
        src->SetPitch(c.pitch);
        src->Play();
        Frames(c.frames);
        std::string what = std::string(c.clip) + (c.loop ? " looping" : "") + " pitch " + std::to_string(c.pitch) +
                           " after " + std::to_string(c.frames) + " frames";
        EXPECT_EQ(src->IsPlaying(), c.playing) << what;
        EXPECT_EQ(Silent().Voices().size(), c.playing ? 1u : 0u) << what << ": the backend released it";
        // A clip that runs out leaves no stop record; those are for voices halted early.
        EXPECT_TRUE(Silent().Stopped().empty()) << what;
    }
    // A looping clip's time stays within one pass.
    AudioSource* loop = AddSource("Loop", kShort, true);
    loop->Play();
    Frames(13);  // 0.26 s
    // 0.26 s is two full passes of 0.1 s and 0.06 s of the third.
    EXPECT_NEAR(loop->Time(), 0.06, 1e-6);
}

TEST_F(AudioSourceTest, SoundsGoOnAtTimeScaleZero) {
    AddListener();
    // Stops scaled game time, so only a clock that runs on real time can move the sound on.
    Time::SetTimeScale(0);
    AudioSource* src = AddSource("Menu", kShort);
    src->Play();
    Frames(3);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.06, 1e-6);
    Frames(3);
    EXPECT_FALSE(src->IsPlaying()) << "0.12 s of real time passed at time scale 0";
    // The checks above are all EXPECT, so this line is reached even when one of them fails and the
    // scale is put back.
    Time::SetTimeScale(1);
}

TEST_F(AudioSourceTest, PauseHoldsTheClockAndApplicationPauseHoldsEverything) {
    AddListener();
    // Both use the 0.25 s clip and start together, so the only difference between them is the
    // pause.
    AudioSource* a = AddSource("A", kMedium);
    AudioSource* b = AddSource("B", kMedium);
    a->Play();
    b->Play();
    Frames(5);
    a->Pause();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(Silent().Voices()[0].paused);
    // 0.4 s more brings B to 0.5 s, well past its end, while A holds at 0.1 s.
    Frames(20);
    EXPECT_NEAR(a->Time(), 0.1, 1e-6) << "held while paused";
    EXPECT_FALSE(b->IsPlaying()) << "B ran out meanwhile";

    // B starts again behind A, which kept its voice while paused: below, voice 0 is A and voice 1
    // is B.
    b->Play();
    Audio::Pause(true);
    // One second, four times the length of B's clip, so a clock that still ran would have ended
    // it.
    Frames(50);
    EXPECT_NEAR(b->Time(), 0.0, 1e-9) << "application pause stops every clock";
    ASSERT_EQ(Silent().Voices().size(), 2u);
    for (const auto& v : Silent().Voices()) EXPECT_TRUE(v.paused) << v.source;
    Audio::Pause(false);
    // The two pauses are held apart: lifting the application pause must not undo the source's own.
    EXPECT_TRUE(Silent().Voices()[0].paused) << "A stays paused by its source";
    EXPECT_FALSE(Silent().Voices()[1].paused);
    a->UnPause();
    Frames(5);
    // A goes on from the 0.1 s it held, B from 0, and both gain 0.1 s in these five frames.
    EXPECT_NEAR(a->Time(), 0.2, 1e-6);
    EXPECT_NEAR(b->Time(), 0.1, 1e-6);
}

TEST_F(AudioSourceTest, DestroyingAndWorldResetStopSounds) {
    AddListener();
    AudioSource* a = AddSource("Doomed", kLong, true);
    AudioSource* b = AddSource("Part", kLong, true);
    AudioSource* c = AddSource("Kept", kLong, true);
    for (AudioSource* s : {a, b, c}) s->Play();
    // Gives this source two voices, so removing the component has to halt its one-shot as well as
    // its loop.
    b->PlayOneShot(kLong);
    // One source goes with its whole object, the next as a component alone.
    Destroy(&a->GetGameObject());
    Destroy(b);
    EXPECT_EQ(Silent().Voices().size(), 4u) << "destruction waits for the end of the frame";
    Frames(1);
    ASSERT_EQ(Silent().Voices().size(), 1u);
    EXPECT_EQ(Silent().Voices()[0].source, "Kept");
    // The loop of "Doomed" and both voices of "Part". One frame is far too short for the
    // one-second one-shot to have run out by itself.
    EXPECT_EQ(Silent().Stopped().size(), 3u);

    World::Reset();
    EXPECT_TRUE(Silent().Voices().empty());
    EXPECT_EQ(Audio::ActiveVoiceCount(), 0);
    // The reset halts the voice as a recorded stop, and the silent backend with its records is
    // still in use afterwards.
    EXPECT_EQ(Silent().Stopped().back().source, "Kept");
}

TEST_F(AudioSourceTest, SceneUnloadStopsItsSourcesAndPersistentOnesPlayOn) {
    SceneManager::SetBuildList({"Park", "Beach"});
    // Builds the scenes in code, so no scene files are needed. The name decides the object's name,
    // which tells the two scenes' sounds apart in the records.
    SceneManager::SetBuilder([](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                std::string&) {
        // Detached, so the clip and loop flag are in place before the object joins the world and
        // playOnAwake fires.
        auto g = GameObject::NewDetached(name + "Ambience");
        auto* s = g->AddComponent<AudioSource>();
        s->SetClip(kLong);
        s->SetLoop(true);
        roots.push_back(std::move(g));
        return true;
    });
    GameObject* music = GameObject::Create("Music");
    music->AddComponent<AudioListener>();
    auto* tune = music->AddComponent<AudioSource>();
    // Keeps the object through both loads. It also carries the listener, so there is one in both
    // scenes.
    World::Get().DontDestroyOnLoad(music);
    tune->SetClip(kLong);
    tune->SetLoop(true);
    tune->Play();

    SceneManager::LoadScene("Park");
    // The load is carried out within the frame, so the records are read only after it.
    Frames(1);
    ASSERT_EQ(Silent().PlaysOf(kLong).size(), 2u);
    EXPECT_EQ(Silent().Played().back().source, "ParkAmbience") << "playOnAwake on scene load";
    SceneManager::LoadScene("Beach");
    Frames(1);
    // Only the old scene's source was halted; a second record here would mean the music was cut
    // too.
    ASSERT_EQ(Silent().Stopped().size(), 1u);
    EXPECT_EQ(Silent().Stopped()[0].source, "ParkAmbience");
    std::vector<std::string> sounding;
    for (const auto& v : Silent().Voices()) sounding.push_back(v.source);
    // Oldest voice first: the music has been sounding since before the first load.
    EXPECT_EQ(sounding, (std::vector<std::string>{"Music", "BeachAmbience"}));
    EXPECT_TRUE(tune->IsPlaying());
}

TEST_F(AudioSourceTest, SettingsReadFromSceneJsonAndRunTimeDefaults) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    // Values differ from the defaults checked further down, so a setting that was not read cannot
    // pass by chance.
    ASSERT_TRUE(SceneFile::ReadScene(R"({"objects": [{"name": "Stream", "components": [{"type": "AudioSource",
        "clip": "Test/Long", "volume": 0.4, "pitch": 1.5, "loop": true, "playOnAwake": false, "mute": true,
        "spatialBlend": 0.7, "minDistance": 2, "maxDistance": 40, "enabled": false}, {"type": "AudioListener",
        "enabled": false}]}]})",
                                     "scenes/Test.json", roots, errors))
        << (errors.empty() ? "" : errors[0]);
    const auto* s = roots[0]->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ClipPath(), "Test/Long");
    EXPECT_FLOAT_EQ(s->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(s->Pitch(), 1.5f);
    EXPECT_TRUE(s->Loop());
    EXPECT_FALSE(s->PlayOnAwake());
    EXPECT_TRUE(s->Mute());
    EXPECT_FLOAT_EQ(s->SpatialBlend(), 0.7f);
    EXPECT_FLOAT_EQ(s->MinDistance(), 2.0f);
    EXPECT_FLOAT_EQ(s->MaxDistance(), 40.0f);
    EXPECT_FALSE(s->Enabled());
    EXPECT_FALSE(roots[0]->GetComponent<AudioListener>()->Enabled());
    // The path leads to the clip that Fresh registered: 8000 frames at 8000 Hz, so exactly 1 s.
    ASSERT_NE(s->Clip(), nullptr);
    EXPECT_DOUBLE_EQ(s->Clip()->Length(), 1.0);

    // Has playOnAwake on but no clip, so being added to an active object must not record a play.
    AudioSource* fresh = GameObject::Create("Fresh")->AddComponent<AudioSource>();
    EXPECT_EQ(fresh->Clip(), nullptr);
    EXPECT_EQ(fresh->ClipPath(), "");
    EXPECT_FLOAT_EQ(fresh->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(fresh->Pitch(), 1.0f);
    EXPECT_FLOAT_EQ(fresh->SpatialBlend(), 0.0f);
    EXPECT_FALSE(fresh->Loop());
    EXPECT_TRUE(fresh->PlayOnAwake());
    EXPECT_FALSE(fresh->Mute());
    EXPECT_TRUE(fresh->Enabled());
    EXPECT_FALSE(fresh->IsScript());
    // Covers both sources: the one read from JSON is disabled with playOnAwake off, and the new
    // one has no clip.
    EXPECT_TRUE(Silent().Played().empty());
}

TEST_F(AudioSourceTest, RegisteredOperationsPlayByName) {
    AddListener();
    AudioSource* src = AddSource("Chime", kShort);
    const TypeInfo& t = AudioSource::StaticType();
    std::string err;
    // A name that is not registered gives null, which the next line would follow.
    ASSERT_NE(t.FindOp("PlayOneShot"), nullptr);
    // The clip is passed as a JSON string holding its path, while Play and Stop take no arguments
    // and get null.
    ASSERT_TRUE(t.FindOp("PlayOneShot")->call(src, Json(kMedium), nullptr, err)) << err;
    ASSERT_TRUE(t.FindOp("Play")->call(src, nullptr, nullptr, err)) << err;
    ASSERT_EQ(Silent().Played().size(), 2u);
    EXPECT_EQ(Silent().Played()[0].clip, kMedium);
    EXPECT_TRUE(Silent().Played()[0].oneShot);
    // Play used the source's own clip, not the one just given to the one-shot.
    EXPECT_EQ(Silent().Played()[1].clip, kShort);
    ASSERT_TRUE(t.FindOp("Stop")->call(src, nullptr, nullptr, err)) << err;
    EXPECT_FALSE(src->IsPlaying());
}

// Where the source stands, as seen from a listener at the origin looking along +z with +x on its
// right, and the volume and pan expected there.
struct SpatialCase {
    const char* what;
    glm::vec3 at;
    float blend;
    float heard, pan;
};

TEST_F(AudioSourceTest, SpatialSourcesFadeWithDistanceAndPanToTheirSide) {
    // Full 3D volume falls as 1 / distance, from 1 inside the near distance: 4 m gives 0.25 and 10
    // m gives 0.1. The blend mixes that with the flat 2D sound, so half 3D at 10 m is 0.5 x 1 +
    // 0.5 x 0.1 = 0.55, with half the pan.
    const SpatialCase cases[] = {
        {"2D ignores distance", {10, 0, 0}, 0.0f, 1.0f, 0.0f},
        {"inside the near distance", {0, 0, 0.5f}, 1.0f, 1.0f, 0.0f},
        {"ten metres to the right", {10, 0, 0}, 1.0f, 0.1f, 1.0f},
        {"half 3D", {10, 0, 0}, 0.5f, 0.55f, 0.5f},
        {"straight ahead", {0, 0, 4}, 1.0f, 0.25f, 0.0f},
        {"to the left, beyond the far distance", {-1000, 0, 0}, 1.0f, 0.01f, -1.0f},
    };
    for (const SpatialCase& c : cases) {
        Fresh();
        AddListener();
        AudioSource* src = AddSource("Dog");
        src->SetSpatialBlend(c.blend);
        // Beyond this the fade stops: the source 1000 m away is heard as if at 100 m, at 1 / 100 =
        // 0.01.
        src->SetMaxDistance(100);
        // Placed before the play, since the play record holds the volume and pan from the moment
        // the sound starts.
        src->GetTransform().SetPosition(c.at);
        src->PlayOneShot(kLong);
        ASSERT_EQ(Silent().Played().size(), 1u);
        EXPECT_NEAR(Silent().Played()[0].volume, c.heard, 1e-5) << c.what;
        EXPECT_NEAR(Silent().Played()[0].pan, c.pan, 1e-5) << c.what;
    }
    // The listener turning round swaps the sides; the mix follows each frame.
    GameObject* ears = GameObject::Find("Ears");
    ears->GetTransform().SetEulerAngles({0, 180, 0});
    Frames(1);
    EXPECT_NEAR(Silent().Voices()[0].pan, 1.0f, 1e-5);
}

TEST_F(AudioSourceTest, PlayingWhatCannotPlayLogsAndRecordsNothing) {
    AddListener();
    AudioSource* off = AddSource("Off", kShort);
    off->SetEnabled(false);
    AudioSource* none = AddSource("NoClip");
    AudioSource* missing = AddSource("Missing", "Sounds/NotThere");
    // Opened after the sources are set up, so the single "nothing at" line counted below must come
    // from a play and not from setting the path.
    LogCapture log;
    off->Play();
    off->PlayOneShot(kShort);
    none->Play();
    // A null clip is accepted and logged. It has its own message, different from a source without
    // a clip.
    none->PlayOneShot(AudioClipPtr{});
    missing->Play();
    missing->Play();
    missing->PlayOneShot("Sounds/NotThere");
    EXPECT_TRUE(Silent().Played().empty());
    EXPECT_FALSE(missing->IsPlaying());
    // One line for each of the two calls: unlike a missing clip, a disabled source is reported
    // again.
    EXPECT_EQ(log.Count("'Off' is disabled or its object inactive"), 2);
    EXPECT_EQ(log.Count("the source on 'NoClip' has no clip"), 1);
    EXPECT_EQ(log.Count("no clip given on 'NoClip'"), 1);
    EXPECT_EQ(log.Count("nothing at 'Sounds/NotThere'"), 1) << "a missing clip is logged once";
    // Two plays give one line. The one-shot with the same path adds no second "nothing at" line
    // either, so a sound asked for again and again does not fill the log.
    EXPECT_EQ(log.Count("'Missing' has no clip ('Sounds/NotThere' did not load)"), 1);
}

}  // namespace
}  // namespace tw::test
