// The Transfer Function dialog (template 17230): the small-signal transfer
// function from an input source to an output expression at the circuit's
// operating point, with the input and output impedances, by finite
// differences over the operating-point client's runs; on request the
// results go into the schematic as a text, and a SPICE text gets a ".TF"
// line when the dialog closes.
#pragma once

#include <functional>
#include <string>

#include "engine/analysis/operating_point_client.h"
#include "engine/analysis/transfer_function.h"
#include "desktop/gui/dialog2.h"

namespace orvx {

class CCTDoc;
class CCirThread;
class CThread;
struct TransferFunctionSettings;

inline constexpr int kTfCloseButton = 23;

// What the dialog reaches beyond its circuit.
struct TransferFunctionDialogHooks {
  // Writes or updates a command line (".TF ...") in a text document's SPICE
  // text; without it nothing is written.
  std::function<void(CCTDoc& document, const std::string& line)> writeNetlistCommand;
  // Redraws the schematic text the dialog placed or changed.
  std::function<void(CCTDoc& document, GridTextItem* text)> redrawText;
};
TransferFunctionDialogHooks& TransferFunctionHooks();

class CTransferFunctionDlg : public CDialog2 {
 public:
  CTransferFunctionDlg(QWidget* parent, CCTDoc& document);
  ~CTransferFunctionDlg() override;
  bool OnCommand(int id) override;
  // The calculation; with remove set only the schematic's result text is
  // removed. The code of the last pass, 0 when all succeeded.
  int Calculate(bool remove);
  // The operating-point run at opening failed: the dialog closes at once.
  bool OpenFailed() const { return openFailed_; }
  const TransferFunctionResult& LastResult() const { return result_; }
  OperatingPointClient& Client() { return client_; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;

 private:
  void FillOutputHistory();
  void PlaceResultText(bool remove);
  CThread* Context() const;
  TransferFunctionSettings& Settings() const;
  CCirThread& ResultCircuit() const;
  bool TextDocument() const;
  CCTDoc& document_;
  OperatingPointClient client_;
  TransferFunctionResult result_;
  std::string output_;
  bool openFailed_ = false;
};

// The main frame's command 17230 on the top document: the dialog opened
// again for as long as it ends with code 4; the last end code, 0 without a
// top document.
int OnTransferFunctionCommand(QWidget* parent);

}  // namespace orvx
