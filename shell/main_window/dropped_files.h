// Files dropped on the main window: what each one becomes, worked out
// before anything is opened so that the rules can be checked on their own.
#pragma once

#include <string>
#include <vector>

namespace orvx {

// Where the drop landed.
enum class DropTarget { kOther, kCircuitPane, kCircuitNoPane, kPlotWindow };

class DropHost {
 public:
  virtual ~DropHost() = default;
  // A shortcut's target; empty when it cannot be resolved.
  virtual std::string ResolveShortcut(const std::string& path) = 0;
  // The window kind of a file (-1 no known kind).
  virtual int DocumentKind(const std::string& path) = 0;
  virtual bool AnalysisActive() = 0;
  // A picture the decoders read; size in drawing units (0 when it has none).
  virtual bool PictureSize(const std::string& path, int& width, int& height) = 0;
};

enum class DropActionKind { kOpen, kPictureOnCircuit, kPictureOnPlot, kPictureInNewCircuit };

struct DropAction {
  DropActionKind kind;
  std::string path;
  int documentKind = -1;
  int x = 0, y = 0, width = 0, height = 0;  // pictures: their place and size
  bool startsUndo = false;                  // the first picture opens the "Add Picture" step
};

inline constexpr int kDefaultPictureSize = 160;
inline constexpr int kPictureGap = 2;
inline constexpr const char* kAddPictureUndo = "Add Picture";

// Files whose extension ends the handling of the whole drop.
bool EndsDrop(const std::string& path);

// The actions of a drop, in order. x, y: the drop point in the target's
// drawing units; pictures on a plot are laid top-down from it, a new
// column right of the widest picture when the next would pass bottom, back
// at the drop point when the column would pass right.
std::vector<DropAction> PlanDroppedFiles(const std::vector<std::string>& files, DropTarget target, int x,
                                         int y, DropHost& host, int bottom = 1 << 30, int right = 1 << 30);

}  // namespace orvx
