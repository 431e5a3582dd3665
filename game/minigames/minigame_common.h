// Pieces both mini-games share: the one sound rule of the swing game, stored scores read
// with a clear line when a value has the wrong type, 3D captions in the run's language,
// lookups by tag that say what is missing, and the two menu buttons that open the games.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace tw {
class AudioSource;
}

namespace tw::game {

// The swing game's sound rule (`playSfx`): the clip goes to the object's own source and
// starts only when that source is not already playing. No source or no clip: nothing.
void PlaySfx(AudioSource* source, const std::string& clip);

// An integer key of the mini-games ("bestScore", "lastScore", "availableGem", "Score",
// "Mute"). A missing key reads 0; a key holding a float or a text reads 0 too, with one
// line "<who>: the stored <key> is not a whole number; reading 0" (the value is kept).
int ReadStoredInt(std::string_view key, const std::string& who);

// The active object tagged `tag`, or nullptr with the line "<who>: no object tagged
// \"<tag>\"".
GameObject* FindTagged(const std::string& tag, const std::string& who);

// The analytics event both games send when their scene starts: "level" {name = scene}.
void ReportLevelEvent(const std::string& sceneName);

// A 3D text (TextMesh on the same object) in two variants, set whenever it is enabled
// from the language of the run. Settings: "ChineseText", "EnglishText".
class LanguageTextMesh : public Behaviour {
    TW_TYPE(LanguageTextMesh, Behaviour)
public:
    std::string ChineseText;
    std::string EnglishText;
    void OnEnable() override;
};

// The main panel's swing game button ("SwingBtn"): opens "CatSwingMenu" at once.
class LoadTarvikMiniGame : public Behaviour {
    TW_TYPE(LoadTarvikMiniGame, Behaviour)
public:
    void OnClick();
};

// The main panel's jump game button ("JumpBtn"): opens "DogJumpGame" at once.
class LoadPogrelButton : public Behaviour {
    TW_TYPE(LoadPogrelButton, Behaviour)
public:
    void OnClick();
};

}  // namespace tw::game
