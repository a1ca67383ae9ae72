#pragma once
// What the engine knows of a type by name: its dotted name for the log, its base, how to create
// it, its execution order and its methods by name (for timers, routines and content-bound
// listeners). Types register from their own source file with a TypeRegistration; a type may
// declare `static void Describe(Engine::TypeBuilder<T>&)` to add methods and settings.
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

struct TypeInfo {
    std::string name;        // "Velmora.Presenter.GUI.RootGUI"
    std::string shortName;   // "RootGUI"
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    int executionOrder = 0;
    std::function<std::unique_ptr<Object>()> create; // empty for abstract types
    std::map<std::string, MethodInfo, std::less<>> methods;

    const TypeInfo* Base() const;
    /// The method by name on this type or its nearest base that has it.
    const MethodInfo* FindMethod(std::string_view name) const;
    bool IsA(const TypeInfo& other) const;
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
        _info.methods[name] = MethodInfo{name, [method](Object& o, const std::any&) { (static_cast<C&>(static_cast<T&>(o)).*method)(); }, {}};
        return *this;
    }

    template <class C, class Arg>
    TypeBuilder& Method(std::string name, void (C::*method)(Arg)) {
        using Value = std::decay_t<Arg>;
        _info.methods[name] = MethodInfo{
            name, [method](Object& o, const std::any& arg) { (static_cast<C&>(static_cast<T&>(o)).*method)(ArgAs<Value>(arg)); }, {}};
        return *this;
    }

    template <class C>
    TypeBuilder& Method(std::string name, Routine (C::*method)()) {
        MethodInfo info{name, {}, [method](Object& o, const std::any&) { return (static_cast<C&>(static_cast<T&>(o)).*method)(); }};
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

    TypeInfo& Info() { return _info; }

private:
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
concept Describable = requires(TypeBuilder<T>& builder) { T::Describe(builder); };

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

} // namespace Engine
