/*
 * Gives each asset test its own scratch folder and registers the component types its scenes use.
 * SetUp empties the folder and writes a layer list and a build list; a test then adds files with
 * Write, makes the folder the built-in one with InitAssets, and passes scene text to Read. Read
 * leaves its lines in errors_, where Errors and ErrorsContain look. TearDown resets the world, the
 * pack settings and the built-in folder, which outlive the fixture object and would otherwise
 * reach the next test.
 */
#include "assets_fixture.h"

#include <unistd.h>

#include <fstream>

namespace tw::test {

TW_REGISTER_ENUM(ProbeMood, {{"Calm", 0}, {"Happy", 1}});

TW_REGISTER(AssetProbe) {
    t.Field("speed", &AssetProbe::speed);
    t.Field("count", &AssetProbe::count);
    t.Field("label", &AssetProbe::label);
    t.Field("mood", &AssetProbe::mood);
    t.Field("offset", &AssetProbe::offset);
    t.Field("tint", &AssetProbe::tint);
    t.Field("steps", &AssetProbe::steps);
    t.Field("target", &AssetProbe::target);
    t.Field("buddy", &AssetProbe::buddy);
    t.Field("anchor", &AssetProbe::anchor);
    // Registered as state and not as a field, so scene JSON that sets awakeCalls is refused as an
    // unknown setting.
    t.State("awakeCalls", &AssetProbe::awakeCalls);
}

TW_REGISTER(AssetMarker) { t.Field("note", &AssetMarker::note); }

void AssetsTest::SetUp() {
    World::Reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, which would turn one folder into several
    // nested ones.
    for (char& c : name)
        if (c == '/') c = '_';
    // The process id keeps test programs that run at the same time apart; the test name does so
    // within one process.
    root_ = std::filesystem::temp_directory_path() / ("tw_assets_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    Write("layers.json", R"({"layers": ["Default", "UI", "", "Water"]})");
    Write("scenes/build.json", R"({"scenes": []})");
    // The empty third entry leaves layer 2 without a name and puts Water at 3.
    Layers::LoadFromText(R"({"layers": ["Default", "UI", "", "Water"]})", "layers.json");
}

void AssetsTest::TearDown() {
    World::Reset();
    ContentPacks::SetCacheFolder({});
    ContentPacks::SetLimits(PackLimits{});
    Assets::SetBuiltInFolder(Assets::DefaultBuiltInFolder(""));
    // With an error code, a failed removal doesn't throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void AssetsTest::WriteTo(const std::filesystem::path& folder, const std::string& rel, const std::string& text) {
    std::filesystem::path p = Assets::Join(folder, rel);
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps the bytes as given. The stream closes on return, so the file is complete
    // before anything reads it.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

void AssetsTest::Write(const std::string& rel, const std::string& text) const { WriteTo(root_, rel, text); }

bool AssetsTest::InitAssets(std::vector<std::filesystem::path> extra, std::filesystem::path packCache) {
    AssetsOptions o;
    o.builtInFolder = root_;
    o.extraFolders = std::move(extra);
    o.packCacheFolder = std::move(packCache);
    return Assets::Init(o);
}

bool AssetsTest::Read(const std::string& text, std::vector<std::unique_ptr<GameObject>>& roots) {
    errors_.clear();
    return SceneFile::ReadScene(text, "scenes/Test.json", roots, errors_);
}

std::string AssetsTest::Errors() const {
    std::string all;
    for (auto& e : errors_) all += e + "\n";
    return all;
}

bool AssetsTest::ErrorsContain(const std::string& part) const {
    for (auto& e : errors_)
        if (e.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace tw::test
