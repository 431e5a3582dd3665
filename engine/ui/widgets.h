// Interactive widgets: Button, Toggle (with ToggleGroup), Slider and InputField, on
// the common Selectable (interactable switch, hover and press state, colour tint).
// The event system (event_system.h) delivers the pointer to them.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/ui_event.h"

namespace tw {

class Graphic;
class RectTransform;

// Base of the widgets. Settings: interactable (default true), targetGraphic (the
// Graphic tinted by state; default none), normalColor, highlightedColor,
// pressedColor, disabledColor (tints the renderer multiplies into targetGraphic).
class Selectable : public Behaviour {
    TW_TYPE(Selectable, Behaviour)

public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Own switch, enabled and active, and every CanvasGroup above allows interaction.
    bool IsInteractable() const;
    bool IsHovered() const { return hovered_; }
    bool IsPressed() const { return pressed_; }
    Graphic* TargetGraphic() const;
    // The tint for the current state (disabled, pressed, highlighted or normal).
    Color CurrentTint() const;

    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;
    void OnPointerEnter(PointerEvent& e) override;
    void OnPointerExit(PointerEvent& e) override;
    void OnDisable() override;  // forgets hover and press

protected:
    Selectable() = default;
    // "Button onClick on Menu/Play": names the widget in log lines of its events.
    std::string Describe(const char* event) const;

    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    Color normalColor_ = Color::White;
    Color highlightedColor_{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor_{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
    bool hovered_ = false;
    bool pressed_ = false;
};

// Settings: onClick (list of bound calls, see ui_event.h). A click (press and release
// on the button) of an interactable button runs onClick. Operation "Click" (scripts).
class Button : public Selectable {
    TW_TYPE(Button, Selectable)

public:
    UiEvent<>& OnClick() { return onClick_; }
    // Runs onClick now when the button is interactable (what a pointer click does).
    void Click();
    void OnPointerClick(PointerEvent& e) override;

private:
    UiEvent<> onClick_;
};

class Toggle;

// Keeps at most one of its toggles on. Settings: allowSwitchOff (default false: the
// toggle that is on cannot be clicked off; switching another one on turns it off).
class ToggleGroup : public Behaviour {
    TW_TYPE(ToggleGroup, Behaviour)

public:
    bool AllowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
    // Toggles in this group, in scene order (inactive ones included).
    std::vector<Toggle*> Toggles() const;
    Toggle* ActiveToggle() const;  // the first one that is on
    // Turns every toggle of the group off (with notification), unless switching off is not allowed.
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void NotifyOn(Toggle& on);  // turns the others off
    bool allowSwitchOff_ = false;
};

// Settings: isOn (default true), group (a ToggleGroup, optional), graphic (the
// checkmark Graphic, enabled while on; optional), onValueChanged (bound calls; a call
// without a constant argument receives the new bool).
class Toggle : public Selectable {
    TW_TYPE(Toggle, Selectable)

public:
    bool IsOn() const { return isOn_; }
    // Changes the state and runs onValueChanged when it changed.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* Group() const;
    void SetGroup(ToggleGroup* g);
    UiEvent<bool>& OnValueChanged() { return onValueChanged_; }

    void Start() override;  // settles the group and the checkmark for the loaded state
    void OnPointerClick(PointerEvent& e) override;

private:
    friend class ToggleGroup;
    void Apply(bool on, bool notify);
    void UpdateGraphic();
    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;
    UiEvent<bool> onValueChanged_;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue set by pressing or dragging along the slider.
// Settings: minValue (default 0), maxValue (default 1), wholeNumbers (default false:
// values round to integers when true), value (kept in min..max, always), direction
// (SliderDirection, default LeftToRight), fillRect and handleRect (RectTransforms the
// slider moves to show the value; optional), onValueChanged (bound calls; calls
// without a constant argument receive the new value).
// The pointer maps along the handle's parent rectangle when there is a handle, else
// the fill's parent, else the slider's own rectangle.
class Slider : public Selectable {
    TW_TYPE(Slider, Selectable)

public:
    float Value() const;  // min..max (and whole when wholeNumbers), whatever was written
    // Clamps (and rounds) the value, updates fill and handle, and notifies when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float MinValue() const { return minValue_; }
    float MaxValue() const { return maxValue_; }
    // New range; the value is clamped into it (with notification when it moves).
    void SetRange(float min, float max);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);
    float NormalizedValue() const;  // 0..1 along the range
    void SetNormalizedValue(float n);
    SliderDirection Direction() const { return direction_; }
    UiEvent<float>& OnValueChanged() { return onValueChanged_; }

    void Awake() override;  // clamps a value read from scene data
    void OnPointerDown(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;

private:
    float Clamped(float v) const;
    void Apply(float v, bool notify);
    void SetFromPointer(glm::vec2 screen);
    void UpdateVisuals();
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    SliderDirection direction_ = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    UiEvent<float> onValueChanged_;
};

class Text;

// A line of text the player edits. Clicking it focuses it; typed text (InsertText,
// from the platform's text input) goes to the focused field; pressing anywhere else,
// Submit or DeactivateInputField ends the edit. Settings: text, characterLimit (int,
// code points, 0 = no limit), textComponent (the Text showing the value),
// placeholder (a Graphic shown while the text is empty), readOnly (default false),
// onValueChanged (every change; receives the text), onEndEdit (when editing ends;
// receives the text).
class InputField : public Selectable {
    TW_TYPE(InputField, Selectable)

public:
    const std::string& GetText() const { return text_; }
    // Sets the text (cut to the character limit) and runs onValueChanged when it changed.
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);
    // What a play script's typing does: sets the text like SetText, then ends the edit (onEndEdit).
    void SetTextFromScript(std::string t);
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);  // negative reads as 0; the text is cut to it
    bool IsFocused() const;
    void ActivateInputField();    // focus (an interactable, not read-only field)
    void DeactivateInputField();  // ends the edit: onEndEdit
    UiEvent<std::string>& OnValueChanged() { return onValueChanged_; }
    UiEvent<std::string>& OnEndEdit() { return onEndEdit_; }

    // The focused field (nullptr when none); typing goes there.
    static InputField* Focused();
    // Appends typed UTF-8 text to the focused field, within its limit (no-op without focus).
    static void InsertText(const std::string& typed);
    static void DeleteBackward();  // removes the last code point of the focused field
    static void Submit();          // ends the edit of the focused field

    void Start() override;
    void OnPointerClick(PointerEvent& e) override;
    void OnDisable() override;  // a focused field ends its edit

private:
    void Apply(std::string t, bool notify);
    void UpdateVisuals();
    std::string text_;
    int characterLimit_ = 0;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    bool readOnly_ = false;
    UiEvent<std::string> onValueChanged_;
    UiEvent<std::string> onEndEdit_;
};

// Cuts UTF-8 text to at most `limit` code points (0 = no limit), never inside a code point.
std::string LimitCodePoints(const std::string& text, int limit);

}  // namespace tw
