// The desktop program's painter of batch pictures ("/IC", "/IA" and the
// result windows of "/IP", "/IF", "/I3", "/IH"): hidden
// views of the batch's documents painted offscreen and written by the
// file's extension as Save Window as Picture File writes them. A batch
// started on the command line has no Qt application yet: the first
// picture makes one on the offscreen platform (unless a platform is named),
// so a batch without pictures starts as fast as ever.
#pragma once

#include <QApplication>
#include <memory>

#include "app/program_batch_host.h"

namespace orvx {

class WindowPicturePainter : public IBatchPicturePainter {
 public:
  // The program's arguments, for the application the first picture makes.
  WindowPicturePainter(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  ~WindowPicturePainter() override;

  PictureStatus PaintSchematicPage(CCirDoc& schematic, int section, int page,
                                   const std::string& path) override;
  PictureStatus PaintPlotPage(CG2DDoc& plot, int page, const std::string& path) override;
  // FFT, performance, 3D and histogram documents from the schematic's
  // saved records of the plot's analysis, computed from the run.
  std::vector<std::unique_ptr<CANDoc>> MakeResultWindows(CG2DDoc& plot) override;
  // FFT and performance windows through a hidden plot window of the plot
  // size; 3D plots and histograms through their own views, hidden.
  PictureStatus PaintResultWindow(CANDoc& window, const std::string& path) override;

  // Size of a plot's picture: the plot window's default size.
  static constexpr int kPlotWidth = 800, kPlotHeight = 600;

 private:
  void EnsureApplication();
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> application_;
};

}  // namespace orvx
