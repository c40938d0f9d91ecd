// The transfer function's hold on a circuit while its passes run: the
// context is armed with what the passes need of generation and of the
// case preparation. Generation's transfer-function pass gives a voltage
// output its test source "BATBAT" (or raises a current output's own
// source), a loop of voltage sources that the test source closes is noted
// instead of reported, and the case preparation raises the input source
// by 1e-6. `GeneratedTransferFunction` runs the passes over a solve
// operation (generation and the operating point).
#pragma once

#include <functional>
#include <string>

#include "engine/analysis/transfer_function.h"

namespace orvx {

class CDevice;
class CThread;

struct TransferFunctionArm {
  std::string output;       // the output expression
  std::string inputSource;  // the input source's part name
  int perturbInput = 0;     // the next case raises the input source
  bool outputPass = false;  // an output impedance pass is in progress
  int perturbOutput = 0;
  double nominalOutput = 0;
  // Set by the passes of generation.
  bool applicable = false;
  bool zero = false;
  CDevice* testSource = nullptr;
  int inputKind = 0;
  bool inputFound = false;
};

// Arms (or, with null, disarms) a context; the arm is not owned.
void ArmTransferFunction(CThread& context, TransferFunctionArm* arm);
TransferFunctionArm* ArmedTransferFunction(CThread& context);

// PrepareOutputProbe: generation's pass for the armed context (0 when not
// armed or not in an output pass).
int PrepareOutputProbe(CThread& context);
// RecheckTransferSource: the input source read again and, when the arm
// asks, its DC level raised by 1e-6; 0, or 15055 when it is no input kind
// ("Bad source." for the dialog).
int RecheckTransferSource(CThread& context);
// PerturbSourceDC: the DC level of the generated device of a source part
// raised by 1e-6; false when the part has none.
bool PerturbSourceDC(CThread& context, const std::string& partName);

// Registers the generation pass, the loop note and the case preparation.
void InstallTransferFunctionPasses();

// The passes over a circuit: solve generates the circuit (the armed
// context's passes run inside) and solves its operating point; finish, when
// given, runs at the end of every pass, after its values were read. The
// context's arm from before is put back at destruction.
class GeneratedTransferFunction : public TransferFunctionPasses {
 public:
  GeneratedTransferFunction(CThread& context, std::function<int(CThread&)> solve, std::string output,
                            std::string inputSource, std::function<void()> finish = {});
  ~GeneratedTransferFunction() override;
  int TransferPass(int perturb, double* y, double* s, int* inputKind) override;
  int OutputPass(int perturb, double nominalOutput, double* s, bool* applicable, bool* zero) override;

 private:
  CThread& context_;
  std::function<int(CThread&)> solve_;
  std::function<void()> finish_;
  TransferFunctionArm arm_;
  TransferFunctionArm* previous_ = nullptr;
};

}  // namespace orvx
