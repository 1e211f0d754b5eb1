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

void RewriteFields(const engine::Reflectable& obj, engine::OrderedJson& out, engine::SaveContext& ctx,
                   const engine::ClassInfo& cls) {
    if (cls.base) RewriteFields(obj, out, ctx, *cls.base);
    for (const engine::FieldInfo& f : cls.fields) {
        const engine::TypeDesc& t = *f.type;
        if (ctx.skipRefs && t.kind == engine::TypeKind::Ref) continue;
        // operator[] takes its key by value: find first, so a known member costs no key copy.
        auto it = out.find(f.name);
        engine::OrderedJson& slot = it != out.end() ? *it : out[f.name];
        const void* value = f.Get(&obj);
        if (t.kind == engine::TypeKind::Struct && t.structGet && t.classInfo) {
            if (!slot.is_object()) slot = engine::OrderedJson::object();
            RewriteFields(*t.structGet(const_cast<void*>(value)), slot, ctx, *t.classInfo());
        } else if (t.kind == engine::TypeKind::String && slot.is_string()) {
            slot.get_ref<std::string&>() = *static_cast<const std::string*>(value);
        } else {
            t.write(value, slot, ctx);
        }
    }
}

void DumpInto(const engine::OrderedJson& j, std::string& out) {
    // One serializer per thread, writing into one buffer: making a serializer allocates.
    using Serializer = nlohmann::detail::serializer<engine::OrderedJson>;
    thread_local std::string buffer;
    thread_local Serializer serializer(nlohmann::detail::output_adapter<char, std::string>(buffer), ' ',
                                       nlohmann::detail::error_handler_t::strict);
    buffer.clear();
    serializer.dump(j, false, false, 0);
    out.assign(buffer);
}

}  // namespace game::internal
