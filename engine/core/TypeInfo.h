#pragma once
// What the engine knows of a type by name: its dotted name for the log, its base, how to create
// it, its execution order and its methods by name (for timers, routines and content-bound
// listeners). Types register from their own source file with a TypeRegistration; a type may
// declare `static void Describe(Engine::TypeBuilder<T>&)` to add methods and settings.
#include "engine/data/FieldCodec.h"
#include "engine/time/Routine.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {

class Object;

struct MethodInfo {
    std::string name;
    /// Calls the method; the argument is ignored by methods without a parameter.
    std::function<void(Object&, const std::any&)> call;
    /// Set for routine methods: creates the routine (its body has not run yet).
    std::function<Routine(Object&, const std::any&)> start;
};

/// An authored field: how to read it from content, write it back and copy it into a clone. The
/// instance pointer is the object (as Object*) for objects and assets, the struct for records.
struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<void(void* instance, const Json& value, ReadContext& context)> read;
    std::function<Json(const void* instance, WriteContext& context)> write;
    std::function<void(const void* from, void* to, CopyContext& context)> copy;
};

struct TypeInfo {
    std::string name;      // "Velmora.Presenter.GUI.RootGUI"
    std::string shortName; // "RootGUI"
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    int executionOrder = 0;
    std::function<std::unique_ptr<Object>()> create; // empty for abstract types
    std::map<std::string, MethodInfo, std::less<>> methods;
    std::vector<FieldInfo> fields; // this type's own, in registration order
    bool isRecord = false;
    /// For components: the per-frame steps (Component::Step bits) the type may have code for;
    /// a bit is cleared once its empty default has been seen to run.
    uint8_t steps = 7;

    const TypeInfo* Base() const;
    /// The method by name on this type or its nearest base that has it.
    const MethodInfo* FindMethod(std::string_view name) const;
    bool IsA(const TypeInfo& other) const;
    /// The field by name on this type or a base.
    const FieldInfo* FindField(std::string_view name) const;
    /// Every field, the bases' first.
    std::vector<const FieldInfo*> AllFields() const;
};

/// "Velmora::Presenter::GUI::RootGUI" as "Velmora.Presenter.GUI.RootGUI".
std::string DottedTypeName(const std::type_info& type);

class TypeRegistry {
public:
    static TypeInfo& Ensure(const std::type_info& type);
    static const TypeInfo* Find(std::type_index type);
    /// By dotted name or, when unique, by short name.
    static const TypeInfo* FindByName(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    /// Components of lower order run their creation, enabling, start and update steps first.
    TypeBuilder& ExecutionOrder(int order) {
        _info.executionOrder = order;
        return *this;
    }

    template <class C>
    TypeBuilder& Method(std::string name, void (C::*method)()) {
        _info.methods[name] = MethodInfo{
            name,
            [method](Object& o, const std::any&) { (static_cast<C&>(static_cast<T&>(o)).*method)(); },
            {}};
        return *this;
    }

    template <class C, class Arg>
    TypeBuilder& Method(std::string name, void (C::*method)(Arg)) {
        using Value = std::decay_t<Arg>;
        _info.methods[name] = MethodInfo{name,
                                         [method](Object& o, const std::any& arg) {
                                             (static_cast<C&>(static_cast<T&>(o)).*method)(ArgAs<Value>(arg));
                                         },
                                         {}};
        return *this;
    }

    template <class C>
    TypeBuilder& Method(std::string name, Routine (C::*method)()) {
        MethodInfo info{name, {}, [method](Object& o, const std::any&) {
                            return (static_cast<C&>(static_cast<T&>(o)).*method)();
                        }};
        _info.methods[name] = std::move(info);
        return *this;
    }

    template <class C, class Arg>
    TypeBuilder& Method(std::string name, Routine (C::*method)(Arg)) {
        using Value = std::decay_t<Arg>;
        MethodInfo info{name, {}, [method](Object& o, const std::any& arg) {
                            return (static_cast<C&>(static_cast<T&>(o)).*method)(ArgAs<Value>(arg));
                        }};
        _info.methods[name] = std::move(info);
        return *this;
    }

    /// An authored field: a data member of T (or of a base of T) with a FieldCodec.
    template <class C, class V>
    TypeBuilder& Field(std::string name, V C::*member) {
        FieldInfo field;
        field.name = std::move(name);
        field.typeName = FieldCodec<V>::TypeName();
        field.read = [member](void* p, const Json& value, ReadContext& context) {
            FieldCodec<V>::Read(static_cast<C&>(Self(p)).*member, value, context);
        };
        field.write = [member](const void* p, WriteContext& context) {
            return FieldCodec<V>::Write(static_cast<const C&>(Self(p)).*member, context);
        };
        field.copy = [member](const void* from, void* to, CopyContext& context) {
            FieldCodec<V>::Copy(static_cast<const C&>(Self(from)).*member, static_cast<C&>(Self(to)).*member,
                                context);
        };
        _info.fields.push_back(std::move(field));
        return *this;
    }

    /// A text field naming a file under the content folder (empty: none); a path that leaves the
    /// folder (absolute, "../") is a content error.
    template <class C>
    TypeBuilder& ContentPathField(std::string name, std::string C::*member) {
        Field(std::move(name), member);
        _info.fields.back().read = [member](void* p, const Json& value, ReadContext& context) {
            ReadContentPath(static_cast<C&>(Self(p)).*member, value, context);
        };
        return *this;
    }

    /// An authored value behind a getter and a setter.
    template <class V, class C, class G, class S>
    TypeBuilder& Property(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
        FieldInfo field;
        field.name = std::move(name);
        field.typeName = FieldCodec<V>::TypeName();
        field.read = [getter, setter](void* p, const Json& value, ReadContext& context) {
            C& self = static_cast<C&>(Self(p));
            V current = (self.*getter)();
            size_t errorsBefore = context.errors ? context.errors->size() : 0;
            FieldCodec<V>::Read(current, value, context);
            if (!context.errors || context.errors->size() == errorsBefore) (self.*setter)(current);
        };
        field.write = [getter](const void* p, WriteContext& context) {
            return FieldCodec<V>::Write((static_cast<const C&>(Self(p)).*getter)(), context);
        };
        field.copy = [getter, setter](const void* from, void* to, CopyContext&) {
            (static_cast<C&>(Self(to)).*setter)((static_cast<const C&>(Self(from)).*getter)());
        };
        _info.fields.push_back(std::move(field));
        return *this;
    }

    TypeInfo& Info() { return _info; }

private:
    static T& Self(void* p) {
        if constexpr (std::is_base_of_v<Object, T>)
            return *static_cast<T*>(static_cast<Object*>(p));
        else
            return *static_cast<T*>(p);
    }
    static const T& Self(const void* p) {
        if constexpr (std::is_base_of_v<Object, T>)
            return *static_cast<const T*>(static_cast<const Object*>(p));
        else
            return *static_cast<const T*>(p);
    }

    // A missing or mistyped argument reads as the parameter type's default value.
    template <class Value>
    static Value ArgAs(const std::any& arg) {
        if (const Value* value = std::any_cast<Value>(&arg)) return *value;
        if constexpr (std::is_floating_point_v<Value>) {
            if (const int* i = std::any_cast<int>(&arg)) return static_cast<Value>(*i);
            if (const double* d = std::any_cast<double>(&arg)) return static_cast<Value>(*d);
        }
        return Value{};
    }
    TypeInfo& _info;
};

template <class T>
concept Describable = requires(TypeBuilder<T>& builder) {
    T::Describe(builder);
};

/// Registers T (with its base) when the program starts. Put one in T's source file:
///   namespace { Engine::TypeRegistration<Spraycan, Engine::Component> registration; }
template <class T, class Base>
struct TypeRegistration {
    TypeRegistration() {
        TypeInfo& info = TypeRegistry::Ensure(typeid(T));
        info.baseType = typeid(Base);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            info.create = [] { return std::unique_ptr<Object>(new T()); };
        }
        if constexpr (Describable<T>) {
            TypeBuilder<T> builder(info);
            T::Describe(builder);
        }
    }
};

/// Registers a plain struct whose fields content can author (a row of a list, say):
///   namespace { Engine::RecordRegistration<LeaderRow> registration; }
template <class R>
struct RecordRegistration {
    RecordRegistration() {
        TypeInfo& info = TypeRegistry::Ensure(typeid(R));
        info.isRecord = true;
        TypeBuilder<R> builder(info);
        R::Describe(builder);
    }
};

} // namespace Engine
