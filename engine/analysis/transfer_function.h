// The small-signal transfer function at the operating point, by finite
// differences: the operating point solved unchanged and with the input
// source raised by 1e-6 gives the transfer function and the input
// impedance; two more solves with a test source forced onto the output (or
// the output's own source raised) give the output impedance. The solves are
// the passes of a `TransferFunctionPasses` (the dialog's operating-point
// client); this module holds the arithmetic, the texts the dialog shows and
// writes, and the reading of the output expression that decides which test
// source the output pass needs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"  // kStrErrorWord, the word shown for a failed value

namespace orvx {

class CCTDoc;
class CCirThread;
class CThread;
struct GridTextItem;

// The main frame's command and the dialog's controls.
inline constexpr const char* kCmdTransferFunctionKey = "TF";
inline constexpr int kTfOutputCombo = 17231;
inline constexpr int kTfInputCombo = 17232;
inline constexpr int kTfTransferText = 17233;
inline constexpr int kTfInputImpedanceText = 17234;
inline constexpr int kTfOutputImpedanceText = 17235;
inline constexpr int kTfCalculateButton = 17236;
inline constexpr int kTfWriteResultsCheck = 17237;
// The dialog ends with this code to be opened again.
inline constexpr int kTfReopenCode = 4;

// The step every perturbation adds.
inline constexpr double kTfPerturbation = 1e-6;
// The part name of the test source forced onto a voltage output.
inline constexpr const char* kTfTestSourceName = "BATBAT";
inline constexpr const char* kTfBadSource = "Bad source.";
// Grid-text flag of the schematic's result text.
inline constexpr unsigned kTfResultTextFlag = 0x40;
inline constexpr int kTfResultTextLimit = 299;
inline constexpr int kTfExpressionLimit = 99;

// What the main frame's update of the command looks at.
struct TransferFunctionCommandState {
  bool topDocument = false;
  int analysisKind = -1;  // -1: no analysis active
  bool autoRunActive = false;
  bool dynamicRun = false;  // the main frame's dynamic-run flag
  bool schematic = false;
  int componentCount = 0;
  bool textDocument = false;
};
bool TransferFunctionCommandEnabled(const TransferFunctionCommandState& state);
// The number of components of the circuit and the document that owns the
// context (the command's state, for callers that cannot see the context).
int CircuitComponentCount(CThread& context);
CCTDoc* ContextDocument(CThread& context);
// The command's loop: the dialog opened modally again for as long as it
// ends with kTfReopenCode; the last end code.
int RunTransferFunctionCommand(const std::function<int()>& runDialog);

// Component kinds that may be the input source; kinds 11 and 35 are
// current sources, the others act as voltage sources.
bool IsTransferInputKind(int kind);
bool IsCurrentInputKind(int kind);
// The quantity read of the input source: "V(%s)" for a current source,
// else "I(%s)".
std::string InputQuantityExpression(int kind, const std::string& sourceName);

// What the output expression measures.
struct OutputProbe {
  enum Kind { kOther, kCurrent, kVoltage } kind = kOther;
  std::string name;   // the part of a current output
  std::string nodeA;  // the nodes of a voltage output
  std::string nodeB;  // "0" when omitted
};
// "I(name)" is a current, "V(a)" and "V(a,b)" voltages (nothing may follow);
// anything else is other.
OutputProbe ParseOutputProbe(const std::string& expression);

// The operating-point solves of one calculation.
class TransferFunctionPasses {
 public:
  virtual ~TransferFunctionPasses() = default;
  // Transfer pass (perturb 0 or 1: the input source raised by 1e-6): the
  // output value y and, when an input source of the circuit was found,
  // *inputKind > 0 and s the input quantity (InputQuantityExpression).
  // 0, or a failure code.
  virtual int TransferPass(int perturb, double* y, double* s, int* inputKind) = 0;
  // Output impedance pass (perturb 0 or 1, given the nominal output of
  // transfer pass 0): s' the test source's current for a voltage output, or
  // the output itself for a current through a voltage-type source raised by
  // 1e-6. *applicable is cleared when the output has no test source;
  // *zero set when the test source closed a loop of voltage sources.
  virtual int OutputPass(int perturb, double nominalOutput, double* s, bool* applicable, bool* zero) = 0;
};

// The three values and what the schematic's result text may carry.
struct TransferFunctionResult {
  std::string transferText;         // 17233
  std::string inputImpedanceText;   // 17234
  std::string outputImpedanceText;  // 17235
  bool transferStored = false;
  bool inputStored = false;
  bool outputStored = false;
  int inputKind = 0;
  int code = 0;  // of the last pass, 0 when all succeeded
};

// CTransferFunctionDlg::Calculate's arithmetic (steps 3 to 7) over passes.
TransferFunctionResult CalculateTransferFunction(TransferFunctionPasses& passes);

// The result text placed in the schematic (at most 299 characters).
std::string TransferFunctionResultText(const TransferFunctionResult& result, const std::string& expression,
                                       const std::string& inputSource);
// The ".TF" line written into a SPICE text.
std::string TransferFunctionCommandLine(const std::string& expression, const std::string& inputSource);
// EvaluateAtOperatingPoint: text compiled for the context's analysis kind
// and evaluated at its solution. 0 with the value; an evaluation error is
// shown (ReportText) and gives 15055; a compile error gives its code.
int EvaluateAtOperatingPoint(CThread& context, const std::string& text, double* value);

// The parts of the circuit that may be the input source (their kinds are
// input kinds), sorted by name.
std::vector<std::string> TransferInputSourceNames(CThread& context);
// Puts an output expression at the head of the history: an entry equal
// without regard to case moves up in the new letter case, else the last
// entry falls off.
void AddTransferOutputHistory(std::string (&history)[10], const std::string& expression);

// Where the result text goes when the document stored no place (-1, -1).
inline int DefaultResultTextX() { return 16; }
inline int DefaultResultTextY(int textHeight) { return textHeight + 16; }

// The result text on a page of the schematic: the page's grid text marked
// as the result (flag 0x40, not a marker text) gets the new text, or is
// removed with remove set; without one a new text is made with the page's
// font at the stored place (x, y), or at the default place when both are
// -1. The text to redraw; null when it was removed or none was made.
GridTextItem* PlaceTransferFunctionText(CCirThread& circuit, int section, int page, const std::string& text,
                                        bool remove, int x, int y, int textHeight);

}  // namespace orvx
