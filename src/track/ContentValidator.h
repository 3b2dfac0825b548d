#pragma once

#include "platform/core/Object.h"

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {
class Prefab;
class World;
} // namespace Engine

// One breach of a content contract: the object it concerns, by path, and what is wrong with it.
struct ContentBreach {
    std::string objectPath;
    std::string what;
};

// What the content checks found, in the order they found it.
class ContentReport {
public:
    void Breach(const Engine::Object& object, std::string what);
    [[nodiscard]] const std::vector<ContentBreach>& breaches() const { return breaches_; }
    [[nodiscard]] bool empty() const { return breaches_.empty(); }
    // Every breach as "object 'Path': what", joined by "; ", for a one-line refusal.
    [[nodiscard]] std::string Summary() const;

private:
    std::vector<ContentBreach> breaches_;
};

// The checks of content contracts that a scene file's field types cannot express: child orders,
// required settings, the limits of template lists. A component type T takes part by defining
//     static void Validate(const T& component, ContentReport& report);
// and adding one line beside its registration: ContentValidator::Add<T>(). `rimeway-edit validate`
// runs every check over a loaded scene; an authoring command runs its component's own check
// before it changes anything. Checks read and never change the scene.
class ContentValidator {
public:
    template <class T> static void Add() {
        AddCheck(typeid(T), [](const Engine::Object& object, ContentReport& report) {
            std::vector<T*> found;
            object.GetComponents(found);
            for (const T* component : found)
                T::Validate(*component, report);
        });
    }

    // Every check on every object of the world, inactive ones included, parents before children.
    static void ValidateWorld(const Engine::World& world, ContentReport& report);

    // Builds a template in a world of its own, away from every scene, and shows its root to
    // `inspect`; the copy is gone when this returns. False, with `error` set, when the template is
    // unset or fails to build.
    static bool InspectTemplate(const Engine::Prefab& prefab,
                                const std::function<void(const Engine::Object& root)>& inspect,
                                std::string& error);

private:
    using Check = void (*)(const Engine::Object&, ContentReport&);
    static void AddCheck(std::type_index type, Check check);
};
