// User waveform files (".USR", ".CSV") as the plot document writes them:
// the ".USR" header and menu, one section per waveform with its keys and
// data lines (the stored points of a branch, or the curve resampled at
// evenly spaced X values), the rewrite that drops a waveform and rebuilds
// the menu, the save of the marked curves, and the lists of files and
// waveforms that menus and combo boxes show. Every write goes to a
// temporary file that takes the file's name in one rename.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace orvx {

class CG2DDoc;
class CThread;
struct PlotRowExtra;
struct PlotWaveform;

// A popup menu as the lists build it: items with their command ids,
// submenus, and the item that starts a new menu column.
struct WaveformMenu {
  struct Item {
    std::string text;
    int commandId = 0;
    bool columnBreak = false;
    std::unique_ptr<WaveformMenu> submenu;
  };
  std::vector<Item> items;
};

// Where a list goes: the names into a combo box, or the "CurveX" and
// "CurveY" texts into two menus (made for the first waveform of a file)
// with command ids from a shared counter.
struct WaveformMenuTarget {
  std::vector<std::string>* combo = nullptr;
  int* commandId = nullptr;
  std::unique_ptr<WaveformMenu> curveX, curveY;
};

// Items 1 to 6 of the ".USR" layout: "[Main]", the file type, version and
// program, then "[Menu]" and its six comment lines.
std::string UserFileHeaderText();
int WriteUserFileHeader(std::FILE* out);

// The section of one curve's branch: the section opener, the keys (CSV:
// Label, LabelX, LabelY quoted when they hold a comma, the count and a
// title line), then the data lines. Stored-points mode writes every stored
// point of the branch, otherwise `points` values resampled over the run's
// X range. Nothing for a digital curve or, outside stored-points mode, for
// a branch of fewer than two points.
std::string UserWaveformText(CG2DDoc& document, CThread* context, int branch, int curve, const std::string& name,
                             int points, bool storedPoints, bool csv);
int WriteUserWaveform(CG2DDoc& document, CThread* context, std::FILE* out, int branch, int curve,
                      const std::string& name, int points, bool storedPoints, bool csv);

// The file's text without the section labelled `name` (ignoring case),
// with the ".USR" menu rebuilt from the section labels (and `name` added
// when addMenuEntry); CSV lines are recognised without their surrounding
// quotes and kept as they were written. 0, or 5355 for a ".USR" file whose
// header is not this program's.
int RemoveUserWaveformText(const std::string& text, bool csv, const std::string& name, bool addMenuEntry,
                           std::string& out);
// Rewrites the file (path with its default extension, found in the
// document's folder) without the section; 0 or 15055 after reporting.
int RemoveUserWaveform(CG2DDoc& document, CThread* context, const std::string& path, const std::string& name,
                       bool addMenuEntry);

// Creates the file with header, menu entry and the section (a ".CSV" file
// only the section); 0 or 15055.
int WriteNewUserFile(CG2DDoc& document, CThread* context, const std::string& path, int branch, int curve,
                     const std::string& name, int points, bool storedPoints);
// Writes one curve's branch into a new or existing file: a section of the
// same name is replaced by the new one at the file's end. 0 or 15055.
int SaveUserWaveforms(CG2DDoc& document, CThread* context, const std::string& path, int branch, int curve,
                      const std::string& name, int points, bool storedPoints);
// Every marked curve that is not digital; true when any was handled.
// *zeroPoints is set when a marked curve asks for no points.
bool SaveMarkedWaveforms(CG2DDoc& document, CThread* context, const std::string& path, bool* zeroPoints);
// The branch an export of the curve writes for its case selection (0 when
// none matches): in a performance document the plot branch of the value
// the selection gives the quantity that splits the curve, else the run
// branch the selection names.
int ExportBranchOf(const CG2DDoc& document, int curve, const PlotRowExtra& selection);

// The names of a user file's waveforms: the "WaveformMenu" entries of a
// ".USR" file, the "Label" lines (quotes stripped) of a ".CSV" file.
std::vector<std::string> UserFileWaveformNames(const std::string& text, bool csv);
// Removes the picked names (taken from the last to the first) after the
// user chose them from the file's names (a list-selection dialog titled
// "Delete Waveform"); 0, or 15055 after reporting.
int DeleteUserWaveform(CG2DDoc& document, CThread* context, const std::string& path);

// One waveform into the target: its name into the combo box, or
// "CurveX(\"stem\",\"name\")" and "CurveY(...)" into the two menus.
void AddCurveMenuItems(const std::string& stem, const std::string& name, int index, WaveformMenuTarget& target);
// The "WaveformMenu" names of a ".USR" file into the target; returns the
// file's only name when it holds exactly one and no combo box was given,
// else "".
std::string ListUserFileWaveforms(CThread* context, const std::string& path, WaveformMenuTarget& target);
// The waveform files of the data folders: kind 16 ".USR" files, kind 154
// ".WAV" files, kind 156 both as the nested menu (a popup holding
// "CurveX" and "CurveY", a new column after every nine files; null when
// there is nothing). With a combo box the file names go there.
std::unique_ptr<WaveformMenu> ListWaveformFiles(CThread* context, int kind, std::vector<std::string>* combo,
                                                int* commandId);

}  // namespace orvx
