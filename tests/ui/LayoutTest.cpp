// Every screen of a level, laid out on phones of several shapes and on a landscape window: no
// control overlaps another, no control or picture leaves the screen, and every label fits its box,
// with the largest numbers the game shows.
#include "UiTestSupport.h"

#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Font.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/PointerHandlers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

using Engine::Object;
using Engine::PreferenceStore;
using Engine::RectTransform;
using Engine::World;
using Managers::EventManager;

namespace {

struct Screen {
    int width, height;
};

// Drives a freshly opened level to the screen under test.
struct State {
    const char* name;
    std::function<void(World&)> reach;
};

constexpr int kLargestBalance = 9999999;
constexpr int kRaceCoins = 10; // room for the coins the first second of each race picks up

const Screen kScreens[] = {{540, 960}, {720, 1600}, {1080, 2400}, {960, 540}};

// The player's first tap, in the middle of the play area.
void StartRace(World& w) {
    auto& input = w.System<Engine::Input>();
    UiTest::Tap(w, {input.screenWidth() * 0.5f, input.screenHeight() * 0.5f});
    UiTest::Run(w, 1);
}

const State kStates[] = {
    {"start", [](World& w) { UiTest::Run(w, 0.5); }},
    {"race", StartRace},
    {"summary",
     [](World& w) {
         StartRace(w);
         auto& bus = EventManager::Instance();
         bus.ONOnSendCoinInfo(999);
         bus.ONOnSendMultiplierInfo(50);
         bus.ONOnShowSummary();
         UiTest::Run(w, 6); // the full meter offers the claim
     }},
    {"success",
     [](World& w) {
         StartRace(w);
         // The level opened after the summary's payment shows the paid balance.
         std::string shown = w.Find("Canvas/Hud/Coins/CoinPanel/Text")->GetComponent<Engine::Text>()->text;
         ASSERT_EQ(shown.substr(0, 1), "x");
         EXPECT_GE(std::stoi(shown.substr(1)), kLargestBalance - kRaceCoins);
         EXPECT_LE(std::stoi(shown.substr(1)), kLargestBalance);
         EventManager::Instance().OnONLevelEnd(true);
         UiTest::Run(w, 4);
     }},
    {"fail",
     [](World& w) {
         StartRace(w);
         EventManager::Instance().OnONLevelEnd(false);
         UiTest::Run(w, 4);
     }},
};

bool Interactive(const Object& o) {
    for (const auto& c : o.components())
        if (c->isActiveAndEnabled() && (dynamic_cast<const Engine::IPointerDownHandler*>(c.get()) ||
                                        dynamic_cast<const Engine::IPointerUpHandler*>(c.get())))
            return true;
    return false;
}

bool Rotated(const Object& o) {
    for (const Engine::Transform* t = &o.transform(); t; t = t->parent())
        if (std::fabs(t->localEulerAngles().z) > 0.01f) return true;
    return false;
}

bool IsAncestor(const Object& a, const Object& b) {
    for (const Engine::Transform* t = b.transform().parent(); t; t = t->parent())
        if (&t->object() == &a) return true;
    return false;
}

std::string PathOf(const Object& o) {
    std::string path = o.name;
    for (const Engine::Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->object().name + "/" + path;
    return path;
}

using Box = RectTransform::Rect;

bool Overlap(const Box& a, const Box& b) {
    constexpr float kSlack = 0.5f; // touching edges are not an overlap
    return a.x + kSlack < b.x + b.width && b.x + kSlack < a.x + a.width && a.y + kSlack < b.y + b.height &&
           b.y + kSlack < a.y + a.height;
}

class LayoutTest : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        PreferenceStore::CloseShared();
        Engine::Leaderboard::Instance().ResetForTests();
        PreferenceStore& prefs = PreferenceStore::Shared();
        // The summary pays 999 x 50, which takes the balance to the largest the counter must show.
        prefs.SetInt("Coin", kLargestBalance - 999 * 50 - kRaceCoins);
        prefs.SetInt("Percent", 80);
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::UseBuildList(world, error)) << error;
        world.System<Engine::Input>().SetScreenSize(GetParam().width, GetParam().height);
    }

    // Checks the frame as it stands; returns the faults found, one a line.
    std::string Faults() {
        const float w = static_cast<float>(GetParam().width), h = static_cast<float>(GetParam().height);
        std::vector<RectTransform*> rects;
        world.FindObjectsOfType(rects);
        std::vector<std::pair<const Object*, Box>> controls;
        std::ostringstream faults;
        for (RectTransform* rect : rects) {
            const Object& o = rect->object();
            Engine::GroupState group = Engine::GroupStateOf(o);
            if (!o.activeInHierarchy() || group.alpha < 0.01f || !rect->canvas()) continue;
            Box box = rect->ScreenRect();
            if (box.width < 1 || box.height < 1) continue; // scaled away
            auto* graphic = o.GetComponent<Engine::Graphic>();
            bool shown = graphic && graphic->enabled() && graphic->color.a > 0.01f;
            bool control = Interactive(o) && group.blocksRaycasts;
            bool fullScreen = box.x <= 0.5f && box.y <= 0.5f && box.width >= w - 1 && box.height >= h - 1;
            if ((shown || control) && !Rotated(o) &&
                (box.x < -0.5f || box.y < -0.5f || box.x + box.width > w + 0.5f ||
                 box.y + box.height > h + 0.5f))
                faults << PathOf(o) << " leaves the screen\n";
            if (control && !fullScreen) controls.emplace_back(&o, box);
            if (auto* text = o.GetComponent<Engine::Text>(); text && shown && !text->text.empty()) {
                float canvasScale = rect->canvas()->scaleFactor();
                int pixels = std::clamp(static_cast<int>(std::lround(text->fontSize * canvasScale)), 4, 256);
                Engine::Bitmap picture;
                std::string error;
                if (!Engine::Font::Rasterize(text->text, pixels, text->bold, 0, picture, error))
                    faults << error << "\n";
                else if (static_cast<float>(picture.width) > rect->size().x * canvasScale + 1)
                    faults << PathOf(o) << " '" << text->text << "' is wider than its box\n";
            }
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Object &a = *controls[i].first, &b = *controls[j].first;
                if (IsAncestor(a, b) || IsAncestor(b, a))
                    continue; // a control inside a panel that takes taps
                if (Overlap(controls[i].second, controls[j].second))
                    faults << PathOf(a) << " overlaps " << PathOf(b) << "\n";
            }
        return faults.str();
    }

    World world;
};

TEST_P(LayoutTest, NoControlOverlapsAnotherAndNothingLeavesTheScreen) {
    for (const State& state : kStates) {
        SCOPED_TRACE(state.name);
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow(2, error)) << error;
        world.Frame(1.0f / 60);
        state.reach(world);
        ASSERT_EQ(world.failure(), "");
        // Over a whole pulse of the pulsing prompts, so no moment of it escapes.
        std::map<std::string, int> seen;
        for (int frame = 0; frame < 40; ++frame) {
            std::istringstream lines(Faults());
            for (std::string line; std::getline(lines, line);)
                ++seen[line];
            world.Frame(1.0f / 60);
        }
        for (const auto& [fault, frames] : seen)
            ADD_FAILURE() << GetParam().width << "x" << GetParam().height << " " << state.name << ": "
                          << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
