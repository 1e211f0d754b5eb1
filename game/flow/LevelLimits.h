// LevelLimits: what a level may hold before building it would stall the game: the number of
// props and enemies, and routes whose smoothing would run for minutes or not at all. Checked on
// the level's template, before anything is built, by the level manager (which refuses such a
// level) and by the validator.
#pragma once

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace game {

class LevelDataBase;

class LevelLimits {
  public:
    // Far above any level of the campaign (about 30 props and 30 enemies), far below a stall.
    static constexpr size_t kMaxProps = 1000;   // spawn points and placed props
    static constexpr size_t kMaxEnemies = 200;  // enemies over all segments

    // One line per problem, naming the object and the field; empty when the level may be built.
    static std::vector<std::string> Problems(const engine::SceneObject* levelTemplate);
    // The same for level data (a prefab level's template; other kinds have nothing to check).
    static std::vector<std::string> Problems(const LevelDataBase* level);
};

}  // namespace game
