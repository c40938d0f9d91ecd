// The program's table of loaded pictures: one row per image, made from its
// bytes and source file name, shared by every object that shows it (a use
// count per row). Decoding the picture for display belongs to the window
// layer; the circuit model only keeps the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

// A new row holding the bytes (use count 1); -1 when there are none.
int AddImage(const unsigned char* bytes, std::size_t count, const std::string& sourceName);
// One more user of the row; false for a row that does not exist.
bool AddImageUse(int row);
// One user less; the row's bytes are freed with the last one.
void ReleaseImage(int row);
// The bytes of a row (empty for a freed or unknown row).
std::vector<unsigned char> ImageBytes(int row);
int ImageUseCount(int row);

}  // namespace orvx
