// LevelValidator: checks the data limits the level run relies on, for every level of LevelsConfig,
// headless: each level is built into an empty scene, its navigation mesh baked, and its segments,
// paths, spawn points, enemies, asset references and wiring checked.
//
// Index
//   LevelCheck               what one level's check found (problems name segment and object)
//   LevelValidator::Check    one level data asset, with the player template the game uses
//   LevelValidator::Run      every level of LevelsConfig; one line per level; 0 when all pass
//
// A line reads `level 3 (Warehouse-2): ok`, or the level's problems after the colon, joined by
// "; ". The level number is the index `--level` takes (tutorial levels first).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace game {

class LevelDataBase;

struct LevelCheck {
    std::string name;
    std::vector<std::string> problems;
    bool Ok() const { return problems.empty(); }
    // "level N (name): ok" or "level N (name): problem; problem".
    std::string Line(int index) const;
};

class LevelValidator {
  public:
    // The player the game scene places in every level.
    static constexpr const char* kPlayerTemplate = "Prefabs/Player/Player";

    // Checks one level. `dataPath` is the level data asset's path (for its asset references);
    // `player` may be null when the player template itself is missing (that is reported).
    static LevelCheck Check(LevelDataBase* data, const std::string& dataPath,
                            const engine::SceneObject* player);
    // Checks every level of LevelsConfig and prints one line per level; returns the exit code.
    static int Run(std::ostream& out);
};

}  // namespace game
