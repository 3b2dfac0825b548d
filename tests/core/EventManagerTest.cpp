/*
 * Pins down how the event bus delivers a raise: the order of handlers, duplicates, changes made
 * while a raise runs, and the emptying on reset and quit. Further tests cover the trace file, the
 * raise listener, and components that are destroyed or not yet started. Most handlers append to
 * one shared log, so a comparison shows both who was called and in what order. The bus is reached
 * through Instance() with a World already alive, and raises run their handlers before they return,
 * so results are read straight after them.
 */
#include "core/EventManager.h"

#include "platform/core/World.h"
#include "platform/render/VirtualCamera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using Managers::EventManager;

namespace {

// A plain subscriber that writes what reaches it into a shared log.
struct Recorder {
    // A reference, so several recorders write into one log and their relative order shows.
    std::vector<std::string>& log;
    std::string id;
    void Hit() { log.push_back(id); }
    void Other() { log.push_back(id + ".other"); }
    void LevelEnd(bool isSuccess) { log.push_back(id + (isSuccess ? ":true" : ":false")); }
};

// Counts raises of an event whatever its payload.
template <class... A> struct Counter {
    // Takes any argument list, so one template can subscribe to events of different payloads.
    int calls = 0;
    void On(A...) { ++calls; }
};

class EventManagerTest : public ::testing::Test {
protected:
    // Members are initialised in this order: the world exists before Instance() is asked for the
    // bus, and the log before the recorders bind to it.
    Engine::World world;
    EventManager& bus = EventManager::Instance();
    std::vector<std::string> log;
    Recorder a{log, "a"};
    Recorder b{log, "b"};
    Recorder c{log, "c"};
};

TEST_F(EventManagerTest, DuplicatesRunTwiceAndUnsubscribeRemovesTheLaterEntry) {
    bus.OnWinCondition.Subscribe(&a, &Recorder::Hit);
    bus.OnWinCondition.Subscribe(&b, &Recorder::Hit);
    bus.OnWinCondition.Subscribe(&a, &Recorder::Hit);
    bus.ONOnWinCondition();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    log.clear();
    // One call removes one entry, the later of the two: a, b, a becomes a, b. Removing the first
    // would leave b, a.
    bus.OnWinCondition.Unsubscribe(&a, &Recorder::Hit);
    bus.ONOnWinCondition();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventManagerTest, UnsubscribingAHandlerThatIsNotThereChangesNothing) {
    bus.OnGameOver.Subscribe(&a, &Recorder::Hit);
    bus.OnGameOver.Subscribe(&b, &Recorder::Other);
    // Same method on another object, another method on the same object: neither is equal.
    bus.OnGameOver.Unsubscribe(&b, &Recorder::Hit);
    bus.OnGameOver.Unsubscribe(&a, &Recorder::Other);
    bus.OnGameOver.Unsubscribe(&c, &Recorder::Hit);
    EXPECT_EQ(bus.OnGameOver.subscriberCount(), 2u);
    bus.ONOnGameOver();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b.other"}));
}

TEST_F(EventManagerTest, ChangesDuringARaiseReachOnlyLaterRaises) {
    struct Changer {
        EventManager& bus;
        Recorder& late;
        Recorder& removed;
        std::vector<std::string>& log;
        // Limits the changes to the first raise, so the second one shows the list exactly as the
        // first left it.
        bool done = false;
        void Hit() {
            log.push_back("changer");
            if (done) return;
            done = true;
            bus.OnCoinPickUp.Subscribe(&late, &Recorder::Hit);
            bus.OnCoinPickUp.Unsubscribe(&removed, &Recorder::Hit);
        }
    } changer{bus, c, b, log};
    bus.OnCoinPickUp.Subscribe(&changer, &Changer::Hit);
    bus.OnCoinPickUp.Subscribe(&b, &Recorder::Hit);

    // This raise works from the list as it stood at its start: b is called although just removed,
    // and c, just added, has to wait.
    bus.ONOnCoinPickUp();
    EXPECT_EQ(log, (std::vector<std::string>{"changer", "b"}));
    log.clear();
    bus.ONOnCoinPickUp();
    EXPECT_EQ(log, (std::vector<std::string>{"changer", "c"}));
}

TEST_F(EventManagerTest, ResetDuringARaiseLetsThatRaiseFinishAndEmptiesTheNext) {
    struct Resetter {
        EventManager& bus;
        std::vector<std::string>& log;
        void Hit() {
            log.push_back("reset");
            // The reset comes while b is still due. The running raise must reach b all the same,
            // and the next one finds no handlers.
            bus.NextLevelReset();
        }
    } resetter{bus, log};
    bus.OnMultiplierHit.Subscribe(&a, &Recorder::Hit);
    bus.OnMultiplierHit.Subscribe(&resetter, &Resetter::Hit);
    bus.OnMultiplierHit.Subscribe(&b, &Recorder::Hit);

    bus.ONOnMultiplierHit();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "reset", "b"}));
    log.clear();
    bus.ONOnMultiplierHit();
    EXPECT_TRUE(log.empty());
}

TEST_F(EventManagerTest, LevelEndWithEitherFlagReachesTheSameSubscribers) {
    bus.ONLevelEnd.Subscribe(&a, &Recorder::LevelEnd);
    bus.ONLevelEnd.Subscribe(&b, &Recorder::LevelEnd);
    bus.OnONLevelEnd(false);
    bus.OnONLevelEnd(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:false", "b:false", "a:true", "b:true"}));
}

TEST_F(EventManagerTest, ResetAndQuitEmptyEveryList) {
    auto subscribeAll = [&] {
        bus.ForEachEvent([]<class... A>(Managers::BusEvent<A...>& event) {
            // Static because the bus keeps a pointer to it after this lambda returns. Events with
            // the same payload types share one counter, which does no harm here as subscriptions
            // are counted, not calls.
            static Counter<A...> counter;
            event.Subscribe(&counter, &Counter<A...>::On);
        });
    };
    auto total = [&] {
        size_t n = 0;
        int events = 0;
        bus.ForEachEvent([&](auto& event) {
            n += event.subscriberCount();
            ++events;
        });
        // Checks the visit itself, so a total of 0 means emptied lists and not events that
        // ForEachEvent passed over.
        EXPECT_EQ(events, 26);
        return n;
    };
    subscribeAll();
    EXPECT_EQ(total(), 26u);
    bus.NextLevelReset();
    EXPECT_EQ(total(), 0u);

    // Filled again, so that the zero after Quit is Quit's own doing and not left from the reset.
    subscribeAll();
    world.Quit();
    EXPECT_EQ(total(), 0u);
}

// Every raise function reaches its own event, in the trace and in the handlers, with its payload.
class EventTraceTest : public EventManagerTest {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time from writing to one file.
        path_ =
            std::filesystem::temp_directory_path() / ("rimeway-bus-" + std::to_string(::getpid()) + ".jsonl");
        std::string error;
        ASSERT_TRUE(world.trace().Open(path_.string(), error)) << error;
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // The lines from the kind on, without the frame and clock stamps.
    std::vector<std::string> Lines() {
        // The trace is closed before it is read, so that no line is still waiting in a buffer.
        // Call this after the last raise of a test.
        world.trace().Close();
        std::ifstream in(path_);
        std::vector<std::string> lines;
        // If a line lacks the key, find returns npos and substr throws, so a malformed line fails
        // the test.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find("\"k\":")));
        return lines;
    }

    std::filesystem::path path_;
};

TEST_F(EventTraceTest, EveryRaiseWritesItsEventLineAndReachesItsOwnHandlers) {
    // Hides counters of different template types behind one signature, in the order ForEachEvent
    // visits the events. The number in a failure message is the position in that order.
    std::vector<std::function<int()>> readers;
    bus.ForEachEvent([&]<class... A>(Managers::BusEvent<A...>& event) {
        // The bus gets a bare pointer; the copy held by the reader keeps the counter alive until
        // the test ends.
        auto counter = std::make_shared<Counter<A...>>();
        event.Subscribe(counter.get(), &Counter<A...>::On);
        readers.push_back([counter] { return counter->calls; });
    });

    // The trace writes objects by name, and a camera by the name of the object that carries it, so
    // these names return in the expected lines.
    Engine::Object& endPoint = world.CreateObject("EndPoint");
    Engine::Object& player = world.CreateObject("Player");
    auto& cam = world.CreateObject("PlayCam").AddComponent<Engine::VirtualCamera>();
    // One raise per event, in the same order as the expected lines below. A raise wired to the
    // wrong event gives one counter 2 and another 0.
    bus.OnONLevelEnd(true);
    bus.OnONLevelStart();
    bus.ONOnWinCondition();
    bus.ONOnGameOver();
    bus.OnONPlayParticleHere({1, 2.5f, -3});
    bus.ONOnPlayerJump();
    bus.ONOnPlayerLand();
    bus.ONOnBoostPickUp();
    bus.ONOnPointPositionChange({0, 0.5f, 10});
    bus.ONOnSpeedBoost(false);
    bus.ONOnCoinPickUp();
    bus.ONOnSetEndPoint(endPoint);
    // The float must be written as 0.031, not with the longer digits it has once widened to
    // double.
    bus.ONOnSetProgress(0, 0.031f);
    bus.ONOnSpeedChange(0.25f);
    bus.ONOnMultiplierHit();
    bus.ONOnSetPlayerTransform(player);
    bus.ONOnSetPlayerCamera(cam);
    bus.ONOnSendCoinInfo(12);
    bus.ONOnSendMultiplierInfo(25);
    bus.ONOnShowSummary();
    bus.ONOnOpponentWin();
    bus.ONOnPlayerLead(true);
    bus.ONOnOpponentDeath();
    bus.ONOnAddCoin(300);
    bus.ONOnPointerDown({270, 480});
    bus.ONOnPointerUp({270, 492});

    for (size_t i = 0; i < readers.size(); ++i)
        EXPECT_EQ(readers[i](), 1) << "event " << i + 1;
    auto event = [](const char* name, const char* args) {
        return std::string("\"k\":\"event\",\"name\":\"") + name + "\",\"args\":[" + args + "]}";
    };
    std::vector<std::string> expected = {
        event("ONLevelEnd", "true"),
        event("ONLevelStart", ""),
        event("OnWinCondition", ""),
        event("OnGameOver", ""),
        event("ONPlayParticleHere", "1,2.5,-3"),
        event("OnPlayerJump", ""),
        event("OnPlayerLand", ""),
        event("OnBoostPickUp", ""),
        event("OnPointPositionChange", "0,0.5,10"),
        event("OnSpeedBoost", "false"),
        event("OnCoinPickUp", ""),
        event("OnSetEndPoint", "\"EndPoint\""),
        event("OnSetProgress", "0,0.031"),
        event("OnSpeedChange", "0.25"),
        event("OnMultiplierHit", ""),
        event("OnSetPlayerTransform", "\"Player\""),
        event("OnSetPlayerCamera", "\"PlayCam\""),
        event("OnSendCoinInfo", "12"),
        event("OnSendMultiplierInfo", "25"),
        event("OnShowSummary", ""),
        event("OnOpponentWin", ""),
        event("OnPlayerLead", "true"),
        event("OnOpponentDeath", ""),
        event("OnAddCoin", "300"),
        event("OnPointerDown", "270,480"),
        event("OnPointerUp", "270,492"),
    };
    // Compares the whole file, so a missing, extra or misplaced line fails as well.
    EXPECT_EQ(Lines(), expected);
}

TEST_F(EventTraceTest, TheRaiseListenerHearsEveryRaiseBeforeItsHandlers) {
    struct Listener : EventManager::RaiseListener {
        std::vector<std::string>& log;
        explicit Listener(std::vector<std::string>& l) : log(l) {}
        void Raised(std::string_view eventName) override { log.push_back("heard " + std::string(eventName)); }
    } listener{log};
    bus.OnShowSummary.Subscribe(&a, &Recorder::Hit);
    EventManager::SetRaiseListener(&listener);
    bus.ONOnShowSummary();
    bus.ONOnOpponentDeath(); // no subscribers: still traced and heard
    // The listener is set on the class, not on this fixture's bus, and lives on this test's stack,
    // so it must be taken off before the test returns. The raise that follows adds a plain "a" to
    // the log, yet still writes the third trace line.
    EventManager::SetRaiseListener(nullptr);
    bus.ONOnShowSummary();

    EXPECT_EQ(log, (std::vector<std::string>{"heard OnShowSummary", "a", "heard OnOpponentDeath", "a"}));
    EXPECT_EQ(Lines().size(), 3u);
}

} // namespace

namespace {

struct Listening : Engine::Component {
    // Points to a count outside the component, which can still be read after the component is
    // destroyed.
    int* calls = nullptr;
    void Start() override { EventManager::Instance().OnCoinPickUp.Subscribe(this, &Listening::OnCoin); }
    void OnCoin() { ++*calls; }
};

TEST(EventManagerLifetime, AComponentDestroyedBeforeTheResetIsSkipped) {
    Engine::World world;
    int calls = 0;
    Engine::Object& object = world.CreateObject("listener");
    object.AddComponent<Listening>().calls = &calls;
    // The component's start runs in the frame, not in AddComponent; before it nothing is
    // subscribed.
    world.Frame(1.0f / 60);
    EventManager::Instance().ONOnCoinPickUp();
    world.Destroy(object);
    world.Frame(1.0f / 60);
    EventManager::Instance().ONOnCoinPickUp(); // its handler is still listed until the next reset
    EXPECT_EQ(calls, 1);
}

// A handler subscribed before its component's start (a template woken this frame, raised at by
// the interface before the starts run) is not called until that start has run.
TEST(EventManagerLifetime, AComponentHearsNothingBeforeItsStart) {
    Engine::World world;
    int calls = 0;
    Engine::Object& object = world.CreateObject("listener");
    auto& early = object.AddComponent<Listening>();
    early.calls = &calls;
    EventManager::Instance().OnCoinPickUp.Subscribe(&early, &Listening::OnCoin);
    EventManager::Instance().ONOnCoinPickUp();
    EXPECT_EQ(calls, 0);
    world.Frame(1.0f / 60); // its start subscribes once more
    EventManager::Instance().ONOnCoinPickUp();
    // Two entries now exist for one handler, the early one and the one from the start, so a single
    // raise counts 2. The early entry was held back, not dropped.
    EXPECT_EQ(calls, 2);
}

} // namespace
