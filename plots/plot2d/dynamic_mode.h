// The program-wide state of the live (dynamic) analyses that the plot
// documents read: which dynamic mode is on, the two flags that keep the
// dynamic settings out of an analysis for a while, and the third dynamic
// setting the main frame currently shows.
#pragma once

#include <string>

namespace orvx {

inline constexpr int kDynamicAC = 6;
inline constexpr int kDynamicDC = 7;
inline constexpr int kNoDynamicMode = -1;

// 6 dynamic AC, 7 dynamic DC, -1 none.
int CurrentDynamicMode();
void SetCurrentDynamicMode(int mode);

// Either flag keeps the dynamic temperature and frequency out of the limit
// texts (a dialog of the dynamic mode has them in hand).
bool DynamicSettingsSuppressed();
void SetDynamicSuppression(int which, bool on);  // which: 0 or 1

// The third dynamic setting the main frame shows; new analysis documents
// take it when theirs is unset.
std::string MainFrameDynamicSetting();
void SetMainFrameDynamicSetting(const std::string& text);

// The limits dialog of a dynamic mode is open: the runs take the settings'
// texts, not the stepped values.
bool DynamicLimitsDialogOpen();
void SetDynamicLimitsDialogOpen(bool open);

}  // namespace orvx
