// Whether the caller runs on the application's window thread: windows are
// only touched there, and work from run threads is posted to it instead.
#pragma once

namespace orvx {

// False before the application object exists and on any other thread.
bool OnUiThread();

}  // namespace orvx
