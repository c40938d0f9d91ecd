// What the stimulus parsers and the playback share inside the digital layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;
struct DrawingItem;

// Reports the message with the part as context (and `text` as its first
// value), marks the part as the error location; 15055.
int ReportStimulusError(CThread& context, DrawingItem* part, int message, const char* text = "");
// Reports an evaluation error text with the part; 15055.
int ReportStimulusText(CThread& context, DrawingItem* part, const std::string& text);
// The checks of a format against the part's pins (13200, 13190, 13193,
// 13181), reported with the FORMAT attribute; 0 or 15055.
int CheckStimulusFormat(CThread& context, DrawingItem* component, std::string_view format, int pinCount);

// Finds a file in the data folders (the folders tried go to `tried`): 0
// with the path in `name`, else the code of the failure (15952 when the
// file is not there).
int FindDataFile(std::string& name, std::vector<std::string>* tried = nullptr);

}  // namespace orvx
