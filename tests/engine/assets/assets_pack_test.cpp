// Content packs: checks on install, the cache in the data folder, mounting into the
// asset search path, and keeping the earlier copy when a new one is refused.
#include "assets_fixture.h"

#include <fstream>

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// Adds a pack cache to the asset fixture, along with a small pack called garden whose version and
// content can be varied separately.
class PackTest : public AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        // Lies below the scratch folder, so the base TearDown removes it together with everything
        // else.
        cache_ = root_ / "data" / "packs";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // mounted cache folder.
        ASSERT_TRUE(InitAssets({}, cache_));
    }

    // The scene uses a template from the same pack, so reading the note back from a loaded scene
    // proves that both files were found. The note is stored in the template, which lets a test
    // tell one edition of the pack from another.
    static std::vector<PackFile> GardenFiles(const std::string& benchNote = "v1") {
        return {
            {"scenes/Garden.json", R"({"objects": [{"template": "Garden/Bench", "name": "Garden Bench"}]})"},
            {"templates/Garden/Bench.json",
             R"({"name": "Bench", "components": [{"type": "AssetMarker", "note": ")" + benchNote + R"("}]})"},
        };
    }
    std::string Garden(const std::string& version, const std::string& note = "v1") const {
        return ContentPacks::BuildArchive("garden", version, GardenFiles(note));
    }
    // Loads the scene, runs one frame before looking for the object, and returns the note of its
    // marker. The instance's name "Garden Bench" replaces the template's "Bench", so that is the
    // name to look for. If the object isn't there, a marker text comes back and the comparison
    // fails without using a null pointer.
    std::string LoadedBenchNote() {
        SceneManager::LoadScene("Garden");
        World::Get().RunFrame(1.0 / 60);
        GameObject* g = GameObject::Find("Garden Bench");
        return g ? g->GetComponent<AssetMarker>()->note : "<not loaded>";
    }

    fs::path cache_;
};

TEST_F(PackTest, GoodPackIsCachedAndMountsItsScenes) {
    // Checked before the install, so that the later success can only come from the pack.
    EXPECT_FALSE(SceneManager::SceneExists("Garden"));
    ASSERT_TRUE(ContentPacks::Install("garden", "1", Garden("1")));
    EXPECT_EQ(ContentPacks::CachedVersion("garden"), "1");
    EXPECT_EQ(ContentPacks::MountedNames(), std::vector<std::string>{"garden"});
    EXPECT_TRUE(SceneManager::SceneExists("Garden"));
    EXPECT_EQ(LoadedBenchNote(), "v1");
    // Fixes the layout of the cache: the pack's name, then "files", then the path given in the
    // archive.
    EXPECT_TRUE(fs::is_regular_file(cache_ / "garden" / "files" / "scenes" / "Garden.json"));

    // A restart finds the cached copy and mounts it again.
    World::Reset();
    ASSERT_TRUE(InitAssets({}, cache_));
    EXPECT_EQ(ContentPacks::MountedNames(), std::vector<std::string>{"garden"});
    EXPECT_EQ(LoadedBenchNote(), "v1");

    // A newer version replaces the cached one.
    ASSERT_TRUE(ContentPacks::Install("garden", "2", Garden("2", "v2")));
    EXPECT_EQ(ContentPacks::CachedVersion("garden"), "2");
    // The version alone could change while old files stayed in use; the note shows that the new
    // content is being loaded.
    EXPECT_EQ(LoadedBenchNote(), "v2");
}

TEST_F(PackTest, PacksNeverShadowTheBuiltInFiles) {
    // Has the same scene name as the pack's file. The install below still succeeds, but loading
    // Garden must find this one.
    Write("scenes/Garden.json", R"({"objects": [{"name": "Shipped garden"}]})");
    ASSERT_TRUE(ContentPacks::Install("garden", "1", Garden("1")));
    SceneManager::LoadScene("Garden");
    World::Get().RunFrame(1.0 / 60);
    EXPECT_NE(GameObject::Find("Shipped garden"), nullptr);
}

TEST_F(PackTest, RefusedPacksAreDiscardedWithOneLogLineAndTheCachedCopyStays) {
    ASSERT_TRUE(ContentPacks::Install("garden", "1", Garden("1")));
    std::string good = Garden("2", "v2");
    std::string flipped = good;
    // Flips one bit near the end and keeps the length, so the size checks still pass and the
    // checksum has to catch it.
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x20);
    std::string outside = (fs::temp_directory_path() / "evil.json").generic_string();
    std::string badFormat = good;
    // The four letters of the magic come first, so index 4 is the first byte of the format number,
    // and the message reports it as 9.
    badFormat[4] = 9;

    struct Case {
        const char* what;
        std::string bytes;
        // The rows show the order of the limits: bytes in the archive, bytes in one file, number
        // of files. PackLimits{100, 1u << 20, 10} trips the first, PackLimits{1u << 20, 20, 10}
        // the second, and a last value of 1 refuses the pack's 2 files. Empty braces keep the
        // defaults.
        PackLimits limits;
        const char* expected;
    } cases[] = {
        {"parent escape",
         ContentPacks::BuildArchive("garden", "2", {{"../../evil.json", "{}"}}),
         {},
         "path '../../evil.json' leaves the pack"},
        {"hidden parent escape",
         ContentPacks::BuildArchive("garden", "2", {{"scenes/../../../evil.json", "{}"}}),
         {},
         "leaves the pack"},
        {"absolute path", ContentPacks::BuildArchive("garden", "2", {{outside, "{}"}}), {}, "leaves the pack"},
        {"backslash path", ContentPacks::BuildArchive("garden", "2", {{"..\\evil.json", "{}"}}), {}, "leaves the pack"},
        {"file and folder",
         ContentPacks::BuildArchive("garden", "2", {{"scenes", "x"}, {"scenes/A.json", "{}"}}),
         {},
         "scenes is both a file and a folder"},
        {"listed twice",
         ContentPacks::BuildArchive("garden", "2", {{"a.txt", "x"}, {"a.txt", "y"}}),
         {},
         "a.txt is listed twice"},
        {"archive over the limit", good, PackLimits{100, 1u << 20, 10}, "over the limit of 100"},
        {"file over the limit", good, PackLimits{1u << 20, 20, 10}, "over the limit of 20"},
        {"too many files", good, PackLimits{1u << 20, 1u << 20, 1}, "2 files, over the limit of 1"},
        {"cut short", good.substr(0, good.size() - 10), {}, "cut short inside"},
        {"checksum", flipped, {}, "is damaged (checksum)"},
        {"trailing bytes", good + "junk", {}, "4 unexpected bytes after the last file"},
        {"bad magic", "ZIPK" + good.substr(4), {}, "not a content pack"},
        {"unknown format", badFormat, {}, "pack format 9 is not supported"},
        {"empty", "", {}, "not a content pack"},
        {"index garbage", std::string("TWPK\x01\0\0\0\x05\0\0\0{{{{{", 17), {}, "index: line 1, column 2"},
        {"wrong version", Garden("3"), {}, "the archive is pack 'garden' version '3'"},
        {"wrong name", ContentPacks::BuildArchive("meadow", "2", GardenFiles()), {}, "is pack 'meadow'"},
    };
    // Every row tries to replace the good version 1 with a bad version 2. The name and version
    // passed to Install must agree with those inside the archive, which is why an intact version 3
    // is refused as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentPacks::SetLimits(c.limits);
        LogCapture log;
        EXPECT_FALSE(ContentPacks::Install("garden", "2", c.bytes));
        // Counted before the scene is loaded below, so anything logged by the load can't disturb
        // the count.
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "ContentPacks Install: pack 'garden' version '2' discarded: "));
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.expected));
        // Puts the default limits back before the old copy is checked, so a row's tiny limits
        // apply to its own install and nothing else.
        ContentPacks::SetLimits(PackLimits{});
        EXPECT_EQ(ContentPacks::CachedVersion("garden"), "1");
        // Loading the scene shows that the files of version 1 are still there and mounted, which
        // the version number alone wouldn't prove.
        EXPECT_EQ(LoadedBenchNote(), "v1");
    }
    EXPECT_FALSE(fs::exists(root_ / "data" / "evil.json"));
    EXPECT_FALSE(fs::exists(root_ / "evil.json"));
    // No refusal may leave a garden.incoming entry beside the good copy.
    EXPECT_FALSE(fs::exists(cache_ / "garden.incoming"));
}

TEST_F(PackTest, BadPackNamesAreRefused) {
    for (const char* name : {"", "../up", "a/b", "dots.are.out", "spaces are out"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        // The archive is built with the same bad name, so a mismatch between the two can't be the
        // reason for the refusal. A pack's name becomes a folder in the cache, so separators and
        // dots in it matter.
        EXPECT_FALSE(ContentPacks::Install(name, "1", ContentPacks::BuildArchive(name, "1", {})));
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "not a pack name"));
    }
}

TEST_F(PackTest, DamagedCacheIsRemovedWhenMounted) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each gets the
        // pack's own folder in the cache and spoils one thing there; the added space, for example,
        // leaves valid JSON, so just a check of the content can notice it.
        void (*damage)(const fs::path& packFolder);
        const char* expected;
    } cases[] = {
        {"file edited",
         [](const fs::path& p) { std::ofstream(p / "files" / "scenes" / "Garden.json", std::ios::app) << " "; },
         "scenes/Garden.json is damaged"},
        {"file deleted", [](const fs::path& p) { fs::remove(p / "files" / "templates" / "Garden" / "Bench.json"); },
         "templates/Garden/Bench.json is missing"},
        {"file added", [](const fs::path& p) { std::ofstream(p / "files" / "scenes" / "Extra.json") << "{}"; },
         "unexpected file scenes/Extra.json"},
        {"file swapped for a link",
         [](const fs::path& p) {
             fs::path f = p / "files" / "scenes" / "Garden.json";
             // The original bytes stay reachable through the link, so comparing content would find
             // nothing wrong; the link itself has to be noticed.
             fs::rename(f, p / "outside.json");
             fs::create_symlink(p / "outside.json", f);
         },
         "a symbolic link in the cache"},
        {"folder swapped for a link",
         [](const fs::path& p) {
             // The same with a whole folder: the files below it are unchanged, and just the folder
             // on the way to them is a link.
             fs::rename(p / "files" / "templates", p / "elsewhere");
             fs::create_directory_symlink(p / "elsewhere", p / "files" / "templates");
         },
         "a symbolic link in the cache"},
        {"index damaged", [](const fs::path& p) { std::ofstream(p / "pack.json") << "{\"name\": "; },
         "pack.json: line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Installed again on each pass, because the pass before ended with the cached pack
        // removed.
        ASSERT_TRUE(ContentPacks::Install("garden", "1", Garden("1")));
        c.damage(cache_ / "garden");
        LogCapture log;
        // Must still succeed: a damaged pack is dropped and logged, but doesn't stop the assets
        // from starting.
        ASSERT_TRUE(InitAssets({}, cache_));
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error,
                                   "ContentPacks Mount: cached pack 'garden' is damaged and was removed"));
        EXPECT_TRUE(log.ContainsAt(LogLevel::Error, c.expected));
        EXPECT_TRUE(ContentPacks::MountedNames().empty());
        EXPECT_FALSE(fs::exists(cache_ / "garden"));
        EXPECT_FALSE(SceneManager::SceneExists("Garden"));
    }
}

TEST_F(PackTest, InterruptedReplacementIsFinishedOnTheNextStart) {
    ASSERT_TRUE(ContentPacks::Install("garden", "1", Garden("1")));
    // As if the process died between the two renames of a replacement.
    fs::rename(cache_ / "garden", cache_ / "garden.old");
    ASSERT_TRUE(InitAssets({}, cache_));
    EXPECT_EQ(ContentPacks::CachedVersion("garden"), "1");
    EXPECT_EQ(LoadedBenchNote(), "v1");
}

TEST_F(PackTest, ArchiveRoundTripAndChecksum) {
    // The standard check value of CRC-32 for these nine digits, which ties the function to the
    // common variant and not just to itself.
    EXPECT_EQ(ContentPacks::Crc32("123456789"), 0xCBF43926u);
    // Covers a path with multi-byte characters, content that starts with a zero byte, and an empty
    // file. The length 3 must be given, since a string built from the bare literal would end at
    // that first zero and be empty.
    std::vector<PackFile> files = {{"resources/Sounds/7月25日(1).ogg", std::string("\0\1\2", 3)}, {"empty.txt", ""}};
    PackContents out;
    std::string err;
    ASSERT_TRUE(ContentPacks::ReadArchive(ContentPacks::BuildArchive("p", "7", files), PackLimits{}, out, err)) << err;
    EXPECT_EQ(out.name, "p");
    EXPECT_EQ(out.version, "7");
    // The entries are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(out.files.size(), 2u);
    EXPECT_EQ(out.files[0].path, files[0].path);
    EXPECT_EQ(out.files[0].bytes, files[0].bytes);
    EXPECT_EQ(out.files[1].bytes, "");
}

}  // namespace
}  // namespace tw::test
