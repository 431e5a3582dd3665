// A stage for the service views: a fresh world with the scripted channel host, web
// requests and host messages polled at the start of each frame, a memory-only
// preference store, English, and a loopback web server as configuration endpoint.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"
#include "engine/services/config_endpoint.h"
#include "engine/services/notifications.h"
#include "engine/services/remote_settings.h"
#include "engine/services/test_http_server.h"
#include "engine/services/web.h"
#include "game/services/host_protocols.h"
#include "game/state/language_choice.h"

namespace tw::game {

class ServicesStage : public ::testing::Test {
protected:
    ScriptedChannelHost* host = nullptr;
    int pollHook = -1;

    void SetUp() override {
        World::Reset();
        ChannelBridge::Reset();
        Application::Reset();
        ConfigEndpoint::Reset();
        RemoteSettings::Reset();
        WebClient::Shutdown();
        Prefs::Bind(nullptr);
        Prefs::DeleteAll();
        Time::SetTimeScale(1);
        gLanguage = Language::English;
        auto h = std::make_unique<ScriptedChannelHost>(ScriptedProtocol());  // answers channel requests
        host = h.get();
        ChannelBridge::SetHost(std::move(h));
        pollHook = World::Get().AddHook(
            Phase::Input,
            [] {
                WebClient::Poll();
                ChannelBridge::Poll();
            },
            -10);
        ASSERT_TRUE(server.Running());
    }
    void TearDown() override {
        World::Get().RemoveHook(pollHook);
        World::Reset();
        ChannelBridge::Reset();
        WebClient::Shutdown();
        ConfigEndpoint::Reset();
        RemoteSettings::Reset();
        Application::Reset();
        Prefs::DeleteAll();
    }

    void Frame() { World::Get().RunFrame(1.0 / 60); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until done (or 20 s of real time: a broken fetch must not hang the suite).
    bool FramesUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            Frame();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Runs frames until no web request is in flight (and one more, for the callbacks).
    void SettleWeb() {
        Frame();
        FramesUntil([] { return WebClient::ActiveCount() == 0; });
        Frame();
    }

    void Serve(const std::string& path, int status, std::string body) {
        std::lock_guard lock(mutex);
        routes[path] = {status, std::move(body)};
    }
    void UseServer() { ASSERT_TRUE(ConfigEndpoint::SetAddress(server.Url("/"))); }

    static GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
        return GameObject::Create(name, parent ? &parent->GetTransform() : nullptr);
    }

    std::mutex mutex;
    std::map<std::string, std::pair<int, std::string>> routes;
    services_test::TestHttpServer server{[this](const std::string& path) {
        std::lock_guard lock(mutex);
        services_test::HttpReply r;
        auto it = routes.find(path);
        r.status = it == routes.end() ? 404 : it->second.first;
        r.body = it == routes.end() ? "" : it->second.second;
        return r;
    }};
};

}  // namespace tw::game
