#pragma once

#include "platform/core/FieldCodec.h"

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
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
    std::function<bool(Component&, CookedValue, LoadContext&)> readCooked;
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
        byName_.emplace(name, types_.size());
        byType_.emplace(typeid(T), types_.size());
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
                          [fields](Component& c, CookedValue v, LoadContext& ctx) {
                              const char* key = v.Member("component") ? "component" : "type";
                              return fields->ReadObject(static_cast<T&>(c), v, ctx, {key, "enabled"});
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
    // Looked up by string_view without making a key string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    std::vector<ComponentType> types_;
    // Indices into `types_`: every component the content names is looked up once as it is built.
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName_;
    std::unordered_map<std::type_index, size_t> byType_;
};

} // namespace Engine
