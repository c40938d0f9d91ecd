// The model the attribute dialog's parameter grid shows: one text per
// parameter of the model type, loaded from the statement the part's model
// name finds (the circuit's own models, then the libraries) or from the
// type's defaults, edited field by field, and written back as a .MODEL
// statement of the circuit: over the circuit's own statement where it
// stands, else as a new statement at the end of the section's Models page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CCirThread;
class CThread;

struct ModelGrid {
  int modelType = -1;  // -1: nothing held
  std::string modelName;
  // What each field shows, one per parameter.
  std::vector<std::string> texts;
  // The parameter is written into the statement (given in it or edited).
  std::vector<std::uint8_t> given;
  // The statement was found; it is the circuit's own statement of a text
  // page (then section, page and line name where it stands).
  bool found = false;
  bool circuitOwn = false;
  bool isProtected = false;
  int section = -1, page = -1, line = -1;
  // The file a library model came from (for the comment above the copy).
  std::string sourceFile;
  // The statement stands in netlist text: continuation lines begin "+ ".
  bool plusBreak = false;
  bool modified = false;

  int Count() const { return static_cast<int>(texts.size()); }
  bool Held() const { return modelType >= 0; }
  // A field left with a text: true when it changed the model. "undefined"
  // (any case) or an empty text leaves the parameter out of the statement.
  bool SetText(int index, std::string_view text);
  void Clear() { *this = ModelGrid{}; }
  // The grid of another model type of the same model (a LEVEL that selects
  // a sibling type): that type's defaults, the LEVEL text kept.
  void ChangeType(int type);
  // The same model read as another type whose parameters share names (a
  // PNP model named by a four-pin LPNP part): each text goes to the
  // parameter of its name, the others take the type's defaults. The
  // result is a new statement of the circuit when written.
  void ConvertTo(int type);
  bool converted = false;
  // The statement is an LPNP one (or a PNP one taken over as LPNP): a new
  // LEVEL 1 keeps it LPNP and LEVEL 500 makes it the Modella LPNP, whatever
  // polarity's type another LEVEL made of it meanwhile.
  bool readAsLpnp = false;
  // Transmission lines (model type 7) and switches (10, 11) take one of two
  // parameter sets: a line parameters 0-3 or 4-8, a switch 2-3 or 4-5 (0
  // and 1 always). The second set is in use when the grid gives any of
  // its parameters (from parameter 4 on for a line, 4 or 5 for a switch).
  bool HasParameterSets() const;
  bool secondSet = false;
  void ReadParameterSet();
  // A field of the set not in use is greyed.
  bool InParameterSetInUse(int index) const;
  // Before a write: the set not in use becomes "undefined".
  void ClearUnusedParameterSet();
};

// BSIM3 and BSIM4 models (types 36, 37, 39, 40) mark their rarely set
// parameters; the grid leaves those out unless every parameter is shown
// (the saved "Show Binning" setting, which the model library window and
// the limits dialog share).
bool HasRarelySetParameters(int modelType);
int& ShowEveryModelParameter();
// The parameters the grid lines show, in the type's order.
std::vector<int> GridParameterLines(int modelType, bool every);

// The LEVEL a grid text gives: its number's integer part, 1 for
// "undefined" in any letter case (and for a text that is no number).
int GridLevel(std::string_view text);

// The model type a thermal transistor part (component types 148 to 153)
// takes for a model found nowhere: NPN 2 → 46, PNP 15 → 47, NMOS 3 → 72,
// PMOS 16 → 73; any other type stays.
int ThermalModelType(int modelType);

// Loads the named model of the type as the context (generated for the
// part's section) knows it. A name found nowhere gives the type's defaults
// under that name, so that the first write makes a new statement.
ModelGrid LoadModelGrid(CThread& context, int modelType, std::string_view modelName);
// The same for a model list entry already found (index -1: the defaults
// under the name).
ModelGrid LoadModelGridEntry(CThread& context, int modelType, int index, std::string_view modelName);

// The statement the grid texts make, parameters not given left out; empty
// when memory ran out.
std::string ModelGridStatement(const ModelGrid& grid);

// Writes the statement into the circuit's page text: over the circuit's own
// statement (its "+" continuation lines included), else appended to the
// section's Models page (its text page when it has no Models page, a new
// Models page when it has neither) after a comment saying where the
// parameters came from. 0, 15055 when no page could take it, 15002 when
// memory ran out.
int WriteModelGrid(CCirThread& circuit, int section, const ModelGrid& grid);

// The source line of the model area: "Source: Global library located at
// %s" for a file other than the circuit's own (letter case ignored), else
// "Source: Local page '%s'"; " is Protected" added for a protected source;
// at most 360 characters.
std::string SourceLineText(std::string_view file, std::string_view pageName, std::string_view circuitPath,
                           bool isProtected);

}  // namespace orvx
