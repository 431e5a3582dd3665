/*
 * Turns pointer and text input into widget state, visuals and bound event calls. Runtime changes
 * of a toggle, slider or input field go through that class's Apply, which stores the value,
 * refreshes the visuals and then invokes the event, so a handler sees the new state. Start and
 * Awake settle loaded values without events. Clicks, presses and drags act only on an interactable
 * widget, while the value setters do not check that. Keyboard focus is one reference shared by all
 * input fields, so at most one field is being edited.
 */
#include "engine/ui/widgets.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/input/pointer_event.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tw {

TW_REGISTER_ENUM(SliderDirection, {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});

TW_REGISTER(Selectable) {
    t.Field("interactable", &Selectable::interactable_);
    t.Field("targetGraphic", &Selectable::targetGraphic_);
    t.Field("normalColor", &Selectable::normalColor_);
    t.Field("highlightedColor", &Selectable::highlightedColor_);
    t.Field("pressedColor", &Selectable::pressedColor_);
    t.Field("disabledColor", &Selectable::disabledColor_);
    t.Op("SetInteractable", &Selectable::SetInteractable);
}

TW_REGISTER(Button) {
    t.Field("onClick", &Button::onClick_);
    t.Op("Click", &Button::Click);
}

TW_REGISTER(ToggleGroup) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff_); }

TW_REGISTER(Toggle) {
    t.Field("isOn", &Toggle::isOn_);
    t.Field("group", &Toggle::group_);
    t.Field("graphic", &Toggle::graphic_);
    t.Field("onValueChanged", &Toggle::onValueChanged_);
    t.Op("SetIsOn", &Toggle::SetIsOn);
}

// The fields bind the members directly, so loaded data does not pass through Clamped; Awake and
// Value() bring it into range.
TW_REGISTER(Slider) {
    t.Field("minValue", &Slider::minValue_);
    t.Field("maxValue", &Slider::maxValue_);
    t.Field("wholeNumbers", &Slider::wholeNumbers_);
    t.Field("value", &Slider::value_);
    t.Field("direction", &Slider::direction_);
    t.Field("fillRect", &Slider::fillRect_);
    t.Field("handleRect", &Slider::handleRect_);
    t.Field("onValueChanged", &Slider::onValueChanged_);
    t.Op("SetValue", &Slider::SetValue);
}

TW_REGISTER(InputField) {
    t.Field("text", &InputField::text_);
    t.Field("characterLimit", &InputField::characterLimit_);
    t.Field("textComponent", &InputField::textComponent_);
    t.Field("placeholder", &InputField::placeholder_);
    t.Field("readOnly", &InputField::readOnly_);
    t.Field("onValueChanged", &InputField::onValueChanged_);
    t.Field("onEndEdit", &InputField::onEndEdit_);
    t.Op("SetText", &InputField::SetText);
    t.Op("SetTextFromScript", &InputField::SetTextFromScript);
}

namespace {
Ref<InputField> gFocused;
// Initialised for its side effect: it registers a handler that drops the focus on a world reset,
// so focus does not carry over into the next world.
const bool kResetRegistered = [] {
    World::AddResetHandler([] { gFocused.Reset(); });
    return true;
}();

std::string PathOf(const GameObject& g) {
    std::string path = g.Name();
    // Walks up to the root, putting each parent's name in front.
    for (const GameObject* p = g.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}
}  // namespace

// ------------------------------------------------------------------ Selectable
bool Selectable::IsInteractable() const {
    // The null test on gameObject_ has to come before the two tests that dereference it.
    return interactable_ && Enabled() && gameObject_ && gameObject_->ActiveInHierarchy() &&
           CanvasGroup::InteractableAt(*gameObject_);
}

Graphic* Selectable::TargetGraphic() const { return targetGraphic_.Get(); }

Color Selectable::CurrentTint() const {
    // The order sets the priority: a widget disabled in mid-press shows the disabled colour at
    // once, and a pressed one that is also hovered shows the pressed colour.
    if (!IsInteractable()) return disabledColor_;
    if (pressed_) return pressedColor_;
    if (hovered_) return highlightedColor_;
    return normalColor_;
}

// A press counts only if the widget is interactable at that moment. Hover is recorded regardless,
// so a widget that becomes interactable under a resting pointer is highlighted straight away.
void Selectable::OnPointerDown(PointerEvent&) { pressed_ = IsInteractable(); }
void Selectable::OnPointerUp(PointerEvent&) { pressed_ = false; }
void Selectable::OnPointerEnter(PointerEvent&) { hovered_ = true; }
void Selectable::OnPointerExit(PointerEvent&) { hovered_ = false; }
// Cleared so that a widget enabled again later does not come back looking hovered or pressed.
void Selectable::OnDisable() { hovered_ = pressed_ = false; }

std::string Selectable::Describe(const char* event) const {
    return Type().name + " " + event + (gameObject_ ? " on " + PathOf(*gameObject_) : "");
}

// ------------------------------------------------------------------ Button
void Button::Click() {
    if (!IsInteractable()) return;
    onClick_.Invoke(Describe("onClick"));
}

void Button::OnPointerClick(PointerEvent&) { Click(); }

// ------------------------------------------------------------------ ToggleGroup, Toggle
std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    // Membership lives in each toggle's group reference and is looked up by scanning the world on
    // every call, so joining or leaving needs no bookkeeping here, but each call costs a full
    // search.
    for (Toggle* t : World::Get().FindAll<Toggle>(true))
        if (t->Group() == this) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : Toggles())
        if (t->IsOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    if (!allowSwitchOff_) return;
    for (Toggle* t : Toggles()) t->SetIsOn(false);
}

// Called by a toggle that is already on. Switching the others off cannot recurse back here,
// because Apply informs the group only when a toggle goes on.
void ToggleGroup::NotifyOn(Toggle& on) {
    for (Toggle* t : Toggles())
        if (t != &on && t->IsOn()) t->Apply(false, true);
}

ToggleGroup* Toggle::Group() const { return group_.Get(); }

void Toggle::SetGroup(ToggleGroup* g) {
    group_ = g;
    if (g && isOn_) {
        Toggle* first = g->ActiveToggle();
        if (first && first != this) g->NotifyOn(*this);
    }
}

void Toggle::SetIsOn(bool on) { Apply(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::Apply(bool on, bool notify) {
    // An unchanged state does nothing, so repeated calls send no repeated events.
    if (isOn_ == on) return;
    // Stored before the group is told, so handlers of the other toggles already see the new state.
    // With A on and B clicked, B is set, then A goes off and runs its event, then B runs its own.
    isOn_ = on;
    UpdateGraphic();
    if (on)
        if (ToggleGroup* g = Group()) g->NotifyOn(*this);
    if (notify) onValueChanged_.Invoke(Describe("onValueChanged"), on);
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

// Writes isOn_ directly, so no event runs. If A and B of one group are both loaded on,
// ActiveToggle returns A whichever starts first, and B goes off.
void Toggle::Start() {
    // Scene data may switch several toggles of one group on: the first one keeps it.
    if (ToggleGroup* g = Group(); g && isOn_ && g->ActiveToggle() != this) isOn_ = false;
    UpdateGraphic();
}

void Toggle::OnPointerClick(PointerEvent&) {
    if (!IsInteractable()) return;
    ToggleGroup* g = Group();
    // Clicking the toggle that is on would leave the group with none. This limits clicks only;
    // SetIsOn(false) from code still works.
    if (isOn_ && g && !g->AllowSwitchOff()) return;
    SetIsOn(!isOn_);
}

// ------------------------------------------------------------------ Slider
float Slider::Clamped(float v) const {
    // The bounds may be given in either order: minValue 10 with maxValue 0 acts as the range
    // 0..10.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    // NaN fails every comparison and could slip through a clamp, so it becomes the lower bound.
    if (std::isnan(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    // Rounding can leave the range, hence the second clamp to the whole numbers inside it: in
    // 0.5..3.5, the value 3.5 rounds to 4 and comes back to 3.
    if (wholeNumbers_) v = Mathf::Clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

float Slider::Value() const { return Clamped(value_); }
void Slider::SetValue(float v) { Apply(v, true); }
void Slider::SetValueWithoutNotify(float v) { Apply(v, false); }

void Slider::Apply(float v, bool notify) {
    float old = value_;
    value_ = Clamped(v);
    // Runs even when the value stays the same, because the range may have changed: 5 in 0..10 puts
    // the fill at 0.5, in 0..20 at 0.25, and no event is sent.
    UpdateVisuals();
    if (notify && value_ != old) onValueChanged_.Invoke(Describe("onValueChanged"), value_);
}

void Slider::SetRange(float min, float max) {
    minValue_ = min;
    maxValue_ = max;
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    SetValue(value_);
}

float Slider::NormalizedValue() const {
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    return Mathf::InverseLerp(lo, hi, Value());
}

void Slider::SetNormalizedValue(float n) {
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    // In the range 10..20, n = 0.25 gives 12.5, which SetValue rounds to 13 when wholeNumbers is
    // on.
    SetValue(Mathf::LerpUnclamped(lo, hi, std::isnan(n) ? 0.0f : Mathf::Clamp01(n)));
}

void Slider::Awake() {
    value_ = Clamped(value_);
    UpdateVisuals();
}

void Slider::OnPointerDown(PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEvent& e) {
    // Tested on every drag event, so disabling the slider during a drag stops it from following
    // the pointer.
    if (IsInteractable()) SetFromPointer(e.position);
}

namespace {
bool Vertical(SliderDirection d) { return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom; }
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
RectTransform* ParentRectOf(const Ref<RectTransform>& r) {
    RectTransform* rt = r.Get();
    return rt ? rt->ParentRect() : nullptr;
}
}  // namespace

void Slider::SetFromPointer(glm::vec2 screen) {
    RectTransform* area = ParentRectOf(handleRect_);
    if (!area) area = ParentRectOf(fillRect_);
    if (!area) area = RectOf(GetGameObject());
    if (!area) return;
    Rect r = area->ScreenRect();
    int axis = Vertical(direction_) ? 1 : 0;
    float extent = r.Size()[axis];
    // An area without extent cannot map a position; the value stays and a division by zero is
    // avoided.
    if (extent <= 0.0f) return;
    // With an area from 100 to 300, a pointer at 150 gives n = 0.25; a reversed direction turns
    // that into 0.75.
    float n = Mathf::Clamp01((screen[axis] - r.Min()[axis]) / extent);
    SetNormalizedValue(Reversed(direction_) ? 1.0f - n : n);
}

// Shows the value through anchors, so the fill and handle scale with their parent. Only the
// slider's axis is changed. At n = 0.25 the fill spans 0..0.25, or 0.75..1 when reversed, and the
// handle sits at 0.25 or 0.75, matching the mapping in SetFromPointer.
void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    int axis = Vertical(direction_) ? 1 : 0;
    bool rev = Reversed(direction_);
    if (RectTransform* fill = fillRect_.Get()) {
        glm::vec2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
        lo[axis] = rev ? 1.0f - n : 0.0f;
        hi[axis] = rev ? 1.0f : n;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect_.Get()) {
        glm::vec2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
        lo[axis] = hi[axis] = rev ? 1.0f - n : n;
        handle->SetAnchors(lo, hi);
    }
}

// ------------------------------------------------------------------ InputField
std::string LimitCodePoints(const std::string& text, int limit) {
    if (limit <= 0) return text;
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the top bits 10, so any other byte starts a code point.
        // Cutting where the first surplus one starts keeps the text whole: "aéb" with limit 2
        // keeps three bytes, "aé".
        bool lead = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (lead && ++count > limit) return text.substr(0, i);
    }
    return text;
}

void InputField::SetText(std::string t) { Apply(std::move(t), true); }
void InputField::SetTextWithoutNotify(std::string t) { Apply(std::move(t), false); }

void InputField::SetTextFromScript(std::string t) {
    SetText(std::move(t));
    // Focus is dropped directly, not through DeactivateInputField, which would run onEndEdit a
    // second time. The event below runs even if the field had no focus or the text did not change.
    if (IsFocused()) gFocused.Reset();
    onEndEdit_.Invoke(Describe("onEndEdit"), text_);
}

void InputField::Apply(std::string t, bool notify) {
    t = LimitCodePoints(t, characterLimit_);
    // Compared after the cut, so typing into a full field sends no event: with limit 3, "abc" plus
    // "d" is "abc" again.
    if (t == text_) return;
    text_ = std::move(t);
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(Describe("onValueChanged"), text_);
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    SetText(text_);
}

bool InputField::IsFocused() const { return gFocused.Get() == this; }

void InputField::ActivateInputField() {
    if (!IsInteractable() || readOnly_ || IsFocused()) return;
    // The old field must end its edit before focus moves, since DeactivateInputField returns at
    // once for a field without focus.
    if (InputField* other = Focused()) other->DeactivateInputField();
    gFocused = this;
}

void InputField::DeactivateInputField() {
    if (!IsFocused()) return;
    // Cleared before the event, so a handler sees the edit as finished and a nested deactivation
    // does not run onEndEdit again.
    gFocused.Reset();
    onEndEdit_.Invoke(Describe("onEndEdit"), text_);
}

InputField* InputField::Focused() {
    InputField* f = gFocused.Get();
    // A field waiting to be destroyed counts as no focus, so typing does not reach it.
    return f && !f->IsPendingDestroy() ? f : nullptr;
}

void InputField::InsertText(const std::string& typed) {
    if (InputField* f = Focused()) f->SetText(f->text_ + typed);
}

void InputField::DeleteBackward() {
    InputField* f = Focused();
    if (!f || f->text_.empty()) return;
    std::string t = f->text_;
    // Steps back over continuation bytes to the last lead byte and erases from there: "aé" has
    // three bytes, end stops at 2, and erasing from index 1 leaves "a".
    size_t end = t.size();
    while (end > 0 && (static_cast<unsigned char>(t[end - 1]) & 0xC0) == 0x80) --end;
    t.erase(end > 0 ? end - 1 : 0);
    f->SetText(std::move(t));
}

void InputField::Submit() {
    if (InputField* f = Focused()) f->DeactivateInputField();
}

void InputField::Start() {
    // Loaded text is cut to the limit without running onValueChanged.
    text_ = LimitCodePoints(text_, characterLimit_);
    UpdateVisuals();
}

void InputField::OnPointerClick(PointerEvent&) { ActivateInputField(); }

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::UpdateVisuals() {
    if (Text* t = textComponent_.Get()) t->SetText(text_);
    if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty());
}

}  // namespace tw
