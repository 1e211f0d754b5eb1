/*
 * Turns JSON into typed fields and back, and copies objects field by field. A ClassInfo lists a
 * class's own fields and points to its base; reading, writing and copying walk that chain base
 * first and hand each field's address to the functions of its type. A registry maps type names to
 * classes, so that a "$type" text can create a value. The load context carries the path of keys
 * down to the value being read, and a failed check throws an AssetError naming the file and that
 * path.
 */
#include "engine/core/Reflection.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

// Quotes a value for a message and shortens it past 80 bytes, so a huge text in a broken file does
// not flood the log.
std::string Quoted(std::string_view value) {
    constexpr size_t kShown = 80;
    if (value.size() <= kShown) return "'" + std::string(value) + "'";
    // value[cut] is the first byte left out. If it continues a character, the cut moves back to
    // that character's start: a two-byte character at bytes 79 and 80 is dropped whole, leaving 79
    // bytes.
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
    return fmt::format("'{}...' ({} bytes)", value.substr(0, cut), value.size());
}

// The base class is initialised before the members, so the message is put together while the three
// strings are still intact; only then are they moved. A full message looks like "a.json at
// /children/0: problem".
AssetError::AssetError(std::string file, std::string pointer, std::string problem)
    : std::runtime_error(fmt::format("{}{}: {}", file.empty() ? "<data>" : file,
                                     pointer.empty() ? "" : " at " + pointer, problem)),
      _file(std::move(file)),
      _pointer(std::move(pointer)),
      _problem(std::move(problem)) {}

// Joins the keys into a JSON Pointer: children, 0, a/b becomes "/children/0/a~1b". An empty path
// gives an empty text, which stands for the whole document.
std::string LoadContext::Pointer() const {
    std::string p;
    for (const std::string& piece : path) {
        p += '/';
        // RFC 6901 escaping
        for (char c : piece) {
            if (c == '~')
                p += "~0";
            else if (c == '/')
                p += "~1";
            else
                p += c;
        }
    }
    return p;
}

// Always throws. Callers count on that and go on without a return or an else after a failed check.
void LoadContext::Fail(const std::string& problem) const {
    throw AssetError(file, Pointer(), problem);
}

static const char* KindName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an unknown value";
    }
}

// Accepts null, an asset path or a "$ref" object; null and an empty path both mean no reference.
// Whether the target suits the field is not checked here but in CheckRefTarget.
Object* LoadContext::ResolveRef(const Json& j) {
    if (j.is_null()) return nullptr;
    if (j.is_string()) {
        std::string p = j.get<std::string>();
        if (p.empty()) return nullptr;
        Object* o = Resources::Load(p);
        // allowMissingRefs turns a missing target into null; a value of the wrong shape still
        // fails.
        if (!o && !allowMissingRefs) Fail("reference to missing asset " + Quoted(p));
        return o;
    }
    if (j.is_object() && j.contains("$ref")) {
        const Json& id = j["$ref"];
        if (!id.is_number_integer()) Fail("\"$ref\" must be an integer local id");
        // Finds only what has been entered so far, which is why Prefabs::Build registers ids first
        // and leaves component fields for later.
        auto it = localObjects.find(id.get<int64_t>());
        if (it == localObjects.end()) {
            if (allowMissingRefs) return nullptr;
            Fail(fmt::format("dangling reference: no object with local id {}", id.get<int64_t>()));
        }
        return it->second;
    }
    Fail(std::string("expected a reference (null, an asset path or {\"$ref\": id}), got ") + KindName(j));
}

// ---------------------------------------------------------------------------------------------
std::vector<const FieldInfo*> ClassInfo::AllFields() const {
    std::vector<const ClassInfo*> chain;
    // Collected from the derived class up and then walked backwards, so base fields come first.
    // The pointers lead into the ClassInfo's own lists and hold only while those lists stay
    // unchanged.
    for (const ClassInfo* c = this; c; c = c->base) chain.push_back(c);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& f : (*it)->fields) out.push_back(&f);
    return out;
}

// Searches from the most derived class upwards, so a field declared again under the same name
// hides the one in the base. Gives null if no class in the chain has it.
const FieldInfo* ClassInfo::FindField(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const FieldInfo& f : c->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Same order as FindField: the most derived method of that name wins.
const MethodInfo* ClassInfo::FindMethod(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (const MethodInfo& m : c->methods)
            if (m.name == n) return &m;
    return nullptr;
}

namespace internal {
// Created on first use, so types can be registered during static initialisation in whatever order
// that runs. The transparent comparison lets FindClass search by string_view without building a
// string.
std::map<std::string, const ClassInfo*, std::less<>>& ClassRegistry() {
    static std::map<std::string, const ClassInfo*, std::less<>> r;
    return r;
}
void RegisterClassName(const ClassInfo& ci) {
    // emplace keeps an existing entry, so the first class registered under a name stays.
    // Registering the same ClassInfo again passes silently.
    auto [it, inserted] = ClassRegistry().emplace(ci.name, &ci);
    if (!inserted && it->second != &ci)
        SS_LOG_ERROR("two reflected types are named '{}'; assets will create the first one registered",
                     ci.name);
}
}  // namespace internal

const ClassInfo* FindClass(std::string_view name) {
    auto& r = internal::ClassRegistry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

// Sorted by type name, since the registry is an ordered map.
std::vector<const ClassInfo*> AllClasses() {
    std::vector<const ClassInfo*> out;
    for (auto& [n, c] : internal::ClassRegistry()) out.push_back(c);
    return out;
}

// ---------------------------------------------------------------------------------------------
void ReadFields(Reflectable& obj, const Json& j, LoadContext& ctx, const ClassInfo* cls) {
    // Without a given class the object's real type decides. A caller that passes one limits the
    // work to the fields of that class and its bases.
    if (!cls) cls = &obj.GetClass();
    if (!j.is_object()) ctx.Fail(std::string("expected an object, got ") + KindName(j));
    const std::vector<const FieldInfo*> fields = cls->AllFields();
    for (const FieldInfo* f : fields) {
        auto it = j.find(f->name);
        // An absent key leaves the field as it is, so a partial object such as a prefab's "set"
        // entry changes only what it names.
        if (it == j.end()) continue;
        LoadContext::Scope s(ctx, f->name);
        f->type->read(f->address(&obj), *it, ctx);
    }
    // A misspelt field would silently keep its default: say so. "$type", "id" and other "$" keys
    // belong to the loader.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key.empty() || key[0] == '$' || key == "id") continue;
        if (std::none_of(fields.begin(), fields.end(), [&](const FieldInfo* f) { return f->name == key; }))
            SS_LOG_WARN("{} at {}: {} has no field {}; ignored", ctx.file.empty() ? "<data>" : ctx.file,
                        ctx.Pointer().empty() ? "/" : ctx.Pointer(), cls->name, Quoted(key));
    }
}

namespace {
// AllFields' order (base classes first) without building its list: copies and saves run in play.
template <class F>
void EachField(const ClassInfo* cls, F&& f) {
    // Goes to the end of the base chain before visiting anything, so the fields of the topmost
    // base come first.
    if (!cls) return;
    EachField(cls->base, f);
    for (const FieldInfo& field : cls->fields) f(field);
}
}  // namespace

void WriteFields(const Reflectable& obj, OrderedJson& out, SaveContext& ctx, const ClassInfo* cls) {
    if (!cls) cls = &obj.GetClass();
    // An object that already holds keys is kept, so a caller can put entries of its own in before
    // the fields.
    if (!out.is_object()) out = OrderedJson::object();
    EachField(cls, [&](const FieldInfo& f) {
        // The key is left out altogether and not written as null, so reading the result back
        // leaves the reference untouched.
        if (ctx.skipRefs && f.type->kind == TypeKind::Ref) return;
        OrderedJson v;
        f.type->write(f.Get(&obj), v, ctx);
        out[f.name] = std::move(v);
    });
}

// Field addresses are worked out for `cls` in both objects, so `dst` must be of that class or
// derived from it.
void CopyFields(Reflectable& dst, const Reflectable& src, CloneContext& ctx, const ClassInfo* cls) {
    if (!cls) cls = &src.GetClass();
    EachField(cls, [&](const FieldInfo& f) { f.type->copy(f.address(&dst), f.Get(&src), ctx); });
}

// The caller owns the result. It is created with its defaults first, then takes over each
// reflected field.
Reflectable* CloneReflectable(const Reflectable& src, CloneContext& ctx) {
    const ClassInfo& cls = src.GetClass();
    if (!cls.create) throw std::runtime_error("cannot copy a value of abstract type " + cls.name);
    Reflectable* r = cls.create();
    CopyFields(*r, src, ctx, &cls);
    return r;
}

// Only creates the value: its fields are not read here, and the caller owns the result and has to
// fill it.
Reflectable* CreateFromJson(const Json& j, LoadContext& ctx, const ClassInfo* base) {
    if (!j.is_object()) ctx.Fail(std::string("expected an object with \"$type\", got ") + KindName(j));
    auto it = j.find("$type");
    if (it == j.end() || !it->is_string()) ctx.Fail("missing \"$type\" naming the value's type");
    std::string name = it->get<std::string>();
    const ClassInfo* cls = FindClass(name);
    if (!cls) ctx.Fail("unknown type " + Quoted(name));
    // A null `base` accepts every registered type.
    if (base && !cls->IsA(*base)) ctx.Fail("type " + Quoted(name) + " is not a " + base->name);
    if (!cls->create) ctx.Fail("type " + Quoted(name) + " is abstract");
    return cls->create();
}

// ---------------------------------------------------------------------------------------------
namespace internal {

void ReadBool(void* dst, const Json& j, LoadContext& ctx) {
    if (j.is_boolean())
        *static_cast<bool*>(dst) = j.get<bool>();
    else if (j.is_number_integer())
        *static_cast<bool*>(dst) = j.get<int64_t>() != 0;
    else
        ctx.Fail(std::string("expected a boolean, got ") + KindName(j));
}

template <class I>
static void ReadIntegral(void* dst, const Json& j, LoadContext& ctx) {
    // An unsigned JSON number also counts as an integer, so the checks below ask for the unsigned
    // kind separately to tell the two apart.
    if (j.is_number_integer() || j.is_number_unsigned()) {
        if constexpr (std::is_unsigned_v<I>) {
            if (j.is_number_integer() && !j.is_number_unsigned() && j.get<int64_t>() < 0)
                ctx.Fail("expected a non-negative integer");
            *static_cast<I*>(dst) = static_cast<I>(j.get<uint64_t>());
        } else {
            // 2^63 .. 2^64-1 arrive as unsigned and would wrap to negative values.
            if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
                ctx.Fail("integer out of range");
            int64_t v = j.is_number_unsigned() ? static_cast<int64_t>(j.get<uint64_t>()) : j.get<int64_t>();
            // For an int this lets -2147483648 to 2147483647 through, so the cast that follows
            // cannot change the value.
            if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<I>::max()))
                ctx.Fail("integer out of range");
            *static_cast<I*>(dst) = static_cast<I>(v);
        }
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        // A float such as 3.0 is accepted. NaN fails here because it differs from itself; infinity
        // equals its own floor and is stopped by the range check below.
        if (d != std::floor(d)) ctx.Fail("expected an integer, got a fraction");
        // The largest value of a 64-bit type rounds up to 2^63 or 2^64 as a double: compare
        // against the exact power of two, exclusive.
        const double limit = std::ldexp(1.0, std::numeric_limits<I>::digits);
        // For int, digits is 31, so the range runs from -2147483648 up to but not including
        // 2147483648.
        const double lowest = std::is_signed_v<I> ? -limit : 0.0;
        if (!(d >= lowest && d < limit)) ctx.Fail("integer out of range");
        *static_cast<I*>(dst) = static_cast<I>(d);
    } else if (j.is_boolean()) {
        *static_cast<I*>(dst) = j.get<bool>() ? 1 : 0;
    } else {
        ctx.Fail(std::string("expected an integer, got ") + KindName(j));
    }
}
void ReadInt(void* dst, const Json& j, LoadContext& ctx) {
    ReadIntegral<int>(dst, j, ctx);
}
void ReadInt64(void* dst, const Json& j, LoadContext& ctx) {
    ReadIntegral<int64_t>(dst, j, ctx);
}
void ReadUInt64(void* dst, const Json& j, LoadContext& ctx) {
    ReadIntegral<uint64_t>(dst, j, ctx);
}

void ReadFloat(void* dst, const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail(std::string("expected a number, got ") + KindName(j));
    *static_cast<float*>(dst) = j.get<float>();
}
void ReadDouble(void* dst, const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail(std::string("expected a number, got ") + KindName(j));
    *static_cast<double*>(dst) = j.get<double>();
}
void ReadString(void* dst, const Json& j, LoadContext& ctx) {
    // Null means an empty text and is no error.
    if (j.is_null()) {
        static_cast<std::string*>(dst)->clear();
        return;
    }
    if (!j.is_string()) ctx.Fail(std::string("expected a text, got ") + KindName(j));
    const auto& text = j.get_ref<const std::string&>();
    if (text.size() > kMaxTextBytes) {
        // Cuts at the start of a character as Quoted does, so the stored text stays valid UTF-8
        // and may be up to three bytes shorter than the limit.
        size_t cut = kMaxTextBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        SS_LOG_WARN("{} at {}: a text of {} bytes was cut to {}", ctx.file.empty() ? "<data>" : ctx.file,
                    ctx.Pointer(), text.size(), cut);
        static_cast<std::string*>(dst)->assign(text, 0, cut);
        return;
    }
    *static_cast<std::string*>(dst) = text;
}

// Fills n floats from an array of exactly n numbers or from an object with keys x, y, z, w. The
// object form has four names, so n may be 4 at most. Values are stored as they are read, so a
// failure can leave `dst` partly filled.
void ReadFloats(float* dst, int n, const Json& j, LoadContext& ctx) {
    if (j.is_array()) {
        if (static_cast<int>(j.size()) != n) ctx.Fail(fmt::format("expected an array of {} numbers", n));
        for (int i = 0; i < n; ++i) {
            if (!j[static_cast<size_t>(i)].is_number())
                ctx.Fail(fmt::format("element {} is not a number", i));
            dst[i] = j[static_cast<size_t>(i)].get<float>();
        }
        return;
    }
    if (j.is_object()) {
        static const char* names[] = {"x", "y", "z", "w"};
        for (int i = 0; i < n; ++i) {
            auto it = j.find(names[i]);
            if (it == j.end() || !it->is_number()) ctx.Fail(fmt::format("missing number \"{}\"", names[i]));
            dst[i] = it->get<float>();
        }
        return;
    }
    ctx.Fail(fmt::format("expected an array of {} numbers, got {}", n, KindName(j)));
}

void ReadQuaternion(void* dst, const Json& j, LoadContext& ctx) {
    // Three numbers are Euler angles in degrees; four are x, y, z, w.
    if (j.is_array() && j.size() == 4) {
        // The JSON order is x, y, z, w, while the constructor below takes w first, hence v[3] in
        // front. Normalising makes up for digits lost in the text.
        float v[4];
        ReadFloats(v, 4, j, ctx);
        *static_cast<Quaternion*>(dst) = glm::normalize(Quaternion(v[3], v[0], v[1], v[2]));
        return;
    }
    // Whatever is not an array of four ends here, and ReadFloats rejects what does not provide
    // three numbers.
    float e[3];
    ReadFloats(e, 3, j, ctx);
    *static_cast<Quaternion*>(dst) = Quat::Euler(e[0], e[1], e[2]);
}

// Takes a hexadecimal text, an array of three or four numbers, or an object with r, g, b and
// optionally a. Where alpha is not given it is 1, fully opaque.
void ReadColor(void* dst, const Json& j, LoadContext& ctx) {
    Color& c = *static_cast<Color*>(dst);
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        // Reads two digits starting at i and scales them to 0..1. In "#FF8000" hex(1) gives
        // 255/255 = 1, hex(3) gives 128/255, about 0.502, and hex(5) gives 0.
        auto hex = [&](size_t i) {
            unsigned v = 0;
            for (size_t k = i; k < i + 2; ++k) {
                char ch = s[k];
                v <<= 4;
                if (ch >= '0' && ch <= '9')
                    v |= static_cast<unsigned>(ch - '0');
                else if (ch >= 'a' && ch <= 'f')
                    v |= static_cast<unsigned>(ch - 'a' + 10);
                else if (ch >= 'A' && ch <= 'F')
                    v |= static_cast<unsigned>(ch - 'A' + 10);
                else
                    ctx.Fail("bad hexadecimal digit in colour");
            }
            return static_cast<float>(v) / 255.0f;
        };
        c = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
        return;
    }
    if (j.is_array() && j.size() == 3) {
        float v[3];
        ReadFloats(v, 3, j, ctx);
        c = Color(v[0], v[1], v[2], 1.0f);
        return;
    }
    if (j.is_object()) {
        // Alpha is preset because only the first three keys are required.
        float v[4] = {0, 0, 0, 1};
        static const char* names[] = {"r", "g", "b", "a"};
        for (int i = 0; i < 4; ++i) {
            auto it = j.find(names[i]);
            if (it != j.end()) {
                if (!it->is_number()) ctx.Fail(fmt::format("\"{}\" is not a number", names[i]));
                v[i] = it->get<float>();
            } else if (i < 3) {
                ctx.Fail(fmt::format("missing number \"{}\"", names[i]));
            }
        }
        c = Color(v[0], v[1], v[2], v[3]);
        return;
    }
    // Just the array of four is left to succeed here; ReadFloats reports anything else.
    float v[4];
    ReadFloats(v, 4, j, ctx);
    c = Color(v[0], v[1], v[2], v[3]);
}

int64_t ReadEnum(const EnumInfo& info, const Json& j, LoadContext& ctx) {
    if (j.is_number_integer()) {
        // A value above the signed maximum would turn negative in the conversion and might then
        // match a listed value.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            ctx.Fail("integer out of range");
        int64_t v = j.get<int64_t>();
        // A number is accepted only if the enum has a name for it.
        if (!info.NameOf(v)) ctx.Fail(fmt::format("{} is not a value of {}", v, info.name));
        return v;
    }
    if (j.is_string()) {
        int64_t v;
        if (info.ValueOf(j.get<std::string>(), v)) return v;
        ctx.Fail(Quoted(j.get<std::string>()) + " is not a value of " + info.name);
    }
    ctx.Fail(std::string("expected a value of ") + info.name + ", got " + KindName(j));
}

void WriteEnum(const EnumInfo& info, int64_t v, OrderedJson& out, SaveContext& ctx) {
    // Names are preferred; the number is written when the context asks for it or when the value
    // has no name.
    const std::string* n = ctx.enumsAsInt ? nullptr : info.NameOf(v);
    if (n)
        out = *n;
    else
        out = v;
}

// `set` stores the object if its type fits and reports whether it did. The target itself is tried
// first, then objects closely tied to it, and the one actually stored is returned, which may
// differ from `target`. If nothing fits, the load fails.
Object* CheckRefTarget(Object* target, const ClassInfo*, bool (*set)(void*, Object*), void* dst,
                       LoadContext& ctx) {
    if (set(dst, target)) return target;
    // A prefab asset stands for its root object or one of the root's components.
    if (auto* p = dynamic_cast<Prefab*>(target); p && p->Root()) {
        if (set(dst, p->Root())) return p->Root();
        // The root comes before its components, and among those the first that fits wins.
        for (Component* c : p->Root()->Components())
            if (set(dst, c)) return c;
    }
    // A game object reference may name one of its components, and vice versa.
    if (auto* go = dynamic_cast<SceneObject*>(target)) {
        for (Component* c : go->Components())
            if (set(dst, c)) return c;
    }
    if (auto* c = dynamic_cast<Component*>(target)) {
        // A component can stand for its object, or through that object for a component beside it.
        if (SceneObject* go = c->GetSceneObject()) {
            if (set(dst, go)) return go;
            for (Component* k : go->Components())
                if (set(dst, k)) return k;
        }
    }
    ctx.Fail("reference to " + Quoted(target ? target->Name() : std::string("?")) + " of type " +
             (target ? target->GetClass().name : std::string("?")) + " does not fit the field's type");
}

// Writes the form that ResolveRef reads. The local id is looked up first, so an object saved in
// the same file is never written as an asset path.
void WriteRef(const Object* target, OrderedJson& out, SaveContext& ctx) {
    if (!target) {
        out = nullptr;
        return;
    }
    auto it = ctx.localIds.find(target);
    if (it != ctx.localIds.end()) {
        out = OrderedJson::object({{"$ref", it->second}});
        return;
    }
    std::string path = ctx.assetPath ? ctx.assetPath(target) : Resources::PathOf(target);
    if (!path.empty()) {
        out = path;
        return;
    }
    // The target is neither in this file nor a known asset, so the reference is saved as empty.
    out = nullptr;
}

void ReadStruct(Reflectable& obj, const ClassInfo& cls, const Json& j, LoadContext& ctx) {
    // Null leaves the struct with the values it already has.
    if (j.is_null()) return;
    ReadFields(obj, j, ctx, &cls);
}

}  // namespace internal
}  // namespace engine
