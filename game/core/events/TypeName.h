// The full, namespace-qualified name of a C++ type ("game::WeaponConfig"), as the game shows it
// in error messages and builds it into composite event keys. Computed once per type.
#pragma once

#include <string>
#include <typeinfo>

namespace game {

// Demangles a type's name; returns the mangled text if demangling fails.
std::string DemangleTypeName(const std::type_info& type);

template <class T>
const std::string& FullTypeName() {
    static const std::string name = DemangleTypeName(typeid(T));
    return name;
}

// The name without its namespaces ("WeaponConfig"); template arguments are kept as written.
std::string ShortTypeName(const std::string& fullName);

}  // namespace game
