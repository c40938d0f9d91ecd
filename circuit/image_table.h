// The program's store of picture bytes kept with documents (embedded
// pictures): one row per distinct picture, made from its bytes and the name
// they were registered under, decoded once and shared by every picture
// object that shows it (a use count per row). Decoding is the registered
// picture decoder's (core/services); the headless one keeps the bytes only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvx {

class DecodedPicture;

// The row holding these bytes under this name (the name compared with
// case), else a new row when the decoder takes the bytes; the use count is
// unchanged (0 for a new row). -1 for no bytes, bytes the decoder refuses
// (nothing is stored) or more than the decoder's limit.
// keepUndecodable: bytes the decoder refuses are stored all the same, with
// no picture (the file reader keeps a document's pictures this way, so that
// a picture this program cannot show is written back unchanged).
int AddEmbeddedImage(const unsigned char* bytes, std::size_t count, const std::string& name,
                     bool keepUndecodable = false);
// AddEmbeddedImage, then one more user of the row: what a picture object
// does when it takes embedded bytes.
int BindEmbeddedImage(const unsigned char* bytes, std::size_t count, const std::string& name,
                      bool keepUndecodable = false);
// The first row with these bytes and name; -1 when there is none.
int FindEmbeddedImage(const unsigned char* bytes, std::size_t count, const std::string& name);
// One more user of the row; false for a row that does not exist.
bool AddImageUse(int row);
// One user less; with the last one the row is freed, and the next new row
// takes its place.
void ReleaseEmbeddedImage(int row);
// The bytes of a row (empty for a freed or unknown row).
std::vector<unsigned char> ImageBytes(int row);
// The row's decoded picture (null for a freed row, or from the headless
// decoder).
std::shared_ptr<DecodedPicture> EmbeddedImagePicture(int row);
std::string EmbeddedImageName(int row);
int ImageUseCount(int row);

}  // namespace orvx
