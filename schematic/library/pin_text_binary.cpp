#include "schematic/library/pin_text_binary.h"

#include <cstring>
#include <new>
#include <string>

#include "core/errors/result_codes.h"

namespace orvx {

int ReadPinTextBinary(PinDef& pin, int type, CBinFile& file) {
  pin.name.clear();
  pin.altName.clear();
  const unsigned length = file.ReadU16();
  if (file.status) return file.status;
  std::string bytes;
  try {
    bytes.resize(length);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  if (length && file.Read(bytes.data(), length)) return file.status ? file.status : kErrAlreadyReported;
  if (bytes.empty()) return 0;
  pin.kind = bytes[0];
  // The name runs to the first zero; whatever follows it, to the next zero
  // or the end, is the second name.
  const std::size_t nameEnd = bytes.find('\0', 1);
  pin.name = bytes.substr(1, nameEnd == std::string::npos ? std::string::npos : nameEnd - 1);
  const bool carriesSecond = (type == kRowMacro || type == kRowSubckt) && pin.kind >= 'A' && pin.kind <= 'Z';
  if (carriesSecond && nameEnd != std::string::npos) {
    const std::string rest = bytes.substr(nameEnd + 1);
    pin.altName = rest.substr(0, rest.find('\0'));
  }
  return 0;
}

}  // namespace orvx
