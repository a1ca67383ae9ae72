#pragma once
#include "Velmora/Model/IConfigData.h"
#include "Velmora/Model/SingletonConfigAsset.h"

#include <type_traits>

namespace Velmora::Model {

/// A configuration asset holding one record; its shared instance is ConfigDataSO<T>::Instance().
template <class T>
requires std::is_base_of_v<IConfigData, T>
class ConfigDataSO : public SingletonConfigAsset<ConfigDataSO<T>> {
public:
    ConfigDataSO() = default;
    explicit ConfigDataSO(T data) : _data(std::move(data)) {}
    const T& Data() const { return _data; }

    static void Describe(Engine::TypeBuilder<ConfigDataSO<T>>& type) {
        type.Field("_data", &ConfigDataSO<T>::_data);
    }

private:
    T _data;
};

} // namespace Velmora::Model
