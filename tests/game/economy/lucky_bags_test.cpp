// The lucky-bag events on their shipped templates: random props reaching a target of
// three within 0.1 s asks for one video, a refusal pays nothing, the bar decays a tap a
// second; the rain makes about fifty bags in its twenty seconds, landed bags are not
// counted, spawn points wrap, and the target asks once and clears the bags; the prize
// table.
#include <gtest/gtest.h>

#include "economy_stage.h"
#include "engine/math/random.h"
#include "game/economy/lucky_bags.h"

namespace tw::game {
namespace {

using LuckyBags = EconomyStage;

TEST_F(LuckyBags, ThreeQuickTapsAskForOneVideoAndARefusalPaysNothing) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        SetCoins(0);
        BrawnManager::instance().SetBrawns(0);
        host->SetVideoAnswer(watched);
        FDPanel* p = Open<FDPanel>();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->btnMax >= 3 && p->btnMax <= 7);
        p->btnMax = 3;
        host->ClearSent();
        p->onBtn();
        p->onBtn();
        p->onBtn();
        p->onBtn();  // past the target: counts nothing
        EXPECT_EQ(host->SentCount("ADShowVideo"), 1);
        EXPECT_TRUE(host->WasSent("ADShowVideo", "Random props"));
        Frames(3);
        const bool paid = Coins() > 0 || BrawnManager::instance().Brawns() > 0;
        EXPECT_EQ(paid, watched);
        EXPECT_EQ(ui().GetPanel<TipsPanel>() != nullptr, watched);
        CollectNotice();
        Frames(60);
        EXPECT_EQ(ui().GetPanel<FDPanel>(), nullptr) << "the panel closes at once";
    }
}

TEST_F(LuckyBags, TheBarLosesATapASecond) {
    FDPanel* p = Open<FDPanel>();
    p->btnMax = 7;
    p->onBtn();
    p->onBtn();
    EXPECT_NEAR(p->btnNum, 2.0f, 0.11f);
    Frames(60);  // one second
    EXPECT_NEAR(p->btnNum, 1.0f, 0.11f);
    Frames(120);
    EXPECT_NEAR(p->btnNum, 0.0f, 0.01f) << "never below 0";
    EXPECT_NEAR(p->fdSlider->Value(), 0.0f, 0.01f);
}

TEST_F(LuckyBags, TheRainMakesAboutFiftyBagsAndLandedOnesAreNotCounted) {
    FDYPanel* p = Open<FDYPanel>();
    ASSERT_NE(p, nullptr);
    p->StartRain();
    Frames(2);
    RainAnime* rain = p->rainAnime.Get();
    ASSERT_NE(rain, nullptr);
    rain->minDownSpeed = rain->maxDownSpeed = 0.5f;  // bags land quickly
    p->btnMax = 1000;
    // The rain and its panel go when the countdown ends: read them each frame while they live.
    Ref<RainAnime> rainAlive(rain);
    int created = 0;
    float taps = 0;
    for (int i = 0; i < 60 * 21; ++i) {
        if (RainAnime* r = rainAlive.Get()) created = r->created;
        if (FDYPanel* q = ui().GetPanel<FDYPanel>()) taps = q->btnNum;
        Frames(1);
    }
    EXPECT_NEAR(created, 50, 2);
    EXPECT_EQ(taps, 0) << "landed bags count nothing";
    EXPECT_EQ(rainAlive.Get(), nullptr) << "the rain goes with its panel";
    EXPECT_EQ(ui().GetPanel<FDYPanel>(), nullptr) << "the countdown ends the rain";
}

TEST_F(LuckyBags, SpawnPointsWrap) {
    FDYPanel* p = Open<FDYPanel>();
    p->StartRain();
    Frames(1);
    RainAnime* rain = p->rainAnime.Get();
    rain->stopped = false;
    rain->downPostions.resize(3);
    rain->index = 3;  // past the end: the next bag starts at the first point
    GameObject* bag = rain->InitBtn();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(rain->index, 0);
    EXPECT_EQ(dynamic_cast<RectTransform*>(&bag->GetTransform())->AnchoredPosition(),
              rain->downPostions[0]->AnchoredPosition());
}

TEST_F(LuckyBags, TheTargetAsksOnceAndClearsTheBags) {
    FDYPanel* p = Open<FDYPanel>();
    p->StartRain();
    Frames(60);
    RainAnime* rain = p->rainAnime.Get();
    ASSERT_FALSE(rain->buttons.empty());
    p->btnMax = 3;
    host->ClearSent();
    for (int i = 0; i < 5; ++i) p->OnBtnClick();
    EXPECT_EQ(host->SentCount("ADShowVideo"), 1);
    EXPECT_TRUE(host->WasSent("ADShowVideo", "Lucky bag rain"));
    EXPECT_TRUE(rain->buttons.empty());
    const int made = rain->created;
    Ref<RainAnime> rainAlive(rain);
    Frames(30);
    // The reward closes the panel and its rain with it; a rain still there makes no more bags.
    if (RainAnime* r = rainAlive.Get()) {
        EXPECT_EQ(r->created, made) << "no more bags after the target";
    }
}

TEST_F(LuckyBags, ThePrizeTable) {
    struct Case {
        int draw, type, amount;
    };
    const Case cases[] = {{0, 1, 100}, {1, 2, 1}, {2, 1, 200}, {3, 2, 2}, {4, 1, 300}, {5, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        EXPECT_EQ(lucky_bags::Prize(c.draw), std::make_pair(c.type, c.amount));
    }
    Random::Seed(9);
    int coins = 0, stamina = 0;
    for (int i = 0; i < 60; ++i) {
        const auto [type, amount] = lucky_bags::GetReward();
        (type == 1 ? coins : stamina) += amount;
        CollectNotice();
    }
    EXPECT_EQ(Coins(), coins);
    EXPECT_GT(coins, 0);
    EXPECT_GT(stamina, 0);
}

TEST_F(LuckyBags, ARainWithoutSpawnPointsMakesNoBagsAndStillEnds) {
    LogCapture log;
    FDYPanel* p = Open<FDYPanel>();
    RainAnime* rain = p->rainAnime.Get();
    rain->downPostions.clear();
    rain->time = 2;
    p->StartRain();
    Ref<RainAnime> rainAlive(rain);
    int created = 0;
    for (int i = 0; i < 60 * 3; ++i) {
        if (RainAnime* r = rainAlive.Get()) created = r->created;
        Frames(1);
    }
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(log.Contains("no spawn points"));
    EXPECT_TRUE(log.Contains("红包雨结束"));
}

}  // namespace
}  // namespace tw::game
