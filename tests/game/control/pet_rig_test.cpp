// The pet controller checks: a sound rig passes; each missing part or parameter is
// named; a model read from a scene file is checked through its controller asset path.
#include "engine/assets/scene_file.h"
#include "rig_fixture.h"

namespace tw::game::test {
namespace {

// Hands pet rigs to PetRig::Problems and searches the texts it returns. The table test rebuilds
// the fixture's pet for each row, lets the row's function break one thing, runs a frame and then
// asks for the problems. The second test gets its rig from scene JSON instead and runs no frame
// before the check.
class PetRigCheck : public PetRigTest {};

TEST_F(PetRigCheck, ASoundRigPassesAndEachFaultIsNamed) {
    struct Case {
        const char* what;
        // Takes the fixture when it runs, because the pointers it touches are still null while the
        // table is built and point to new objects in each round.
        std::function<void(PetRigCheck&)> spoil;
        std::string problem;  // empty: no problem
    };
    const Case cases[] = {
        {"sound rig", [](PetRigCheck&) {}, ""},
        {"hidden second model is checked too",
         [](PetRigCheck& t) {
             // Cat joins the intact Dog and ends up inactive, so this row passes only if the check
             // reaches a second, inactive model. Its jumping parameter exists as a Trigger, which
             // must be reported as a wrong type.
             GameObject* cat = GameObject::Create("Cat", &t.pet->GetTransform());
             AnimatorController c;
             AnimatorState s;
             s.name = "Idle";
             c.states.push_back(s);
             c.parameters.push_back({PetAnim::Jumping, AnimatorParameterType::Trigger, 0.0f});
             cat->AddComponent<Animator>()->SetController(std::make_shared<const AnimatorController>(c));
             cat->SetActive(false);
         },
         "CharController: Cat: jumping is not a bool"},
        {"untagged", [](PetRigCheck& t) { t.pet->SetTag("Untagged"); }, "not \"Player\""},
        {"no capsule", [](PetRigCheck& t) { Destroy(t.capsule); }, "CharController: no CapsuleCollider"},
        {"no driver", [](PetRigCheck& t) { Destroy(t.driver); }, "CharController: no PetAnimationDriver"},
        {"no model", [](PetRigCheck& t) { Destroy(t.model); }, "no pet model with an Animator"},
        {"controller without the triggers",
         [](PetRigCheck& t) {
             // Takes the place of Dog's full controller and defines only the move speed. Other
             // parameters are missing too; the row looks for just one of them.
             AnimatorController c;
             AnimatorState s;
             s.name = "Idle";
             c.states.push_back(s);
             c.parameters.push_back({PetAnim::MoveSpeed, AnimatorParameterType::Float, 0.0f});
             t.animator->SetController(std::make_shared<const AnimatorController>(c));
         },
         "CharController: Dog: trigger_punch missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so each row needs its own empty world; the two
        // Build calls also replace the pointers left from the previous row.
        World::Reset();
        BuildFloor();
        BuildPet(1.0f);
        c.spoil(*this);
        Frames();  // destroyed parts go away at the end of the frame
        std::vector<std::string> problems = PetRig::Problems(*pet);
        if (c.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            // With no problems any_of would return false, so a sound rig must not reach the search
            // below.
            continue;
        }
        bool named = std::any_of(problems.begin(), problems.end(),
                                 [&](const std::string& p) { return p.find(c.problem) != std::string::npos; });
        EXPECT_TRUE(named) << (problems.empty() ? "no problem found" : problems.front());
    }
}

TEST_F(PetRigCheck, AModelFromAFileIsCheckedThroughItsControllerPath) {
    AnimatorController partial;
    partial.name = "Half";
    AnimatorState idle;
    idle.name = "Idle";
    partial.states.push_back(idle);
    partial.parameters.push_back({PetAnim::MoveSpeed, AnimatorParameterType::Float, 0.0f});
    // Registered under the path that Buster's Animator names in the JSON.
    Controllers::Add("ControlTest/Half", partial);
    const char* text = R"({"objects": [{"name": "CharController", "tag": "Player", "components": [
        {"type": "Rigidbody"}, {"type": "CapsuleCollider"}, {"type": "PetBodyController"}, {"type": "PetAnimationDriver"}],
      "children": [{"name": "Buster", "components": [{"type": "Animator", "controller": "ControlTest/Half"}]},
                   {"name": "Luna", "components": [{"type": "Animator"}]}]}]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(text, "scenes/RigTest.json", roots, errors)) << errors.front();
    std::vector<std::string> problems = PetRig::Problems(*roots.front());
    // Buster's controller has one of eight parameters, which leaves 7 texts, and Luna adds one,
    // not eight: 7 + 1 = 8. The exact count also shows that the tag and the root's components
    // raise nothing.
    EXPECT_EQ(problems.size(), 8u) << "seven parameters of Buster and Luna's missing controller";
    EXPECT_NE(std::find(problems.begin(), problems.end(), "CharController: Buster: dead missing"), problems.end());
    EXPECT_NE(std::find(problems.begin(), problems.end(), "CharController: Luna: Animator has no controller"),
              problems.end());
}

}  // namespace
}  // namespace tw::game::test
