// Which parameters of a model its .MODEL statement carries, as the records
// and the model-type table decide it.
#pragma once

#include <span>

namespace orvx {

// values and given hold the model's value slots and given-flags (at least the
// row's listed parameters); givenAsText marks values the user typed as text.
// A parameter is written when it is given a value (not the not-given marker)
// that differs from the default of the row's polarity, or that the record
// writes always; a record without the written flag is written only when its
// value was typed as text. A transmission-line model writes its lossy group
// (records 4-8) when any of them is given, else its lossless group (0-3).
bool IsModelParameterWritten(int row, int index, std::span<const double> values, std::span<const bool> given,
                             std::span<const bool> givenAsText);

}  // namespace orvx
