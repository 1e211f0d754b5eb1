// Reflection: one declaration of a type's fields drives JSON loading and writing, cloning (with
// references inside the copy remapped to the copy) and the developer console's field listing.
//
// Index
//   AssetError            error naming the file, the JSON pointer and the problem
//   TypeDesc              how one C++ field type is read, written and copied
//   FieldInfo, MethodInfo one reflected field / callable method of a class
//   ClassInfo             a reflected class: name, base, fields, methods, factory, hook mask
//   ClassOf<T>()          the ClassInfo of T, built on first use
//   RegisterType<T>()     enters T into the name registry (needed to create it from "$type")
//   FindClass(name)       looks a registered class up by name
//   Poly<I>               an owned polymorphic value (JSON carries "$type"), deep-copied on copy
//   EnumTraits<E>         enumerator names, declared with SS_ENUM_NAMES(E, A, B, ...)
//   LoadContext / SaveContext / CloneContext   state threaded through reads, writes and copies
//   ReadFields / WriteFields / CopyFields      whole-object helpers
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// `value` in single quotes for a message, cut to a readable length ("'abc…' (52428800 bytes)").
std::string Quoted(std::string_view value);
// Longest text field an asset may give; longer ones are cut with a warning.
inline constexpr size_t kMaxTextBytes = size_t{1} << 20;

class AssetError : public std::runtime_error {
  public:
    AssetError(std::string file, std::string pointer, std::string problem);
    const std::string& File() const { return _file; }
    const std::string& Pointer() const { return _pointer; }
    const std::string& Problem() const { return _problem; }

  private:
    std::string _file, _pointer, _problem;
};

enum class TypeKind {
    Bool,
    Int,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    Struct,
    List,
    Ref,
    Poly,
    Custom
};

// ---------------------------------------------------------------------------------------------
// Contexts
class LoadContext {
  public:
    std::string file;                                   // for error messages
    std::vector<std::string> path;                      // JSON pointer pieces
    std::unordered_map<int64_t, Object*> localObjects;  // local ids inside a prefab or scene
    bool allowMissingRefs = false;
    int objects = 0;  // scene objects described so far (prefabs and scenes)
    // Objects whose fields are read in a second pass, once every object of the file exists.
    struct Pending {
        Reflectable* object;
        const Json* json;
        std::vector<std::string> path;
    };
    std::vector<Pending> pending;

    [[noreturn]] void Fail(const std::string& problem) const;
    std::string Pointer() const;
    struct Scope {
        LoadContext& ctx;
        Scope(LoadContext& c, std::string piece) : ctx(c) { ctx.path.push_back(std::move(piece)); }
        ~Scope() { ctx.path.pop_back(); }
    };
    // Resolves a reference value: null, an asset path text, or {"$ref": id}.
    Object* ResolveRef(const Json& j);
};

class SaveContext {
  public:
    bool enumsAsInt = false;  // saved records store enumerations as integers
    bool skipRefs = false;    // records hold no references
    // Maps objects inside the object being written to their local ids (prefab writing).
    std::unordered_map<const Object*, int64_t> localIds;
    // Asset path of an object outside, if it is an asset (filled by the asset system).
    std::function<std::string(const Object*)> assetPath;
};

class CloneContext {
  public:
    // Objects of the source hierarchy -> their copies. References to anything else are kept.
    std::unordered_map<const Object*, Object*> remap;
    Object* Map(Object* o) const {
        auto it = remap.find(o);
        return it == remap.end() ? o : it->second;
    }
};

// ---------------------------------------------------------------------------------------------
struct ClassInfo;
struct EnumInfo {
    std::string name;
    std::vector<std::pair<int64_t, std::string>> values;
    const std::string* NameOf(int64_t v) const {
        for (auto& [value, name] : values)
            if (value == v) return &name;
        return nullptr;
    }
    bool ValueOf(std::string_view n, int64_t& out) const {
        for (auto& [value, name] : values)
            if (name == n) {
                out = value;
                return true;
            }
        return false;
    }
};

struct TypeDesc {
    TypeKind kind = TypeKind::Custom;
    std::string name;
    const TypeDesc* element = nullptr;          // List: element type
    const ClassInfo* (*classInfo)() = nullptr;  // Struct: its class; Ref/Poly: target class (may be null)
    const EnumInfo* (*enumInfo)() = nullptr;    // Enum
    void (*read)(void* dst, const Json& j, LoadContext& ctx) = nullptr;
    void (*write)(const void* src, OrderedJson& out, SaveContext& ctx) = nullptr;
    void (*copy)(void* dst, const void* src, CloneContext& ctx) = nullptr;
    // List access
    size_t (*listSize)(const void* list) = nullptr;
    void* (*listAt)(void* list, size_t i) = nullptr;
    // Ref access
    Object* (*refGet)(const void* ref) = nullptr;
    bool (*refSet)(void* ref, Object* target) = nullptr;  // false if the target is of the wrong type
    // Poly access
    Reflectable* (*polyGet)(const void* poly) = nullptr;
    // Struct access
    Reflectable* (*structGet)(void* value) = nullptr;
};

struct FieldInfo {
    std::string name;
    const TypeDesc* type = nullptr;
    void* (*address)(Reflectable* obj) = nullptr;
    const void* Get(const Reflectable* obj) const { return address(const_cast<Reflectable*>(obj)); }
};

struct MethodInfo {
    std::string name;
    const TypeDesc* argType = nullptr;  // null: no argument
    const std::type_info* argCppType = nullptr;
    void (*invoke)(Reflectable* target, const void* arg) = nullptr;  // arg points to a value of argCppType
};

struct ClassInfo {
    std::string name;
    const ClassInfo* base = nullptr;
    std::vector<FieldInfo> fields;       // own fields only, declaration order
    std::vector<MethodInfo> methods;     // own methods only
    Reflectable* (*create)() = nullptr;  // null for abstract types
    bool isObject = false;
    uint32_t hookMask = 0;
    const std::type_info* cppType = nullptr;

    bool IsA(const ClassInfo& other) const {
        for (const ClassInfo* c = this; c; c = c->base)
            if (c == &other) return true;
        return false;
    }
    // All fields, base classes first.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

// Name registry -------------------------------------------------------------------------------
namespace internal {
std::map<std::string, const ClassInfo*, std::less<>>& ClassRegistry();
// Enters a class under its name; two different types of one name are an error (logged), the
// first stays.
void RegisterClassName(const ClassInfo& ci);
}  // namespace internal
const ClassInfo* FindClass(std::string_view name);
std::vector<const ClassInfo*> AllClasses();  // sorted by name

// ---------------------------------------------------------------------------------------------
// Type descriptors
template <class F, class = void>
struct TypeTraits;  // specialised below

template <class F>
const TypeDesc* TypeOf() {
    static const TypeDesc desc = TypeTraits<F>::Make();
    return &desc;
}

// Enum names ----------------------------------------------------------------------------------
template <class E>
struct EnumTraits {
    static constexpr bool defined = false;
};

template <class E>
const EnumInfo& EnumInfoOf() {
    static const EnumInfo info = [] {
        EnumInfo i;
        i.name = EnumTraits<E>::Name();
        int64_t v = 0;
        for (const char* n : EnumTraits<E>::Names()) i.values.emplace_back(v++, n);
        return i;
    }();
    return info;
}

// Name of an enumerator as text, or its decimal digits when it has no name.
template <class E>
std::string EnumName(E value) {
    static_assert(EnumTraits<E>::defined, "declare the enumerator names with SS_ENUM_NAMES");
    auto v = static_cast<int64_t>(value);
    if (const std::string* n = EnumInfoOf<E>().NameOf(v)) return *n;
    return std::to_string(v);
}
// Same without allocation for named values (empty view when the value has no name).
template <class E>
std::string_view EnumNameView(E value) {
    auto v = static_cast<int64_t>(value);
    if (const std::string* n = EnumInfoOf<E>().NameOf(v)) return *n;
    return {};
}

}  // namespace engine

// Declares the enumerator names of E (values 0, 1, 2, ... in order). At namespace scope.
#define SS_INTERNAL_STR(x) #x,
#define SS_ENUM_NAMES(E, ...)                                                                              \
    template <>                                                                                            \
    struct engine::EnumTraits<E> {                                                                         \
        static constexpr bool defined = true;                                                              \
        static const char* Name() { return #E; }                                                           \
        static std::vector<const char*> Names() { return {SS_PP_FOR_EACH(SS_INTERNAL_STR, __VA_ARGS__)}; } \
    };

namespace engine {

// Poly<I>: an owned value of any reflected type implementing I. Copies are deep.
template <class I>
class Poly {
  public:
    Poly() = default;
    Poly(std::nullptr_t) {}
    explicit Poly(std::unique_ptr<I> p) : _p(std::move(p)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, I*>>>
    Poly(std::unique_ptr<U> p) : _p(std::move(p)) {}
    Poly(const Poly& o) { *this = o; }
    Poly(Poly&&) noexcept = default;
    Poly& operator=(Poly&&) noexcept = default;
    Poly& operator=(const Poly& o);

    I* Get() const { return _p.get(); }
    I* operator->() const { return _p.get(); }
    I& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    void Reset(I* p = nullptr) { _p.reset(p); }
    template <class U, class... Args>
    U& Emplace(Args&&... args) {
        auto u = std::make_unique<U>(std::forward<Args>(args)...);
        U& ref = *u;
        _p = std::move(u);
        return ref;
    }
    Reflectable* AsReflectable() const {
        if constexpr (std::is_base_of_v<Reflectable, I>)
            return _p.get();
        else
            return dynamic_cast<Reflectable*>(_p.get());
    }

  private:
    std::unique_ptr<I> _p;
};

// Whole-object helpers ---------------------------------------------------------------------
void ReadFields(Reflectable& obj, const Json& j, LoadContext& ctx, const ClassInfo* cls = nullptr);
void WriteFields(const Reflectable& obj, OrderedJson& out, SaveContext& ctx, const ClassInfo* cls = nullptr);
void CopyFields(Reflectable& dst, const Reflectable& src, CloneContext& ctx, const ClassInfo* cls = nullptr);
// A new instance of src's class with the same field values (src's class must be registered-creatable).
Reflectable* CloneReflectable(const Reflectable& src, CloneContext& ctx);
// Creates an instance of the class named in j["$type"] (which must be `base` or derive from it).
Reflectable* CreateFromJson(const Json& j, LoadContext& ctx, const ClassInfo* base);

// Reads one JSON value into a field of type F (throws AssetError through ctx).
template <class F>
void ReadValue(F& dst, const Json& j, LoadContext& ctx) {
    TypeOf<F>()->read(&dst, j, ctx);
}
template <class F>
OrderedJson WriteValue(const F& src, SaveContext& ctx) {
    OrderedJson out;
    TypeOf<F>()->write(&src, out, ctx);
    return out;
}

template <class I>
Poly<I>& Poly<I>::operator=(const Poly& o) {
    if (this == &o) return *this;
    if (!o._p) {
        _p.reset();
        return *this;
    }
    CloneContext ctx;
    Reflectable* copy = CloneReflectable(*o.AsReflectable(), ctx);
    I* asI = dynamic_cast<I*>(copy);
    _p.reset(asI);
    if (!asI) delete copy;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// ClassBuilder / ClassOf
template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& info) : _info(info) {}

    template <auto Member>
    void Field(const char* name) {
        using F = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
        FieldInfo f;
        f.name = name;
        f.type = TypeOf<F>();
        f.address = [](Reflectable* obj) -> void* { return &(static_cast<T*>(obj)->*Member); };
        _info.fields.push_back(std::move(f));
    }

    template <auto M>
    void Method(const char* name) {
        MethodInfo m;
        m.name = name;
        AddMethod<M>(m, M);
        _info.methods.push_back(std::move(m));
    }

  private:
    template <auto M, class C, class R>
    static void AddMethod(MethodInfo& m, R (C::*)()) {
        m.invoke = [](Reflectable* t, const void*) { (static_cast<T*>(t)->*M)(); };
    }
    template <auto M, class C, class R, class A>
    static void AddMethod(MethodInfo& m, R (C::*)(A)) {
        using V = std::remove_cvref_t<A>;
        m.argType = TypeOf<V>();
        m.argCppType = &typeid(V);
        m.invoke = [](Reflectable* t, const void* arg) {
            (static_cast<T*>(t)->*M)(*static_cast<const V*>(arg));
        };
    }
    ClassInfo& _info;
};

template <class T>
const ClassInfo& ClassOf() {
    static const ClassInfo* info = [] {
        auto* ci = new ClassInfo();  // lives for the whole process, like the types it describes
        ci->name = T::StaticTypeName();
        ci->cppType = &typeid(T);
        if constexpr (!std::is_same_v<T, Reflectable>) {
            ci->base = &ClassOf<typename T::Super>();
        }
        ci->isObject = std::is_base_of_v<Object, T>;
        ci->hookMask = T::SsHookMask();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            ci->create = []() -> Reflectable* { return new T(); };
        }
        ClassBuilder<T> b(*ci);
        if constexpr (requires { T::ReflectFields(b); }) {
            if constexpr (std::is_same_v<decltype(&T::ReflectFields), void (*)(ClassBuilder<T>&)>)
                T::ReflectFields(b);
        }
        if constexpr (requires { T::ReflectMethods(b); }) {
            if constexpr (std::is_same_v<decltype(&T::ReflectMethods), void (*)(ClassBuilder<T>&)>)
                T::ReflectMethods(b);
        }
        return ci;
    }();
    return *info;
}

template <class T>
const ClassInfo& RegisterType() {
    const ClassInfo& ci = ClassOf<T>();
    internal::RegisterClassName(ci);
    return ci;
}

// ---------------------------------------------------------------------------------------------
// TypeTraits specialisations
namespace internal {
template <class F>
TypeDesc ScalarDesc(TypeKind kind, const char* name) {
    TypeDesc d;
    d.kind = kind;
    d.name = name;
    d.copy = [](void* dst, const void* src, CloneContext&) {
        *static_cast<F*>(dst) = *static_cast<const F*>(src);
    };
    return d;
}
void ReadBool(void* dst, const Json& j, LoadContext& ctx);
void ReadInt(void* dst, const Json& j, LoadContext& ctx);
void ReadInt64(void* dst, const Json& j, LoadContext& ctx);
void ReadUInt64(void* dst, const Json& j, LoadContext& ctx);
void ReadFloat(void* dst, const Json& j, LoadContext& ctx);
void ReadDouble(void* dst, const Json& j, LoadContext& ctx);
void ReadString(void* dst, const Json& j, LoadContext& ctx);
void ReadFloats(float* dst, int n, const Json& j, LoadContext& ctx);
void ReadQuaternion(void* dst, const Json& j, LoadContext& ctx);
void ReadColor(void* dst, const Json& j, LoadContext& ctx);
int64_t ReadEnum(const EnumInfo& info, const Json& j, LoadContext& ctx);
void WriteEnum(const EnumInfo& info, int64_t v, OrderedJson& out, SaveContext& ctx);
Object* CheckRefTarget(Object* target, const ClassInfo* cls, bool (*set)(void*, Object*), void* dst,
                       LoadContext& ctx);
void WriteRef(const Object* target, OrderedJson& out, SaveContext& ctx);
void ReadStruct(Reflectable& obj, const ClassInfo& cls, const Json& j, LoadContext& ctx);
}  // namespace internal

#define SS_INTERNAL_SCALAR(CppType, Kind, ReadFn)                                 \
    template <>                                                                   \
    struct TypeTraits<CppType> {                                                  \
        static TypeDesc Make() {                                                  \
            TypeDesc d = internal::ScalarDesc<CppType>(TypeKind::Kind, #CppType); \
            d.read = internal::ReadFn;                                            \
            d.write = [](const void* src, OrderedJson& out, SaveContext&) {       \
                out = *static_cast<const CppType*>(src);                          \
            };                                                                    \
            return d;                                                             \
        }                                                                         \
    };
SS_INTERNAL_SCALAR(bool, Bool, ReadBool)
SS_INTERNAL_SCALAR(int, Int, ReadInt)
SS_INTERNAL_SCALAR(int64_t, Int64, ReadInt64)
SS_INTERNAL_SCALAR(uint64_t, UInt64, ReadUInt64)
SS_INTERNAL_SCALAR(float, Float, ReadFloat)
SS_INTERNAL_SCALAR(double, Double, ReadDouble)
SS_INTERNAL_SCALAR(std::string, String, ReadString)
#undef SS_INTERNAL_SCALAR

template <int N, class V, TypeKind K>
struct VectorTraits {
    static TypeDesc Make() {
        TypeDesc d = internal::ScalarDesc<V>(K, "vector");
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            internal::ReadFloats(glm::value_ptr(*static_cast<V*>(dst)), N, j, ctx);
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext&) {
            const V& v = *static_cast<const V*>(src);
            out = OrderedJson::array();
            for (int i = 0; i < N; ++i) out.push_back(v[i]);
        };
        return d;
    }
};
template <>
struct TypeTraits<Vector2> : VectorTraits<2, Vector2, TypeKind::Vector2> {};
template <>
struct TypeTraits<Vector3> : VectorTraits<3, Vector3, TypeKind::Vector3> {};
template <>
struct TypeTraits<Vector4> : VectorTraits<4, Vector4, TypeKind::Vector4> {};

template <>
struct TypeTraits<Quaternion> {
    static TypeDesc Make() {
        TypeDesc d = internal::ScalarDesc<Quaternion>(TypeKind::Quaternion, "Quaternion");
        d.read = internal::ReadQuaternion;
        d.write = [](const void* src, OrderedJson& out, SaveContext&) {
            Vector3 e = Quat::ToEuler(*static_cast<const Quaternion*>(src));
            out = OrderedJson::array({e.x, e.y, e.z});
        };
        return d;
    }
};
template <>
struct TypeTraits<Color> {
    static TypeDesc Make() {
        TypeDesc d = internal::ScalarDesc<Color>(TypeKind::Color, "Color");
        d.read = internal::ReadColor;
        d.write = [](const void* src, OrderedJson& out, SaveContext&) {
            const Color& c = *static_cast<const Color*>(src);
            out = OrderedJson::array({c.r, c.g, c.b, c.a});
        };
        return d;
    }
};
template <>
struct TypeTraits<Rect> {
    static TypeDesc Make() {
        TypeDesc d = internal::ScalarDesc<Rect>(TypeKind::Rect, "Rect");
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            internal::ReadFloats(&static_cast<Rect*>(dst)->x, 4, j, ctx);
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext&) {
            const Rect& r = *static_cast<const Rect*>(src);
            out = OrderedJson::array({r.x, r.y, r.width, r.height});
        };
        return d;
    }
};

template <class E>
struct TypeTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static TypeDesc Make() {
        static_assert(EnumTraits<E>::defined, "declare the enumerator names with SS_ENUM_NAMES");
        TypeDesc d = internal::ScalarDesc<E>(TypeKind::Enum, EnumTraits<E>::Name());
        d.enumInfo = []() -> const EnumInfo* { return &EnumInfoOf<E>(); };
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            *static_cast<E*>(dst) = static_cast<E>(internal::ReadEnum(EnumInfoOf<E>(), j, ctx));
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext& ctx) {
            internal::WriteEnum(EnumInfoOf<E>(), static_cast<int64_t>(*static_cast<const E*>(src)), out, ctx);
        };
        return d;
    }
};

// Nested reflected value types (types with kCustomTypeTraits bring their own traits).
template <class S>
inline constexpr bool kHasCustomTypeTraits = requires {
    S::kCustomTypeTraits;
};
template <class S>
struct TypeTraits<S, std::enable_if_t<std::is_base_of_v<Reflectable, S> && !std::is_base_of_v<Object, S> &&
                                      !kHasCustomTypeTraits<S>>> {
    static TypeDesc Make() {
        TypeDesc d;
        d.kind = TypeKind::Struct;
        d.name = S::StaticTypeName();
        d.classInfo = []() -> const ClassInfo* { return &ClassOf<S>(); };
        d.structGet = [](void* v) -> Reflectable* { return static_cast<S*>(v); };
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            internal::ReadStruct(*static_cast<S*>(dst), ClassOf<S>(), j, ctx);
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext& ctx) {
            out = OrderedJson::object();
            WriteFields(*static_cast<const S*>(src), out, ctx, &ClassOf<S>());
        };
        d.copy = [](void* dst, const void* src, CloneContext& ctx) {
            CopyFields(*static_cast<S*>(dst), *static_cast<const S*>(src), ctx, &ClassOf<S>());
        };
        return d;
    }
};

template <class E>
struct TypeTraits<std::vector<E>> {
    static TypeDesc Make() {
        TypeDesc d;
        d.kind = TypeKind::List;
        d.element = TypeOf<E>();
        d.name = "List<" + d.element->name + ">";
        d.listSize = [](const void* l) { return static_cast<const std::vector<E>*>(l)->size(); };
        d.listAt = [](void* l, size_t i) -> void* {
            if constexpr (std::is_same_v<E, bool>) {
                return nullptr;  // vector<bool> has no addressable elements
            } else {
                return &(*static_cast<std::vector<E>*>(l))[i];
            }
        };
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            auto& v = *static_cast<std::vector<E>*>(dst);
            if (j.is_null()) {
                v.clear();
                return;
            }
            if (!j.is_array()) ctx.Fail("expected an array");
            v.clear();
            v.reserve(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                LoadContext::Scope s(ctx, std::to_string(i));
                E e{};
                TypeOf<E>()->read(&e, j[i], ctx);
                v.push_back(std::move(e));
            }
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext& ctx) {
            out = OrderedJson::array();
            for (const E& e : *static_cast<const std::vector<E>*>(src)) {
                OrderedJson je;
                TypeOf<E>()->write(&e, je, ctx);
                out.push_back(std::move(je));
            }
        };
        d.copy = [](void* dst, const void* src, CloneContext& ctx) {
            auto& out = *static_cast<std::vector<E>*>(dst);
            const auto& in = *static_cast<const std::vector<E>*>(src);
            out.clear();
            out.reserve(in.size());
            for (const E& e : in) {
                E c{};
                TypeOf<E>()->copy(&c, &e, ctx);
                out.push_back(std::move(c));
            }
        };
        return d;
    }
};

template <class T>
struct TypeTraits<Ref<T>> {
    static bool Set(void* ref, Object* target) {
        if (!target) {
            static_cast<Ref<T>*>(ref)->Reset();
            return true;
        }
        T* t = dynamic_cast<T*>(target);
        if (!t) return false;
        static_cast<Ref<T>*>(ref)->Reset(t);
        return true;
    }
    static TypeDesc Make() {
        TypeDesc d;
        d.kind = TypeKind::Ref;
        if constexpr (requires { T::StaticTypeName(); }) {
            d.name = std::string("Ref<") + T::StaticTypeName() + ">";
            if constexpr (std::is_base_of_v<Reflectable, T>)
                d.classInfo = []() -> const ClassInfo* { return &ClassOf<T>(); };
        } else {
            d.name = std::string("Ref<") + typeid(T).name() + ">";
        }
        d.refGet = [](const void* r) -> Object* { return static_cast<const Ref<T>*>(r)->GetObject(); };
        d.refSet = &Set;
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            Object* target = ctx.ResolveRef(j);
            internal::CheckRefTarget(target, nullptr, &Set, dst, ctx);
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext& ctx) {
            internal::WriteRef(static_cast<const Ref<T>*>(src)->GetObject(), out, ctx);
        };
        d.copy = [](void* dst, const void* src, CloneContext& ctx) {
            Object* o = static_cast<const Ref<T>*>(src)->GetObject();
            if (!Set(dst, ctx.Map(o))) Set(dst, o);
        };
        return d;
    }
};

template <class I>
struct TypeTraits<Poly<I>> {
    static TypeDesc Make() {
        TypeDesc d;
        d.kind = TypeKind::Poly;
        if constexpr (requires { I::StaticTypeName(); }) {
            d.name = std::string("Poly<") + I::StaticTypeName() + ">";
        } else {
            d.name = std::string("Poly<") + typeid(I).name() + ">";
        }
        if constexpr (std::is_base_of_v<Reflectable, I>)
            d.classInfo = []() -> const ClassInfo* { return &ClassOf<I>(); };
        d.polyGet = [](const void* p) { return static_cast<const Poly<I>*>(p)->AsReflectable(); };
        d.read = [](void* dst, const Json& j, LoadContext& ctx) {
            auto& p = *static_cast<Poly<I>*>(dst);
            if (j.is_null()) {
                p.Reset();
                return;
            }
            const ClassInfo* base = nullptr;
            if constexpr (std::is_base_of_v<Reflectable, I>) base = &ClassOf<I>();
            Reflectable* r = CreateFromJson(j, ctx, base);
            I* asI = dynamic_cast<I*>(r);
            if (!asI) {
                std::string n = r->GetClass().name;
                delete r;
                ctx.Fail("type '" + n + "' does not implement the field's interface");
            }
            p.Reset(asI);
            ReadFields(*r, j, ctx);
        };
        d.write = [](const void* src, OrderedJson& out, SaveContext& ctx) {
            Reflectable* r = static_cast<const Poly<I>*>(src)->AsReflectable();
            if (!r) {
                out = nullptr;
                return;
            }
            out = OrderedJson::object();
            out["$type"] = r->GetClass().name;
            WriteFields(*r, out, ctx);
        };
        d.copy = [](void* dst, const void* src, CloneContext& ctx) {
            auto& out = *static_cast<Poly<I>*>(dst);
            Reflectable* r = static_cast<const Poly<I>*>(src)->AsReflectable();
            if (!r) {
                out.Reset();
                return;
            }
            Reflectable* c = CloneReflectable(*r, ctx);
            I* asI = dynamic_cast<I*>(c);
            if (!asI) delete c;
            out.Reset(asI);
        };
        return d;
    }
};

}  // namespace engine
