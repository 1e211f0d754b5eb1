#include "game/persistence/RecordJson.h"

namespace game::internal {

void DropNullMembers(engine::Json& j, int depth) {
    constexpr int kMaxDepth = 16;  // records nest two levels; deeper text is not a record anyway
    if (depth > kMaxDepth) return;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end();) {
            if (it->is_null()) {
                it = j.erase(it);
            } else {
                DropNullMembers(*it, depth + 1);
                ++it;
            }
        }
    } else if (j.is_array()) {
        for (auto& e : j) DropNullMembers(e, depth + 1);
    }
}

}  // namespace game::internal
