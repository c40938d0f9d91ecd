// Integer result codes shared by the whole program. Every failure is one of
// these; 0 is success. Codes 15951 to 15992 are file errors: 15950 plus the
// run-time error number (see error_texts.h for the numbering).
#pragma once

namespace orvx {

inline constexpr int kOk = 0;

inline constexpr int kErrOutOfMemory = 15002;
inline constexpr int kErrSingularMatrix = 15051;
inline constexpr int kErrStopQuietly = 15054;      // stop without a message (a driver ends a list)
inline constexpr int kErrAlreadyReported = 15055;  // failure already shown; empty text
inline constexpr int kErrUserStop = 15056;         // stopped by the user
inline constexpr int kErrMessageReady = 15060;     // a message text is ready to be shown
inline constexpr int kErrStoredMessage = 15061;    // the thread's stored error argument is the text
inline constexpr int kErrFloatingPoint = 15071;    // pending floating-point error, kind in subCode
inline constexpr int kErrMathUnknown = 15099;      // floating-point error of an unknown kind

inline constexpr int kErrFpInvalid = 15100;         // invalid floating-point operation
inline constexpr int kErrFpDivideByZero = 15102;    // division by zero
inline constexpr int kErrFpOverflow = 15103;        // overflow
inline constexpr int kErrFpUnderflow = 15104;       // underflow, stack check and system faults
inline constexpr int kErrStructuredOther = 15111;   // any other hardware exception
inline constexpr int kErrFpMultipleFaults = 15112;  // several floating-point faults at once
inline constexpr int kErrAccessViolation = 15159;   // crash: the only code that collects stack lines

// Floating-point error kinds of the math-error record (the run time's numbers).
inline constexpr int kFpeInvalid = 129;
inline constexpr int kFpeDivideByZero = 131;
inline constexpr int kFpeOverflow = 132;
inline constexpr int kFpeUnderflow = 133;

// String ids used by the error services.
inline constexpr int kStrErrorWord = 27;
inline constexpr int kStrWarningWord = 28;
inline constexpr int kStrNoFileName = 264;
inline constexpr int kStrMathLibraryError = 15003;  // one "%s": the math-library error description
inline constexpr int kStrOutOfMemory = 61475;

// File error codes.
inline constexpr int kFileErrorBase = 15950;
inline constexpr int kErrNoSuchFile = 15952;        // errno 2
inline constexpr int kErrAccessDenied = 15963;      // errno 13
inline constexpr int kErrInvalidArgument = 15972;   // errno 22
inline constexpr int kErrFileExists = 15967;        // errno 17
inline constexpr int kErrTooManyOpenFiles = 15974;  // errno 24
inline constexpr int kErrFileTooLarge = 15977;      // errno 27
inline constexpr int kErrDiskFull = 15978;          // errno 28
inline constexpr int kErrNameTooLong = 15988;       // errno 38
inline constexpr int kErrNotRegularFile = 10481;    // a device, pipe or socket named as a file to read
inline constexpr int kErrUtf16Text = 10482;         // a text file written in UTF-16
inline constexpr int kErrEmptyDeck = 10483;         // a deck with nothing but blanks
inline constexpr int kErrErrnoMinusOne = 15023;     // errno -1
inline constexpr int kErrErrnoNegative = 15022;     // other negative errno

}  // namespace orvx
