/*
 * Builds a full-screen error display out of UI objects, all under one root found by its name, so
 * destroying the root takes down the whole screen. Rect makes a placed child, Label puts centred
 * text on one, and Wrap breaks the error into short lines before it becomes a label. The button's
 * listener runs later, after the building call has returned, and then removes the screen and quits
 * or loads a scene.
 */
#include "app/error_screen.h"

#include "app/play_script.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/services/application.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace tw::app {

namespace {

constexpr int kOnTop = 32000;  // above every canvas of the game

// Equal anchors pin the child to a point and `size` is its whole size; anchors {0,0} to {1,1} with
// size zero stretch it over the parent, as the backdrop does.
RectTransform* Rect(GameObject& parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                    glm::vec2 position, glm::vec2 size) {
    GameObject* g = GameObject::Create(name, &parent.GetTransform());
    auto* r = g->AddComponent<RectTransform>();
    r->SetAnchors(anchorMin, anchorMax);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    return r;
}

Text* Label(GameObject& parent, const std::string& name, const std::string& text, int size, glm::vec2 position,
            glm::vec2 box) {
    RectTransform* r = Rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, box);
    auto* t = r->GetGameObject().AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetAlignment(TextAnchor::MiddleCenter);
    // Text lets taps through, so a press on the button's caption reaches the button under it.
    t->SetRaycastTarget(false);
    return t;
}

// Breaks text into lines of at most `width` characters: at spaces, else after a '/'
// (long paths), else anywhere; the text draws on one line per line break.
std::string Wrap(const std::string& text, size_t width) {
    std::string out, line;
    // The break goes before each line except the first, so the result never ends in one.
    auto flush = [&] {
        out += (out.empty() ? "" : "\n") + line;
        line.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        i = end + 1;
        while (word.size() > width) {  // a word longer than a line: cut after a '/' if it has one
            // `width` must be at least 1, or the word would never get shorter. With width 10,
            // "assets/scenes/town" gives "assets/", "scenes/" and the rest "town". A '/' at index
            // 0 doesn't count, as it would leave a line holding only the slash.
            size_t cut = word.rfind('/', width - 1);
            cut = cut == std::string::npos || cut == 0 ? width : cut + 1;
            if (!line.empty()) flush();
            line = word.substr(0, cut);
            flush();
            word = word.substr(cut);
        }
        // The 1 is the joining space: at width 60, a line of 50 takes a word of 9 but not one of
        // 10.
        if (!line.empty() && line.size() + 1 + word.size() > width) flush();
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) flush();
    return out;
}

constexpr size_t kMessageColumns = 60;  // fits the narrowest screen (a phone held upright)

}  // namespace

void ShowLoadErrorScreen(const std::string& scene, const std::string& error, const std::string& backScene) {
    if (GameObject* old = GameObject::Find(kErrorScreenName)) tw::Destroy(old);
    GameObject* root = GameObject::Create(kErrorScreenName);
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(kOnTop);
    // Positions and sizes below are in units of this 1280 by 720 layout, not in pixels.
    canvas->SetReferenceResolution({1280.0f, 720.0f});
    root->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.5f);

    // The backdrop covers the screen and takes every tap, so nothing below reacts.
    auto* backdrop = Rect(*root, "Backdrop", {0, 0}, {1, 1}, {0, 0}, {0, 0})->GetGameObject().AddComponent<Image>();
    backdrop->SetColor(Color{0.08f, 0.09f, 0.12f, 1.0f});

    Label(*root, "Title", "This part of the game cannot be opened", 34, {0, 190}, {720, 56});
    Label(*root, "Scene", "\"" + ShownValue(scene) + "\"", 28, {0, 135}, {720, 44});
    Label(*root, "Message", Wrap(ShownValue(error), kMessageColumns), 20, {0, 10}, {720, 180});

    // Going back to the scene that has just failed would only invite the same failure.
    const bool quit = backScene.empty() || backScene == scene;
    RectTransform* b = Rect(*root, "BackButton", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -170}, {360, 80});
    auto* face = b->GetGameObject().AddComponent<Image>();
    face->SetColor(Color{0.95f, 0.62f, 0.2f, 1.0f});
    auto* button = b->GetGameObject().AddComponent<Button>();
    Label(b->GetGameObject(), "Text", quit ? "Quit" : "Back to the menu", 30, {0, 0}, {340, 70})
        ->SetColor(Color{0.1f, 0.07f, 0.03f, 1.0f});
    // The listener holds copies and a Ref, since the string parameters may be gone by the click,
    // and so may the root, hence the check on Get().
    Ref<GameObject> self(root);
    button->OnClick().AddListener([self, quit, backScene] {
        if (GameObject* g = self.Get()) tw::Destroy(g);
        if (quit)
            Application::Quit();
        else
            SceneManager::LoadScene(backScene);
    });
}

}  // namespace tw::app
