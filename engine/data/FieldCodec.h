/*
 * Converts one authored field value between JSON, memory and a clone, with the code chosen at
 * compile time from the field's C++ type. The codecs share one shape: TypeName for messages, then
 * Read, Write and Copy. Lists and records call the codecs of their parts, so nested data is
 * handled by recursion. Read returns nothing; a failure is reported through the ReadContext, and
 * callers have to look for it there. Copy takes a CopyContext because references may have to be
 * redirected to objects of the clone.
 */
#pragma once
// How each kind of authored field is read from JSON, written back and copied into a clone.
//
//   numbers, bools, texts             3, 0.5, true, "Buy"
//   Vector2/3/4, Quaternion, Color    [x, y, z] (a quaternion as Euler angles), [r, g, b, a]
//   pairs of floats                   [min, max]
//   enums                             "Backrest" or 1
//   Ref<SceneObject or component>     {"ref": "id"}  (a component: {"ref": "objectId"} picks the
//                                     first component of the field's type on it; add
//                                     "component": "Type" and "index": n to pick another)
//   Ref<asset>                        "Resources/Config/Misc.json" or {"asset": "..."}
//   std::vector<any of these>         [ ... ]
//   records (types with Describe)     {"field": value, ...}
//   ListenerList                      [{"target": {"ref": "id", "component": "Type"}, "method": "OnNext"}]
#include "engine/core/Component.h"
#include "engine/core/ListenerList.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Asset.h"
#include "engine/data/EnumInfo.h"
#include "engine/data/FieldContext.h"
#include "engine/math/Color.h"
#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

using Json = nlohmann::json;

// Used here only through pointers and references, so the full definition is not needed in this
// header.
struct TypeInfo;
// Gives null for a type that was never registered; the record codec at the end tests for that
// before it dereferences the result.
const TypeInfo* FindRegisteredType(const std::type_info& type);
std::string TypeDisplayName(const std::type_info& type);
/// Reads, writes or copies every registered field of a record (a plain struct with Describe).
void ReadRecord(const TypeInfo& type, void* record, const Json& value, ReadContext& context);
Json WriteRecord(const TypeInfo& type, const void* record, WriteContext& context);
void CopyRecord(const TypeInfo& type, const void* from, void* to, CopyContext& context);
/// Resolves {"ref": ...} to an object or component of the wanted type; null after an error.
Object* ResolveReference(const Json& value, ReadContext& context, const std::type_info& wanted,
                         bool wantsSceneObject, const std::function<bool(Object*)>& isWanted,
                         const std::string& wantedName = {});
Json WriteReference(const Object* target, WriteContext& context);
std::string JsonKindName(const Json& value);

// Enable is the slot for the enable_if conditions of the specialisations below. Those conditions
// must stay mutually exclusive: a type that satisfied two of them would be ambiguous and fail to
// compile.
template <class V, class Enable = void>
struct FieldCodec; // a field of this type cannot be authored: add a codec or register it as a record

// Enums are not arithmetic types, so they go to their own codec even though they are stored as
// integers.
template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V>>> {
    static std::string TypeName() {
        if constexpr (std::is_same_v<V, bool>)
            return "bool";
        else if constexpr (std::is_floating_point_v<V>)
            return "float";
        else
            return "int";
    }
    // Each failed check returns before the assignment, so a rejected value leaves the field as it
    // was, for example at its default.
    static void Read(V& out, const Json& value, ReadContext& context) {
        if constexpr (std::is_same_v<V, bool>) {
            // JSON numbers are not converted: 0 and 1 are errors for a bool field.
            if (!value.is_boolean())
                return context.Error("expected true or false, found " + JsonKindName(value));
            out = value.get<bool>();
        } else if constexpr (std::is_floating_point_v<V>) {
            // Whole numbers count as numbers too, so 3 is accepted for a float field.
            if (!value.is_number()) return context.Error("expected a number, found " + JsonKindName(value));
            double number = value.get<double>();
            // The comparison is negated so that a NaN, which fails every comparison, is rejected
            // as well. For a float field 1e39 stops here, since the largest float is about 3.4e38
            // and converting a value beyond it would be undefined.
            if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<V>::max())))
                return context.Error(value.dump() + " is too large for a " + TypeName());
            out = static_cast<V>(number);
        } else {
            // The test is on how the JSON number is stored, not on its value: 3 passes, but 3.0 is
            // stored as floating point and is rejected.
            if (!value.is_number_integer())
                return context.Error("expected a whole number, found " + JsonKindName(value));
            // Checked before narrowing: a larger stored number must not wrap into a small one.
            bool fits = value.is_number_unsigned() ? std::in_range<V>(value.get<uint64_t>())
                                                   : std::in_range<V>(value.get<int64_t>());
            // Signed and unsigned JSON numbers were each compared in their own 64-bit type. For a
            // uint8_t field both 300 and -1 end here, and the message says 8-bit because sizeof(V)
            // * 8 is 8.
            if (!fits)
                return context.Error(value.dump() + " is outside the range of " +
                                     std::to_string(sizeof(V) * 8) + "-bit whole numbers here");
            // The range check above guarantees that this cast keeps the value.
            out = value.is_number_unsigned() ? static_cast<V>(value.get<uint64_t>())
                                             : static_cast<V>(value.get<int64_t>());
        }
    }
    static Json Write(const V& value, WriteContext&) { return value; }
    static void Copy(const V& from, V& to, CopyContext&) { to = from; }
};

template <>
struct FieldCodec<std::string> {
    static std::string TypeName() { return "text"; }
    static void Read(std::string& out, const Json& value, ReadContext& context) {
        if (!value.is_string()) return context.Error("expected a text, found " + JsonKindName(value));
        out = value.get<std::string>();
    }
    static Json Write(const std::string& value, WriteContext&) { return value; }
    static void Copy(const std::string& from, std::string& to, CopyContext&) { to = from; }
};

/// Reads a text naming a file under the content folder, normalised; empty stays empty.
void ReadContentPath(std::string& out, const Json& value, ReadContext& context);

namespace Detail {
// Returns whether all count values were read. Callers pass uninitialised arrays and use them only
// after true, so an implementation must return true only when every element has been filled.
bool ReadFloats(const Json& value, float* out, size_t count, ReadContext& context, const char* what);
}

// Treats V as a plain run of floats. V must be trivially copyable and hold nothing but floats,
// because the bytes are copied directly and the element count comes from the size of the type; an
// extra member would change the JSON format.
template <class V>
struct FloatTupleCodec {
    // Three 4-byte floats give 12 / 4 = 3, which is both the count asked of ReadFloats and the
    // length of the written array.
    static constexpr size_t Size = sizeof(V) / sizeof(float);
    static void Read(V& out, const Json& value, ReadContext& context, const char* what) {
        float values[Size];
        // Reading goes through a local buffer, so an array that fails halfway does not leave a
        // half-changed value in out.
        if (Detail::ReadFloats(value, values, Size, context, what)) std::memcpy(&out, values, sizeof values);
    }
    static Json Write(const V& value) {
        const float* values = reinterpret_cast<const float*>(&value);
        Json array = Json::array();
        for (size_t i = 0; i < Size; ++i)
            array.push_back(values[i]);
        return array;
    }
};

// Wraps FloatTupleCodec in the common codec shape, adding the context parameters it does not take.
// Label serves both as the type name and as the wording in error messages.
#define ENGINE_FLOAT_TUPLE_CODEC(Type, Label)                                                                \
    template <>                                                                                              \
    struct FieldCodec<Type> {                                                                                \
        static std::string TypeName() { return Label; }                                                      \
        static void Read(Type& out, const Json& value, ReadContext& context) {                               \
            FloatTupleCodec<Type>::Read(out, value, context, Label);                                         \
        }                                                                                                    \
        static Json Write(const Type& value, WriteContext&) { return FloatTupleCodec<Type>::Write(value); }  \
        static void Copy(const Type& from, Type& to, CopyContext&) { to = from; }                            \
    };
ENGINE_FLOAT_TUPLE_CODEC(Vector2, "Vector2")
ENGINE_FLOAT_TUPLE_CODEC(Vector3, "Vector3")
ENGINE_FLOAT_TUPLE_CODEC(Vector4, "Vector4")
#undef ENGINE_FLOAT_TUPLE_CODEC

template <>
struct FieldCodec<Color> {
    static std::string TypeName() { return "Color"; }
    static void Read(Color& out, const Json& value, ReadContext& context);
    // Alpha is written even when it has its usual value, so the output has four elements.
    static Json Write(const Color& value, WriteContext&) {
        return Json::array({value.r, value.g, value.b, value.a});
    }
    static void Copy(const Color& from, Color& to, CopyContext&) { to = from; }
};

template <>
struct FieldCodec<Quaternion> {
    static std::string TypeName() { return "rotation"; }
    // The JSON holds three angles, not the four quaternion components, so the value is read as a
    // Vector3 and then converted.
    static void Read(Quaternion& out, const Json& value, ReadContext& context) {
        Vector3 euler(0.0f);
        FloatTupleCodec<Vector3>::Read(euler, value, context, "rotation (Euler angles)");
        out = Rotation::Euler(euler);
    }
    static Json Write(const Quaternion& value, WriteContext&) {
        return FloatTupleCodec<Vector3>::Write(Rotation::ToEuler(value));
    }
    // Copies the components directly instead of going through angles, so a clone gets exactly the
    // same values without conversion rounding.
    static void Copy(const Quaternion& from, Quaternion& to, CopyContext&) { to = from; }
};

template <>
struct FieldCodec<std::pair<float, float>> {
    static std::string TypeName() { return "pair of floats"; }
    // The members are assigned one by one, because std::pair is not guaranteed to be trivially
    // copyable and so cannot use the byte copy of FloatTupleCodec.
    static void Read(std::pair<float, float>& out, const Json& value, ReadContext& context) {
        float values[2];
        if (Detail::ReadFloats(value, values, 2, context, "pair of floats")) out = {values[0], values[1]};
    }
    static Json Write(const std::pair<float, float>& value, WriteContext&) {
        return Json::array({value.first, value.second});
    }
    static void Copy(const std::pair<float, float>& from, std::pair<float, float>& to, CopyContext&) {
        to = from;
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string TypeName() { return "enum " + TypeDisplayName(typeid(E)); }
    static void Read(E& out, const Json& value, ReadContext& context) {
        if (value.is_string()) {
            // An unknown name is an error that lists the accepted names, and out keeps its value.
            if (auto parsed = EnumInfo<E>::FromName(value.get<std::string>())) {
                out = *parsed;
                return;
            }
            return context.Error(std::string("\"").append(value.get<std::string>()) + "\" is not a value of " +
                                 TypeDisplayName(typeid(E)) + " (one of: " + EnumInfo<E>::NameList() + ")");
        }
        // Unsigned numbers above the long long range are kept out of this branch. Otherwise
        // 18446744073709551615 would turn into -1 and could match an enumerator; it gets the
        // general message below instead.
        if (value.is_number_integer() &&
            !(value.is_number_unsigned() && !std::in_range<long long>(value.get<uint64_t>()))) {
            if (auto parsed = EnumInfo<E>::FromNumber(value.get<long long>())) {
                out = *parsed;
                return;
            }
            return context.Error(std::to_string(value.get<long long>()) + " is not a value of " +
                                 TypeDisplayName(typeid(E)));
        }
        context.Error("expected a name of " + TypeDisplayName(typeid(E)) + ", found " + JsonKindName(value));
    }
    // Writes the name even if the file held a number. Written files therefore survive renumbering
    // of the enumerators, but renaming one breaks them.
    static Json Write(const E& value, WriteContext&) { return EnumInfo<E>::Name(value); }
    static void Copy(const E& from, E& to, CopyContext&) { to = from; }
};

// is_base_of needs the full definition of T, so a forward declaration is not enough where this
// codec is used.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static std::string TypeName() { return "reference to " + TypeDisplayName(typeid(T)); }
    // Handed to ResolveReference as a callback, which lets that ordinary function test candidates
    // against T. Null yields false.
    static bool IsWanted(Object* object) { return dynamic_cast<T*>(object) != nullptr; }
    static void Read(Ref<T>& out, const Json& value, ReadContext& context) {
        // An explicit null is a valid value: it clears the reference without an error.
        if (value.is_null()) {
            out = nullptr;
            return;
        }
        // The SceneObject flag is true only when T is exactly SceneObject.
        Object* target =
            ResolveReference(value, context, typeid(T), std::is_same_v<T, SceneObject>, &IsWanted);
        // ResolveReference gives null after an error, so a failed lookup clears the reference
        // instead of keeping the previous target.
        out = Ref<T>(dynamic_cast<T*>(target));
    }
    static Json Write(const Ref<T>& value, WriteContext& context) {
        return WriteReference(value.Get(), context);
    }
    // Map returns the copy for a source inside the cloned hierarchy and the source itself
    // otherwise. If a cloned door refers to its own handle and to a lamp elsewhere, the new door
    // gets the new handle and the same lamp. The remap table must already hold the target when
    // this runs, or an inner reference would still point at the original.
    static void Copy(const Ref<T>& from, Ref<T>& to, CopyContext& context) {
        T* source = from.Get();
        to = Ref<T>(source ? dynamic_cast<T*>(context.Map(source)) : nullptr);
    }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static std::string TypeName() { return "list of " + FieldCodec<V>::TypeName(); }
    // A value that is not a list leaves out alone. A bad element does not stop the loop, so one
    // pass reports the errors of all elements; the list is then replaced, with such an element
    // holding whatever its codec left in it.
    static void Read(std::vector<V>& out, const Json& value, ReadContext& context) {
        if (!value.is_array()) return context.Error("expected a list, found " + JsonKindName(value));
        std::vector<V> items(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            // Extends the field path for messages, so an error in the third element of points is
            // reported at points[2]. The destructor restores the path before the next element.
            FieldScope scope(context, std::string("[").append(std::to_string(i)) + "]");
            FieldCodec<V>::Read(items[i], value[i], context);
        }
        out = std::move(items);
    }
    static Json Write(const std::vector<V>& value, WriteContext& context) {
        Json array = Json::array();
        for (const V& item : value)
            array.push_back(FieldCodec<V>::Write(item, context));
        return array;
    }
    // Copies element by element rather than assigning the vector, because elements that are or
    // contain references must pass through the context to be remapped.
    static void Copy(const std::vector<V>& from, std::vector<V>& to, CopyContext& context) {
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i)
            FieldCodec<V>::Copy(from[i], to[i], context);
    }
};

template <>
struct FieldCodec<ListenerList> {
    static std::string TypeName() { return "listeners"; }
    static void Read(ListenerList& out, const Json& value, ReadContext& context);
    static Json Write(const ListenerList& value, WriteContext& context);
    static void Copy(const ListenerList& from, ListenerList& to, CopyContext& context);
};

/// Records: plain structs that describe their fields (`static void Describe(TypeBuilder<R>&)`)
/// and are registered with a RecordRegistration.
template <class R>
    struct FieldCodec < R,
    std::enable_if_t < std::is_class_v<R> && !std::is_base_of_v<Object, R> && requires {
    &R::Describe;
} >> {static const TypeInfo & Info(){const TypeInfo* info = FindRegisteredType(typeid(R));
return *info; // registered by its RecordRegistration before any content is read
} // namespace Engine
static std::string TypeName() {
    return TypeDisplayName(typeid(R));
}
static void Read(R& out, const Json& value, ReadContext& context) {
    // Having Describe selects this codec at compile time, but registration happens at run time, so
    // it is checked before Info dereferences the lookup result.
    if (!FindRegisteredType(typeid(R))) return context.Error(TypeName() + " is not registered as a record");
    // The record is passed on as an untyped pointer, so the TypeInfo must be the one for exactly
    // R; looking it up by typeid(R) ensures that.
    ReadRecord(Info(), &out, value, context);
}
static Json Write(const R& value, WriteContext& context) {
    // There is no error channel when writing, so an unregistered record becomes JSON null.
    if (!FindRegisteredType(typeid(R))) return nullptr;
    return WriteRecord(Info(), &value, context);
}
static void Copy(const R& from, R& to, CopyContext& context) {
    // An unregistered record is not copied, and the target keeps its current values.
    if (FindRegisteredType(typeid(R))) CopyRecord(Info(), &from, &to, context);
}
}
;

} // namespace Engine
