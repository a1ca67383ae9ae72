#pragma once

/// What pressing a TestCore object does.
enum class TypeButton { Win = 0, Lose = 1, Restart = 2 };
