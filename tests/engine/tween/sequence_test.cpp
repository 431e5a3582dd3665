// Sequences: the timing of appended, joined and spaced parts, parts that read
// their start when they begin, calls at points, loops of the whole, and kill.
#include "tween_fixture.h"

namespace tw::test {
namespace {

// Builds sequences from tweens, advances the clock in 0.25 s frames and checks when each part
// starts, ends and calls back. Append places a part after everything added so far, Join beside the
// last appended part, and Interval leaves a gap. Once added, a part is timed by its sequence and
// no longer runs by itself. Timeline turns callbacks into text stamped with the time, so whole
// schedules can be compared as lists. The later tests cover looping, killing, cancelled or refused
// parts and nesting.
class Sequences : public TweenTest {};

// Notes "<name> start@t" at a part's first step and "<name> end@t" at its completion.
struct Timeline {
    // The part callbacks hold this object's address, so it has to outlive the parts it makes.
    std::vector<std::string> events;
    void Note(const std::string& what) {
        // Stamps are whole hundredths of a second; adding 0.5 before the cast rounds, so a clock
        // reading 0.9999 still gives 100.
        events.push_back(what + "@" + std::to_string(int(Time::TimeSinceStart() * 100 + 0.5)));
    }
    Tween Part(const std::string& name, float seconds) {
        // Shared on the heap so that copies of the callback see one flag; a flag held by value
        // could differ from copy to copy.
        auto started = std::make_shared<bool>(false);
        return Tween::Value({}, 0.0f, 1.0f, seconds,
                            [this, name, started](float) {
                                if (!*started) Note(name + " start");
                                *started = true;
                            })
            .OnComplete([this, name] { Note(name + " end"); });
    }
};

TEST_F(Sequences, AppendJoinAndIntervalPlacePartsOnOneClock) {
    Timeline tl;
    Sequence s = Sequence::Create();
    s.Append(tl.Part("A", 1.0f))
        .Append(tl.Part("B", 1.0f))
        .Join(tl.Part("C", 0.5f))
        .Join(tl.Part("D", 1.5f).SetDelay(0.25f))  // joins B too; its delay counts
        .Interval(0.5f)
        .AppendCall([&] { tl.Note("call"); })
        .Append(tl.Part("E", 0.5f))
        .OnComplete([&] { tl.Note("seq end"); });
    // A fills 0 to 1. B, C and D are placed at 1, and D's delay and length take it to 2.75, past
    // B's end at 2. The gap reaches 3.25 and E adds 0.5.
    EXPECT_FLOAT_EQ(s.Length(), 3.75f) << "D ends last at 2.75, then the gap and E";
    Frames(20);
    const std::vector<std::string> want = {
        "A start@25",  // the first step of a part lands a frame into the sequence
        "A end@100",  "B start@100", "C start@100", "C end@150", "D start@125", "B end@200",
        "D end@275",  "call@325",    "E start@325", "E end@375", "seq end@375",
    };
    // Order within one frame follows the order parts were added; D's start arrives
    // in its own frame.
    std::vector<std::string> got = tl.events;
    // The expected entries are all different, so equal sizes plus finding each one rules out extra
    // events. Order is left open except for the final entry.
    EXPECT_EQ(got.size(), want.size());
    for (const std::string& w : want) EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << w;
    EXPECT_EQ(got.back(), "seq end@375");
    EXPECT_FALSE(s.IsRunning());
}

TEST_F(Sequences, PartsReadTheirStartWhenTheyBegin) {
    auto* g = GameObject::Create("walker");
    Sequence s = Sequence::Create(g);
    s.Append(Tween::Move(g->GetTransform(), {2, 0, 0}, 1.0f))
        .Append(Tween::Move(g->GetTransform(), {2, 2, 0}, 1.0f))
        .Join(Tween::Scale(g->GetTransform(), {2, 2, 2}, 1.0f));
    Frames(2);
    EXPECT_TRUE(Near(g->GetTransform().Position(), {1, 0, 0}));
    Frames(4);
    // Half of the way from (2, 0, 0) to (2, 2, 0). A start read when the sequence was built would
    // be the origin and give (1, 1, 0).
    EXPECT_TRUE(Near(g->GetTransform().Position(), {2, 1, 0})) << "the second move starts where the first ended";
    EXPECT_TRUE(Near(g->GetTransform().LocalScale(), {1.5f, 1.5f, 1.5f}));
    Frames(2);
    EXPECT_TRUE(Near(g->GetTransform().Position(), {2, 2, 0}));
    EXPECT_FALSE(s.IsRunning());
}

TEST_F(Sequences, ABigStepStillPlaysEveryPartToItsEndInOrder) {
    std::vector<std::string> order;
    float a = 0, b = 0;
    Sequence s = Sequence::Create();
    // The first part uses only 0.1 s of the frame; the rest must carry over into the second part,
    // and then to the sequence's own end at 0.2 s.
    s.Append(Tween::Value({}, 0.0f, 1.0f, 0.1f, [&](float v) { a = v; }).OnComplete([&] { order.push_back("a"); }))
        .Append(Tween::Value({}, 0.0f, 1.0f, 0.1f, [&](float v) { b = v; }).OnComplete([&] { order.push_back("b"); }))
        .OnComplete([&] { order.push_back("seq"); });
    Frames(1);  // 0.25 s covers both parts
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "seq"}));
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
}

TEST_F(Sequences, LoopsReplayTheWholeSequence) {
    struct Case {
        LoopType type;
        std::vector<float> x;  // position x per 0.25 s frame
        int calls;
    };
    // One cycle: 0 -> 2 in 0.5 s, a 0.25 s gap, the call, 2 -> 3 in 0.5 s (1.25 s).
    const Case cases[] = {
        // At 1.25 s the new cycle begins, back at the start.
        {LoopType::Restart, {1, 2, 2, 2.5f, 0, 1, 2, 2, 2.5f, 3}, 2},
        // The way back plays the parts in reverse; the call fires going forwards only.
        {LoopType::PingPong, {1, 2, 2, 2.5f, 3, 2.5f, 2, 2, 1, 0}, 1},
    };
    // On a replay the first move has to begin at 0 again, the start it read in the first cycle,
    // although the object was last near 3. On the way back, frame 6 at 1.5 s mirrors 1.0 s and
    // reads 2.5 again.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        World::Reset();
        auto* g = GameObject::Create("g");
        int calls = 0, done = 0;
        Sequence s = Sequence::Create(g);
        s.Append(Tween::MoveX(g->GetTransform(), 2.0f, 0.5f))
            .Interval(0.25f)
            .AppendCall([&] { ++calls; })
            .Append(Tween::MoveX(g->GetTransform(), 3.0f, 0.5f))
            .SetLoops(2, c.type)
            .OnComplete([&] { ++done; });
        std::vector<float> xs;
        for (size_t i = 0; i < c.x.size(); ++i) {
            Frames(1);
            xs.push_back(g->GetTransform().Position().x);
        }
        // Compared with a tolerance because the positions come from blending at summed frame
        // times.
        for (size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(xs[i], c.x[i], 1e-4f) << "frame " << i;
        EXPECT_EQ(done, 1);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(Sequences, KillStopsTheSequenceAndItsPartsSilently) {
    Timeline tl;
    Tween a = tl.Part("A", 1.0f);
    Tween b = tl.Part("B", 1.0f);
    int done = 0;
    Sequence s = Sequence::Create();
    s.Append(a).Append(b).OnComplete([&] { ++done; });
    Frames(2);
    EXPECT_TRUE(a.IsRunning());
    EXPECT_TRUE(b.IsRunning()) << "a waiting part counts as running";
    // Stops the part in progress and the one still waiting; neither gets a completion call.
    s.Kill();
    EXPECT_FALSE(s.IsRunning());
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    // Runs past the 2 s the sequence would have lasted, so a surviving part would have left
    // events.
    Frames(10);
    EXPECT_EQ(tl.events, (std::vector<std::string>{"A start@25"}));
    EXPECT_EQ(done, 0);
}

TEST_F(Sequences, CancellingOnePartKeepsTheOthersInTheirPlaces) {
    Timeline tl;
    Tween a = tl.Part("A", 1.0f);
    Sequence s = Sequence::Create();
    s.Append(a).Append(tl.Part("B", 0.5f));
    Frames(1);
    // The cancelled part keeps its slot: B still starts at 1 s and is not pulled forward, and A
    // leaves no end event.
    a.Cancel();
    Frames(8);
    EXPECT_EQ(tl.events, (std::vector<std::string>{"A start@25", "B start@100", "B end@150"}));
}

TEST_F(Sequences, RefusedPartsAreLoggedAndLeftAlone) {
    Sequence s = Sequence::Create();
    Sequence other = Sequence::Create();
    Tween part = Tween::Value({}, 0.0f, 1.0f, 1.0f, nullptr);
    s.Append(part);
    // A part has one owner; a second would step it from two clocks.
    other.Append(part);
    EXPECT_TRUE(log_.Contains("already belongs to a sequence"));
    s.Append(s);
    EXPECT_TRUE(log_.Contains("cannot contain itself"));
    // This one is accepted, which turns the reverse on the next line into a cycle that has to be
    // refused.
    other.Append(s);
    s.Append(other);
    EXPECT_TRUE(log_.Count("cannot contain itself") == 2) << "nor contain a sequence that holds it";
    // An empty handle is treated like a tween that is over.
    Tween ended;
    s.Append(ended);
    EXPECT_TRUE(log_.Contains("already ended"));
    // Refused parts add no time: s holds its one tween, and other holds only s. Had it taken the
    // tween too, its length would be 2.
    EXPECT_FLOAT_EQ(s.Length(), 1.0f);
    EXPECT_FLOAT_EQ(other.Length(), 1.0f) << "other holds s";
}

TEST_F(Sequences, NestedSequencesAndUnscaledSequenceClocks) {
    float inner = 0;
    Sequence in = Sequence::Create();
    in.Append(Tween::Value({}, 0.0f, 1.0f, 1.0f, [&](float v) { inner = v; }));
    Sequence out = Sequence::Create();
    // Only the outer sequence is set to unscaled; the inner one and its tween are left as they are
    // and still advance while the time scale is 0.
    out.Interval(0.5f).Append(in).SetUnscaled();
    Time::SetTimeScale(0);
    Frames(4);
    // 1 s of unscaled time less the 0.5 s gap leaves the inner tween halfway.
    EXPECT_FLOAT_EQ(inner, 0.5f) << "parts follow the sequence's unscaled clock";
    Frames(2);
    EXPECT_FLOAT_EQ(inner, 1.0f);
    EXPECT_FALSE(out.IsRunning());
    EXPECT_FALSE(in.IsRunning());
}

}  // namespace
}  // namespace tw::test
