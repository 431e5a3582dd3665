// Widget state: slider and fill clamping, toggles and groups, input fields.
#include <cmath>

#include "ui_fixture.h"

namespace tw::test {
namespace {

// Drives sliders, images, toggles and input fields through their setters, through scene data and
// through pointer gestures, then checks the state they report and the callbacks they send. Scene
// data is imitated by looking a field up by name on the component's type and passing it JSON,
// which does not go through the setter. Gestures use screen coordinates on an 800 x 600 canvas, so
// a rectangle at offset (0, 0) is centred on (400, 300). Listeners append to vectors, which lets a
// test check the order and number of notifications as well as the final value.
class WidgetsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
    }
    Canvas* canvas = nullptr;
};

// One row: the range and whole-number flag to set up, the value to write and the value expected
// back.
struct SliderCase {
    const char* name;
    float min, max;
    bool whole;
    float write, want;
};

TEST_F(WidgetsTest, SliderValueIsClampedOnWrite) {
    // A NaN compares false with both bounds, so a plain comparison clamp could let it through;
    // here it must read as the minimum. In whole-number mode a half goes up: 2.5 gives 3.
    const SliderCase cases[] = {
        {"inside", 0, 10, false, 2.5f, 2.5f},
        {"below", 0, 10, false, -3, 0},
        {"above", 0, 10, false, 12, 10},
        {"not a number", 0, 10, false, std::nanf(""), 0},
        {"whole numbers round", 0, 10, true, 2.5f, 3},
        {"whole numbers round down", 0, 10, true, 7.4f, 7},
        {"whole numbers stay in a fractional range", 0.5f, 2.5f, true, 0.6f, 1},
        {"range given backwards", 10, 0, false, 11, 10},
    };
    for (const auto& c : cases) {
        Slider* s = GameObject::Create(c.name)->AddComponent<Slider>();
        // The range and the flag come before the value because the write is clamped against them;
        // a default slider tops out at 1, as the next test shows, and would cut 2.5 down.
        s->SetRange(c.min, c.max);
        s->SetWholeNumbers(c.whole);
        s->SetValue(c.write);
        EXPECT_FLOAT_EQ(s->Value(), c.want) << c.name;
    }
}

TEST_F(WidgetsTest, SliderNotifiesChangesOnlyAndClampsSceneValues) {
    // A detached object lets the field be written before Awake has run, as when a scene loads, so
    // the getter has to give a clamped value by itself.
    auto obj = GameObject::NewDetached("Slider");
    Slider* s = obj->AddComponent<Slider>();
    std::string err;
    ASSERT_TRUE(s->Type().FindField("value")->fromJson(s, Json::parse("7.5"), nullptr, err));
    EXPECT_FLOAT_EQ(s->Value(), 1.0f) << "reads clamped before Awake";
    World::Get().AddToActiveScene(std::move(obj));

    std::vector<float> seen;
    s->OnValueChanged().AddListener([&](float v) { seen.push_back(v); });
    s->SetValue(1.0f);  // already there after clamping
    s->SetValue(0.25f);
    s->SetValue(5.0f);
    s->SetValueWithoutNotify(0.5f);
    // Listeners get the clamped value, so writing 5.0 reports 1.0. The first write changes nothing
    // and the last one is silent, which leaves two entries.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_FLOAT_EQ(s->Value(), 0.5f);
}

TEST_F(WidgetsTest, SliderFollowsThePointerAndMovesFillAndHandle) {
    // A 200-unit track at the centre of the screen: x 300..500.
    RectTransform* track = MakeRect(&canvas->GetGameObject(), "Volume", {0, 0}, {200, 20});
    track->GetGameObject().AddComponent<Image>();
    // Both anchors sit on the track's left edge and the size is zero, so the fill has no width
    // until the slider moves its right anchor. The handle keeps its own width of 10 and moves by
    // its anchors.
    RectTransform* fill = MakeRect(&track->GetGameObject(), "Fill", {0, 0}, {0, 0}, {0, 0}, {0, 1});
    RectTransform* handle = MakeRect(&track->GetGameObject(), "Handle", {0, 0}, {10, 20}, {0, 0}, {0, 1});
    Slider* s = track->GetGameObject().AddComponent<Slider>();
    s->SetRange(0, 100);
    std::string err;
    ASSERT_TRUE(s->Type().FindField("fillRect")->fromJson(s, ObjectToJson(fill), nullptr, err));
    ASSERT_TRUE(s->Type().FindField("handleRect")->fromJson(s, ObjectToJson(handle), nullptr, err));

    // x = 350 is 50 units into the 200-unit track, a share of 0.25, which is 25 in the range
    // 0..100 and 0.25 as an anchor.
    Press({350, 300});
    EXPECT_FLOAT_EQ(s->Value(), 25.0f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(handle->AnchorMin().x, 0.25f);
    // (480 - 300) / 200 = 0.9, so the value is 90.
    MoveTo({480, 310});
    EXPECT_FLOAT_EQ(s->Value(), 90.0f);
    // x = 900 lies beyond the track and the screen, yet the slider pressed earlier still follows
    // the pointer.
    MoveTo({900, 310});
    EXPECT_FLOAT_EQ(s->Value(), 100.0f) << "dragging past the end stops at max";
    Release({900, 310});
    // At the maximum the fill's anchors span 0 to 1, so it is as wide as the whole track.
    EXPECT_FLOAT_EQ(fill->ScreenRect().width, 200.0f);
}

TEST_F(WidgetsTest, ImageFillAmountIsClamped) {
    const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {-0.5f, 0}, {1.5f, 1}, {std::nanf(""), 0}, {1, 1}};
    Image* img = GameObject::Create("Bar")->AddComponent<Image>();
    for (auto [write, want] : cases) {
        img->SetFillAmount(write);
        EXPECT_FLOAT_EQ(img->FillAmount(), want) << "wrote " << write;
    }
    // Scene data that writes the field directly reads clamped too.
    std::string err;
    ASSERT_TRUE(img->Type().FindField("fillAmount")->fromJson(img, Json::parse("3"), nullptr, err));
    EXPECT_FLOAT_EQ(img->FillAmount(), 1.0f);
    EXPECT_FALSE(img->Type().FindField("imageType")->fromJson(img, Json::parse("\"Round\""), nullptr, err));
    EXPECT_NE(err.find("Round"), std::string::npos) << "an unknown enum name is named in the error";
    EXPECT_EQ(img->GetImageType(), ImageType::Simple) << "and the old value stays";
}

TEST_F(WidgetsTest, ToggleGroupKeepsOneOn) {
    GameObject* groupObj = &MakeRect(&canvas->GetGameObject(), "Tabs", {0, 0}, {600, 100})->GetGameObject();
    ToggleGroup* group = groupObj->AddComponent<ToggleGroup>();
    std::vector<Toggle*> tabs;
    std::vector<Image*> checks;
    for (int i = 0; i < 3; ++i) {
        // The offsets -200, 0 and 200 from the centre put the tabs at x = 200, 400 and 600, which
        // is why a tap at (600, 300) hits the third.
        Image* img = MakeImage(groupObj, "Tab" + std::to_string(i), {-200.0f + 200.0f * float(i), 0}, {100, 100});
        Image* check = MakeImage(&img->GetGameObject(), "Check", {0, 0}, {10, 10});
        Toggle* t = img->GetGameObject().AddComponent<Toggle>();
        std::string err;
        t->Type().FindField("graphic")->fromJson(t, ObjectToJson(check), nullptr, err);
        // The state is set before the toggle joins the group, so the group only meets one toggle
        // that is on. Listeners are attached later, which keeps the set-up out of the recorded
        // changes.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        tabs.push_back(t);
        checks.push_back(check);
    }
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i)
        tabs[size_t(i)]->OnValueChanged().AddListener([&changes, i](bool on) {
            changes.push_back(std::to_string(i) + (on ? " on" : " off"));
        });
    Frame();

    Tap({600, 300});  // Tab2
    EXPECT_FALSE(tabs[0]->IsOn());
    EXPECT_TRUE(tabs[2]->IsOn());
    // The old tab reports off before the new one reports on, so a listener does not hear of two
    // tabs being on at once.
    EXPECT_EQ(changes, (std::vector<std::string>{"0 off", "2 on"}));
    // The check image's enabled flag follows the toggle's state.
    EXPECT_FALSE(checks[0]->Enabled());
    EXPECT_TRUE(checks[2]->Enabled());
    EXPECT_EQ(group->ActiveToggle(), tabs[2]);

    Tap({600, 300});
    EXPECT_TRUE(tabs[2]->IsOn()) << "the one that is on cannot be clicked off";
    group->SetAllowSwitchOff(true);
    Tap({600, 300});
    // Once switching off is allowed, the same tap clears the last toggle and the group has no
    // active one.
    EXPECT_EQ(group->ActiveToggle(), nullptr);
}

TEST_F(WidgetsTest, GroupLoadedWithTwoTogglesOnKeepsTheFirst) {
    GameObject* g = GameObject::Create("Group");
    ToggleGroup* group = g->AddComponent<ToggleGroup>();
    auto a = GameObject::NewDetached("A");
    auto b = GameObject::NewDetached("B");
    Toggle* ta = a->AddComponent<Toggle>();
    Toggle* tb = b->AddComponent<Toggle>();
    std::string err;
    // Neither toggle is switched off, so both arrive on. The group reference is written as scene
    // data while they are detached, which leaves the conflict to be settled once they are in the
    // scene.
    for (Toggle* t : {ta, tb})
        ASSERT_TRUE(t->Type().FindField("group")->fromJson(t, ObjectToJson(group), nullptr, err));
    // The order of adoption matters: A goes in before B, so A is the one that stays on.
    g->AdoptChild(std::move(a));
    g->AdoptChild(std::move(b));
    Frame();
    EXPECT_TRUE(ta->IsOn());
    EXPECT_FALSE(tb->IsOn());
}

TEST_F(WidgetsTest, CharacterLimitCountsCodePoints) {
    // A limit of 0 means no limit. The limit counts code points, not bytes: 2 keeps three bytes of
    // the accented word, and a cut by bytes would split the character.
    const struct {
        const char* text;
        int limit;
        const char* want;
    } cases[] = {
        {"hello", 3, "hel"},
        {"hello", 0, "hello"},
        {"h\xC3\xA9llo", 2, "h\xC3\xA9"},                             // é is two bytes, one code point
        {"\xF0\x9F\x90\xB6\xF0\x9F\x90\xB1", 1, "\xF0\x9F\x90\xB6"},  // four-byte code points
        {"ab", 5, "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(LimitCodePoints(c.text, c.limit), c.want) << c.text << " / " << c.limit;
}

TEST_F(WidgetsTest, InputFieldEditsWhileFocusedAndEndsWhenPressedElsewhere) {
    // The box covers x 300..500 and y 280..320, so a tap at (400, 300) lands on it and one at (20,
    // 20) misses.
    Image* box = MakeImage(&canvas->GetGameObject(), "Name", {0, 0}, {200, 40});
    Text* shown = MakeRect(&box->GetGameObject(), "Value", {0, 0}, {200, 40})->GetGameObject().AddComponent<Text>();
    Text* hint = MakeRect(&box->GetGameObject(), "Hint", {0, 0}, {200, 40})->GetGameObject().AddComponent<Text>();
    InputField* field = box->GetGameObject().AddComponent<InputField>();
    std::string err;
    field->Type().FindField("textComponent")->fromJson(field, ObjectToJson(shown), nullptr, err);
    field->Type().FindField("placeholder")->fromJson(field, ObjectToJson(hint), nullptr, err);
    field->SetCharacterLimit(4);
    std::vector<std::string> changed, ended;
    field->OnValueChanged().AddListener([&](std::string s) { changed.push_back(s); });
    field->OnEndEdit().AddListener([&](std::string s) { ended.push_back(s); });

    InputField::InsertText("ignored");
    EXPECT_EQ(field->GetText(), "") << "typing needs focus";
    Tap({400, 300});
    ASSERT_TRUE(field->IsFocused());
    InputField::InsertText("Re");
    // \"Re\" plus \"xy!\" is five characters against a limit of four, so only the last one is
    // dropped and the rest of the insertion is kept.
    InputField::InsertText("xy!");
    EXPECT_EQ(field->GetText(), "Rexy") << "cut at the limit";
    EXPECT_EQ(shown->GetText(), "Rexy");
    EXPECT_FALSE(hint->Enabled());
    InputField::DeleteBackward();
    // Each edit sends one notification with the text after the cut, and the text typed without
    // focus sent none.
    EXPECT_EQ(changed, (std::vector<std::string>{"Re", "Rexy", "Rex"}));
    Tap({20, 20});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Rex"});

    // The field has no focus at this point, yet the script's text is still cut to the limit and
    // still reported as a finished edit.
    field->SetTextFromScript("Bobby");
    EXPECT_EQ(field->GetText(), "Bobb");
    EXPECT_EQ(ended.back(), "Bobb") << "a script's typing ends the edit";
    field->SetTextFromScript("");
    EXPECT_TRUE(hint->Enabled()) << "the placeholder shows on empty text";
}

TEST_F(WidgetsTest, ReadOnlyOrNonInteractableFieldTakesNoFocus) {
    Image* box = MakeImage(&canvas->GetGameObject(), "Name", {0, 0}, {200, 40});
    InputField* field = box->GetGameObject().AddComponent<InputField>();
    std::string err;
    field->Type().FindField("readOnly")->fromJson(field, Json(true), nullptr, err);
    Tap({400, 300});
    EXPECT_FALSE(field->IsFocused());
    // Read-only is taken back first, so the second tap tests the non-interactable state alone.
    field->Type().FindField("readOnly")->fromJson(field, Json(false), nullptr, err);
    field->SetInteractable(false);
    Tap({400, 300});
    EXPECT_EQ(InputField::Focused(), nullptr);
}

}  // namespace
}  // namespace tw::test
