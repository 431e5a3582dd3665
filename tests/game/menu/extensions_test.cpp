// Display names, child search and dressing a pet through its wear points.
#include <gtest/gtest.h>

#include "game/menu/game_extensions.h"
#include "menu_stage.h"

namespace tw::game::test {
namespace {

TEST(MenuSpaceBeforeCapitals, EachMatchIsOneCharacterTestedOnTheOriginalText) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"TopHat", "Top hat"},
        {"Sunglasses2x", "Sunglasses 2x"},
        {"BaseballCap", "Baseball cap"},
        {"PinkCatGlasses", "Pink cat glasses"},
        {"none", "none"},  // lower case: unchanged
        {"goggles", "goggles"},
        {"Goggles", "Goggles"},  // the first capital has nothing before it
        {"ABCDef", "ABC def"},   // a capital run splits only before its last letter
        {"TV", "TV"},
        {"Hat12", "Hat 12"},       // a digit after a digit is no match
        {"12Hat", "12 hat"},       // no digit match at the start; the capital splits
        {"Hat2", "Hat2"},          // a digit needs a character after it
        {"Hat 2x", "Hat  2x"},     // a blank is a non-digit too
        {"Cap\nHat", "Cap\nHat"},  // "any character" excludes the line break
        {"a\n5b", "a\n 5b"},       // ...but a line break is a non-digit
        {"小狗Hat", "小狗 hat"},   // a multi-byte character counts as one character
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GameExtensions::SpaceBeforeCapitals(c.in), c.out) << "input: " << c.in;
}

class MenuExtensions : public MenuStage {};

TEST_F(MenuExtensions, FindChildByNameIsDepthFirstFromTheObjectItselfAndSeesInactiveChildren) {
    GameObject* root = Obj("Point");
    GameObject* a = Obj("A", &root->GetTransform());
    GameObject* deep = Obj("Point", &a->GetTransform(), false);
    Obj("Point", &root->GetTransform());
    EXPECT_EQ(GameExtensions::FindChildByName(root->GetTransform(), "Point"), &root->GetTransform());
    EXPECT_EQ(GameExtensions::FindChildByName(a->GetTransform(), "Point"), &deep->GetTransform())
        << "inactive children count";
    EXPECT_EQ(GameExtensions::FindChildByName(root->GetTransform(), "Missing"), nullptr);

    root->GetTransform().SetLocalPosition({1, 2, 3});
    root->GetTransform().SetLocalScale({2, 2, 2});
    root->GetTransform().SetLocalEulerAngles({0, 90, 0});
    GameExtensions::ResetTransformation(root->GetTransform());
    EXPECT_EQ(root->GetTransform().LocalPosition(), glm::vec3(0));
    EXPECT_EQ(root->GetTransform().LocalScale(), glm::vec3(1));
    EXPECT_NEAR(glm::angle(root->GetTransform().LocalRotation()), 0.0f, 1e-6f);
}

TEST_F(MenuExtensions, WearItemsPutsEachKindOnItsPointWithItsRatioAndLeavesUntaggedItemsAlone) {
    GameObject* stage = Obj("Stage");
    GameObject* pet = MakePet(kPets[0], stage->GetTransform(), 0);
    auto* w = pet->FindChildByName("WearItems")->GetComponent<WearItems>();
    w->WearHatPoint = pet->FindChildByName("HatPoint");
    w->WearGlassesPoint = pet->FindChildByName("GlassesPoint");
    w->WearMoustachePoint = pet->FindChildByName("MoustachePoint");
    struct Case {
        const char* tag;
        const char* point;
        float scale;
        const Ref<GameObject>* current;
    };
    const Case cases[] = {
        {"WearItemHat", "HatPoint", 1.5f, &WearItems::CurrentHat},
        {"WearItemGlasses", "GlassesPoint", 0.8f, &WearItems::CurrentGlasses},
        {"WearItemMoustache", "MoustachePoint", 0.5f, &WearItems::CurrentMoustache},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        GameObject* item = Obj(std::string("Item") + c.tag);
        item->SetTag(c.tag);
        item->GetTransform().SetLocalPosition({4, 5, 6});
        item->GetTransform().SetLocalEulerAngles({10, 20, 30});
        w->StartMenuWearItem(item);
        EXPECT_EQ(item->Parent()->Name(), c.point);
        EXPECT_EQ(item->GetTransform().LocalPosition(), glm::vec3(0));
        EXPECT_EQ(item->GetTransform().LocalScale(), glm::vec3(c.scale));
        EXPECT_NEAR(glm::angle(item->GetTransform().LocalRotation()), 0.0f, 1e-6f);
        EXPECT_EQ(c.current->Get(), item);
        EXPECT_TRUE(log.Contains(std::string("WearItem Item") + c.tag));
    }
    GameObject* plain = Obj("Plain");
    plain->GetTransform().SetLocalPosition({4, 5, 6});
    w->StartMenuWearItem(plain);
    EXPECT_EQ(plain->Parent(), nullptr);
    EXPECT_EQ(plain->GetTransform().LocalPosition(), glm::vec3(4, 5, 6));

    // A pet whose point is missing: the item stays put, with a warning.
    w->WearHatPoint.Reset();
    GameObject* hat = Obj("LooseHat");
    hat->SetTag("WearItemHat");
    w->StartMenuWearItem(hat);
    EXPECT_EQ(hat->Parent(), nullptr);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "no wear point for LooseHat"));
}

}  // namespace
}  // namespace tw::game::test
