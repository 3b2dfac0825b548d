#pragma once

#include "platform/core/FieldCodec.h"

#include <string>

namespace Character {

// What every dresser record has: a display name, an id and a description.
struct Data {
    std::string name;
    std::string id;
    std::string description;

    template <class T> static void DescribeData(Engine::FieldList<T>& f) {
        f.Add("name", &Data::name).Add("id", &Data::id).Add("description", &Data::description);
    }
};

} // namespace Character
