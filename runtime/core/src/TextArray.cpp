/*
 * Reports a subscript out of range with a Failure naming the index and the size.
 */
#include "runtime/TextArray.h"

#include "runtime/Failure.h"

#include <string>

namespace runtime {

void TextArray::refuseIndex(std::size_t index) const
{
    throw Failure("Subscript out of range: index " + std::to_string(index) + " of an array of " +
                  std::to_string(size()));
}

} // namespace runtime
