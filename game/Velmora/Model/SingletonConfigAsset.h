#pragma once
// The shared instance of a configuration asset type: found on first use among the assets in the
// resource folder "Config" (subtypes included) and cached for the run.
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/data/Asset.h"
#include "engine/data/Assets.h"
#include "engine/services/Log.h"

namespace Velmora::Model {

template <class T>
class SingletonConfigAsset : public Engine::Asset {
public:
    /// The one shared asset of type T, or null (after logging an error) when there is none.
    static T* Instance() {
        if (T* cached = _instance.Get()) return cached;
        std::vector<T*> assets = Engine::Resources::LoadAll<T>("Config");
        const std::string& name = Engine::TypeRegistry::Ensure(typeid(T)).name;
        if (assets.empty()) {
            Engine::Log::Error(name + ": assets Length is less than one.");
            return nullptr;
        }
        if (assets.size() > 1) {
            Engine::Log::Warning(name +
                                 ": Multiple instances is found in the Recources. Returned first found.");
        }
        _instance = assets.front();
        return assets.front();
    }

private:
    static inline Engine::Ref<T> _instance;
};

} // namespace Velmora::Model
