// The logic of the attribute dialog, without a window: a working copy of
// one placed part (its attributes, colours, show flags), the rows the
// attribute list shows, what typing or picking a value, renaming, adding
// and deleting attributes do to the copy, and OK, Cancel and the go-to
// steps. Nothing reaches the schematic before OK or a go-to step writes the
// copy back; the caller wraps one opening in one undo step ("Attribute
// Change") and drops it again on any other result.
//
// The pure rules (value forms, navigation, grid layout arithmetic) are free
// functions so that they can be tested on their own
// (attribute_edit_rules.cpp); the model parameter grid and the statement
// texts are written in attribute_edit_grid.cpp and
// attribute_edit_statements.cpp, the rest in attribute_edit_session.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/analog_led_type.h"
#include "circuit/attributes.h"
#include "core/profile/font_faces.h"
#include "engine/gen/display_parts.h"
#include "engine/gen/expansion.h"
#include "engine/gen/independent_sources.h"
#include "engine/gen/opamp_expansion.h"
#include "engine/gen/sources.h"
#include "schematic/model_dialogs/model_grid.h"
#include "schematic/model_dialogs/opamp_supplies.h"

namespace orvx {

class CCirDoc;
class CCirThread;
struct ComponentDef;
struct GridTextItem;

inline constexpr const char* kAttributeChangeUndo = "Attribute Change";
// Flags that keep an attribute node out of the list (warnings, transients).
inline constexpr std::uint16_t kAttrHiddenFromList = 0x8100;
// A row shows at most this much of its text.
inline constexpr std::size_t kAttrRowTextLimit = 300;
// Typed model names are cut to this many characters when the box is left.
inline constexpr std::size_t kModelNameTypedLimit = 48;
// The model-name message when OK finds a required model name missing.
inline constexpr int kMsgModelNameMissing = 14061;
// A name holds a character names may not hold.
inline constexpr int kMsgNameCharacter = 10897;

// Standard attribute indexes the dialog's rules name (the others come
// with the generation's headers of the parts that read them).
inline constexpr AttributeId kAttrIdTimingModel = 6, kAttrIdCommand = 13, kAttrIdStimulusFormat = 12, kAttrIdPackage = 42,
                             kAttrIdGate = 43, kAttrIdCompName = 44, kAttrIdCost = 60,
                             kAttrIdDerivative = 86, kAttrIdSliderValueFormat = 93, kAttrIdCombination = 96;

// The go-to buttons: after writing back, go on to another part.
enum AttributeGoTo : int {
  kGoToNone = 0,
  kGoToPrevSame = 1,  // button 3013
  kGoToNextSame = 2,  // button 3014
  kGoToNextType = 4,  // button 3028
  kGoToPrevType = 8,  // button 3029
};

// The item check boxes, by control id.
inline constexpr int kCheckPinText = 3009, kCheckShowCurrent = 3023, kCheckShowPower = 3024,
                     kCheckShowCondition = 3025, kCheckShowPackagePins = 3057, kCheckShowPinMarkers = 3058,
                     kCheckEnabled = 1780;
// Bit of the item's style word that shows the pin texts.
inline constexpr std::uint16_t kStyleShowPinText = 0x8000;

// MODEL, TIMING MODEL and I/O MODEL carry a model name.
bool IsModelAttribute(AttributeId identity);
// The form a value takes before it is stored: model names of 50 characters
// or more are cut to 49; a GATE is one upper-case letter ("A" when the text
// does not start with a letter); anything else as it is.
std::string NormalizeAttrValue(AttributeId identity, std::string text);
// A model name as the value box makes it: at most limit characters
// (0: no limit), cleaned by the model-name rule of the model type, blanks
// removed.
std::string CleanTypedModelName(std::string_view text, int modelType, std::size_t limit);
// The allowed words of attributes with a fixed set of values (compared
// ignoring case); a text none of them matches becomes the first word's
// replacement. False when the attribute takes any text on this type.
bool CorrectValueChoice(AttributeId identity, int componentType, std::string* text);

// The standard-value files of the library folders a resistor, inductor
// or capacitor can fit its value to (".res", ".ind", ".cap", any case).
std::vector<std::string> StandardValueFiles(int componentType);

// The part the go-to rule picks after the current one: the type buttons
// (next or previous component type with a candidate, wrapping 155 to 1,
// connection parts skipped except ground) before next-same before
// previous-same; the current part when nothing else qualifies.
ComponentItem* PickGoToItem(const CCirThread& circuit, ComponentItem* current, int goTo);

// ---- layout arithmetic of the dialog (pixels, dialog base unit u)
// Grid rows a model type needs: three parameters a row.
int GridRowsNeeded(int parameterCount, int ioParameterCount = -1);
// Fields the grid uses: the first multiple of 3 (3..57) whose value field
// ends more than 3 pixels below the lowest allowed bottom, at least 3; 60
// when all fit. valueBottom(i) is the bottom of value field i.
int GridFieldsInUse(const std::function<int(int)>& valueBottom, int lowestBottom);
struct GridColumns {
  double nameLeftGap = 0;  // g
  double gap = 0;          // h
  int valueWidth = 0;      // e
  double stride = 0;       // s
  double valueOffset = 0;  // v
  // Left edges of name control and value field of grid field i.
  int NameLeft(int field) const;
  int ValueLeft(int field) const;
};
GridColumns ComputeGridColumns(int baseUnit, int nameWidth, int scrollBarLeft);
// Where the dialog opens first: its right edge on the main window's right
// edge, its top on the main window's top.
struct PointXY {
  int x = 0, y = 0;
};
PointXY FirstOpeningPosition(int mainRight, int mainTop, int width);
// A window rectangle (left, top, width, height) kept inside a work area:
// moved up to end one pixel above its bottom, then down to its top.
struct BoxXY {
  int left = 0, top = 0, width = 0, height = 0;
};
BoxXY KeepInWorkArea(BoxXY window, BoxXY workArea);

// Where a pane scrolls to (drawing units, never negative) so that a part
// comes to the middle of the share of the pane the dialog leaves
// uncovered: the side of the pane with more room beside the dialog.
// Rectangles in screen pixels; scale in drawing units per pixel.
PointXY ScrollBesideDialog(BoxXY pane, BoxXY dialog, double scale, int itemX, int itemY);

// What the package libraries tell of a part; each may be empty (no
// package libraries): then no package has a pin map and nothing is listed.
struct PackageLookup {
  // The part's package has a pin map; without one, empty GATE and COMPNAME
  // are dropped on OK.
  std::function<bool(const ComponentItem&)> hasPinMap;
  // The names of the packages made for the part's definition.
  std::function<std::vector<std::string>(const ComponentItem&)> names;
  // The gate letters of the part's package, in pin order.
  std::function<std::vector<std::string>(const ComponentItem&)> gates;
  // The package a part's model gives it: the first default package of the
  // libraries made for its definition or for an equal one named as its
  // MODEL; "" none.
  std::function<std::string(const ComponentItem&)> derive;
};

// What the waveform files of the data folders tell a source part; each may
// be empty (headless): then nothing is listed.
struct WaveformFileLookup {
  // The ".USR" files (a user source) or ".WAV" files (a WAV file source).
  std::function<std::vector<std::string>(int componentType)> files;
  // The waveform names of a user file.
  std::function<std::vector<std::string>(const std::string& file)> userWaveforms;
  // The channels of a WAV file.
  std::function<std::vector<std::string>(const std::string& file)> wavChannels;
};

// Ask before a LEVEL changes the model type (14064, whose "don't ask
// again" box clears it). The program binds it to its preference "Warning
// Level Changed" at start-up (null: a flag of its own, on).
int& AskBeforeModelTypeChange();
void BindAskBeforeModelTypeChange(int* flag);
inline constexpr int kMsgModelTypeChange = 14064;

// The IBIS buffer a Subckt definition marked as one (flag 0x10) stands
// for, by its 1, 3 or 5 analog pins: 1 "In"; 2 "In", "Vcc", "Vee"; 3 "In",
// "En", "Out"; 4 all five (the IBIS model chooser's modes: 1 and 2
// inputs, 3 and 4 drivers, 1 and 3 without supply pins); 0 no buffer.
int IbisPinSet(const ComponentDef* definition);
inline constexpr std::uint32_t kDefIbisBuffer = 0x10;

// What the IBIS model chooser gives a buffer part: its model name, the
// two texts written before its subcircuit text, and that text; and the
// names of the table and coefficient subcircuits the first header holds.
struct IbisModelChoice {
  std::string name, header1, header2, text;
  std::vector<std::string> subcircuits;
};

class AttributeEditSession {
 public:
  // item: the part on the schematic; select: the attribute to show first
  // (null: by the part's kind).
  AttributeEditSession(CCirDoc* document, ComponentItem* item, const AttributeNode* select = nullptr,
                       int redrawMode = 0, bool noUndo = false);
  ~AttributeEditSession();
  AttributeEditSession(const AttributeEditSession&) = delete;
  AttributeEditSession& operator=(const AttributeEditSession&) = delete;

  CCirDoc* Document() const { return document_; }
  ComponentItem* Item() const { return item_; }
  ComponentItem& Work() { return copy_; }
  const ComponentItem& Work() const { return copy_; }
  int ComponentType() const { return componentType_; }
  int ModelType() const { return modelType_; }
  AttributeId ModelAttribute() const { return modelAttr_; }
  bool HasModel() const { return hasModel_; }
  bool NoUndo() const { return noUndo_; }
  // The visible row of the attribute given at opening, -1 none.
  int AttributeToSelect() const { return attrToSelect_; }

  // ---- rows
  int RowCount() const;
  AttributeNode* RowToNode(int row) const;
  int RowOf(const AttributeNode* node) const;
  // "NAME=value" of each visible node, at most 300 characters, line breaks
  // as blanks.
  std::vector<std::string> RowTexts() const;
  std::string RowName(int row) const;
  std::string RowValue(int row) const;
  // The row shown first.
  int InitialRow() const;

  // ---- values
  // The value box's text typed (commit false) or left (commit true) into a
  // row; true when it differs from the old value beyond letter case.
  bool ApplyValue(int row, std::string_view text, bool commit);
  // The value box left or a choice picked: the text brought into the
  // allowed form and applied; the text the box shows afterwards. Nothing
  // changes while a run is in progress.
  std::string CheckValueChoice(int row, std::string_view text, bool runInProgress);
  // The choices the value box offers for a row.
  std::vector<std::string> ValueChoices(int row) const;
  // An attribute other than POWER and COST got another value.
  bool AttributesChanged() const { return attrsChanged_; }

  // ---- names and rows
  bool CanEditRow(int row, bool strict) const;
  bool CanDeleteRow(int row) const;
  // The name box typed: commas and equals signs dropped, blanks trimmed.
  void RenameRow(int row, std::string_view typed);
  // The name box left: a name used twice gives the later node a number.
  void LeaveNameBox(int row, std::string_view boxText);
  void MakeUniqueAttributeName(AttributeNode* node, std::string_view base);
  // A new attribute "USERn"; its row, or -1 when memory ran out.
  int AddAttribute();
  bool DeleteRow(int row);
  void SetRowShowFlag(int row, std::uint16_t bit, bool on);
  bool RowShowFlag(int row, std::uint16_t bit) const;

  // ---- the item
  bool ItemFlag(int control) const;
  void SetItemFlag(int control, bool on);
  std::string Title() const;
  // The hint the hint bar shows over a row.
  std::string AttributeHelp(int row) const;
  // The part's web link: its definition's own link (a file of the document
  // folders unless it is a web address), else the search pattern (one
  // "%s") filled with the part's model, subcircuit or macro name (the
  // component type's name when empty), "%", "+", "," and blanks then
  // percent-encoded.
  std::string WebLink(const std::string& searchPattern) const;

  // Fits a resistor's, inductor's or capacitor's value to standard values
  // (mode 1 with combinations, 0 single values, the part's FSV file when it
  // names one); ask shows the fit's report and answers whether to take it.
  // Taken: the fitted value replaces the first field of the value and the
  // combination goes into COMBINATION. True when taken.
  bool FitToStandardValues(int mode, const std::function<bool(const std::string& report)>& ask);

  // ---- a SPICE source's waveform pages
  // VALUE takes a value built on a tab, and so does the tab's "Saved_"
  // attribute (kept out of the list).
  void StoreSourceValue(int tab, const std::string& value);
  // The tab's remembered value, "" none.
  std::string SavedSourceValue(int tab) const;

  // ---- OK, Cancel, go-to
  enum class Applied { Closed, Moved, Refused, Blocked };
  // Writes the copy back into the part; with a go-to flag then loads the
  // part the go-to rule picks (Moved), refused during a run (Refused);
  // blocked when a required model name is missing (Blocked, message shown).
  Applied ApplyChanges(int goTo, bool runInProgress);
  // Drops the copy's edits.
  void Cancel();
  // Makes another part the edited one.
  void LoadItemCopy(ComponentItem* item);
  // Parts written back so far in this opening.
  int WrittenBack() const { return written_; }
  // Other parts took a value in this opening (the change-on-other-parts
  // dialog): Cancel must take them back too.
  void NoteOtherPartsWritten(int count) { written_ += count; }

  // The model type a row's model names belong to: the I/O model type for
  // I/O MODEL, else the part's.
  int RowModelType(int row) const;
  // The names the model list shows for a model type, sorted ignoring case.
  std::vector<std::string> ModelListNames(int modelType) const;
  // The model names of a model type in the libraries (a higher layer reads
  // them); none without it.
  std::function<std::vector<std::string>(int modelType, int section)> libraryModelNames;
  // The model list the filter text gives for a row: an empty text (after
  // trimming) gives the unfiltered list and keeps the type's stored search
  // text; any other text is stored for the row's model type and lists the
  // names whose models satisfy it. False (nothing to list) without a model
  // type or a row.
  bool FilterModelList(int row, std::string_view text, std::vector<std::string>* names);

  // ---- the model's parameter grid
  // Runs a step with the model context of a section (generated for the
  // dialog above this layer, so that the circuit's own models are known);
  // empty headless: the grid then holds nothing.
  std::function<void(int section, const std::function<void(CThread&)>& step)> withModelContext;
  // Loads the model the model attribute names into the grid (the grid
  // written first when its model was edited or newly named).
  void LoadGrid();
  // A model name typed into the value box: the grid shows the model it
  // names, or keeps its texts under the name when it names none.
  void FollowTypedModelName();
  const ModelGrid& Grid() const { return grid_; }
  // The dialog's device plot draws the model again after a grid field or
  // the model name changed it; empty while the dialog shows no plot.
  std::function<void(const ModelGrid& grid)> refreshDevicePlot;
  // The grid can be edited: it holds a model that is not protected.
  bool GridEditable() const { return grid_.Held() && !grid_.isProtected; }
  // What grid field `index` shows: its text, or "Protected" for every field
  // of a model from a protected source.
  std::string GridText(int index) const;
  // A grid field takes typing: the grid is editable and the field's
  // parameter belongs to the parameter set in use (lines and switches).
  bool GridFieldEnabled(int index) const;
  // The radio buttons of a line's or switch's parameter sets: the second
  // set (line 3011, switch 3171) or the first (3012, 3170); the set not in
  // use is written "undefined".
  void ChooseParameterSet(bool second);
  // A grid field left with a text; true when the model changed. A new
  // LEVEL of a diode, bipolar, MOS or GaAs FET model that selects another
  // model type of the family makes the grid that type's (after the
  // question 14064 while AskBeforeModelTypeChange is on); a type of the
  // other thermal kind is refused (14078/14079 MOS, 14081/14082 bipolar)
  // and the old LEVEL comes back.
  bool SetGridText(int index, std::string_view text);
  // The LEVEL menu of the part's model (commands 10000 + k, at most 40):
  // each item's text and the LEVEL it puts into the grid's LEVEL field.
  struct LevelItem {
    std::string text;
    int level = 0;
  };
  std::vector<LevelItem> LevelMenu() const;
  // The LEVEL button shows: the grid's type has an integer LEVEL and the
  // selected row is the model row with a value.
  bool LevelButtonShown(int row) const;
  // New model: the first n for which no model "NEWMODELn" of the part's
  // model type is in the circuit or the libraries gives "NewModeln".
  std::string ProposeNewModelName();
  // The source line of the model: where the grid's statement stands (its
  // file or the circuit's page), else the section's Models page, where a
  // write puts it.
  std::string ModelSourceLine() const;
  // Writes an edited or newly named model into the circuit's text (0), or
  // the error; the grid keeps its texts on failure.
  int WriteGrid();
  // Statements the grid wrote in this opening (the model list then lists
  // the circuit's new model too).
  int GridWrites() const { return gridWrites_; }

  // ---- the statement text (the text area) of a subcircuit or stimulus
  // Rebuilt from NAME (Subckt) or COMMAND (STIM) while the user has not
  // edited it (or reset asks for it); once edited only the name in it
  // follows the attribute. A STIM COMMAND that names a definition is kept
  // in upper case without blanks, with "_" in front when it cannot start a
  // name; store also stores a COMMAND that needed no change.
  void RebuildStatementText(bool reset, bool store = false);
  // The statement text and macro parameters of the part made afresh (after
  // the hooks are set, and for every part the dialog moves to).
  void LoadDefinitions();
  // The text area shows a text for this part (a subcircuit, or a stimulus).
  bool HasStatementText() const { return componentType_ == kRowSubckt || componentType_ == kRowStim; }
  const std::string& StatementText() const { return statementText_; }
  // A stimulus's .define shown comes from a grid text of the schematic
  // (its lines then go without the leading "+").
  bool DefineInGridText() const { return defineGrid_.held; }
  bool StatementTextEnabled() const { return statementEnabled_; }
  bool StatementTextModified() const { return statementModified_; }
  // The user typed into the text area.
  void EditStatementText(std::string_view text);
  // The source line of the part: its model's (ModelSourceLine) for a part
  // with a model, else where its statement or macro comes from.
  std::string SourceLine() const;
  // Where the statement text comes from (a stimulus with a model shows
  // this while its text does).
  const std::string& StatementSourceLine() const { return statementSource_; }
  // The page name a new statement goes to: the section's text page of the
  // wanted name, else its text page (the page named "Text", else the first).
  std::string PageNameFor(std::string_view wanted) const;

  // ---- an IBIS buffer part
  // The IBIS pin set of the part (0: the part is no IBIS buffer).
  int PartIbisPinSet() const;
  // A fresh IBIS buffer part asks for its model at opening (the dialog
  // then runs the chooser once).
  bool IbisChooserWanted() const { return ibisWanted_; }
  void NoteIbisChooserRun() { ibisWanted_ = false; }
  // The chooser's answer: NAME becomes its model, the text area takes its
  // subcircuit text (marked edited, so that OK writes it after the two
  // header texts).
  void TakeIbisModel(const IbisModelChoice& choice);

  // ---- macro parameters
  // A macro part's "Param:" attributes follow the .PARAMETERS statement of
  // its macro (FILE): new ones come with their defaults, ones the macro no
  // longer declares go; a macro found nowhere keeps them all.
  void SyncMacroParameters();

  // OK on an op-amp of LEVEL 3 adds its supplies (the preference and the
  // message come from above this layer).
  OpampSupplyServices opampSupplies;

  // What the package libraries (kept above this layer) tell of a part.
  PackageLookup packages;
  // What the waveform files tell of a user or WAV file source.
  WaveformFileLookup waveformFiles;
  // A meter written back takes its SCALE and AUTOSCALE again (evaluated
  // above this layer, a bad SCALE reported there); none headless.
  std::function<void(ComponentItem& meter)> meterWrittenBack;

 private:
  void FillCopy(ComponentItem* item);
  void SetupForItem();
  void FreeCopy();
  // PACKAGE from the model (only an empty one when asked).
  void DerivePackage(bool onlyWhenEmpty);
  AttributeNode* NodeNamed(AttributeId identity) const;
  CCirDoc* document_;
  ComponentItem* item_ = nullptr;
  ComponentItem copy_{};
  int redrawMode_;
  bool noUndo_;
  int componentType_ = 0;
  int modelType_ = -1;
  AttributeId modelAttr_ = 3;
  bool hasModel_ = false;
  int attrToSelect_ = -1;
  // Memory ran out while the part's attributes were copied.
  bool copyShort_ = false;
  void ChangeGridLevel(const std::string& before);
  // The model names given are ones the model reader takes; a refused one
  // is reported (10889 a built-in name, 10897 a character).
  bool ModelNameAccepted();
  ModelGrid grid_;
  // The model name was changed in this opening (a name found nowhere is
  // then written as a new statement with the type's defaults).
  bool modelNameChanged_ = false;
  bool attrsChanged_ = false;
  int written_ = 0;
  int gridWrites_ = 0;
  std::string statementText_;
  bool statementModified_ = false;
  bool statementEnabled_ = true;
  std::string statementSource_;
  bool ibisWanted_ = false;
  std::string subcktHeader1_, subcktHeader2_;
  // The subcircuits header 1 brings (an IBIS buffer's tables): written
  // over the blocks of those names that the section already holds, so a
  // second buffer of the same model does not define them twice.
  std::vector<std::string> subcktPins_;
  // Removes the section's text-page blocks of the subcircuits header 1
  // brings; 0 or the error.
  int RemoveSharedSubcircuits();
  // The help of the macro's parameters (the hint of its "Param:" rows).
  std::vector<std::pair<std::string, std::string>> macroHelp_;
  void RebuildSubcktText(bool reset);
  // An edited statement text written over the circuit's statement of its
  // name, else at the end of its page; 0 or the error.
  int WriteStatementText();
  // The circuit's own statement of a subcircuit (.SUBCKT to its .ENDS) or
  // a stimulus (.define with its "+" lines) of the name on a text page of
  // the part's section.
  struct PageStatement {
    int page = -1;
    std::size_t start = 0, end = 0;
    std::string text, pageName;
    bool enciphered = false;
  };
  bool FindPageStatement(bool subckt, const std::string& name, PageStatement* out) const;
  void RebuildDefineText(bool reset, bool store);
  // A stimulus's .define in a grid text of the schematic (its first line
  // ".define NAME ..."), in the part's section; null when none.
  GridTextItem* FindGridDefine(const std::string& name) const;
  // The grid text a shown .define came from: a .define of another name
  // written on OK becomes a new grid text like it, beside it.
  struct DefineGridText {
    bool held = false;
    FontDesc font{};
    ItemStyle style{};
    int x = 0, y = 0;  // whole grid units
    int section = 0, page = 0, macroInstance = 1;
  };
  DefineGridText defineGrid_;
  // A stimulus's .define that the section's generation read from a
  // subcircuit's file: that file is never written, so the text is shown
  // from it and an edit goes onto the circuit's text page.
  struct FileDefine {
    std::string file, text;
    bool isProtected = false;
  };
  bool FindFileDefine(const std::string& name, FileDefine* out) const;
  bool IsStimulusCommandUsable();
};

}  // namespace orvx
