#pragma once

#include "platform/core/FieldCodec.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {

// What the loader knows of one component type: its name in content files, how to make one, and
// its settings. A type lists its settings in `static void Describe(FieldList<T>&)`.
struct ComponentType {
    std::string name;
    std::type_index type;
    uint32_t hooks = 0;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::function<bool(Component&, const Json&, LoadContext&)> read;
    std::function<Json(const Component&, const SaveContext&)> write;
    std::function<void(Component&, const Component&, const CloneContext&)> copy;
};

// The process-wide table of component types, filled once at start-up by plain registration
// calls (the engine's own types, then the game's).
class ComponentRegistry {
public:
    [[nodiscard]] static ComponentRegistry& Instance();

    template <class T> void Register(std::string name) {
        if (Find(name)) return;
        auto fields = std::make_shared<FieldList<T>>();
        if constexpr (requires(FieldList<T> & f) { T::Describe(f); }) T::Describe(*fields);
        types_.push_back(
            ComponentType{std::move(name), typeid(T), HooksOf<T>(),
                          []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
                          [fields](Component& c, const Json& j, LoadContext& ctx) {
                              // A type with a setting called "type" is named by "component" instead.
                              const char* key = j.contains("component") ? "component" : "type";
                              return fields->ReadObject(static_cast<T&>(c), j, ctx, {key, "enabled"});
                          },
                          [fields](const Component& c, const SaveContext& save) {
                              Json out = Json::object();
                              for (const auto& e : fields->entries())
                                  out[e.name] = e.write(static_cast<const T&>(c), save);
                              return out;
                          },
                          [fields](Component& d, const Component& s, const CloneContext& clone) {
                              for (const auto& e : fields->entries())
                                  e.copy(static_cast<T&>(d), static_cast<const T&>(s), clone);
                          }});
    }

    [[nodiscard]] const ComponentType* Find(std::string_view name) const;
    [[nodiscard]] const ComponentType* Find(const Component& component) const;
    [[nodiscard]] const std::vector<ComponentType>& types() const { return types_; }

private:
    std::vector<ComponentType> types_;
};

} // namespace Engine
