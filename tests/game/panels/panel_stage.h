// The set-up every panel test shares: a fresh world and preference store, the built-in
// assets, the scripted channel host polled each frame, normal time and English.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/services/application.h"
#include "game/panels/language.h"
#include "game/services/channel_bridge.h"
#include "game/services/host_protocols.h"

namespace tw::game {

// Puts the process-wide state back to a known start around each test, so nothing one test leaves
// behind reaches the next. SetUp hands the scripted host to ChannelBridge and keeps a raw pointer,
// through which tests read what was sent. A hook polls the bridge in the input phase, so a test
// steps Frames to let answers arrive.
class PanelStage : public ::testing::Test {
protected:
    ScriptedChannelHost* host = nullptr;
    std::vector<int> hooks;  // removed at tear-down

    void SetUp() override {
        World::Reset();
        ChannelBridge::Reset();
        Application::Reset();
        Prefs::Bind(nullptr);
        Prefs::Store().DeleteAll();
        AssetsOptions o;
        o.builtInFolder = Assets::DefaultBuiltInFolder("");
        Assets::Init(o);
        auto h = std::make_unique<ScriptedChannelHost>(ScriptedProtocol());
        // Taken before the move, which leaves h empty. The bridge owns the host from here on, so
        // this pointer must not be used once the bridge is reset.
        host = h.get();
        ChannelBridge::SetHost(std::move(h));
        hooks.push_back(World::Get().AddHook(
            Phase::Input, [] { ChannelBridge::Poll(); }, -10));
        Time::SetTimeScale(1);
        LanguageManager::mLanguage = Language::English;
    }
    void TearDown() override {
        for (int h : hooks) World::Get().RemoveHook(h);
        hooks.clear();
        World::Reset();
        ChannelBridge::Reset();
        SceneManager::SetBuilder(nullptr);
        SceneManager::SetExtraSceneCheck(nullptr);
        LanguageManager::mLanguage = Language::English;
        Time::SetTimeScale(1);
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(dt);
    }
};

}  // namespace tw::game
