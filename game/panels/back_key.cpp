#include "game/panels/back_key.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"

namespace tw::game {

TW_REGISTER(BackKey) {
    t.Field("sceneName", &BackKey::sceneName);
    t.Op("GoBack", &BackKey::GoBack);
}

void BackKey::Update() {
    if (!leaving_ && Input::GetKeyDown(Key::Escape)) GoBack();
}

void BackKey::GoBack() {
    if (leaving_) return;
    leaving_ = true;  // one load, however often the key is pressed before it happens
    Log::Info("BackKey GoBack " + sceneName);
    SceneManager::LoadScene(sceneName);
}

}  // namespace tw::game
