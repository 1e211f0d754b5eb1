// RecordJson: saved records (plain reflected structs) as compact JSON text. One member per
// reflected field in declaration order, named as the field; enumerations as their integers.
//
// Index
//   IsRecord<T>         a reflected value type that can be saved as a record
//   WriteRecord(value)  the record as compact JSON text
//   WriteRecord(value, RecordText&)  the same text, kept in a record text that is rewritten in
//                       place: saving a record again allocates nothing once its strings have room
//   ReadRecord(text, out, error)  parses into `out`; false (with a reason) for text that is not
//                       valid JSON, holds a member of the wrong kind or fails the record's own
//                       IsValidRecord() check. Members the text lacks keep their zero value;
//                       so do members written as null (a NaN or infinite float is written as
//                       null, and must not make the whole record unreadable).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace game {

template <class T>
inline constexpr bool IsRecord =
    std::is_base_of_v<engine::Reflectable, T> && !std::is_base_of_v<engine::Object, T> &&
    std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The tree and the text of a record's last write (one per saved key).
struct RecordText {
    engine::OrderedJson tree;
    std::string text;
};

namespace internal {
// Removes null members from objects down to the depth any record nests.
void DropNullMembers(engine::Json& j, int depth = 0);
// What WriteFields writes for a record, into a tree an earlier write of the same class made:
// each value goes into its own slot (nested records and strings reuse theirs).
void RewriteFields(const engine::Reflectable& obj, engine::OrderedJson& out, engine::SaveContext& ctx,
                   const engine::ClassInfo& cls);
// The compact text of `j` (what dump() gives) into `out`, reusing its capacity.
void DumpInto(const engine::OrderedJson& j, std::string& out);
}  // namespace internal

template <class T>
std::string WriteRecord(const T& value) {
    static_assert(IsRecord<T>, "only reflected value types are saved as records");
    engine::SaveContext ctx;
    ctx.enumsAsInt = true;
    ctx.skipRefs = true;
    engine::OrderedJson out = engine::OrderedJson::object();
    engine::WriteFields(value, out, ctx, &engine::ClassOf<T>());
    return out.dump();
}

template <class T>
const std::string& WriteRecord(const T& value, RecordText& into) {
    static_assert(IsRecord<T>, "only reflected value types are saved as records");
    engine::SaveContext ctx;
    ctx.enumsAsInt = true;
    ctx.skipRefs = true;
    if (!into.tree.is_object()) into.tree = engine::OrderedJson::object();
    internal::RewriteFields(value, into.tree, ctx, engine::ClassOf<T>());
    internal::DumpInto(into.tree, into.text);
    return into.text;
}

template <class T>
bool ReadRecord(std::string_view text, T& out, std::string& error) {
    static_assert(IsRecord<T>, "only reflected value types are saved as records");
    engine::Json j = engine::Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    internal::DropNullMembers(j);
    T value{};
    try {
        engine::LoadContext ctx;
        engine::ReadFields(value, j, ctx, &engine::ClassOf<T>());
    } catch (const engine::AssetError& e) {
        error = e.what();
        return false;
    }
    if constexpr (requires { value.IsValidRecord(); }) {
        if (!value.IsValidRecord()) {
            error = "holds a value outside its range";
            return false;
        }
    }
    out = std::move(value);
    return true;
}

}  // namespace game
