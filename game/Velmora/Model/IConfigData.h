#pragma once

namespace Velmora::Model {

/// Marks the records that configuration assets hold.
struct IConfigData {};

} // namespace Velmora::Model
