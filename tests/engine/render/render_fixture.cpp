/*
 * Gives each render test a reset world and an empty temporary folder that serves as the built-in
 * asset folder. Tests fill that folder through Write, and TearDown restores the default folder
 * before deleting the temporary one.
 */
#include "render_fixture.h"

#include <unistd.h>

#include <fstream>

#include "engine/assets/assets.h"

namespace tw::test {

void RenderTest::SetUp() {
    World::Reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised test names contain '/', which would turn the single folder name below into
    // nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    // The process id keeps test processes running side by side out of each other's folders.
    root_ = std::filesystem::temp_directory_path() / ("tw_render_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    Assets::SetBuiltInFolder(root_);
}

void RenderTest::TearDown() {
    World::Reset();
    Assets::SetBuiltInFolder(Assets::DefaultBuiltInFolder(""));
    std::error_code ec;
    // With an error_code the call reports failure without throwing, so a leftover file cannot fail
    // the test.
    std::filesystem::remove_all(root_, ec);
}

void RenderTest::Write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::path p = Assets::Join(root_, rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

::testing::AssertionResult Near(glm::vec3 a, glm::vec3 b, float eps) {
    if (glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3{eps}))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

}  // namespace tw::test
