/*
 * Turns compiler type names into readable ones, and cuts the namespaces off a name with a single
 * scan.
 */
#include "game/core/events/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace game {

std::string DemangleTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer releases it with std::free,
    // not delete.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                               std::free);
    if (status != 0 || !out) return type.name();
    return out.get();
}

std::string ShortTypeName(const std::string& fullName) {
    // The last "::" outside template brackets separates the namespaces from the name.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < fullName.size(); ++i) {
        char c = fullName[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < fullName.size() && fullName[i + 1] == ':') {
            // For "game::Box<game::Item>" start becomes 6; the inner "::" sits at depth 1 and is
            // passed over, giving "Box<game::Item>".
            start = i + 2;
            ++i;
        }
    }
    return fullName.substr(start);
}

}  // namespace game
