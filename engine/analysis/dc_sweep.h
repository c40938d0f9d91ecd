// The sweep variables of a DC analysis: what a variable's name stands for
// (a .PARAM, the temperature, a model parameter, the value of a component)
// and the cell of the context that holds it, the variable's range and
// default step, the number of its values and their generation. Variable 0
// is the inner sweep (the X axis), variable 1 the outer one (one branch per
// value). The document keeps the variables' settings (DCSweepSettings),
// the working values of each context (SweepStateOf).
#pragma once

#include <string>

namespace orvx {

class CThread;
class CG2DDoc;
class CDevice;

// Kinds of a sweep variable.
inline constexpr int kSweepUnresolved = 0;
inline constexpr int kSweepParameter = 1;
inline constexpr int kSweepTemperature = 2;
inline constexpr int kSweepModelParameter = 3;
inline constexpr int kSweepComponent = 4;
// Variable 2's method "none" (no outer sweep).
inline constexpr int kSweepNone = 0;

// Messages of the sweep variables.
inline constexpr int kMsgUnknownSweepPart = 13530;
inline constexpr int kMsgSweepParenthesis = 13582;
inline constexpr int kMsgSweepNameUnknown = 13583;
inline constexpr int kMsgSweepModelParameter = 13584;

// Limit fields of the DC analysis: variable 2's range and name, variable
// 1's range and name.
inline constexpr int kDCFieldRange2 = 0;
inline constexpr int kDCFieldName2 = 1;
inline constexpr int kDCFieldRange1 = 2;
inline constexpr int kDCFieldName1 = 3;

struct DCSweepState;
// The working values of the sweep in the context (made on first use).
DCSweepState& SweepStateOf(CG2DDoc& document, const CThread& context);

// What the circuit's layers resolve for a sweep name; an empty member
// finds nothing (the name is then unknown).
struct DCSweepServices {
  // The swept value cell of the component of that part name and its device
  // kind (2 resistor, 11 ISpice, 13 pulse, 16 user, 17 sine, 30 VSpice,
  // 154 WAV file); null when there is no such component.
  double* (*componentCell)(CThread& context, const std::string& partName, int* deviceKind) = nullptr;
  // The cell a swept .PARAM of that name reads (not a function); null when
  // none.
  double* (*parameterCell)(CThread& context, const std::string& name) = nullptr;
  // The cell of a model's parameter: model-type keyword, model name,
  // parameter name. *error 13583 (type or model unknown) or 13584
  // (parameter unknown) when null.
  // *modelType gets the type the model was found under.
  double* (*modelParameterCell)(CThread& context, const std::string& type, const std::string& model,
                                const std::string& parameter, int* modelType, int* error) = nullptr;
};
DCSweepServices& DCSweepHooks();

// The parts of a sweep name (upper-cased): the first word, the second word
// (after the first blank) and the parameter inside "(...)". 13582 when the
// ")" is missing, else 0.
struct SweepName {
  std::string first, second, parameter;
  bool hasParameter = false;
};
int SplitSweepName(const std::string& text, SweepName* out);

// Resolves the name of variable v to its cell in the context; with commit
// the document keeps the kind. Errors are shown on the variable's name field
// and give 15055 when report is set, else their code.
int ResolveSweepVariable(CG2DDoc& document, CThread& context, int v, bool report, double** cell, bool commit);
// The list method's values from the range field; start and final become
// the smallest and largest. 0 or 15055 (shown on the range field).
int ReadSweepList(CG2DDoc& document, CThread& context, int v);
// A step of 0 replaced by the default; the log factor checked; the step
// directed and limited to the range. 0 or 15055.
int SetDefaultSweepStep(CG2DDoc& document, CThread& context, int v);
// The number of values of variable v.
int CountSweepValues(CG2DDoc& document, CThread& context, int v);
// Makes variable v ready (name, range, step, count); 0, 1 (a log sweep
// starting at 0 or changing sign) or 15055.
int SetupSweepVariable(CG2DDoc& document, CThread& context, int v, bool commit);
void FirstSweepValue(CG2DDoc& document, CThread& context, int v);
void NextSweepValue(CG2DDoc& document, CThread& context, int v);
// Keeps variable v's value within its range; the value that ends the sweep
// becomes the stop value.
void ClampSweepValue(CG2DDoc& document, CThread& context, int v);
// True while variable v has a further value after the current one: the
// record's sweep-end test (CG2DDoc::SweepHasMorePoints) at the context's
// present value and list position; a missing second variable has none.
bool SweepHasNext(CG2DDoc& document, CThread& context, int v);
// Writes variable v's present value into its model's parameter (the value
// the model check starts from), after checking it against the parameter's
// kind: 1 when the change needs the circuit generated again (the parameter
// decides the devices' structure; kept in the context's state until it
// is), else 0; *error 15055 after the report when the value is refused
// (nothing is written then).
int SetSweptModelParameter(CG2DDoc& document, CThread& context, int v, int* error);
// Writes the present values into their cells (variable 1, then variable 2
// when it has a cell and no error came), a model parameter through
// SetSweptModelParameter; 1 when a model parameter needs the circuit
// generated again.
int ApplySweepValues(CG2DDoc& document, CThread& context, int* error);
// A swept component gets back the value it had before the sweep wrote it
// (end of the run); Forget drops what would be given back (the context's
// circuit was made anew).
void RestoreSweptComponents(CG2DDoc& document, CThread& context);
void ForgetSweptComponents(CG2DDoc& document, CThread& context);
// The cells resolved again after the context's circuit was generated anew
// (without committing), then the values written. 0 or 15055.
int ResolveSweepCells(CG2DDoc& document, CThread& context);
// Makes the circuit take variable v's present value before a point is
// solved: a value that acts through the circuit's preparation (a .PARAM,
// the temperature, a model parameter) has the circuit generated again when
// a .PARAM is swept, then its models checked and its devices brought to the
// temperature; any other value is only written. *regenerated is set when
// the circuit was generated again. 0 or the code of a step.
int PrepareSweepPoint(CG2DDoc& document, CThread& context, int v, int* regenerated);

// The label the X variable DCINPUT1 shows: for a swept source or resistor
// "V(V1)", "I(I1)" or "R(R1)" (the letter of its component type, V unless
// it is I or R) and 1; otherwise variable 1's name as written and 0.
int DCInput1Label(CG2DDoc& document, CThread& context, std::string* label);
// The sweep variable's column name in a numeric output, which an import
// of that file looks for: the label without the kind word, "PARAM R"
// giving "R" for a parameter (kind kSweepParameter) and "NMOS NM(VTO)"
// giving "NM(VTO)" for a model parameter (kSweepModelParameter).
std::string DCSweepColumnName(const std::string& label, int kind);

// The smallest and largest value of the second sweep variable over the
// document's branches (0 without branches).
void DCVariable2Range(const CG2DDoc& document, double* minimum, double* maximum);

// Expands the second sweep variable's macros in a title text:
// "$DCSource2Low", "$DCSource2High" (over the run's branches),
// "$DCSource2Current", "$DCSource2Name" and "$DCSource2" ("V2=1", or with
// rangeForm "V2=0...3" when the branches span values). Without a second
// variable they are "NA" and "$DCSource2" is empty. lineEnds appends "\n"
// to each value; listCurrent lists the distinct values of the run's
// contexts as the current value. context may be null.
void SetDCSource2Macros(CG2DDoc& document, CThread* context, std::string& text, bool rangeForm, bool lineEnds,
                        bool listCurrent);

}  // namespace orvx
