#pragma once

#include <QtGlobal>

#include <algorithm>
#include <climits>

namespace runtime::qt {

// A count, offset or coordinate worked out in 64 bits, as Qt's int takes it:
// held at int's ends rather than wrapped. Qt's interfaces count in int, and
// what a screen reader sends may lie anywhere in int's range.
constexpr int clampedToInt(qint64 value) noexcept
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

} // namespace runtime::qt
