// User waveform files (".USR"): named waveforms as sectioned text, each a
// table of main X values (time, frequency or a DC sweep variable) with one
// or two further columns per point. The reader finds one waveform by its
// label and fills the arrays of a user source with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

class CG2DDoc;
class CTextFile;
class CThread;
class CUserFileSource;

// The file's header: type, version 2.00 and program name.
inline constexpr std::uint32_t kUserFileVersion = 0x20000;
// The messages of the reader.
inline constexpr int kMsgWaveformNotFound = 13547;
inline constexpr int kMsgWaveformShort = 13548;
inline constexpr int kMsgOldWaveformFile = 13549;
inline constexpr int kMsgWaveformOtherVariable = 13551;
// The longest field of a data line.
inline constexpr int kMaxDataField = 49;

// What the reader looks for.
struct UserWaveformRequest {
  std::string label;        // compared without regard to case
  std::string mainX;        // the run's main variable ("T", "F", a DC sweep name)
  bool acType = false;      // AC or stability run: three fields on a line are F, Y real, Y imaginary
  bool singleValue = true;  // a waveform against another variable may give its value at X = 0
};

// What it found: the main X values and the complex Y values (real,
// imaginary per point).
struct UserWaveformData {
  bool found = false;
  std::vector<double> mainX;
  std::vector<double> y;
  std::int32_t count = 0;
  std::int32_t singleValue = 0;  // one point (X 0) taken where the file's X is 0
  std::int32_t declared = 0;     // the section's "Data Point Count"
  std::int32_t read = 0;         // data lines read
  bool mainXMatched = false;
  bool hasXColumn = false;  // Simple or Complex
};

// Reads the waveform from an open file. 0 whether or not it was found
// (data.found), 5355 for a header that is not this program's user file
// layout, 15002 when the arrays cannot grow, or the file's error. The
// fields are evaluated as value texts in the context (may be null).
int ReadUserWaveform(CTextFile& file, CThread* context, const UserWaveformRequest& request,
                     UserWaveformData& data);

// The next field off the front of a data line (blanks, one comma, blanks,
// then up to 49 characters to a comma, a blank or the end), evaluated.
double NextDataField(CThread* context, const char*& line);

// "T" in transient-type runs, "F" in AC and stability runs, the upper-cased
// display name of the first sweep variable in DC runs, else "".
std::string GetMainXName(CThread& context);

// ".USR" appended unless the name ends in ".USR" or ".CSV" (or ".WAV" when
// allowed); case ignored.
void DefaultUserFileExtension(std::string& path, bool wavAllowed);

// The file of a path found in the data folders with the circuit document's
// folder first; 0 with the found path, else the search's code, with the
// folders tried.
int FindUserFile(CThread& context, std::string& path, bool wavAllowed, std::vector<std::string>* tried);

// 1 when the file is of an old layout that was not converted (the caller
// then loads nothing), else 0. The user is asked (message 13549); Yes
// converts it.
int CheckOldUserFile(CThread& context, const std::string& path);
// Rewrites an old-layout file (a plain list of values, or the "Version=1"
// layout) as a user file; 0 or a file error.
int ConvertOldUserFile(CThread& context, const std::string& path);

// Loads the source's waveform (its FILE as a ".USR" file, its EXPRESSION as
// the label, "Label vs T" when empty) for a run whose main variable is
// mainX. 0, or 15055 after the failure was reported.
int LoadUserWaveforms(CG2DDoc* document, CThread& context, const char* mainX, CUserFileSource& source);

}  // namespace orvx
