#include "core/files/protected_file.h"

#include <cstring>

#include "core/services/services.h"

namespace orvx {

int IsEncryptedCircuitFile(std::FILE* stream) {
  if (!stream) return 0;
  off_t here = ftello(stream);
  if (here < 0) return 0;
  char tag[4] = {};
  int result = 0;
  if (fseeko(stream, 0, SEEK_SET) == 0 && std::fread(tag, 1, 4, stream) == 4) {
    result = std::memcmp(tag, "CRP", 4) == 0 ? 1 : 0;
  }
  std::clearerr(stream);
  fseeko(stream, here, SEEK_SET);
  return result;
}

int DecryptProtectedFile(std::FILE* stream, const char* presetPassword, std::string& passwordUsed,
                         char* buffer, std::int64_t& length) {
  return Services::Cipher().Decrypt(stream, presetPassword, passwordUsed, buffer, length);
}

}  // namespace orvx
