// Result codes of file operations and the checks every open goes through.
#pragma once

#include "core/errors/result_codes.h"
#include "core/mem/mem.h"

namespace orvx {

inline constexpr int kEndOfData = 15007;
inline constexpr int kBadStringLength = 15009;
inline constexpr int kBadFileName = 15010;
inline constexpr int kNoFileName = 15038;
inline constexpr int kPathWithoutFolder = 15952;
inline constexpr int kOpenFailedNoErrno = 15974;
inline constexpr int kCloseOrWriteFailed = 15978;
inline constexpr int kNameHoldsLessThan = 10960;
inline constexpr int kHeaderMismatch = 5355;

// errno -> result code: 0 stays 0 (no error recorded). Codes 15951-15992
// carry the error numbers of the original run time (FileErrorCode).
int ErrnoToCode(int error);
// The same after a failed open, where "no error number" is still a failure.
int ErrnoToCodeNonZero(int error);
// Forms read errno itself.
int ErrnoToCode();
int ErrnoToCodeNonZero();

// Check made before every open of a named file: 0, or 15038 (empty), 10960
// (holds "<"), 15952 (no folder part) or 15010 (a forbidden character).
int CheckFilePath(const char* path);

}  // namespace orvx
