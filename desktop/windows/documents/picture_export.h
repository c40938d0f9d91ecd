// Window pictures out of the program: Copy Window as WMF and as EMF put a
// metafile of the window on the clipboard, Save Window as Picture File
// writes it as a metafile or a raster file; Edit Copy of selected picture
// objects puts their own metafile files on the clipboard.
#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace orvx {

class CMDIView;
class CCirDoc;
class CANDoc;

// The clipboard's formats for metafiles: an enhanced metafile as it is, a
// standard one with its placeable header, whose box is the picture's size
// in hundredths of a millimetre (2540 units per inch).
inline constexpr const char* kEmfMimeType = "image/x-emf";
inline constexpr const char* kWmfMimeType = "image/x-wmf";
inline constexpr int kHimetricPerInch = 2540;

// Pixels to hundredths of a millimetre through the screen's physical size.
int PixelsToHimetricX(int pixels);
int PixelsToHimetricY(int pixels);

// The window kinds a picture can be made of: circuit windows, plot windows
// (2D, performance, Fourier), the Monte Carlo histogram and 3D plots.
bool CanExportPicture(const CMDIView& view);

// The window as it shows on screen (its client area less scroll bars), or
// its selection box; null when nothing of it is on a screen.
QImage CaptureWindowBitmap(CMDIView& view, bool selectionOnly);

// Commands 17221 (WMF to the clipboard), 17223 (EMF to the clipboard) and
// 17222 (to a file: name, or chosen in the "Save Picture" dialog when
// empty). The extension decides the file's format: ".emf", ".wmf", else
// a raster format.
void ExportPicture(CMDIView& view, int command, const std::string& name = {});
// A raster file of the window (a circuit window: its current page); the
// format is the one whose extension the path has. Failure reports
// "Failed to write file '%s'". True when written.
bool SaveRasterPicture(CMDIView& view, const std::string& path);
// An image written as the file Save Window as Picture File writes, its
// format by the path's extension: ".wmf" a placeable metafile at the units
// per inch (its box the image's size), ".emf" an enhanced metafile, else a
// raster format. Pictures showing the file reload it. A failure is
// reported (naming the file); true when written.
bool WritePictureImage(const QImage& image, const std::string& path, int unitsPerInch);
// The file-type entry the save dialog chose last (1-based, first 2).
int& SavePictureFilterIndex();

// For each selected picture object of the circuit named by a metafile
// file (not embedded): the file on the clipboard, the last one staying.
void CopyPictureFilesToClipboard(CCirDoc& document, const std::string& folder);
// The same for the selected picture objects of a plot (names found in the
// circuit document's picture folder).
void CopyPlotPictureFilesToClipboard(CANDoc& document);

}  // namespace orvx
