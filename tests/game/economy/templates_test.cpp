// Every economy panel template: it opens as its panel, every reference setting is
// filled, and every label has both languages (or is one the code fills).
#include <gtest/gtest.h>

#include <functional>

#include "economy_stage.h"
#include "game/panels/language.h"

namespace tw::game {
namespace {

using Templates = EconomyStage;

// Visits the object itself first, then each child's subtree in order. The child count is read
// again on every pass, so the callback should not add or remove children.
void ForEach(GameObject& g, const std::function<void(GameObject&)>& fn) {
    fn(g);
    for (int i = 0; i < g.GetTransform().ChildCount(); ++i) ForEach(g.GetTransform().GetChild(i)->GetGameObject(), fn);
}

TEST_F(Templates, EveryPanelOpensWithItsReferencesAndBothLanguages) {
    for (const char* name : {"ShopPanel", "SkinShopPanel", "SignPanel", "TurnPanel", "GirdPanel", "HolidayGiftPanel",
                             "FDPanel", "FDYPanel", "GunShopPanel", "MsgPanel"}) {
        SCOPED_TRACE(name);
        BasePanel* p = ui().ShowPanel(std::string(name));
        ASSERT_NE(p, nullptr);
        Frames(2);
        EXPECT_TRUE(p->formTransForm.IsAlive());
        EXPECT_TRUE(p->closeWithScene) << "a menu panel closes when the menu goes";
        for (const FieldInfo* f : p->Type().AllFields()) {
            // Statics and fields that are no settings are left out, as is rectTransform, which may
            // stay unset.
            if (f->kind != FieldInfo::Setting || f->isStatic || f->name == "rectTransform") continue;
            const Json v = f->toJson(p);
            // An unset reference shows up as null in the JSON form. Adding a failure instead of
            // asserting lets one run report all gaps of a template.
            if (v.is_null()) ADD_FAILURE() << name << "." << f->name << " is not set";
            if (v.is_array())
                for (const Json& e : v)
                    if (e.is_null()) ADD_FAILURE() << name << "." << f->name << " has an empty entry";
        }
        // Counted so that a template without labels fails instead of passing the language checks
        // unseen.
        int labels = 0;
        ForEach(p->GetGameObject(), [&](GameObject& g) {
            if (auto* l = g.GetComponent<LanguageTextComponent>()) {
                ++labels;
                EXPECT_FALSE(l->ChineseText.empty()) << g.Name();
                EXPECT_FALSE(l->EnglishText.empty()) << g.Name();
            }
        });
        EXPECT_GE(labels, 1);
        ui().HidePanel(name);
        // Gives the closing panel time to go before the next one opens.
        Frames(60);
    }
}

}  // namespace
}  // namespace tw::game
