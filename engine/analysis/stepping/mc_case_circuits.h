// Monte Carlo case circuits: reading the case listing the numeric output
// writes after a Monte Carlo run, and the pieces a case circuit is built
// from (its file name, the renamed model, the comment lines on the models
// page, the note on the schematic). Headless; the dialog that lets the user
// pick cases and opens the documents sits in the window layer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

// A case circuit could not be opened and none was made.
inline constexpr int kMsgMcCaseCircuitFailed = 13952;
// The listing holds no Monte Carlo case.
inline constexpr int kMsgMcNoCases = 13953;
// The command that opens the case-circuit dialog.
// The longest case header remembered.
inline constexpr std::size_t kMcCaseHeaderMax = 300;
// Change lines a note lists before "...".
inline constexpr int kMcNoteChangeLines = 10;
// The name the open circuit is copied under before its cases are opened.
inline constexpr const char* kMcCaseCopyName = "T$$$$$$T.CIR";

// The file the open circuit is saved to before its case circuits are
// opened from it: a new file in the program's private temp folder, named
// after kMcCaseCopyName with a unique part (exclusive create, so a file
// another user placed there is never written through). 0 or a file error.
int CreateMcCaseCopyFile(std::string& path);

// What a line of the listing is. The tests ignore case and run in this
// order; the first that applies decides.
enum class McListingLine { Other, Header, Occurred, ModelFor, Model, Component, Define };
McListingLine ClassifyMcListingLine(std::string_view line);
// The text after a "model for:" or "component for:" prefix.
std::string McListingLineRest(std::string_view line, McListingLine kind);

// The case headers of a listing, sorted: a header counts when an
// "occurred for the following parameters" line follows it.
std::vector<std::string> McListingCases(const std::vector<std::string>& lines);

// Reads the listing at path into its lines (CR LF or LF). False when the
// file cannot be opened.
bool ReadMcListing(const std::string& path, std::vector<std::string>& lines);

// The dialog's list: empty without a message when the file cannot be read;
// message 13953 (naming the file) when it was read and holds no case.
std::vector<std::string> BuildMcCaseList(const std::string& path);

// One change a case carries.
struct McCaseChange {
  McListingLine kind = McListingLine::Other;  // Model, Define or Component
  std::string text;                           // the statement, or "name=value"
  std::vector<std::string> parts;             // a model's users, in order
};

// A selected case of the listing with its changes in listing order.
struct McCasePlan {
  std::string header;
  std::string occurred;
  std::vector<McCaseChange> changes;
};

// The selected cases (by header) of a listing, each with its changes; the
// lines of cases not selected are skipped.
std::vector<McCasePlan> PlanMcCaseCircuits(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& selected);

// A ".MODEL" statement split into its name, its AKO base (empty when none),
// its type keyword and the rest. False when the name or type is missing.
struct McModelStatement {
  std::string name;
  std::string akoBase;
  std::string type;
  std::string rest;
};
bool SplitMcModelStatement(std::string_view statement, McModelStatement& out);
// The statement under a new name: ".MODEL %s %s" with "%s%s %s" (the
// "AKO:%s " prefix when there is a base, the type, the rest).
std::string McCaseModelLine(const std::string& newName, const McModelStatement& model);
// "%s_%d" for the first number from 1 whose name is not taken.
std::string NextMcModelName(const std::string& oldName, const std::function<bool(const std::string&)>& taken);
// The users of a model from a "model for:" rest: carriage returns, line
// feeds and plus signs removed, split on blanks.
std::vector<std::string> McModelUsers(std::string_view rest);

// The case circuit's path: the circuit's path without its extension, the
// first number after lastNumber that no file and no open document (taken)
// has, and the extension "CIR". lastNumber is updated.
std::string McCaseCircuitName(const std::string& circuitPath, int& lastNumber,
                              const std::function<bool(const std::string&)>& taken);

// The circuit a listing belongs to: its path with the extension replaced by
// "CIR". File names are case-sensitive here, so when that exact name does
// not exist a file of the same folder whose name differs only in case is
// taken (amp.cir for amp.CIR). Empty when neither exists.
std::string FindMcListingCircuit(const std::string& listingPath);

// The comment lines put at the end of the models page.
std::string McCaseCommentLines(const std::string& header, const std::string& occurred);

// The note placed on the case circuit's schematic.
class McCaseNote {
 public:
  McCaseNote(const std::string& header, const std::string& occurred);
  // Lines 1 to 10 are listed (three blanks, the line with lone carriage
  // returns made CR LF, CR LF); the eleventh adds "..." once; later ones
  // only count.
  void AddChange(std::string_view line);
  const std::string& Text() const { return text_; }
  int Changes() const { return changes_; }

 private:
  std::string text_;
  int changes_ = 0;
};

// The top of the note: below the drawing's bottom, on a multiple of 8.
int McCaseNoteTop(int drawingBottom);

}  // namespace orvx
