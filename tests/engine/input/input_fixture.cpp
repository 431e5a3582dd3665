#include "input_fixture.h"

namespace tw::test {

TW_REGISTER(InputProbe) {}

void InputProbe::FixedUpdate() {
    if (lastFixedFrame_ != Time::FrameCount()) {
        lastFixedFrame_ = Time::FrameCount();
        // Frames without a fixed step still get their (empty) list from Update.
        fixedKeyDown.resize(size_t(Time::FrameCount()));
    }
    fixedKeyDown.back().push_back(Input::GetKeyDown(Key::Space));
    fixedMouseDown.push_back(Input::GetMouseButtonDown(0));
}

void InputProbe::Update() {
    if (fixedKeyDown.size() < size_t(Time::FrameCount())) fixedKeyDown.resize(size_t(Time::FrameCount()));
    updateKeyDown.push_back(Input::GetKeyDown(Key::Space));
}

}  // namespace tw::test
