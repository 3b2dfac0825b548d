#pragma once

#include <string>
#include <typeinfo>

namespace Managers {

// The class name as written in its declaration, without namespaces or template arguments
// ("Managers::EventManager" reads "EventManager"). Names the object a service creates for itself.
[[nodiscard]] std::string UnqualifiedTypeName(const std::type_info& type);

} // namespace Managers
