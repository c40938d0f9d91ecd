// The ways from something on the screen to its explanation or definition
// that hold without a window: help contexts of dialogs, the help texts a
// circuit carries in ".HELP" lines, the web link of a part, the target of a
// grid text's link, and what the Info command opens for a text statement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/files/document_links.h"
#include "engine/spice/help_texts.h"

namespace orvx {

// The help file's name in the program folder.
inline constexpr const char* kHelpFileName = "ov11.html";
// Help viewer commands.
inline constexpr int kHelpDisplayTopic = 0;
inline constexpr int kHelpKeywordLookup = 13;
inline constexpr int kHelpContext = 15;
// The help could not be started (help worked before in this process), and
// the offer to fetch the help file.
inline constexpr int kMsgHelpNotStarted = 61703;
inline constexpr int kMsgOfferHelpFile = 17759;
// Info found no subcircuit of that name.
inline constexpr int kMsgSubcircuitNotFound = 15952;
// A circuit context of this display kind takes no Info on text.
inline constexpr int kDisplayKindNoTextInfo = 19607;

// The help topic of a dialog whose own id has none in the help: 0 for most.
int MapHelpContext(int dialogId);

// An X line reduced to the called subcircuit's name: upper-cased, tabs as
// blanks, cut at ";", " TEXT:" and " PARAMS:", the last word.
std::string ExtractSubcircuitName(std::string_view line);

// What Info opens for one statement.
struct InfoTarget {
  enum Kind {
    kNone,
    kLibrary,     // a model library file (found in the library folders)
    kInclude,     // an included text file (found in the library folders)
    kMacro,       // a macro file, opened as a circuit
    kSubcircuit,  // the definition of the subcircuit named
    kInstance,    // the hierarchy level of the instance named (while a run is on)
  } kind = kNone;
  std::string name;
};
// xcall: the statement comes from a text window's caret; running: an
// analysis is running.
InfoTarget InfoStatementTarget(std::string_view statement, bool xcall, bool running);

// A file and a line in it (1-based) where a definition is.
struct DefinitionPlace {
  std::string file;
  int line = 0;
};
// The macro file of a name: as given when it exists, else with the
// extension MAC, then CIR, found in the data and library folders; empty
// when there is none. tried receives the name completed with MAC.
std::string FindMacroFile(std::string_view name, std::string* tried = nullptr);
// The file of a library or include statement found in the library folders
// (empty when not found).
std::string FindLibraryFile(std::string_view name);
// The line (1-based) of ".SUBCKT name" or ".MODEL name" in the text (name
// without regard to case), 0 when there is none.
int DefinitionLineInText(std::string_view text, std::string_view name);
// The ".SUBCKT name" (or ".MODEL name") of the text (the statements of a text window), then
// of the model libraries its ".LIB" lines and the default library name.
// ownFile is the text's own path (for a definition found in it).
bool FindSubcircuitDefinition(std::string_view text, const std::string& ownFile, std::string_view name,
                              DefinitionPlace& out);

}  // namespace orvx
