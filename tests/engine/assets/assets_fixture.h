// Shared fixture of the asset tests: a scratch asset folder built in code per test,
// and small component types whose settings cover the registry's value kinds.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/content_pack.h"
#include "engine/assets/layers.h"
#include "engine/assets/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw::test {

enum class ProbeMood { Calm, Happy };

class AssetProbe : public Behaviour {
    TW_TYPE(AssetProbe, Behaviour)

public:
    float speed = 1;
    int count = 0;
    std::string label;
    ProbeMood mood = ProbeMood::Calm;
    glm::vec3 offset{0.0f};
    Color tint;
    std::vector<int> steps;
    Ref<GameObject> target;
    Ref<AssetProbe> buddy;
    Ref<Transform> anchor;
    int awakeCalls = 0;
    void Awake() override { ++awakeCalls; }
};

class AssetMarker : public Component {
    TW_TYPE(AssetMarker, Component)

public:
    std::string note;
};

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the scratch folder (or below `folder`), creating folders.
    void Write(const std::string& rel, const std::string& text) const;
    static void WriteTo(const std::filesystem::path& folder, const std::string& rel, const std::string& text);
    // Assets::Init with the scratch folder as the built-in one.
    bool InitAssets(std::vector<std::filesystem::path> extra = {}, std::filesystem::path packCache = {});
    // Reads a scene text with the real reader; the error lines land in errors_.
    bool Read(const std::string& text, std::vector<std::unique_ptr<GameObject>>& roots);
    std::string Errors() const;
    bool ErrorsContain(const std::string& part) const;

    std::filesystem::path root_;
    std::vector<std::string> errors_;
};

}  // namespace tw::test
