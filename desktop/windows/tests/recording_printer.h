// A print host whose printer records what is drawn on it: the dialogs
// answered as told, every printer device made with the given device facts
// and logging into one list.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/gui/printing.h"
#include "desktop/gui/recording_dc.h"

namespace orvx::testing {

class RecordingPrintHost : public IPrintHost {
 public:
  explicit RecordingPrintHost(std::map<int, int> deviceCaps) : caps(std::move(deviceCaps)) {}
  std::vector<std::string> log;
  std::map<int, int> caps;
  int dialogs = 0;
  int answer = kIdOk;
  int startDocResult = 1;
  bool GetPrinterDeviceDefaults(PrintDialogRequest& request) override {
    request.deviceName = "Office";
    return true;
  }
  int DoPrintDialog(PrintDialogRequest& request) override {
    ++dialogs;
    request.range = PrintDialogRequest::AllPages;
    return answer;
  }
  std::unique_ptr<CDC> CreatePrinterDC(const PrintDialogRequest&) override {
    auto printer = std::make_unique<CRecordingDC>(kDeviceRasterPrinter);
    printer->sink = &log;
    printer->caps = caps;
    printer->startDocResult = startDocResult;
    return printer;
  }
};

}  // namespace orvx::testing
