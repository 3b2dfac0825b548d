#pragma once

#include "core/TypeName.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Weak.h"
#include "platform/core/World.h"

#include <vector>

namespace Managers {

// Base of the game's services: at most one live instance per class for the whole run, reached
// from anywhere through Instance() and kept across scene loads. A copy placed in a scene that is
// loaded while the service exists removes its whole object on creation; the first keeps its state.
template <class T> class Singleton : public Engine::Component {
public:
    // The registered service, else an active one found in the loaded scenes, else a new object
    // named after the class carrying a new T. Never fails, so a service created here has no
    // scene settings.
    [[nodiscard]] static T& Instance();
    [[nodiscard]] static bool IsInitialized() { return m_instance.Get() != nullptr; }

    // Creation and destruction steps. A service that overrides one runs the base step first.
    void Awake() override;
    void OnDestroy() override;

protected:
    // False in a duplicate that has just removed itself; its own creation work should stop.
    [[nodiscard]] bool IsRegisteredInstance() const { return m_instance.Get() == this; }

private:
    // Reads empty once the instance's object is destroyed, so a stale service is never returned.
    static inline Engine::Weak<T> m_instance;
};

template <class T> T& Singleton<T>::Instance() {
    if (T* live = m_instance.Get()) return *live;
    Engine::World& world = Engine::World::Current();
    std::vector<T*> found;
    world.FindObjectsOfType(found);
    for (T* candidate : found) {
        if (candidate->object().destroyPending()) continue;
        m_instance = Engine::WeakRef(candidate);
        return *candidate;
    }
    Engine::Object& object = world.CreateObject(UnqualifiedTypeName(typeid(T)));
    T& created = object.template AddComponent<T>();
    m_instance = Engine::WeakRef(&created);
    return created;
}

template <class T> void Singleton<T>::Awake() {
    if (T* live = m_instance.Get(); live && live != this) {
        world().Destroy(object());
        return;
    }
    m_instance = Engine::WeakRef(static_cast<T*>(this));
    world().DontDestroyOnLoad(object());
}

template <class T> void Singleton<T>::OnDestroy() {
    if (m_instance.GetUnchecked() == static_cast<T*>(this)) m_instance.Reset();
}

} // namespace Managers
