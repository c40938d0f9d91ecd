// .MODEL statements: reading one into the model list of a definitions row,
// finding the statement a part or a command names (through the macro scopes,
// then the model libraries), the model type a LEVEL selects, and the bin of a
// binned model by channel length and width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context/model_list.h"
#include "engine/context/run_messages.h"

namespace orvx {

class CThread;
struct DrawingItem;
struct ModelRecord;

// Whether c may stand in a model name: letters, digits, "$", "%", "*", "+",
// "-", "/", "_", and "." after the first character. Device lines read their
// model fields with these characters, so every name a .MODEL statement
// defines can be named by a part.
bool IsModelNameChar(char c, bool first);

// Message numbers of model statements.
inline constexpr int kMsgModelNotFound = 10834;
inline constexpr int kMsgIoModelNotFound = 10852;
inline constexpr int kMsgReservedName = 10889;
inline constexpr int kMsgModelTwice = 10896;
inline constexpr int kMsgUnknownModelType = 11855;
inline constexpr int kMsgModelHeaderMissing = 11859;
inline constexpr int kMsgModelParenOpen = 11866;

// Model-type rows the rules name.
inline constexpr int kModelD = 1, kModelNpn = 2, kModelNmos = 3, kModelPul = 5, kModelTrn = 7, kModelCore = 8,
                     kModelGasfet = 9, kModelVswitch = 10, kModelIswitch = 11, kModelRes = 14, kModelPnp = 15,
                     kModelPmos = 16, kModelUio = 31, kModelLpnp = 38;

// Longest name, AKO parent or type keyword a header keeps.
inline constexpr std::size_t kModelHeaderField = 89;

// The model list of a definitions row of the context (made on demand), and
// of the current row.
ModelList& ModelListOfRow(CThread& context, int row);
ModelList& CurrentModelList(CThread& context);

// The header after the .MODEL keyword: name, AKO parent (empty when none)
// and type keyword. Returns the position after the keyword and its blanks.
std::size_t ParseModelHeader(std::string_view text, std::string& name, std::string& akoParent,
                             std::string& keyword, bool* isAko = nullptr);

// The first word of a text through ModelTypeIndex; -1 without a blank.
int ModelTypeOfText(std::string_view text);
// Exact upper-cased name match only (names of at most 29 characters).
int ModelParamIndexExact(int modelType, std::string_view name);
// The model type the LEVEL of a parameter text selects, evaluated in the
// current definitions of the scope; the type itself without LEVEL.
int ModelLevelType(CThread* context, std::string_view parameterText, int modelType, int scope = 1);

// The LMIN, LMAX, WMIN, WMAX parameter indices of a binned type.
bool BinningParamIndices(int modelType, int* lmin, int* lmax, int* wmin, int* wmax);

// "%s %s" of the type keyword and the model name, as model lists show it.
std::string ModelLabel(const ModelListEntry& entry, int modelType);

// The switches around model statements: the model-text switch (set by the
// thread that reworks model texts, for its own reads) and the program's
// unclosed-parenthesis warning (turned off by its check box).
int& ModelTextSwitch();
int& UnclosedModelParenWarning();

// Reads one statement into the list of the row. 0 for text that is no .MODEL
// statement; 15055 after a message; 15002 when memory runs out.
int ReadModelStatement(CThread& context, int row, std::string_view text, const SourcePos& place,
                       int sourceFlag, int* entryIndex);

// Services of the model libraries, which come later; the headless defaults
// find nothing.
struct ModelLibraryHooks {
  // A model of that type and name in the libraries of a section: its entry
  // index in the current list, or -1; a note is an error text.
  std::function<int(CThread&, int section, int modelType, std::string_view name, std::string* note)> search;
  // A binned model by length and width.
  std::function<int(CThread&, int section, int modelType, std::string_view name, double length, double width,
                    std::string* note)>
      searchBinned;
  // Opens the model-library document of a library statement (kind 3) and
  // selects the model in it, when an error about the statement is shown.
  std::function<void(CThread&, const ModelListEntry&)> showLibraryModel;
};
ModelLibraryHooks SetModelLibraryHooks(ModelLibraryHooks hooks);

// The entry of a named model: the current list, then the libraries; LPNP and
// PNP stand for each other.
int FindModelEntry(CThread& context, int modelType, int scope, std::string_view name, std::string* note);
// The same, a miss reported with the part (10834, or 10852 for I/O models).
int FindModelEntryForPart(CThread& context, DrawingItem* part, int modelType, int scope,
                          std::string_view name);
// The model the part's MODEL (3) or I/O MODEL (7) attribute names.
int AttachPartModel(CThread& context, DrawingItem* part, int attribute);
// Bound model of the part's MODEL attribute.
ModelRecord* FindPartModel(CThread& context, DrawingItem* part, int* result);

// Reads an entry's parameters once and keeps its bin limits.
int CheckBinLimits(CThread& context, int entryIndex, int modelType);
// The bin of a binned model whose limits hold length and width (inclusive).
int FindBinnedModelEntry(CThread& context, int modelType, int scope, std::string_view baseName, double length,
                         double width);
int FindBinnedModelForPart(CThread& context, DrawingItem* part, double length, double width,
                           std::string* note);
// Forgets the binned names tried per instance.
void ClearTriedBinnedNames(CThread& context);

// Records where the statement stands as the error location (unless one is
// set already).
void SetModelErrorLocation(CThread& context, const ModelListEntry& entry);

}  // namespace orvx
