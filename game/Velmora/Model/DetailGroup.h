#pragma once

namespace Velmora::Model {

/// The group of a chair detail; each shop list and group tab belongs to one.
enum class DetailGroup {
    None = 0,
    Backrest = 1,
    Seat = 2,
    Pillows = 3,
    Armrest = 4,
    Legs = 5,
    BackrestSide = 6
};

} // namespace Velmora::Model
