// The caches of clips and controllers: one asset per path with or without its file
// ending, kept until World::Reset, and one wording for a missing file, on real files.
#include "anim_fixture.h"

namespace tw::test {
namespace {

class AnimAssetCacheTest : public AnimTest {};

// One asset kind: its file, two versions of it, two spellings of its path, how to load
// it and a probe that tells the two versions apart.
struct Kind {
    const char* what;
    const char* file;        // below the asset folder
    const char* v1;          // contents at the first load
    const char* v2;          // contents written after it
    const char* plain;       // the path as code names it
    const char* withEnding;  // the same path with the file ending
    const void* (*load)(const std::string& path);
    float (*probe)(const std::string& path);  // 1 for v1, 2 for v2
};

const void* LoadClip(const std::string& p) { return Clips::Load(p).get(); }
float ClipLength(const std::string& p) { return Clips::Load(p)->length; }
const void* LoadController(const std::string& p) { return Controllers::Load(p).get(); }
float ControllerStates(const std::string& p) { return float(Controllers::Load(p)->states.size()); }

const Kind kKinds[] = {
    {"clip", "animations/Pets/Wag.json", R"({"length": 1})", R"({"length": 2})", "Pets/Wag", "Pets/Wag.json", &LoadClip,
     &ClipLength},
    {"controller", "animations/Pets/Dog.controller.json", R"({"states": [{"name": "A"}]})",
     R"({"states": [{"name": "A"}, {"name": "B"}]})", "Pets/Dog", "Pets/Dog.controller.json", &LoadController,
     &ControllerStates},
};

TEST_F(AnimAssetCacheTest, OneAssetPerPathWithOrWithoutItsEndingUntilReset) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        World::Reset();
        Write(k.file, k.v1);
        const void* first = k.load(k.plain);
        EXPECT_EQ(k.load(k.withEnding), first) << "the ending names the same asset";
        Write(k.file, k.v2);
        EXPECT_EQ(k.probe(k.plain), 1.0f) << "a cached asset does not read its file again";
        World::Reset();
        EXPECT_EQ(k.probe(k.withEnding), 2.0f) << "after a reset the file is read anew";
    }
}

TEST_F(AnimAssetCacheTest, AMissingFileIsLoggedOnceInTheWordsOfItsKind) {
    struct Case {
        const char* what;
        void (*load)();
        const char* line;
    };
    const Case cases[] = {
        {"clip", [] { Clips::Load("Nowhere/Run"); },
         "Animation clip 'Nowhere/Run': no file animations/Nowhere/Run.json along the asset path; using an empty clip"},
        {"controller", [] { Controllers::Load("Nowhere/Dog.controller.json"); },
         "Animator controller 'Nowhere/Dog.controller.json': no file animations/Nowhere/Dog.controller.json along "
         "the asset path; the animator stays still"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        LogCapture log;
        c.load();
        c.load();
        EXPECT_EQ(log.Count(c.line), 1);
        EXPECT_EQ(log.Entries().size(), 1u);
    }
}

}  // namespace
}  // namespace tw::test
