/*
 * Unfolds crafting lists into basic elements and checks a spell configuration when it loads.
 * Ingredients refer to other spells by index into SpellsConfig's crafted list, so both the
 * unfolding and the loop search walk that list recursively with a path of the spells being
 * visited. OnLoaded asks Problems, which joins the findings on ingredients, numbers and loops, and
 * throws on the first; reading the elements stays tolerant and merely skips what it cannot
 * resolve.
 */
#include "game/combat/SpellData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"

namespace game {

namespace {

// Unfolds one ingredient; `path` holds the spells being unfolded so a loop ends instead of
// recursing for ever.
void Unfold(const ISpellCraft* mode, const SpellsConfig* config, std::vector<int>& path,
            std::vector<PickupType>& out) {
    if (const auto* pickup = dynamic_cast<const CraftViaPickup*>(mode)) {
        out.push_back(pickup->PickupType);
        return;
    }
    const auto* via = dynamic_cast<const CraftViaSpell*>(mode);
    // Without a configuration an index cannot be resolved, so the ingredient adds nothing.
    if (!via || !config) return;
    const int index = via->SpellIndex;
    if (index < 0 || static_cast<size_t>(index) >= config->Spells().size()) return;
    if (std::find(path.begin(), path.end(), index) != path.end()) return;
    const SpellDataBase* data = config->Spells()[static_cast<size_t>(index)].Data();
    if (!data) return;
    path.push_back(index);
    for (const SpellCraft& c : data->Craft()) Unfold(c.Mode(), config, path, out);
    // Only spells still being unfolded block a repeat, so one used twice side by side is unfolded
    // twice.
    path.pop_back();
}

// Whether the ingredients of spell `index` lead back to a spell on `path`; the loop is described
// in `problem`. Indices past the list are reported by CraftProblems.
bool FindLoop(const SpellsConfig& config, int index, std::vector<int>& path, std::string& problem) {
    const auto& spells = config.Spells();
    // With 0 crafted from 1 and 1 from 0, the search from 0 returns to 0 and writes 0 -> 1 -> 0.
    if (std::find(path.begin(), path.end(), index) != path.end()) {
        problem = "spell " + std::to_string(index) + " is crafted from itself (";
        for (int p : path) problem += std::to_string(p) + " -> ";
        problem += std::to_string(index) + ")";
        return true;
    }
    // The index is in range here: Problems starts from valid ones and the recursion below tests
    // each before following it.
    const SpellDataBase* data = spells[static_cast<size_t>(index)].Data();
    if (!data) return false;
    path.push_back(index);
    for (const SpellCraft& c : data->Craft())
        if (const auto* via = dynamic_cast<const CraftViaSpell*>(c.Mode());
            via && via->SpellIndex >= 0 && static_cast<size_t>(via->SpellIndex) < spells.size() &&
            FindLoop(config, via->SpellIndex, path, problem))
            return true;
    // Taken off only when no loop was found; after a find the path is no longer needed.
    path.pop_back();
    return false;
}

void CraftProblems(const std::vector<SpellCraft>& craft, size_t spellCount, const std::string& at,
                   std::vector<std::pair<std::string, std::string>>& out) {
    for (size_t i = 0; i < craft.size(); ++i) {
        // The third ingredient of the first start spell gives
        // /_startSpells/0/_spellData/_craft/2/_mode.
        const std::string pointer = at + "/_spellData/_craft/" + std::to_string(i) + "/_mode";
        const ISpellCraft* mode = craft[i].Mode();
        if (!mode) {
            out.emplace_back(pointer, "the ingredient has no kind (CraftViaPickup or CraftViaSpell)");
            continue;
        }
        if (const auto* via = dynamic_cast<const CraftViaSpell*>(mode);
            via && (via->SpellIndex < 0 || static_cast<size_t>(via->SpellIndex) >= spellCount))
            out.emplace_back(pointer + "/SpellIndex", "spell index " + std::to_string(via->SpellIndex) +
                                                          " is outside the " + std::to_string(spellCount) +
                                                          " spells of the list");
    }
}

}  // namespace

std::vector<PickupType> SpellCraft::GetBasicElements() const {
    return GetBasicElements(SpellsConfig::Instance());
}

std::vector<PickupType> SpellCraft::GetBasicElements(const SpellsConfig* config) const {
    std::vector<PickupType> out;
    std::vector<int> path;
    // The path starts empty, since an ingredient does not know which spell it belongs to.
    Unfold(_mode.Get(), config, path, out);
    return out;
}

std::vector<std::pair<std::string, std::string>> SpellProblems(const SpellData& spell) {
    std::vector<std::pair<std::string, std::string>> out;
    const SpellDataBase* data = spell.Data();
    if (!data) {
        out.emplace_back("/_spellData", "the spell has no data (a \"$type\" such as SimpleSpellData)");
        return out;
    }
    const StatBase& s = data->BaseStats();
    const engine::Vector2 box = s.Distance();
    // Written as a negated comparison so that NaN fails too; isfinite then catches infinity.
    if (!(box.x >= 0) || !(box.y >= 0) || !std::isfinite(box.x) || !std::isfinite(box.y))
        out.emplace_back("/_spellData/_stats/_cubicDistance",
                         "the firing box must not have a negative size, got (" + std::to_string(box.x) +
                             ", " + std::to_string(box.y) + ")");
    // Zero bullets matter only where there is a weapon to fire them; a spell without a template
    // passes.
    if (!spell.IsInfinityAmmo() && s.BulletCount() == 0 && data->WeaponBasePrefab())
        out.emplace_back("/_spellData/_stats/_bulletCount",
                         "a spell without infinite ammunition needs at least one bullet");
    return out;
}

const SpellData* SpellsConfig::FindStartSpell(PickupType mainType) const {
    // The first match wins; the pointer leads into _startSpells and holds only until that list
    // changes.
    for (const SpellData& s : _startSpells)
        if (s.MainType() == mainType) return &s;
    return nullptr;
}

const SpellData& SpellsConfig::GetStartSpell(PickupType mainType) const {
    if (const SpellData* s = FindStartSpell(mainType)) return *s;
    throw std::runtime_error("базовый спелл для пикапа " + engine::EnumName(mainType));
}

std::vector<std::pair<std::string, std::string>> SpellsConfig::Problems() const {
    std::vector<std::pair<std::string, std::string>> out;
    const size_t n = _spells.size();
    auto check = [&](const std::vector<SpellData>& list, const std::string& field) {
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = "/" + field + "/" + std::to_string(i);
            // Start spells are checked against the size of _spells as well, because ingredient
            // indices count into that list.
            if (const SpellDataBase* data = list[i].Data()) CraftProblems(data->Craft(), n, at, out);
            for (auto& [pointer, problem] : SpellProblems(list[i])) out.emplace_back(at + pointer, problem);
        }
    };
    check(_startSpells, "_startSpells");
    check(_spells, "_spells");
    // Start spells need no search, as no ingredient can point to one and so none lies on a loop.
    for (size_t i = 0; i < n; ++i) {
        std::vector<int> path;
        std::string problem;
        if (FindLoop(*this, static_cast<int>(i), path, problem)) {
            out.emplace_back("/_spells/" + std::to_string(i) + "/_spellData/_craft", problem);
            break;  // one loop is reported once, not from each of its spells
        }
    }
    return out;
}

void SpellsConfig::OnLoaded() {
    const auto problems = Problems();
    if (problems.empty()) return;
    std::string file = engine::Resources::PathOf(this);
    if (file.empty()) file = "Configs/SpellsConfig";
    // Only the first problem is thrown; start spells come before crafted ones, and a loop comes
    // last.
    throw engine::AssetError(file, problems.front().first, problems.front().second);
}

}  // namespace game
