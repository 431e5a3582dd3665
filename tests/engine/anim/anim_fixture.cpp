/*
 * Gives a test its own empty asset folder under the system temp directory and a reset world, and
 * points the asset loader at that folder until TearDown puts the default back. The helpers write
 * files into it, step the world, and build the small model and its clips in code.
 */
#include "anim_fixture.h"

#include <unistd.h>

#include <fstream>

#include "engine/assets/assets.h"

namespace tw::test {

TW_REGISTER(EventProbe) {
    t.Op("Mark", &EventProbe::Mark);
    t.Op("Ping", &EventProbe::Ping);
}

void AnimTest::SetUp() {
    World::Reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have '/' in their names, which would split the folder name into nested
    // folders: "Inst/Suite_Run/0" becomes "Inst_Suite_Run_0".
    for (char& c : name)
        if (c == '/') c = '_';
    // The process id keeps test processes running side by side out of each other's folder.
    root_ = std::filesystem::temp_directory_path() / ("tw_anim_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    Assets::SetBuiltInFolder(root_);
}

void AnimTest::TearDown() {
    World::Reset();
    Assets::SetBuiltInFolder(Assets::DefaultBuiltInFolder(""));
    std::error_code ec;
    // The error_code overload does not throw, so a folder that can't be deleted doesn't fail the
    // test.
    std::filesystem::remove_all(root_, ec);
}

void AnimTest::Write(const std::string& rel, const std::string& text) const {
    std::filesystem::path p = Assets::Join(root_, rel);
    // An ofstream does not create missing folders.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

void AnimTest::Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) World::Get().RunFrame(dt);
}

GameObject* AnimTest::MakeModel(const std::string& name) {
    GameObject* dog = GameObject::Create(name);
    GameObject* body = GameObject::Create("Body", &dog->GetTransform());
    GameObject::Create("Tail", &body->GetTransform());
    return dog;
}

AnimationClip AnimTest::Slide(const std::string& name, const std::string& path, float to, float length, WrapMode wrap) {
    AnimationClip c;
    c.name = name;
    c.length = length;
    c.wrapMode = wrap;
    ClipCurve curve;
    curve.path = path;
    curve.property = ClipProperty::LocalPosition;
    curve.axis = 0;
    curve.curve.keys = {Keyframe{0.0f, 0.0f}, Keyframe{length, to}};
    c.curves.push_back(curve);
    return c;
}

void AnimTest::AddMark(AnimationClip& clip, float time, const std::string& arg) {
    clip.events.push_back(ClipEvent{time, "Mark", Json(arg)});
}

}  // namespace tw::test
