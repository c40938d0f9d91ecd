// What the model library window shows and exports without being a window:
// which model types it offers, the order its grid shows the parameters in,
// and a library written as SPICE text (the header block and one .MODEL
// statement per model).
#pragma once

#include <functional>
#include <span>
#include <string>

#include "core/commands/command_ids.h"
#include "core/version/program_version.h"
#include "engine/spice/model_text.h"

namespace orvx {

class CLBRDoc;

inline constexpr const char* kModelProgramVersion = kProgramVersion;

// Types the library window offers and the text export writes.
bool IsLibraryModelType(int type);

// The grid's order: with show binning off the binning parameters of the
// BSIM3 and BSIM4 types are passed over; with the alphabetical order on the
// positions follow the array's alphabetical index (the setting of the
// .MODEL writer), else the array. The show-binning setting is the
// program's (engine/spice/model_text.h).
// The BSIM3 and BSIM4 types, whose binning parameters the setting hides.
bool IsBinningModelType(int type);
int ShownParameterCount(int type);
// The parameter at a shown position; -1 past the end.
int ParameterAtPosition(int position, int type);
// The shown position of a parameter; -1 with *hidden set when show binning
// hides it (or -1 for a bad index).
int PositionOfParameter(int parameter, int type, bool* hidden);

// What the text header names besides the file: the framework profile's
// company and user (registered by the shell; empty headless).
struct LibraryTextNames {
  std::string company;
  std::string user;
};
LibraryTextNames& LibraryTextProfile();

// "*****", the file name, the date and time stamp, company and user when
// given, with generated the program line, "*****".
void WriteTextLibraryHeader(std::string& out, const std::string& path, bool generated);
// One model: "\n", "*** memo" when there is one, the .MODEL text. An empty
// name becomes Blank_1, Blank_2 ... (the counter is the caller's); blanks
// inside a name become "_". False when the model gives no text.
bool WriteModelAsText(std::string& out, int type, const char* name, const char* memo,
                      std::span<const double> values, int* blankCounter);

// The library as a text library at textPath: header, then the models of the
// library types in ascending type order, each type's in list order; then
// the text is opened as a document (the hook; nothing headless). 0, or
// 15055 after the failure was reported with the path.
int ExportLibraryAsText(const CLBRDoc& library, const std::string& textPath);
struct LibraryExportHooks {
  std::function<void(const std::string& path)> openTextDocument;
};
LibraryExportHooks& LibraryExport();

}  // namespace orvx
