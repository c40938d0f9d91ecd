// Our own IBIS parser and validator. Findings go to the report text the
// caller hands over; the parsed data stays available until freed.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "tools/ibis/ibis_data.h"

namespace orvx {

class CIbisChecker {
 public:
  std::string* report = nullptr;  // every finding is appended here
  bool warningsOff = false;
  int errors = 0, warnings = 0, faults = 0;

  void ResetCounters() { errors = warnings = faults = 0; }

  // Opens an IBIS file (kind 1): appends ".ibs" to a name without an
  // extension and refuses any other extension. Null on failure (reported).
  std::FILE* OpenIbisFile(std::string& path, int kind);
  // Reads one line of at most capacity - 1 characters (the rest of a longer
  // line is dropped); false at end of file.
  static bool ReadLine(std::FILE* stream, char* buffer, int capacity);
  // Case-insensitive comparison of the first n characters.
  static bool SameStart(const char* a, const char* b, int n);

  // Validators: versions 2 and up, and IBIS 1.1. 0 when parsed, else the
  // error count (the data is kept either way when anything was read).
  int Validate(const char* path);
  int Validate11(const char* path);
  // Parses text directly (tests, fuzzing): name is used in messages.
  int ValidateText(const std::string& text, const char* name, int versionClass);

  IbisData* Data() { return data.get(); }
  void Free() { data.reset(); }

  void Error(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void Warning(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  int Run(const char* path, int versionClass);
  std::unique_ptr<IbisData> data;
};

}  // namespace orvx
