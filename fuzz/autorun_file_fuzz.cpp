// Any bytes as an AutoRun command file: both passes over a host whose every
// document opens and every run succeeds. A jump that repeats run lines is a
// batch the user stops; the host stops it after a number of polls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/services/services.h"
#include "fuzz/fuzz_root.h"
#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/batch_state.h"

namespace {

using namespace orvx;

class AlwaysHost final : public IBatchHost {
 public:
  double Now() override { return clock += 0.5; }
  std::string DateAndTime() override { return "date time"; }
  int FindDocumentFile(std::string& path) override {
    std::string ext = GetExtension(path);
    if (ext.empty()) return kBatchDocUnknown;
    return (ext[1] == 'm' || ext[1] == 'M') ? kBatchDocModelProgram : 1;
  }
  CDoc* TopDocument() override { return top; }
  std::string DocumentPath(CDoc*) override { return path; }
  CDoc* OpenCircuitFile(const std::string& p, int) override {
    path = p;
    top = reinterpret_cast<CDoc*>(&path);
    return top;
  }
  CDoc* OpenModelProgramDocument(const std::string& p) override { return OpenCircuitFile(p, 4); }
  void CloseDocument(CDoc*) override { top = nullptr; }
  bool IsTextDocument(CDoc*) override { return path.size() % 2; }
  void StartAnalysis(CDoc*, int index, bool) override { current = index; }
  bool AnalysisCurrent(CDoc*) override { return current >= 0; }
  int RunCurrentAnalysis(CDoc*, int) override { return path.size() % 3 ? 0 : 15055; }
  BatchRunFigures RunFigures(CDoc*) override { return {}; }
  bool HasPlotView(CDoc*) override { return true; }
  void ClosePlotView(CDoc*) override { current = -1; }
  bool PollStop() override { return ++polls > 2000; }
  IbisResult TranslateIbis(const IbisRequest&) override { return {true, false, false}; }

  double clock = 0;
  std::string path;
  CDoc* top = nullptr;
  int current = -1;
  int polls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::UseScratchRoot();
  fuzz::WriteRootFile("batch.txt", data, size);
  AlwaysHost host;
  BatchReportHost reportHost;
  Services::SetReportHost(&reportHost);
  SetBatchHost(&host);
  AutoRunState() = AutoRunBatch();
  AutoRunState().commandFile = RootFolderPath("batch.txt");
  SetAutoRunMode(kAutoRunNormal);
  StartAutoRun();
  RunAutoRunFile(nullptr, nullptr, nullptr);
  if (!AutoRunState().ended) __builtin_trap();
  SetAutoRunMode(kAutoRunNone);
  SetBatchHost(nullptr);
  Services::SetReportHost(nullptr);
  AutoRunState() = AutoRunBatch();
  return 0;
}
