// Clips: curve sampling, wrap modes, reading clip files (damaged ones included, on
// real bytes through the loader) and clip events once per pass.
#include <cmath>

#include "anim_fixture.h"

namespace tw::test {
namespace {

// Checks clip playback from the bottom up: first curve sampling and time wrapping on plain values,
// without a world, then JSON clips read through Clips, and last clips playing on an Animation
// component. The file tests write JSON below the asset folder, load it by its short path and
// compare the parsed clip or the logged errors. Clips stay cached by path until World::Reset, so
// the loops that reuse a path reset the world before each case. Events are counted by a probe
// component while frames of 0.02 s run.
TEST(AnimationCurve, SamplesKeysLinearlyBetweenThemAndHoldsPastTheEnds) {
    AnimationCurve linear;
    linear.keys = {Keyframe{0.0f, 0.0f}, Keyframe{1.0f, 10.0f}, Keyframe{2.0f, 4.0f}};
    AnimationCurve stepped = linear;
    stepped.stepped = true;
    AnimationCurve smooth;  // flat tangents at both keys: an ease in and out
    smooth.keys = {Keyframe{0.0f, 0.0f, 0.0f, 0.0f, true}, Keyframe{1.0f, 10.0f, 0.0f, 0.0f, true}};
    AnimationCurve half;  // tangents on the second key only: the first end keeps the straight slope
    // With u = 0.5 the straight slope of 10 at the first key adds 0.125 * 10 = 1.25 to the
    // midpoint 5, and the flat second end adds nothing, which gives the 6.25 below.
    half.keys = {Keyframe{0.0f, 0.0f}, Keyframe{1.0f, 10.0f, 0.0f, 0.0f, true}};
    struct Case {
        const char* what;
        const AnimationCurve* curve;
        float t, want;
    };
    // Linear values come from the segment that holds t: 1.5 lies halfway from 10 down to 4, so 7.
    // The smooth curve follows 3u² - 2u³: at u = 0.25 that is 0.15625, times 10 gives 1.5625.
    const Case cases[] = {
        {"first key", &linear, 0.0f, 0.0f},
        {"between the first two", &linear, 0.25f, 2.5f},
        {"middle key", &linear, 1.0f, 10.0f},
        {"falling segment", &linear, 1.5f, 7.0f},
        {"last key", &linear, 2.0f, 4.0f},
        {"before the first key", &linear, -1.0f, 0.0f},
        {"after the last key", &linear, 5.0f, 4.0f},
        {"constant holds the left key", &stepped, 0.99f, 0.0f},
        {"constant takes a key at its time", &stepped, 1.0f, 10.0f},
        {"flat tangents meet halfway", &smooth, 0.5f, 5.0f},
        {"flat tangents ease in", &smooth, 0.25f, 1.5625f},
        {"one-sided tangent", &half, 0.5f, 6.25f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.want, 1e-4f) << c.what;
    // A curve without keys has no end value to hold, so it must give 0 rather than read a key that
    // is not there.
    EXPECT_EQ(AnimationCurve{}.Evaluate(3.0f), 0.0f) << "no keys";
}

// Maps a running play time to a time inside the clip. An explicit mode wins over the clip's own;
// leaving the argument out falls back to wrapMode.
TEST(AnimationClip, LocalTimeFollowsTheWrapMode) {
    AnimationClip clip;
    clip.length = 2.0f;
    struct Case {
        WrapMode mode;
        float time, want;
    };
    // With length 2, Loop takes off whole lengths: 6.25 - 3 * 2 = 0.25. PingPong repeats every 4 s
    // and runs backwards in the second half, so 2.5 gives 4 - 2.5 = 1.5 and 4.5 gives 0.5. Once
    // and ClampForever hold at the ends, also for negative time.
    const Case cases[] = {
        {WrapMode::Once, 3.0f, 2.0f},     {WrapMode::Once, 1.5f, 1.5f},   {WrapMode::ClampForever, -1.0f, 0.0f},
        {WrapMode::Loop, 2.5f, 0.5f},     {WrapMode::Loop, 6.25f, 0.25f}, {WrapMode::PingPong, 2.5f, 1.5f},
        {WrapMode::PingPong, 4.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(clip.LocalTime(c.time, c.mode), c.want, 1e-5f) << "mode " << int(c.mode) << " at " << c.time;
    clip.wrapMode = WrapMode::Loop;
    EXPECT_NEAR(clip.LocalTime(2.5f), 0.5f, 1e-5f) << "Default uses the clip's own mode";
    // Wrapping divides by the length, so a length of 0 needs its own answer; a NaN here would
    // spread into every sampled value.
    clip.length = 0.0f;
    EXPECT_EQ(clip.LocalTime(7.0f, WrapMode::Loop), 0.0f) << "a clip without length stays at 0";
}

// The tests from here on need the fixture's asset folder and its frame stepping, which the plain
// TEST cases above do without.
class ClipFileTest : public AnimTest {};

TEST_F(ClipFileTest, ReadsEveryPartOfTheFormat) {
    // The input mixes the accepted forms on purpose: keys as pairs, as four numbers with tangents
    // and as objects, a property name the engine does not know, and events out of time order.
    Write("animations/Pets/Wag.json", R"({
        // comments are allowed, as in scene files
        "name": "TailWag",
        "loop": true,
        "curves": [
            {"path": "Body/Tail", "property": "localEulerAngles.y", "keys": [[0, -20], [0.5, 20], [1, -20]]},
            {"path": "", "property": "localScale.y", "interpolation": "constant", "keys": [{"time": 0, "value": 1}]},
            {"path": "Body", "property": "localRotation.w", "keys": [[0, 1, 0, 0], [1, 1]]},
            {"path": "Body", "property": "happiness", "keys": [[0, 0], [1, 1]]}
        ],
        "events": [{"time": 0.5, "operation": "Mark", "argument": "half"}, {"time": 0.1, "operation": "Ping"}]
    })");
    LogCapture log;
    ClipPtr clip = Clips::Load("Pets/Wag");
    // The message is built only when the check fails, and then the log has at least one entry, so
    // front() is valid.
    EXPECT_FALSE(log.Contains("Animation clip")) << log.Entries().front().text;
    EXPECT_EQ(clip->name, "TailWag");
    EXPECT_EQ(clip->wrapMode, WrapMode::Loop);
    EXPECT_FLOAT_EQ(clip->length, 1.0f) << "length defaults to the last key";
    // An ASSERT, because the checks below index into the list and would read past its end if
    // curves were dropped.
    ASSERT_EQ(clip->curves.size(), 4u);
    EXPECT_EQ(clip->curves[0].property, ClipProperty::LocalEulerAngles);
    // Axes count x, y, z, w from 0, so .y is 1 and the .w of the rotation below is 3.
    EXPECT_EQ(clip->curves[0].axis, 1);
    EXPECT_TRUE(clip->curves[1].curve.stepped);
    EXPECT_EQ(clip->curves[2].axis, 3);
    // Tangents belong to the single key: [0, 1, 0, 0] brings its own, while the next key [1, 1]
    // has none.
    EXPECT_TRUE(clip->curves[2].curve.keys[0].hasTangents);
    // A bare name that is no known property becomes a named float instead of an error. A known one
    // without its axis, such as localPosition, is rejected, as the table of bad clips shows.
    EXPECT_EQ(clip->curves[3].property, ClipProperty::Float);
    EXPECT_EQ(clip->curves[3].floatName, "happiness");
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].operation, "Ping") << "events are sorted by time";
    EXPECT_EQ(clip->events[1].argument, Json("half"));
    // Four curves give three parts, since both curves on "Body" share one; the empty path counts
    // as a part of its own.
    EXPECT_EQ(clip->parts.size(), 3u) << "curves grouped by part";
    EXPECT_EQ(Clips::Load("Pets/Wag.json"), clip) << "cached, with or without the extension";
}

struct BadClip {
    const char* what;
    std::string bytes;
    const char* expected;  // part of an error line, after the file name
};

// Each expected text starts right after the file name with the JSON path of the faulty value:
// /curves/0/keys/0/1 is the value (index 1) of the first key of the first curve. Text that does
// not parse is reported at the root with line and column. An unknown key counts as damage too, so
// a misspelt name gives an empty clip instead of being ignored.
const BadClip kBadClips[] = {
    {"cut-off JSON", R"({"curves": [)", ": /: line 1, column"},
    {"empty file", "", ": /: line 1, column 1"},
    {"bytes that are no UTF-8", "{\"name\": \"\xff\xfe\"}", ": /: line 1"},
    {"not an object", "[1, 2]", ": /: expected an object"},
    {"misspelt key", R"({"lenght": 2})", ": /lenght: unknown key 'lenght'"},
    {"negative length", R"({"length": -1})", ": /length: length must not be negative"},
    {"loop as text", R"({"loop": "yes"})", ": /loop: expected true or false"},
    {"unknown wrap mode", R"({"wrapMode": "Bounce"})", ": /wrapMode: 'Bounce' is not Once, Loop"},
    {"curves not a list", R"({"curves": {"path": ""}})", ": /curves: expected an array"},
    {"property without axis", R"({"curves": [{"property": "localPosition", "keys": [[0, 1]]}]})",
     ": /curves/0/property: 'localPosition' needs an axis"},
    {"property with a bad axis", R"({"curves": [{"property": "localScale.w", "keys": [[0, 1]]}]})",
     ": /curves/0/property: 'localScale.w' needs an axis"},
    {"unknown component type", R"({"curves": [{"property": "Nope.value", "keys": [[0, 1]]}]})",
     ": /curves/0/property: unknown component type 'Nope'"},
    {"component setting that is no number", R"({"curves": [{"property": "Animator.controller", "keys": [[0, 1]]}]})",
     ": /curves/0/property: Animator.controller is a string, not a number or a switch"},
    {"missing property", R"({"curves": [{"keys": [[0, 1]]}]})", ": /curves/0: missing \"property\""},
    {"missing keys", R"({"curves": [{"property": "localPosition.x"}]})", ": /curves/0: missing \"keys\""},
    {"no keys", R"({"curves": [{"property": "localPosition.x", "keys": []}]})",
     ": /curves/0/keys: a curve needs at least one key"},
    {"key of one number", R"({"curves": [{"property": "localPosition.x", "keys": [[0, 1], [2]]}]})",
     ": /curves/0/keys/1: expected [time, value] or [time, value, inTangent, outTangent]"},
    {"key value as text", R"({"curves": [{"property": "localPosition.x", "keys": [[0, "up"]]}]})",
     ": /curves/0/keys/0/1: expected a number"},
    {"key object without value", R"({"curves": [{"property": "localPosition.x", "keys": [{"time": 0}]}]})",
     ": /curves/0/keys/0: a key needs \"time\" and \"value\""},
    {"negative key time", R"({"curves": [{"property": "localPosition.x", "keys": [[-1, 0]]}]})",
     ": /curves/0/keys/0/0: key time must not be negative"},
    {"bad interpolation",
     R"({"curves": [{"property": "localPosition.x", "interpolation": "cubic", "keys": [[0, 0]]}]})",
     ": /curves/0/interpolation: 'cubic' is not linear or constant"},
    {"event without operation", R"({"events": [{"time": 0.5}]})", ": /events/0: missing \"operation\""},
    {"event time as text", R"({"events": [{"time": "soon", "operation": "Ping"}]})",
     ": /events/0/time: expected a number"},
};

TEST_F(ClipFileTest, DamagedFilesLogTheFileAndJsonPathAndGiveAnEmptyClip) {
    for (const BadClip& c : kBadClips) {
        SCOPED_TRACE(c.what);
        // Each case writes the same path, so without the reset the second case would get the first
        // one's cached clip and never read its own bytes.
        World::Reset();
        Write("animations/Bad.json", c.bytes);
        LogCapture log;
        ClipPtr clip = Clips::Load("Bad");
        // Damage never gives a null pointer: callers can use the clip without a check, as the
        // lines below do.
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsEmpty());
        EXPECT_EQ(clip->length, 0.0f);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, std::string("animations/Bad.json") + c.expected))
            << (log.Entries().empty() ? std::string("nothing logged") : log.Entries().front().text);
        EXPECT_TRUE(log.Contains("'Bad': damaged, using an empty clip"));
        // Cases may log different numbers of lines, so the second load is held against the count
        // after the first, not against a fixed number.
        const size_t lines = log.Entries().size();
        Clips::Load("Bad");
        EXPECT_EQ(log.Entries().size(), lines) << "the failure is cached: logged once";
    }
}

TEST_F(ClipFileTest, EveryProblemOfAFileIsReportedAtOnce) {
    std::vector<std::string> errors;
    AnimationClip clip;
    // Parse gets the text directly and writes its errors to the list, so no file is needed.
    // Reading goes on after a fault: stopping at the first would give one error, not four. The
    // JSON has no name, so the clip takes "Many" from the path.
    EXPECT_FALSE(Clips::Parse(R"({"loop": 1, "curves": [{"property": "localPosition.x", "keys": [[0, "a"]]}],
                                 "events": [{"operation": ""}]})",
                              "animations/Many.json", clip, errors));
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_EQ(clip.name, "Many");
    EXPECT_TRUE(clip.IsEmpty());
}

TEST_F(ClipFileTest, AMissingFileLogsAndGivesAnEmptyClipThatPlaysHarmlessly) {
    LogCapture log;
    GameObject* dog = MakeModel();
    auto* player = dog->AddComponent<Animation>();
    player->AddClip(Clips::Load("Nowhere/Run"), "Run");
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "Animation clip 'Nowhere/Run': no file animations/Nowhere/Run.json"));
    // Play still succeeds, because the empty clip is registered under "Run" like any other; it
    // just has no curve that could move the tail.
    EXPECT_TRUE(player->Play("Run"));
    Frames(5);
    EXPECT_EQ(Tail(*dog).LocalPosition(), Vec3(0.0f));
}

// Counts the events one clip sends while it plays for `seconds` on the clip player.
int EventsDuring(WrapMode wrap, float eventTime, float seconds) {
    GameObject* dog = GameObject::Create("Dog");
    auto* probe = dog->AddComponent<EventProbe>();
    AnimationClip clip = AnimTest::Slide("Run", "", 1.0f, 1.0f, wrap);
    AnimTest::AddMark(clip, eventTime, "hit");
    auto* player = dog->AddComponent<Animation>();
    player->AddClip(Clips::Add("Test/Run", clip), "Run");
    player->Play("Run");
    // Rounds to the nearest frame, because the float division can land just below a whole number
    // and cutting it off would lose the last frame.
    AnimTest::Frames(int(std::lround(seconds / 0.02f)));
    return int(probe->marks.size());
}

TEST_F(ClipFileTest, EventsFireOncePerPass) {
    struct Case {
        const char* what;
        WrapMode wrap;
        float eventTime, seconds;
        int want;
    };
    // The clip lasts 1 s. Looping for 3.1 s passes 0.5 at 0.5, 1.5 and 2.5 s. Ping-pong passes
    // 0.25 at 0.25 s, at 1.75 s on the way back and at 2.25 s going forward again.
    const Case cases[] = {
        {"looping, mid-clip", WrapMode::Loop, 0.5f, 3.1f, 3},
        {"looping, at the start: the start and every new pass", WrapMode::Loop, 0.0f, 2.5f, 3},
        {"once: a single pass", WrapMode::Once, 0.5f, 3.0f, 1},
        {"clamped forever: a single pass", WrapMode::ClampForever, 0.9f, 3.0f, 1},
        {"ping-pong: there and back again", WrapMode::PingPong, 0.25f, 2.5f, 3},
        {"not reached yet", WrapMode::Loop, 0.9f, 0.5f, 0},
    };
    for (const Case& c : cases) {
        // Removes the dog and the clip registered as Test/Run by the case before, so each count
        // starts fresh.
        World::Reset();
        EXPECT_EQ(EventsDuring(c.wrap, c.eventTime, c.seconds), c.want) << c.what;
    }
}

}  // namespace
}  // namespace tw::test
