// Live plot pictures: a picture object on a schematic page marked
// "AutoCreatePic" shows one of the circuit's analysis windows, named by its
// window number ("WinID"). After every run of the circuit (and when such a
// picture is made or pointed at another window) the window is painted into
// a bitmap of the object's size, kept as a JPEG in the embedded store, and
// shown; until the window exists the object asks for the run.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CCTDoc;
class CCirDoc;
struct GraphicObjectItem;

// The names of the six analysis types the windows belong to.
const char* LiveAnalysisTypeName(int kind);

// One entry of the picture dialog's window list.
struct LiveWindowEntry {
  std::string text;
  int windowNumber = 0;
};
// For each analysis type in order: "%s Analysis" (its main window), then
// its 3D plots "%s Graph3D:%s", performance plots "%s %s%s" (prefix
// "Harmonic Distortion Plot:" or "Intermodulation Distortion Plot:" while
// that distortion analysis is current, else "Performance:"), Monte Carlo
// windows "%s Monte Carlo:%s" and Fourier windows "%s Fourier:%s", each
// with the head of the window's title.
std::vector<LiveWindowEntry> LiveWindowList(const CCTDoc& circuit, int currentKind);
// The entry to select for a picture: the one whose window number is the
// picture's, else the first whose text is its name (ignoring case); -1.
int LiveWindowSelection(const std::vector<LiveWindowEntry>& list, int windowNumber, const std::string& name);

// The largest side a live picture's bitmap gets; a larger object is
// painted at this size, keeping its shape, and stretched when shown.
inline constexpr int kMaxLivePictureSide = 8192;

// Updates the live pictures of the schematic (only item when given) for
// the analysis of kind (-1: none current, nothing done): 1 when a picture
// was made or dropped.
int UpdateLivePlotPictures(CCirDoc& schematic, int kind, GraphicObjectItem* item = nullptr);

// Registers the end-of-run update with the run's lifecycle (desktop
// start-up).
void InstallLivePlotPictures();

}  // namespace orvx
