// PrefsSavingType: the saving backend over the preference store (engine::Preferences). Besides
// the values it keeps a registry of the keys that Save has written, so tools can list them:
//   "ss.keysCount"   integer, slots used so far (never shrinks)
//   "ss.<slot>"      text, the key registered in that slot
//   "ss i.<key>"     integer, the slot of that key; -1 once the key was deleted
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/persistence/ISavingType.h"

namespace game {

class PrefsSavingType final : public ISavingType {
  public:
    SS_CLASS(PrefsSavingType, ISavingType)
    SS_FIELDS()

    static constexpr const char* NUMBERS_COUNTER_KEY = "ss.keysCount";
    static constexpr const char* INDEX_HOLDER_KEY = "ss.{}";  // the slot number in decimal
    static constexpr const char* KEY_HOLDER_INDEX = "ss i.";

    bool HasKey(std::string_view key) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    std::string LoadRaw(std::string_view key) override;
    void SaveRaw(std::string_view key, std::string_view value) override;
    KeySequence GetAllKeys() override;
    // One transaction of the preference store (engine::PreferenceTransaction).
    std::unique_ptr<SaveTransaction> BeginTransaction() override;

    void SaveInt(std::string_view key, int32_t value) override;
    void SaveFloat(std::string_view key, float value) override;
    void SaveText(std::string_view key, std::string_view value) override;
    int32_t LoadInt(std::string_view key, int32_t defaultValue) override;
    float LoadFloat(std::string_view key, float defaultValue) override;
    std::string LoadText(std::string_view key, std::string_view defaultValue) override;

    // Slots used so far; read from the store once per opened store and cached.
    static int Counts();
    static void SetCounts(int count);
    static std::string SlotKey(int slot);

    // How LoadRaw writes a float and which texts SaveRaw takes as numbers: the shortest text that
    // reads back as the same float, with a point; SaveRaw takes a whole text of digits (an
    // optional '-', a point, an exponent, or nan/inf) and nothing else.
    static std::string FloatText(float value);
    static bool ParseInt(std::string_view text, int32_t& out);
    static bool ParseFloat(std::string_view text, float& out);

  private:
    static void Register(std::string_view key);
};

}  // namespace game
