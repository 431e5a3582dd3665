// The state digest of the world: equal worlds give equal digests; a change of name,
// active flag, order, or of a transform by a millimetre (a thousandth for rotation and
// scale) gives another; smaller moves and a quaternion's sign do not count.
#include "engine/core/digest.h"

#include <glm/gtc/quaternion.hpp>

#include "core_fixture.h"

namespace tw::test {
namespace {

using Digesting = CoreTest;

// Uses a fresh StateDigest on each call, so two results differ only if the world state added to
// them differs.
std::string WorldDigest() {
    StateDigest d;
    AddWorldState(d);
    return d.Hex();
}

TEST_F(Digesting, WhatChangesTheDigestAndWhatDoesNot) {
    struct Case {
        const char* what;
        std::function<void(GameObject& pet, GameObject& ball)> change;
        bool changes;
    };
    const Case cases[] = {
        {"nothing", [](GameObject&, GameObject&) {}, false},
        {"a rename", [](GameObject& pet, GameObject&) { pet.SetName("Pet2"); }, true},
        {"an inactive child", [](GameObject&, GameObject& ball) { ball.SetActive(false); }, true},
        {"a move of 1 mm",
         [](GameObject& pet, GameObject&) {
             // Only x moves, from the 1 set up below to 1.001, which is one whole step of a
             // thousandth.
             pet.GetTransform().SetLocalPosition({1.001f, 2, 3});
         },
         true},
        {"a move of 0.2 mm",
         [](GameObject& pet, GameObject&) {
             // A shift of 0.0002 is a fifth of a step, so x still rounds to the same value as 1.
             pet.GetTransform().SetLocalPosition({1.0002f, 2, 3});
         },
         false},
        {"a turn",
         [](GameObject& pet, GameObject&) {
             // One degree about y puts sin(0.5°), about 0.0087, into the quaternion's y part,
             // which is well over a thousandth.
             pet.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(1.0f), glm::vec3(0, 1, 0)));
         },
         true},
        {"the same turn, negated",
         [](GameObject& pet, GameObject&) { pet.GetTransform().SetLocalRotation(-glm::quat(1, 0, 0, 0)); }, false},
        {"a scale",
         [](GameObject&, GameObject& ball) {
             ball.GetTransform().SetLocalScale({1, 1.01f, 1});
         },
         true},
        {"another order", [](GameObject&, GameObject& ball) { ball.GetTransform().SetAsFirstSibling(); }, true},
        {"a child moved out",
         [](GameObject& pet, GameObject& ball) {
             ball.GetTransform().SetParent(nullptr, false);
             (void)pet;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes a newly built world, so no change carries over into the next case.
        World::Reset();
        GameObject* pet = GameObject::Create("Pet");
        pet->GetTransform().SetLocalPosition({1, 2, 3});
        // Bowl gives Ball a sibling to move ahead of; without it the "another order" case would
        // leave the order as it was.
        GameObject::Create("Bowl", &pet->GetTransform());
        GameObject* ball = GameObject::Create("Ball", &pet->GetTransform());
        const std::string before = WorldDigest();
        // Two readings in a row must agree, or the comparison after the change would prove
        // nothing.
        EXPECT_EQ(WorldDigest(), before) << "reading it changes nothing";
        c.change(*pet, *ball);
        // Comparing two booleans lets one loop check both the changes that must count and those
        // that must not.
        EXPECT_EQ(WorldDigest() != before, c.changes);
    }
}

TEST_F(Digesting, ValuesAreFramedAndNonFiniteNumbersHaveTheirOwnMarks) {
    auto hex = [](const std::function<void(StateDigest&)>& add) {
        StateDigest d;
        add(d);
        return d.Hex();
    };
    // Both sides feed the same letters, "abc", in the same order; only the boundary between the
    // two texts tells them apart.
    EXPECT_NE(hex([](StateDigest& d) { d.AddText("ab"), d.AddText("c"); }),
              hex([](StateDigest& d) { d.AddText("a"), d.AddText("bc"); }));
    EXPECT_NE(hex([](StateDigest& d) { d.AddInt(1); }), hex([](StateDigest& d) { d.AddText(std::string(8, '\0')); }));
    // The two zeros compare equal but differ in their sign bit, so hashing the raw bits would
    // split equal worlds.
    EXPECT_EQ(hex([](StateDigest& d) { d.AddRounded(-0.0, 1e-3); }),
              hex([](StateDigest& d) { d.AddRounded(0.0, 1e-3); }));
    // NaN has no rounded integer value, and converting it to one is undefined in C++, so it needs
    // a mark that differs from zero's.
    EXPECT_NE(hex([](StateDigest& d) { d.AddRounded(NAN, 1e-3); }),
              hex([](StateDigest& d) { d.AddRounded(0.0, 1e-3); }));
    EXPECT_NE(hex([](StateDigest& d) { d.AddRounded(INFINITY, 1e-3); }),
              hex([](StateDigest& d) { d.AddRounded(-INFINITY, 1e-3); }));
    // Even a digest with nothing added has the full width: 16 hex digits, or 64 bits.
    EXPECT_EQ(hex([](StateDigest&) {}).size(), 16u);
}

}  // namespace
}  // namespace tw::test
