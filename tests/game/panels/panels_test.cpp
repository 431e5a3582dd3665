// The panel manager on the shipped templates: created once, registered under the class
// name, destroyed after the closing animation even at time scale 0; the cues the two
// common panels send; the language switch; the sound player's exact-1.0 rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/texture2d.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/panels/bk_music.h"
#include "game/panels/common_panels.h"
#include "game/panels/language.h"
#include "game/panels/ui_manager.h"
#include "game/services/channel_bridge.h"
#include "game/services/host_protocols.h"
#include "game/state/wallet.h"
#include "panel_stage.h"

namespace tw::game {
namespace {

using Panels = PanelStage;

// The panel must close on unscaled time, since a paused game would otherwise never get rid of it.
TEST_F(Panels, APanelIsCreatedOnceAndGoesAfterItsClosingAnimationEvenWhenPaused) {
    auto& ui = UIManager::instance();
    TipsPanel* a = ui.ShowPanel<TipsPanel>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ui.GetPanel<TipsPanel>(), a);
    EXPECT_EQ(ui.panelDic.count("TipsPanel"), 1u);
    EXPECT_FALSE(a->LoopState().started) << "returned before its Init runs";
    EXPECT_EQ(ui.ShowPanel<TipsPanel>(), a) << "a second show returns the same panel";
    Frames(2);
    // A Ref turns false when its object is destroyed, while the raw pointer a would just dangle.
    Ref<TipsPanel> ref(a);
    // Scale 0 stops scaled time, so only an animation on unscaled time can still finish.
    Time::SetTimeScale(0);
    ui.HidePanel<TipsPanel>();
    // Ten frames of 1/60 s are about 0.17 s, well inside the 0.5 s closing animation.
    Frames(10);
    // Showing the panel now returns the closing one and does not rescue it: the Ref still goes
    // false below.
    EXPECT_EQ(ui.ShowPanel<TipsPanel>(), a) << "still registered while it closes";
    // With the ten frames before, 50 frames or about 0.83 s have passed since the hide.
    Frames(40);  // past the 0.5 s closing animation, on unscaled time
    EXPECT_FALSE(ref);
    EXPECT_EQ(ui.GetPanel<TipsPanel>(), nullptr);
    TipsPanel* b = ui.ShowPanel<TipsPanel>();
    EXPECT_NE(b, nullptr);
    // Compared as Refs, because a new panel may be given the address of the destroyed one and raw
    // pointers could then look equal.
    EXPECT_NE(Ref<TipsPanel>(b), ref);
}

// Two different failures: a name that is no panel type, and BasePanel, which gets past that check
// but has no template to build from.
TEST_F(Panels, UnknownPanelsLogOnceAndGiveNothing) {
    LogCapture log;
    EXPECT_EQ(UIManager::instance().ShowPanel("NoSuchPanel"), nullptr);
    EXPECT_EQ(UIManager::instance().ShowPanel("NoSuchPanel"), nullptr);
    // Two calls failed above, yet the message is counted once.
    EXPECT_EQ(log.Count("NoSuchPanel is not a panel type"), 1);
    EXPECT_EQ(UIManager::instance().ShowPanel("BasePanel"), nullptr);
    EXPECT_TRUE(log.Contains("no template UI/BasePanel"));
}

TEST_F(Panels, TheLanguageIsAppliedOnceASceneLoadsHoweverOftenTheGameRestarted) {
    // A restart drops the objects without their OnDestroy; the manager's scene-loaded
    // hook must go with the reset, or every restart would add one more call per load.
    SceneManager::SetExtraSceneCheck([](const std::string& n) { return n == "Empty"; });
    // The builder reports success without adding objects, so the loaded scene is empty. Tear-down
    // clears both scene callbacks.
    SceneManager::SetBuilder([](const std::string&, std::vector<std::unique_ptr<GameObject>>&, std::string&) {
        return true;
    });
    // If hooks outlived the reset, the count would grow with the rounds, up to four in the last
    // one.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        World::Reset();
        GameObject::Create("LanguageManager")->AddComponent<LanguageManager>();
        // Lets the component start before the capture opens, so the count below covers the scene
        // load alone.
        Frames(1);
        LogCapture log;
        SceneManager::LoadScene("Empty");
        Frames(1);
        EXPECT_EQ(log.Count("LanguageManager ChangLanguge"), 1);
    }
}

// No frame runs between a show or hide and its check, so the cue has to be sent within the call
// itself.
TEST_F(Panels, CommonPanelsSendTheirCues) {
    auto& ui = UIManager::instance();
    // Drops what was recorded earlier, so the cue can only come from the show that follows.
    host->ClearSent();
    ui.ShowPanel<TipsPanel>();
    EXPECT_TRUE(host->WasSent("ADShowNative", "101")) << "the notice opens with AdCom";
    ui.ShowPanel<BrawnPanel>();
    Frames(2);
    // Cleared again after the panel has opened, so 106 must come from the hide and not from the
    // opening.
    host->ClearSent();
    ui.HidePanel<BrawnPanel>();
    EXPECT_TRUE(host->WasSent("ADShowNative", "106")) << "the stamina offer closes with AdHome";
}

// OnFree only sends the request. The reward and the alert follow once the bridge is polled in a
// later frame, which is why the stamina is read after Frames.
TEST_F(Panels, StaminaOfferGivesTwoOnAWatchedVideo) {
    // The alerts are compared with their English wording.
    LanguageManager::mLanguage = Language::English;
    GameObject::Create("receiver")->AddComponent<ClientIdeMessage>();
    Frames(1);
    auto& b = BrawnManager::instance();
    // Starting from zero makes the 2 read below exactly the reward of one video.
    b.SetBrawns(0);
    BrawnPanel* p = UIManager::instance().ShowPanel<BrawnPanel>();
    Frames(2);
    p->OnFree();
    EXPECT_TRUE(host->WasSent("TestADShowVideo", "Brawns"));
    Frames(2);
    EXPECT_EQ(b.Brawns(), 2);
    EXPECT_TRUE(host->WasSent("ADShowAlert", "Congratulations on successfully get 2 brawns!"));
    // From here the host answers that the video was not watched, so the stamina must stay at 2 and
    // the other alert must appear.
    host->SetVideoAnswer(false);
    UIManager::instance().ShowPanel<BrawnPanel>()->OnFree();
    Frames(2);
    EXPECT_EQ(b.Brawns(), 2);
    EXPECT_TRUE(host->WasSent("ADShowAlert", "Failed to collect brawns!"));
}

TEST_F(Panels, TipsPanelShowsTheCountAndRunsItsActionOnCollect) {
    TipsPanel* t = UIManager::instance().ShowPanel<TipsPanel>();
    Frames(2);
    int got = 0;
    // The arguments are the type, the count and the action: type 2 selects the Brawns icon and 35
    // becomes the text.
    t->UpdateContext(2, 35, [&] { ++got; });
    EXPECT_EQ(t->countText->GetText(), "35");
    EXPECT_EQ(t->image->Sprite(), "UI/Icons/Brawns");
    // Both actions raise the same counter, so the 1 checked after OnGet also shows that this call
    // replaced the earlier action instead of adding to it.
    t->UpdateContext(9, 1, [&] { ++got; });
    EXPECT_EQ(t->image->Sprite(), "UI/Icons/Coins") << "unknown types show the first sprite";
    t->OnGet();
    EXPECT_EQ(got, 1);
}

TEST_F(Panels, LanguageFollowsTheDeviceAndTextsTakeLineBreaks) {
    struct Case {
        const char* tag;
        Language l;
    };
    // Traditional and simplified tags, with hyphen or underscore, all give Chinese; another
    // language such as Japanese falls back to English.
    const Case cases[] = {{"zh-TW", Language::Chinese},
                          {"zh_Hant_HK", Language::Chinese},
                          {"zh-CN", Language::Chinese},
                          {"ja-JP", Language::English},
                          {"en-US", Language::English}};
    for (const Case& c : cases) {
        Application::SetSystemLanguage(c.tag);
        EXPECT_EQ(LanguageManager::FromSystem(), c.l) << c.tag;
    }
    Application::SetSystemLanguage("zh-CN");
    auto* g = GameObject::Create("label");
    auto* text = g->AddComponent<Text>();
    // Held as a raw pointer so that its texts can be filled in before Attach, which enables the
    // component and applies the wording at once. Attach takes the ownership back.
    auto* lt = std::make_unique<LanguageTextComponent>().release();
    lt->ChineseText = "对";
    // The literal holds a star and then a backslash followed by the letter n. Both are turned into
    // real line breaks, giving three lines.
    lt->EnglishText = "one*two\\nthree";
    LanguageManager::mLanguage = Language::Chinese;
    g->Attach(std::unique_ptr<Component>(lt));
    EXPECT_EQ(text->GetText(), "确定") << "old wordings are replaced on enable";
    LanguageManager::SetLanguage(Language::English);
    EXPECT_EQ(text->GetText(), "one\ntwo\nthree");
    // The switch has to reach inactive objects as well, or a hidden label would come back in the
    // old language.
    g->SetActive(false);
    LanguageManager::SetLanguage(Language::Chinese);
    EXPECT_EQ(text->GetText(), "确定") << "inactive components are switched too";
}

TEST_F(Panels, OnlyExactlyOneCountsAsOn) {
    struct Case {
        float value;
        bool on;
    };
    // 0.99 and 1.01 lie just to either side of 1 and both read as off, so the rule is neither a
    // threshold nor a rounding.
    for (const Case& c : {Case{1.0f, true}, Case{0.99f, false}, Case{0.0f, false}, Case{1.01f, false}}) {
        BKMusic::SetMusicValue(c.value);
        BKMusic::SetSoundValue(c.value);
        EXPECT_EQ(BKMusic::MusicOn(), c.on) << c.value;
        EXPECT_EQ(BKMusic::SoundOn(), c.on) << c.value;
    }
    // The last stored value was 1.01, which reads as off, so the true below can only come from the
    // default.
    Prefs::Store().DeleteAll();
    EXPECT_TRUE(BKMusic::MusicOn()) << "absent reads as 1";
    BKMusic::PlaySound("Sounds/Button");
    GameObject* temp = GameObject::Find("SoundTempObj");
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->Tag(), "TempSounds");
    // 70 frames of 1/60 s are about 1.17 s, past the one second the temporary object lives.
    Frames(70);
    EXPECT_EQ(GameObject::Find("SoundTempObj"), nullptr) << "gone after a second";
}

// Every picture a panel template names is a resource that loads (a missing one draws as
// a white square), and the standing HUD goes on the canvas under the scene's while
// pop-ups go on the one above.
TEST_F(Panels, EveryPanelPictureLoadsAndTheHudLiesUnderTheScene) {
    namespace fs = std::filesystem;
    // Counted so that the test cannot pass by finding no templates at all.
    int pictures = 0;
    for (const auto& root : Assets::SearchFolders()) {
        const fs::path folder = root / "resources" / "UI";
        // A search folder need not contain UI templates.
        if (!fs::is_directory(folder)) continue;
        for (const auto& file : fs::directory_iterator(folder)) {
            if (file.path().extension() != ".json") continue;
            const std::string name = "UI/" + file.path().stem().string();
            const GameObject* tmpl = Resources::LoadTemplate(name);
            ASSERT_NE(tmpl, nullptr) << name;
            // An explicit stack walks the whole template tree. The pointers are borrowed from the
            // template, which keeps owning its children.
            std::vector<const GameObject*> todo{tmpl};
            while (!todo.empty()) {
                const GameObject* g = todo.back();
                todo.pop_back();
                for (const auto& c : g->Children()) todo.push_back(c.get());
                std::vector<std::string> sprites;
                // An Image without a sprite name has nothing to load and is left out.
                if (const auto* i = g->GetComponent<Image>(); i && !i->Sprite().empty()) sprites.push_back(i->Sprite());
                // This panel also holds a list of sprites that UpdateContext picks from, so
                // looking at the Image components alone would miss them.
                if (const auto* t = g->GetComponent<TipsPanel>())
                    sprites.insert(sprites.end(), t->sprites.begin(), t->sprites.end());
                for (const std::string& sprite : sprites) {
                    ++pictures;
                    EXPECT_NE(Texture2D::Load(sprite), nullptr)
                        << "as the renderer loads it: " << name << ": " << g->Name() << " " << sprite;
                }
            }
        }
    }
    EXPECT_GT(pictures, 3);

    auto& ui = UIManager::instance();
    BasePanel* hud = ui.ShowPanel("MainPanel");
    BasePanel* popup = ui.ShowPanel<TipsPanel>();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(popup, nullptr);
    // The panel's direct parent is the object that carries the canvas, so its sorting order
    // decides what the panel is drawn over.
    const Canvas* under = hud->GetTransform().Parent()->GetGameObject().GetComponent<Canvas>();
    const Canvas* over = popup->GetTransform().Parent()->GetGameObject().GetComponent<Canvas>();
    ASSERT_NE(under, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_LT(under->SortingOrder(), 0) << "under a scene canvas of order 0";
    EXPECT_GT(over->SortingOrder(), 0) << "over a scene canvas of order 0";
}

}  // namespace
}  // namespace tw::game
