/*
 * Turns text typed at the developer console into reads and changes of the running game: the
 * player, damageables, currencies, configurations, levels, the performance overlay and asset
 * reloading. RegisterConsoleCommands binds a name to a lambda that checks the argument count,
 * resolves names or indexes through the parser helpers, calls a command method and reports through
 * ConsoleOutput. Until it has run, neither help nor the usage messages have commands to look up.
 * Where an argument may be an index or a name, a whole number is taken as an index and never tried
 * as a name. The lists behind the indexes are fetched again for each command, so an index printed
 * earlier can point elsewhere once the list has changed.
 */
#include "game/devtools/ConsoleCommands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/app/DevOverlay.h"
#include "engine/core/AssetReloader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "game/combat/Damageable.h"
#include "game/core/config/ObjectConfig.h"
#include "game/flow/GameLogic.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/player/Player.h"
#include "game/meta/Currency.h"

namespace game {

namespace {

// The result is a lower-cased copy, used on both sides of a comparison to make it ignore case. The
// cast to unsigned char matters because std::tolower has undefined behaviour for a negative char,
// which bytes outside ASCII can be.
std::string Lower(std::string_view t) {
    std::string s(t);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A whole decimal number with an optional sign, nothing else around it.
bool ParseInteger(std::string_view text, int64_t& out) {
    // std::from_chars takes no leading '+', so it is stepped over by hand first, and a lone "+"
    // then leaves nothing to read and is refused.
    if (text.empty()) return false;
    const char* b = text.data();
    const char* e = b + text.size();
    if (*b == '+') ++b;
    if (b == e || (*b != '-' && !std::isdigit(static_cast<unsigned char>(*b)))) return false;
    auto [end, ec] = std::from_chars(b, e, out, 10);
    // Both tests are needed: the error code catches overflow, such as 9223372036854775808, while
    // the end pointer catches trailing text, since "12abc" parses as 12 but stops before the 'a'.
    return ec == std::errc() && end == e;
}

// Decides between index and name for the parsers below. Digits too large for int64_t fail here as
// well, so such text is looked up as a name.
bool IsInteger(std::string_view text) {
    int64_t v = 0;
    return ParseInteger(text, v);
}

// Indexes picked by a console argument: a non-negative integer that fits the list.
std::optional<size_t> IndexArg(std::string_view text, size_t size) {
    // The sign is tested before the cast to uint64_t, since -1 would otherwise become a huge
    // unsigned value. With a list of 3, "2" gives 2, while "3" and "-1" give nothing, as does any
    // text when the list is empty.
    int64_t v = 0;
    if (!ParseInteger(text, v) || v < 0 || static_cast<uint64_t>(v) >= size) return std::nullopt;
    return static_cast<size_t>(v);
}

// The wording of valid indexes for failure messages: a size of 3 gives "0 to 2". Size 0 has its
// own text because size - 1 would wrap round to the largest size_t.
std::string Range(size_t size) {
    return size == 0 ? "the list is empty" : "0 to " + std::to_string(size - 1);
}

// Clamps instead of letting the narrowing cast change the value: 3000000000 becomes 2147483647 and
// -3000000000 becomes -2147483648.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The one form in which configuration names are printed, completed and compared, so a name copied
// from config.list always matches its entry whatever case the asset uses.
std::string ConfigName(const ObjectConfigBase& c) {
    return Lower(c.Name());
}

// Reads the field through its reflection entry and lets the field's own type write it as JSON, so
// one function serves all field kinds. The field must belong to the class of the object passed in.
std::string ValueText(const engine::FieldInfo& f, const engine::Reflectable& obj) {
    engine::SaveContext ctx;
    engine::OrderedJson j;
    f.type->write(f.Get(&obj), j, ctx);
    return j.dump();
}

// Whether a field of this type may be written from the console, and why not.
std::string WriteRefusal(const engine::FieldInfo& f) {
    using K = engine::TypeKind;
    // An empty result means the field may be written. SetMemberValue asks this before ValueJson,
    // whose default branch would otherwise try to parse these kinds as JSON.
    switch (f.type->kind) {
        case K::Ref:
        case K::Poly:
            return "field '" + f.name + "' is a " + f.type->name +
                   " (a reference to another object): only int, float, bool, text, enumeration, vector and "
                   "colour fields are written";
        case K::List:
        case K::Struct:
        case K::Custom:
            return "field '" + f.name + "' is a " + f.type->name +
                   ": only int, float, bool, text, enumeration, vector and colour fields are written";
        // Kinds not named above count as writable, so a kind added to TypeKind is open to
        // config.set until it gets a case here.
        default:
            return {};
    }
}

// The console text of a value as the JSON the asset's loader reads, or the reason it is not one.
bool ValueJson(const engine::FieldInfo& f, std::string_view text, engine::Json& out, std::string& why) {
    using K = engine::TypeKind;
    // On success the function fills out and returns true; on failure it fills why and returns
    // false. It judges only the form of the text, and whether the value suits the asset is tested
    // later by SetMemberValue on a copy.
    const std::string t(text);
    switch (f.type->kind) {
        case K::Bool: {
            const std::string l = Lower(t);
            if (l == "1" || l == "true") {
                out = true;
                return true;
            }
            if (l == "0" || l == "false") {
                out = false;
                return true;
            }
            why = "field '" + f.name + "' is a bool: give 0, 1, true or false, not '" + t + "'";
            return false;
        }
        case K::Int:
        case K::Int64:
        case K::UInt64: {
            int64_t v = 0;
            // Fractions are refused rather than cut: for "1.5" the parse stops at the point, short
            // of the end of the text.
            if (!ParseInteger(t, v)) {
                why = "field '" + f.name + "' is a " + f.type->name + ": '" + t + "' is not a whole number";
                return false;
            }
            out = v;
            return true;
        }
        case K::Float:
        case K::Double: {
            double v = 0;
            // std::from_chars also accepts "inf" and "nan", which is why the result is tested with
            // isfinite. The limit depends on the kind: 1e39 fits a double but lies above the
            // largest float, about 3.4e38, so it is refused for a Float field and taken for a
            // Double one.
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            const double limit = f.type->kind == K::Float ? std::numeric_limits<float>::max()
                                                          : std::numeric_limits<double>::max();
            if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v) ||
                std::fabs(v) > limit) {
                why = "field '" + f.name + "' is a " + f.type->name + ": '" + t + "' is not a finite number";
                return false;
            }
            out = v;
            return true;
        }
        // The text is stored as typed, without JSON parsing, so 12 in a text field becomes the
        // string "12" and quotes would become part of the value.
        case K::String:
            out = t;
            return true;
        // An enumeration may be given by number or by name. The two become different JSON types,
        // and whether the number or name exists is not checked here but left to the field type's
        // read.
        case K::Enum: {
            int64_t v = 0;
            if (ParseInteger(t, v))
                out = v;
            else
                out = t;
            return true;
        }
        // With references, lists and structures already turned away by WriteRefusal, vectors and
        // colours arrive here. Only the JSON syntax is checked: [1, 2] passes for any of them, and
        // the field type's read has to judge the number of elements.
        default:
            try {
                out = engine::Resources::ParseJson(t);
            } catch (const std::exception&) {
                why = "field '" + f.name + "' is a " + f.type->name +
                      ": give its value as JSON, such as [1, 0.5, 0]";
                return false;
            }
            return true;
    }
}

const engine::FieldInfo* FieldByIndexOrName(const ObjectConfigBase& config, std::string_view member, bool raw,
                                            engine::ConsoleOutput& out) {
    // The index counts through the same list that PrintConfigMembers numbers, so the numbers shown
    // by config.fields work for both reading and writing. A null result means the reason has
    // already been printed, and callers only need to return.
    auto fields = ObjectConfigConsoleCommands::GetSerializableFields(config);
    if (IsInteger(member)) {
        if (auto i = IndexArg(member, fields.size())) return fields[*i];
        out.Fail("field index " + std::string(member) + " is past the fields of " + ConfigName(config) +
                 " (" + Range(fields.size()) + ")");
        return nullptr;
    }
    // Reading matches the RegexField names; writing the raw field names in lower case.
    const std::string key = raw ? Lower(member) : ObjectConfigConsoleCommands::RegexField(member);
    // The first match wins. The raw form tells more fields apart than the reading form: _speed and
    // speed are different raw names, but both read as "speed", so only the first of them could be
    // read by name and the other needs its index.
    for (const engine::FieldInfo* f : fields)
        if ((raw ? Lower(f->name) : ObjectConfigConsoleCommands::RegexField(f->name)) == key) return f;
    out.Fail(ConfigName(config) + " has no field '" + std::string(member) + "' (config.fields " +
             ConfigName(config) + " lists them" +
             (raw ? "; writing takes the raw name, such as _speed)" : ")"));
    return nullptr;
}

}  // namespace

// Player -------------------------------------------------------------------------------------
Damageable* PlayerConsoleCommands::GetPlayerDamageable(engine::ConsoleOutput& out) {
    // Either the player or its damageable can be absent, and both cases give the same message and
    // a null result. Callers must not print a second failure.
    Player* p = Player::Instance();
    Damageable* d = p ? p->GetDamageable() : nullptr;
    if (!d) out.Fail("player not found");
    return d;
}

bool GlobalConsoleCommands::KillPlayer(engine::ConsoleOutput& out) {
    Player* p = Player::Instance();
    Damageable* d = p ? p->GetDamageable() : nullptr;
    if (!d) {
        out.Fail("Player not found");
        return false;
    }
    // ForceKill is called without looking at immortality first, so player.immortal does not have
    // to be switched off before this command.
    d->ForceKill();
    out.Print("player killed");
    return true;
}

// The empty result keeps "no player" apart from "mortal". The failure text has been printed by
// then, so the caller stays silent on an empty result.
std::optional<bool> GlobalConsoleCommands::IsPlayerImmortal(engine::ConsoleOutput& out) {
    Damageable* d = PlayerConsoleCommands::GetPlayerDamageable(out);
    if (!d) return std::nullopt;
    return d->IsImmortal();
}

bool GlobalConsoleCommands::SetIsPlayerImmortal(bool value, engine::ConsoleOutput& out) {
    Damageable* d = PlayerConsoleCommands::GetPlayerDamageable(out);
    if (!d) return false;
    d->SetIsImmortal(value);
    return true;
}

// Damageables ---------------------------------------------------------------------------------
void DamageableConsoleCommands::Kill(Damageable& damageable) {
    damageable.ForceKill();
}

// The order of the teams, and the order inside GetAll, define the indexes used by damageable.kill.
// Only living entries count: with the player and two enemies alive the enemies are 1 and 2, and
// once the player is dead they are 0 and 1.
std::vector<Damageable*> DamageableConsoleCommands::All() {
    std::vector<Damageable*> out;
    for (Damageable::Team t : {Damageable::Team::Player, Damageable::Team::Enemy, Damageable::Team::Neitral})
        for (Damageable* d : Damageable::GetAll(t))
            if (d && d->IsAlive()) out.push_back(d);
    return out;
}

Damageable* DamageableConsoleCommands::Parse(std::string_view arg, engine::ConsoleOutput& out) {
    std::vector<Damageable*> all = All();
    // A damageable whose object name is itself a whole number can be reached only by index,
    // because a failed index does not fall back to the name search.
    if (IsInteger(arg)) {
        if (auto i = IndexArg(arg, all.size())) return all[*i];
        out.Fail("damageable index " + std::string(arg) + " is past the living damageables (" +
                 Range(all.size()) + ")");
        return nullptr;
    }
    // The name must match exactly, case included. Of several objects with the same name the first
    // in the order of All is returned, so the others have to be picked by index. Damageables
    // without a scene object are passed over.
    for (Damageable* d : all)
        if (d->GetSceneObject() && d->GetSceneObject()->Name() == arg) return d;
    out.Fail("no living damageable is named '" + std::string(arg) + "'");
    return nullptr;
}

// Currencies ----------------------------------------------------------------------------------
namespace {
// Returns a pointer to the configuration's own list, not a copy. Null means there is no usable
// CurrencyConfig; a ConfigError raised on access is logged here so that it does not escape into
// the console, and callers have to handle the null.
const std::vector<engine::Ref<Currency>>* UsedInGame() {
    try {
        if (CurrencyConfig* c = CurrencyConfig::Instance()) return &c->UsedInGame;
    } catch (const ConfigError& e) {
        SS_LOG_ERROR("{}", e.what());
    }
    return nullptr;
}
}  // namespace

Currency* CurrencyParser::Parse(std::string_view arg) {
    const auto* list = UsedInGame();
    if (!list) return nullptr;
    // The index counts the slots of the list, empty ones included, to agree with the numbers
    // PrintCurrencies shows. Picking an empty slot gives null, the same answer as an unknown name,
    // and nothing is printed here.
    if (IsInteger(arg)) {
        auto i = IndexArg(arg, list->size());
        return i ? (*list)[*i].Get() : nullptr;
    }
    for (const auto& c : *list)
        if (c && c->Name() == arg) return c.Get();
    return nullptr;
}

std::vector<std::string> CurrencyParser::Names() {
    std::vector<std::string> out;
    if (const auto* list = UsedInGame())
        for (const auto& c : *list)
            if (c) out.push_back(c->Name());
    return out;
}

void CurrencyConsoleCommands::AddCoins(Currency& currency, int64_t count) {
    currency.Add(count);
}

void CurrencyConsoleCommands::SetCoins(Currency& currency, int64_t value) {
    // SetCount is handed a 32-bit value, so a larger one is pinned to the nearest limit first.
    // AddCoins passes its 64-bit count on unchanged.
    currency.SetCount(Saturate(value));
}

// Runs the single-currency overload over the list, skipping empty slots. Without a CurrencyConfig
// it changes nothing and says nothing.
void CurrencyConsoleCommands::AddCoins(int64_t count) {
    if (const auto* list = UsedInGame())
        for (const auto& c : *list)
            if (c) AddCoins(*c, count);
}

void CurrencyConsoleCommands::SetCoins(int64_t value) {
    if (const auto* list = UsedInGame())
        for (const auto& c : *list)
            if (c) SetCoins(*c, value);
}

void CurrencyConsoleCommands::PrintCurrencies(engine::ConsoleOutput& out) {
    const auto* list = UsedInGame();
    if (!list) {
        out.Fail("no CurrencyConfig: the game has no currencies");
        return;
    }
    // An empty slot still gets its line, since leaving it out would shift the later numbers away
    // from the indexes CurrencyParser::Parse accepts.
    for (size_t i = 0; i < list->size(); ++i)
        out.Print(std::to_string(i) + " : " + ((*list)[i] ? (*list)[i]->Name() : std::string("(missing)")));
}

// Configurations ------------------------------------------------------------------------------
std::string ObjectConfigConsoleCommands::RegexField(std::string_view text) {
    // Reduces a field or type name to a short form for display and lookup. Text with angle
    // brackets gives the part after the first bracket: "<Speed>k" splits into "", "speed" and "k",
    // and "speed" is returned. Text without brackets loses its underscores, so "_suctionDelay"
    // becomes "suctiondelay".
    const std::string l = Lower(text);
    std::vector<std::string> pieces;
    std::string cur;
    for (char c : l) {
        if (c == '<' || c == '>') {
            pieces.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece has no bracket after it, so it is added here. This also means there is always
    // at least one piece, and more than one exactly when the text held a bracket.
    pieces.push_back(cur);
    if (pieces.size() > 1) return pieces[1];
    std::string out;
    for (char c : l)
        if (c != '_') out += c;
    return out;
}

std::vector<const engine::FieldInfo*> ObjectConfigConsoleCommands::GetSerializableFields(
    const ObjectConfigBase& config) {
    return config.GetClass().AllFields();
}

std::vector<ObjectConfigBase*> ObjectConfigConsoleCommands::AllConfigs(std::vector<std::string>* missing) {
    std::vector<std::string> dropped;
    // The configurations that could not be had are collected separately and handed over only when
    // the caller asks for them; the lookups pass nothing and work with the ones present.
    std::vector<ObjectConfigBase*> all = ObjectConfigBase::GetAllConfigs(dropped);
    if (missing) *missing = std::move(dropped);
    return all;
}

ObjectConfigBase* ObjectConfigConsoleCommands::ConfigParser::Parse(std::string_view arg) {
    std::vector<ObjectConfigBase*> all = AllConfigs();
    // A failed lookup gives null without a message, which lets completion call this on half-typed
    // text. ConfigArg adds the message for commands.
    if (IsInteger(arg)) {
        auto i = IndexArg(arg, all.size());
        return i ? all[*i] : nullptr;
    }
    const std::string key = Lower(arg);
    for (ObjectConfigBase* c : all)
        if (ConfigName(*c) == key) return c;
    return nullptr;
}

std::vector<std::string> ObjectConfigConsoleCommands::ConfigParser::Names() {
    std::vector<std::string> out;
    for (ObjectConfigBase* c : AllConfigs()) out.push_back(ConfigName(*c));
    return out;
}

void ObjectConfigConsoleCommands::PrintAllConfigs(engine::ConsoleOutput& out) {
    std::vector<std::string> missing;
    std::vector<ObjectConfigBase*> all = AllConfigs(&missing);
    for (size_t i = 0; i < all.size(); ++i) out.Print(std::to_string(i) + " : " + ConfigName(*all[i]));
    // The warnings carry no number, because these entries have no index that ConfigParser::Parse
    // could accept.
    for (const std::string& m : missing) out.Warn("not listed: " + m);
}

void ObjectConfigConsoleCommands::PrintConfigMembers(const ObjectConfigBase& config,
                                                     engine::ConsoleOutput& out) {
    out.Print("fields: ");
    auto fields = GetSerializableFields(config);
    // The numbers are the indexes that config.get and config.set take. The names are in the
    // reading form, which config.set does not match when the raw name has an underscore.
    for (size_t i = 0; i < fields.size(); ++i)
        out.Print(std::to_string(i) + " : " + RegexField(fields[i]->name) + " " +
                  RegexField(fields[i]->type->name));
}

std::optional<std::string> ObjectConfigConsoleCommands::PrintMemberValue(const ObjectConfigBase& config,
                                                                         std::string_view member,
                                                                         engine::ConsoleOutput& out) {
    // The false selects the reading form of names. The value is both printed and returned, and an
    // empty result means the field was not found and the failure is already reported.
    const engine::FieldInfo* f = FieldByIndexOrName(config, member, false, out);
    if (!f) return std::nullopt;
    std::string v = ValueText(*f, config);
    out.Print(RegexField(f->name) + " = " + v);
    return v;
}

bool ObjectConfigConsoleCommands::SetMemberValue(ObjectConfigBase& config, std::string_view member,
                                                 std::string_view value, engine::ConsoleOutput& out) {
    // The true selects raw names, so a write needs the underscores that a read leaves out. Each
    // check from here on returns before the configuration is touched.
    const engine::FieldInfo* f = FieldByIndexOrName(config, member, true, out);
    if (!f) return false;
    if (std::string why = WriteRefusal(*f); !why.empty()) {
        out.Fail(why);
        return false;
    }
    engine::Json j;
    std::string why;
    if (!ValueJson(*f, value, j, why)) {
        out.Fail(why);
        return false;
    }
    const std::string file = ConfigName(config) + "." + f->name;
    // The value goes first into a copy, which then meets the checks the asset's load makes; the
    // configuration itself changes only when the copy comes through them untouched and unreported.
    engine::CloneContext cc;
    // The copy is owned by this function and has to be released on success and failure alike.
    // Engine objects go through DestroyImmediate, anything else through delete, hence the
    // dynamic_cast.
    engine::Reflectable* probe = engine::CloneReflectable(config, cc);
    auto dispose = [probe] {
        if (auto* o = dynamic_cast<engine::Object*>(probe))
            engine::Object::DestroyImmediate(o);
        else
            delete probe;
    };
    std::vector<std::string> problems;
    try {
        engine::LoadContext lc;
        lc.file = file;
        // The field entry describes the class rather than one instance, so the same entry gives
        // the field's address in the copy here and in the real configuration further down.
        f->type->read(f->address(probe), j, lc);
        engine::SaveContext sc;
        engine::OrderedJson before, after;
        // This snapshot is taken after the new value is in the copy but before OnLoaded. The
        // comparison therefore shows what OnLoaded altered, not the edit itself: if OnLoaded
        // turned -1 into 0, before would hold -1 and after 0, and the value would be refused.
        engine::WriteFields(*probe, before, sc);
        {
            // OnLoaded may report a bad value through the log rather than by throwing, so its
            // messages are captured and any message counts as a refusal. The inner block ends the
            // capture before the second snapshot is written.
            engine::Log::Capture capture;
            if (auto* asset = dynamic_cast<engine::DataAsset*>(probe)) asset->OnLoaded();
            problems = capture.Messages();
        }
        engine::WriteFields(*probe, after, sc);
        if (problems.empty() && before != after)
            problems.push_back("the load of " + ConfigName(config) + " would not keep this value");
        if (problems.empty()) {
            // The same JSON is read a second time, now into the real configuration. OnLoaded is
            // not called on it here, so anything an asset derives from its fields in OnLoaded is
            // not recomputed by this write.
            engine::LoadContext real;
            real.file = file;
            f->type->read(f->address(&config), j, real);
        }
    } catch (const engine::AssetError& e) {
        problems.push_back(e.Problem());
    } catch (const std::exception& e) {
        problems.push_back(e.what());
    }
    // Placed after the handlers so that it runs once whether the trial succeeded or threw one of
    // the exceptions caught above.
    dispose();
    if (!problems.empty()) {
        out.Fail("refused " + ConfigName(config) + " " + f->name + " = " + std::string(value) +
                 ", the asset's load says:");
        for (const std::string& p : problems) out.Fail("  " + p);
        return false;
    }
    // The value is read back from the configuration rather than echoed from the argument, so the
    // line shows what is really stored.
    out.Print(RegexField(f->name) + " = " + ValueText(*f, config));
    return true;
}

bool ObjectConfigConsoleCommands::SetBoolMemberValue(ObjectConfigBase& config, std::string_view member,
                                                     int value, engine::ConsoleOutput& out) {
    // The number travels as text, so a bool field accepts 0 and 1 and refuses 2 with the usual
    // message instead of treating it as true.
    return SetMemberValue(config, member, std::to_string(value), out);
}

bool ObjectConfigConsoleCommands::SetBoolMemberValue(ObjectConfigBase& config, std::string_view member,
                                                     bool value, engine::ConsoleOutput& out) {
    return SetMemberValue(config, member, value ? "true" : "false", out);
}

// Levels --------------------------------------------------------------------------------------
namespace {
GameLogic* PlayingGame(engine::ConsoleOutput& out) {
    // The commands that restart play need a GameLogic instance, so they begin here and stop on
    // null. Reading or setting the saved index does not need one.
    GameLogic* g = GameLogic::Instance();
    if (!g) out.Fail("no level is being played here (the game scene is not loaded)");
    return g;
}

size_t LevelCount() {
    // Counts both lists together: 3 tutorial and 10 main levels give 13, so indexes 0 to 12 are
    // accepted. A missing configuration counts as 0, which makes SetLevelIndex refuse any index.
    LevelsConfig* c = LevelManager::Config();
    return c ? c->Tutorial.size() + c->Main.size() : 0;
}
}  // namespace

bool LevelManagerConsoleCommands::Next(engine::ConsoleOutput& out) {
    GameLogic* g = PlayingGame(out);
    if (!g) return false;
    // The loading function is passed along, not called here, so GameLogic decides at what point of
    // its restart the level changes.
    g->RestartWith(&LevelManager::LoadNextLevel);
    out.Print("level " + std::to_string(LevelManager::CurrentLevelIndex()));
    return true;
}

bool LevelManagerConsoleCommands::Previous(engine::ConsoleOutput& out) {
    GameLogic* g = PlayingGame(out);
    if (!g) return false;
    // Tested before the restart begins, so that on the first level the command leaves play as it
    // is.
    if (LevelManager::CurrentLevelIndex() <= 0) {
        out.Fail("there is no level before the first one");
        return false;
    }
    g->RestartWith(&LevelManager::LoadPreviewLevel);
    out.Print("level " + std::to_string(LevelManager::CurrentLevelIndex()));
    return true;
}

bool LevelManagerConsoleCommands::Restart(engine::ConsoleOutput& out) {
    GameLogic* g = PlayingGame(out);
    if (!g) return false;
    g->Restart();
    out.Print("level " + std::to_string(LevelManager::CurrentLevelIndex()));
    return true;
}

void LevelManagerConsoleCommands::PrintLevelIndex(engine::ConsoleOutput& out) {
    // LevelIndex is the saved progress, while the commands above print CurrentLevelIndex, the
    // level on screen. The two can differ after level.next or level.previous.
    out.Print("LevelIndex = " + std::to_string(LevelManager::LevelIndex()));
}

bool LevelManagerConsoleCommands::SetLevelIndex(int64_t index, engine::ConsoleOutput& out) {
    const size_t n = LevelCount();
    // The index stays 64-bit until it has been compared with the level count, so a huge number is
    // refused rather than narrowed to a valid one. Setting it loads nothing by itself.
    if (index < 0 || static_cast<uint64_t>(index) >= n) {
        out.Fail("level index " + std::to_string(index) + " is past the levels (" + Range(n) + ")");
        return false;
    }
    LevelManager::SetLevelIndex(static_cast<int>(index));
    PrintLevelIndex(out);
    return true;
}

// The command table ---------------------------------------------------------------------------
namespace {
using engine::ConsoleArgs;
using engine::ConsoleOutput;

void Usage(const char* name, ConsoleOutput& out) {
    // Takes the text from the registered command, so usage is written in one place only. The name
    // has to equal the registered one, otherwise nothing is printed.
    if (const engine::ConsoleCommand* c = engine::Console::Find(name)) out.Fail("usage: " + c->usage);
}

// A 32-bit amount argument, or the reason it is not one.
bool AmountArg(const std::string& text, const char* what, int64_t& v, ConsoleOutput& out) {
    // Numbers are parsed as 64-bit and then held to the 32-bit range, so 2147483648 is refused
    // with a message instead of being clamped without a word.
    if (!ParseInteger(text, v) || v < INT32_MIN || v > INT32_MAX) {
        out.Fail(std::string(what) + " must be a whole number from -2147483648 to 2147483647, not '" + text +
                 "'");
        return false;
    }
    return true;
}

void PrintCurrency(const Currency& c, ConsoleOutput& out) {
    out.Print(c.Name() + " : " + std::to_string(c.Count()));
}

// currency.add / currency.set: [CURRENCY] AMOUNT
void CurrencyCommand(const char* name, bool add, const ConsoleArgs& a, ConsoleOutput& out) {
    // The amount is always the last argument and the currency an optional first one: "50" applies
    // to all currencies, "0 50" only to the one at index 0. The amount is checked first, so a bad
    // one changes nothing.
    if (a.empty() || a.size() > 2) return Usage(name, out);
    int64_t v = 0;
    if (!AmountArg(a.back(), add ? "COUNT" : "VALUE", v, out)) return;
    if (a.size() == 2) {
        Currency* c = CurrencyParser::Parse(a[0]);
        if (!c) {
            const auto names = CurrencyParser::Names();
            std::string list;
            for (size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + names[i];
            out.Fail("no currency '" + a[0] + "' (index " + Range(names.size()) + " or one of: " + list +
                     ")");
            return;
        }
        add ? CurrencyConsoleCommands::AddCoins(*c, v) : CurrencyConsoleCommands::SetCoins(*c, v);
        // Prints the count read back from the currency, which need not equal the typed amount: a
        // set to -5 stores 0 and shows 0.
        PrintCurrency(*c, out);
        return;
    }
    // A lone argument can only be an amount, so a currency name without a number has already
    // failed in AmountArg and cannot reach this change to the whole list.
    add ? CurrencyConsoleCommands::AddCoins(v) : CurrencyConsoleCommands::SetCoins(v);
    if (const auto* list = UsedInGame())
        for (const auto& c : *list)
            if (c) PrintCurrency(*c, out);
}

ObjectConfigBase* ConfigArg(const std::string& text, ConsoleOutput& out) {
    // The counterpart of the silent parser for running commands: it prints the failure, so callers
    // just skip their work on null.
    ObjectConfigBase* c = ObjectConfigConsoleCommands::ConfigParser::Parse(text);
    if (!c) out.Fail("no configuration '" + text + "' (config.list lists them)");
    return c;
}

std::vector<std::string> FieldNames(const std::string& configArg, bool raw) {
    std::vector<std::string> out;
    // The raw flag has to match the one used by the command being completed, true for config.set
    // and false for config.get; otherwise Tab would offer names that the lookup then rejects. An
    // unknown configuration simply gives no suggestions.
    if (ObjectConfigBase* c = ObjectConfigConsoleCommands::ConfigParser::Parse(configArg))
        for (const engine::FieldInfo* f : ObjectConfigConsoleCommands::GetSerializableFields(*c))
            out.push_back(raw ? Lower(f->name) : ObjectConfigConsoleCommands::RegexField(f->name));
    return out;
}

std::vector<std::string> DamageableNames() {
    std::vector<std::string> out;
    // Damageables without a scene object have no name to offer and remain reachable by index only.
    for (Damageable* d : DamageableConsoleCommands::All())
        if (d->GetSceneObject()) out.push_back(d->GetSceneObject()->Name());
    return out;
}

void Help(const ConsoleArgs& a, ConsoleOutput& out) {
    if (a.size() > 1) return Usage("help", out);
    if (a.size() == 1) {
        // The lookup takes the command name alone, while the list printed without an argument
        // shows whole usage lines, arguments included.
        const engine::ConsoleCommand* c = engine::Console::Find(a[0]);
        if (!c) {
            out.Fail("unknown command '" + a[0] + "' (help lists the commands)");
            return;
        }
        out.Print("usage: " + c->usage);
        out.Print(c->help);
        return;
    }
    for (const engine::ConsoleCommand* c : engine::Console::Commands()) out.Print(c->usage);
    out.Print("help COMMAND tells more; Tab completes names; ';' separates commands.");
}
}  // namespace

void RegisterConsoleCommands() {
    using engine::Console;
    // An entry is made of the name, the usage line, the help text, the function that runs it and
    // the completer. The completer receives the arguments already typed and the position of the
    // one being completed, counted from 0; an empty one means no suggestions.
    Console::Register({"help", "help [COMMAND]", "Lists the commands, or tells what one does.", &Help,
                       [](const ConsoleArgs&, size_t i) {
                           std::vector<std::string> names;
                           if (i == 0)
                               for (const engine::ConsoleCommand* c : Console::Commands())
                                   names.push_back(c->name);
                           return names;
                       }});
    Console::Register({"player.kill",
                       "player.kill",
                       "Kills the player, even an immortal one (the level is lost).",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           if (!a.empty()) return Usage("player.kill", out);
                           GlobalConsoleCommands::KillPlayer(out);
                       },
                       {}});
    Console::Register(
        {"player.immortal", "player.immortal [0|1]",
         "Without an argument tells whether the player is immortal; 1 makes it immortal, 0 mortal again.",
         [](const ConsoleArgs& a, ConsoleOutput& out) {
             if (a.size() > 1) return Usage("player.immortal", out);
             if (a.empty()) {
                 // The condition tests whether there is an answer, and *v is the answer itself.
                 // Testing the value instead would print nothing for a mortal player.
                 if (auto v = GlobalConsoleCommands::IsPlayerImmortal(out))
                     out.Print(std::string("player immortal: ") + (*v ? "1" : "0"));
                 return;
             }
             const std::string v = Lower(a[0]);
             // Anything but the four accepted words shows the usage, so a typing mistake is not
             // taken as 0 and does not make the player mortal.
             if (v != "0" && v != "1" && v != "true" && v != "false") return Usage("player.immortal", out);
             const bool on = v == "1" || v == "true";
             if (GlobalConsoleCommands::SetIsPlayerImmortal(on, out))
                 out.Print(std::string("player immortal: ") + (on ? "1" : "0"));
         },
         [](const ConsoleArgs&, size_t i) {
             return i == 0 ? std::vector<std::string>{"0", "1"} : std::vector<std::string>{};
         }});
    Console::Register(
        {"damageable.kill", "damageable.kill NAME|INDEX",
         "Kills a living damageable, picked by the name of its object or by its index in the list "
         "(the player's team first, then the enemies, then the neutral ones); usage lists them.",
         [](const ConsoleArgs& a, ConsoleOutput& out) {
             if (a.size() != 1) {
                 Usage("damageable.kill", out);
                 // The list comes from the same All that Parse indexes, so the numbers printed
                 // here can be typed back as long as nobody dies or appears in between.
                 const auto all = DamageableConsoleCommands::All();
                 for (size_t i = 0; i < all.size(); ++i)
                     out.Print(std::to_string(i) + " : " +
                               (all[i]->GetSceneObject() ? all[i]->GetSceneObject()->Name() : ""));
                 return;
             }
             Damageable* d = DamageableConsoleCommands::Parse(a[0], out);
             if (!d) return;
             // The name is copied before the kill so that the closing line does not have to read
             // the object after ForceKill has run. Without a scene object the typed argument
             // stands in for it.
             const std::string name = d->GetSceneObject() ? d->GetSceneObject()->Name() : a[0];
             DamageableConsoleCommands::Kill(*d);
             out.Print(name + " killed");
         },
         [](const ConsoleArgs&, size_t i) {
             return i == 0 ? DamageableNames() : std::vector<std::string>{};
         }});
    // Shared by currency.add and currency.set. Names are offered for the first argument only, even
    // though that argument may turn out to be the amount.
    auto currencyNames = [](const ConsoleArgs&, size_t i) {
        return i == 0 ? CurrencyParser::Names() : std::vector<std::string>{};
    };
    Console::Register(
        {"currency.add", "currency.add [CURRENCY] COUNT",
         "Adds COUNT (may be negative) to a currency, picked by index or exact name, or to every "
         "currency; the count stays within 0 and 2147483647.",
         [](const ConsoleArgs& a, ConsoleOutput& out) { CurrencyCommand("currency.add", true, a, out); },
         currencyNames});
    Console::Register(
        {"currency.set", "currency.set [CURRENCY] VALUE",
         "Sets a currency, picked by index or exact name, or every currency, to VALUE (below 0 "
         "stores 0). Saved at once.",
         [](const ConsoleArgs& a, ConsoleOutput& out) { CurrencyCommand("currency.set", false, a, out); },
         currencyNames});
    Console::Register({"currency.list",
                       "currency.list",
                       "Lists the game's currencies: index : name.",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           if (!a.empty()) return Usage("currency.list", out);
                           CurrencyConsoleCommands::PrintCurrencies(out);
                       },
                       {}});
    // Shared by the command that takes just a configuration; config.get and config.set have their
    // own completers because they also suggest fields.
    auto configNames = [](const ConsoleArgs&, size_t i) {
        return i == 0 ? ObjectConfigConsoleCommands::ConfigParser::Names() : std::vector<std::string>{};
    };
    Console::Register(
        {"config.list",
         "config.list",
         "Lists the configuration assets: index : lower-case name. A type whose asset is missing "
         "is named after the list.",
         [](const ConsoleArgs& a, ConsoleOutput& out) {
             if (!a.empty()) return Usage("config.list", out);
             ObjectConfigConsoleCommands::PrintAllConfigs(out);
         },
         {}});
    Console::Register({"config.fields", "config.fields CONFIG",
                       "Lists the fields of a configuration (by index or name): index : name type.",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           if (a.size() != 1) return Usage("config.fields", out);
                           if (ObjectConfigBase* c = ConfigArg(a[0], out))
                               ObjectConfigConsoleCommands::PrintConfigMembers(*c, out);
                       },
                       configNames});
    Console::Register({"config.get", "config.get CONFIG MEMBER",
                       "Prints one field of a configuration. MEMBER is the field's index or its name as "
                       "config.fields shows it (lower case, without '_').",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           if (a.size() != 2) return Usage("config.get", out);
                           if (ObjectConfigBase* c = ConfigArg(a[0], out))
                               ObjectConfigConsoleCommands::PrintMemberValue(*c, a[1], out);
                       },
                       [](const ConsoleArgs& before, size_t i) {
                           if (i == 0) return ObjectConfigConsoleCommands::ConfigParser::Names();
                           // before[0] is read only when the second argument is being completed,
                           // since at position 0 there is no earlier argument to read.
                           return i == 1 ? FieldNames(before[0], false) : std::vector<std::string>{};
                       }});
    Console::Register({"config.set", "config.set CONFIG MEMBER VALUE",
                       "Writes one field of a configuration, in memory only (nothing is saved). MEMBER is "
                       "the field's index or "
                       "its raw name in lower case, underscores kept (_suctiondelay; config.get takes "
                       "suctiondelay). int, float, "
                       "bool (0, 1, true, false), text, enumeration, vector and colour fields are written "
                       "(vectors and colours "
                       "as JSON, [1, 0.5, 0]); references and polymorphic values are not. A value the "
                       "asset's load would refuse "
                       "or replace is refused with the reason.",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           // The value has to arrive as a single argument, so a vector typed as
                           // [1, 0.5, 0] depends on the console keeping it together when it splits
                           // the line.
                           if (a.size() != 3) return Usage("config.set", out);
                           if (ObjectConfigBase* c = ConfigArg(a[0], out))
                               ObjectConfigConsoleCommands::SetMemberValue(*c, a[1], a[2], out);
                       },
                       [](const ConsoleArgs& before, size_t i) {
                           if (i == 0) return ObjectConfigConsoleCommands::ConfigParser::Names();
                           // Raw names are offered here, underscores kept, because SetMemberValue
                           // compares against that form.
                           return i == 1 ? FieldNames(before[0], true) : std::vector<std::string>{};
                       }});
    Console::Register({"level.next",
                       "level.next",
                       "Plays the level after the one on screen; the saved progress stays.",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           if (!a.empty()) return Usage("level.next", out);
                           LevelManagerConsoleCommands::Next(out);
                       },
                       {}});
    Console::Register({"level.previous",
                       "level.previous",
                       "Plays the level before the one on screen; the saved progress stays.",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           if (!a.empty()) return Usage("level.previous", out);
                           LevelManagerConsoleCommands::Previous(out);
                       },
                       {}});
    Console::Register({"level.restart",
                       "level.restart",
                       "Plays the level of the saved progress again.",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           if (!a.empty()) return Usage("level.restart", out);
                           LevelManagerConsoleCommands::Restart(out);
                       },
                       {}});
    Console::Register(
        {"level.index",
         "level.index [N]",
         "Without an argument prints the saved progress index (LevelIndex); with N sets it (0 is the "
         "first tutorial level); level.restart then plays it.",
         [](const ConsoleArgs& a, ConsoleOutput& out) {
             if (a.size() > 1) return Usage("level.index", out);
             if (a.empty()) return LevelManagerConsoleCommands::PrintLevelIndex(out);
             int64_t n = 0;
             // Text that is not a number gets the usage line, while a number outside the levels
             // gets the valid range from SetLevelIndex.
             if (!ParseInteger(a[0], n)) return Usage("level.index", out);
             LevelManagerConsoleCommands::SetLevelIndex(n, out);
         },
         {}});
    Console::Register({"perf.overlay", "perf.overlay [0|1]",
                       "Shows (1) or hides (0) the performance figures over the game, as F3 does; "
                       "without an argument tells whether they are shown (windowed --dev runs).",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           // Only the exact texts 0 and 1 are taken here; unlike player.immortal,
                           // true and false lead to the usage line.
                           if (a.size() > 1 || (a.size() == 1 && a[0] != "0" && a[0] != "1"))
                               return Usage("perf.overlay", out);
                           if (a.size() == 1) {
                               engine::DevOverlay::SetShown(a[0] == "1");
                               // SetShown gives no result, so the state is read back to find out
                               // whether the overlay could be shown. Hiding needs no such test,
                               // and the state is printed below.
                               if (a[0] == "1" && !engine::DevOverlay::IsShown())
                                   return out.Fail("the performance overlay needs a window and --dev");
                           }
                           out.Print(std::string("perf.overlay: ") +
                                     (engine::DevOverlay::IsShown() ? "1" : "0"));
                       },
                       [](const ConsoleArgs&, size_t i) {
                           return i == 0 ? std::vector<std::string>{"0", "1"} : std::vector<std::string>{};
                       }});
    Console::Register({"assets.reload",
                       "assets.reload",
                       "Looks at every loaded JSON asset's file now and reads the changed ones again "
                       "(a --dev run does it by itself about twice a second).",
                       [](const ConsoleArgs& a, ConsoleOutput& out) {
                           if (!a.empty()) return Usage("assets.reload", out);
                           engine::AssetReloader& r = engine::AssetReloader::Instance();
                           const auto& subs = engine::Engine::Instance().Subsystems();
                           // The reloader's instance can be reached even when live reload is off,
                           // so having it proves nothing. Its presence among the engine's
                           // subsystems, compared by address, is what tells that it is running.
                           if (std::find(subs.begin(), subs.end(), &r) == subs.end())
                               return out.Fail("live reload is on in --dev runs only");
                           const int changed = r.CheckAll();
                           out.Print(std::to_string(changed) + " of " + std::to_string(r.WatchedCount()) +
                                     " asset files changed");
                       },
                       {}});
}

}  // namespace game
