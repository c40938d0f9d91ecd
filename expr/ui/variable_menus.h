// The names an expression editor offers: menus and lists of the circuit
// variables of every part (only names that will compile: each candidate is
// tried on the part's device by the quiet resolvers), of the total power and
// energy variables, of the operators and of the named device quantities.
// Menus are models (symbol_menus.h); the window layer shows them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "expr/compiler/expr_devices.h"
#include "expr/symbol_menus.h"

namespace orvx {

class CThread;
class IExprCircuit;
struct ExprSymbol;

// Flags of BuildVariableMenu.
inline constexpr int kVarMenuCount = 0x1;    // count only, stop above kVarMenuCountLimit
inline constexpr int kVarMenuPopup = 0x2;    // build a menu model
inline constexpr int kVarMenuListBox = 0x4;  // entries to a list box, short part form
inline constexpr int kVarMenuOperators = 0x100;
inline constexpr int kVarMenuByFeature = 0x200;  // type is a feature-flag mask
inline constexpr int kVarMenuProbe = 0x400;      // 1 as soon as a part of the family has such a variable
inline constexpr int kVarMenuSortedList = 0x800;
inline constexpr int kVarMenuCountLimit = 25;
// type of the named device quantities and of every opcode.
inline constexpr int kVarTypeQuantities = 14;
inline constexpr int kVarTypeAll = -1;

// One string of a list target, with the symbol's opcode as item data.
struct VariableListEntry {
  std::string text;
  int data = 0;
};

struct VariableMenuRequest {
  CThread* context = nullptr;
  IExprCircuit* circuit = nullptr;  // the context's circuit when null
  int type = kVarTypeAll;
  int flags = kVarMenuPopup;
  int* nextId = nullptr;                           // menu mode: the next command id, advanced
  std::vector<VariableListEntry>* list = nullptr;  // list modes
  ExprFamily probeFamily = ExprFamily::kOther;     // probe mode
  const ExprPartEntry* part = nullptr;             // only this part (the first fitting device)
  bool onePart = false;
  const char* prefix = nullptr;  // list-box entries become "prefix(entry)"
  int analysisType = -2;         // -2: the current analysis type
};

struct VariableMenuResult {
  int count = 0;
  bool probeHit = false;
  std::optional<MenuPopupModel> menu;  // menu mode; empty when nothing was added
};

VariableMenuResult BuildVariableMenu(const VariableMenuRequest& request);
int CountVariables(VariableMenuRequest request);
// The list forms: list-box entries (short part form, with the prefix) and
// the string list (menu texts); both return the count.
int FillVariableListBox(CThread* context, int type, std::vector<VariableListEntry>* listBox,
                        const ExprPartEntry* part, bool onePart, const char* prefix);
int FillVariableList(CThread* context, int type, std::vector<VariableListEntry>* list,
                     const ExprPartEntry* part);
// Appends the options popup (AppendOptionsMenu under the name callers use).
inline void BuildOptionsMenu(SymbolMenuModel& menu, int& nextId) { AppendOptionsMenu(menu, nextId); }
VariableMenuResult BuildPartQuantityMenu(const VariableMenuRequest& request);

// The menu text of a symbol, for a part's device or none; cut to size - 1.
std::string VariableEntryText(const ExprSymbol& symbol, int size, const ExprDevice* device);
// "Base", "Drain" ... for a pin letter of the class bits; "" when none.
const char* PinLetterName(char letter, uint32_t classBits);
// The named-quantity entries: "name\tdescription" and "part.name\tdescription".
std::string QuantityEntryText(const char* name, const char* description, int size, int modelType);
std::string PartQuantityEntryText(const char* name, const char* description, int size, int modelType,
                                  const std::string& partName);

}  // namespace orvx
