/*
 * Exercises the lookup of services that live as components on world objects, with EventManager and
 * a small Jukebox as the services. Each case that needs a world builds its own, reaches the
 * service through Instance and then looks at the object behind it. Destruction and scene loads
 * take effect over frames, so the cases step the world before they check what is left.
 */
#include "core/Singleton.h"
#include "core/CoreComponents.h"
#include "core/EventManager.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <string>

using Managers::EventManager;

namespace {

// A service that overrides the creation step, as the game's services do.
struct Jukebox : Managers::Singleton<Jukebox> {
    int setups = 0;
    void Awake() override {
        Singleton::Awake();
        // The base step runs first, so this check sees the registration as that step leaves it. A
        // duplicate would add nothing to the count.
        if (IsRegisteredInstance()) ++setups;
    }
};

struct Listener {
    int hits = 0;
    void Hit() { ++hits; }
};

TEST(Singleton, InstanceCreatesOnePersistentObjectNamedAfterTheClass) {
    Engine::World world;
    EXPECT_FALSE(EventManager::IsInitialized());
    EventManager& bus = EventManager::Instance();
    EXPECT_TRUE(EventManager::IsInitialized());
    EXPECT_EQ(bus.object().name, "EventManager");
    EXPECT_TRUE(bus.object().persistent());
    EXPECT_EQ(&EventManager::Instance(), &bus);
    // The second lookup made no second object: the bus is still the only root.
    EXPECT_EQ(world.Roots().size(), 1u);

    Jukebox& jukebox = Jukebox::Instance();
    EXPECT_EQ(jukebox.object().name, "Jukebox");
    EXPECT_EQ(jukebox.setups, 1);
}

TEST(Singleton, ALookupBeforeThePlacedServiceWakesFindsItAndItStays) {
    Engine::World world;
    Engine::Object* placed = nullptr;
    {
        // How a scene is built: the whole tree first, creation steps once it is complete.
        Engine::World::QuietConstruction quiet(world);
        placed = &world.CreateObject("Services");
        placed->AddComponent<Jukebox>();
    }
    // The component exists but its object has not been woken yet. The lookup has to adopt it
    // rather than create a second service.
    Jukebox& found = Jukebox::Instance();
    EXPECT_EQ(&found.object(), placed);
    world.Wake(*placed);
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.Find("Services"), placed);
    EXPECT_EQ(&Jukebox::Instance(), &found);
    // Lookup and Wake both had a chance to run the creation step; the count shows it ran once for
    // the registered service.
    EXPECT_EQ(found.setups, 1);
    EXPECT_TRUE(placed->persistent());
}

TEST(Singleton, ALookupPassesOverAServiceWhoseObjectIsOnItsWayOut) {
    Engine::World world;
    Engine::Object* doomed = nullptr;
    {
        Engine::World::QuietConstruction quiet(world);
        doomed = &world.CreateObject("Doomed");
        doomed->AddComponent<Jukebox>();
    }
    world.Destroy(*doomed);
    // Asked for before any frame has run, while the destroyed object may still be in the world.
    Jukebox& service = Jukebox::Instance();
    EXPECT_NE(&service.object(), doomed);
    world.Frame(1.0f / 60);
    EXPECT_EQ(&Jukebox::Instance(), &service);
}

TEST(Singleton, ASecondBusInALaterSceneRemovesItselfAndTheFirstKeepsItsSubscribers) {
    RegisterCoreComponents(Engine::ComponentRegistry::Instance());
    Engine::World world;
    // Scene 0 adds nothing, so the first bus comes from the lookup. Scene 1 places a second bus on
    // a child of Level, which lets the test tell the removal of one object from that of its
    // parent.
    world.SetSceneSource(2, [](Engine::World& w, int index, std::string& error) {
        if (index == 0) return true;
        auto scene = Engine::Json::parse(R"({"objects": [
            {"name": "Level", "children": [{"name": "Bus", "components": [{"type": "EventManager"}]}]}]})");
        return Engine::SceneLoader::BuildSceneJson(w, scene, "level.json", error);
    });
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(0, error)) << error;
    EventManager& first = EventManager::Instance();
    Listener listener;
    first.OnPlayerJump.Subscribe(&listener, &Listener::Hit);

    world.LoadScene(1);
    world.Frame(1.0f / 60);
    ASSERT_NE(world.Find("Level"), nullptr);
    // The first frame brings the scene in; the duplicate is expected to be gone only after this
    // second one.
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.Find("Level/Bus"), nullptr);
    EXPECT_NE(world.Find("Level"), nullptr); // only the duplicate's own object goes
    EXPECT_EQ(&EventManager::Instance(), &first);
    EventManager::Instance().ONOnPlayerJump();
    EXPECT_EQ(listener.hits, 1);
}

TEST(Singleton, AfterItsObjectIsDestroyedTheNextLookupCreatesANewOne) {
    Engine::World world;
    Engine::Object& old = EventManager::Instance().object();
    // Taken before the destruction, because the plain reference must not be used once the frame
    // has removed the object.
    Engine::Weak<Engine::Object> oldRef = old.weak();
    world.Destroy(old);
    world.Frame(1.0f / 60);
    EXPECT_FALSE(oldRef);
    EXPECT_FALSE(EventManager::IsInitialized());

    EventManager& fresh = EventManager::Instance();
    EXPECT_EQ(fresh.object().name, "EventManager");
    EXPECT_EQ(world.Roots().size(), 1u);
}

TEST(Singleton, TypeNamesDropNamespacesAndTemplateArguments) {
    EXPECT_EQ(Managers::UnqualifiedTypeName(typeid(EventManager)), "EventManager");
    // Here a namespace also occurs inside the template argument. Cutting at the last "::" alone
    // would leave "EventManager>" instead of "Singleton".
    EXPECT_EQ(Managers::UnqualifiedTypeName(typeid(Managers::Singleton<EventManager>)), "Singleton");
    EXPECT_EQ(Managers::UnqualifiedTypeName(typeid(Jukebox)), "Jukebox");
}

} // namespace
