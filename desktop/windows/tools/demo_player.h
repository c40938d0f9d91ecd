// The demonstration player of the Help menu's demonstration commands: it
// reads demo.ov11 from the program folder, interprets the topic's script a
// step at a time on a 50 ms timer of the main window and plays the queued
// input into the program's own windows as mouse and key events. An
// application-wide event filter keeps the user's mouse and keys out while
// it plays; Esc stops it, Pause (or P) pauses, Space skips a note's wait.
#pragma once

#include <string>

namespace orvx {

// Starts the topic (a command 17820 to 17842); a demonstration already
// playing ends first. Reports a script that cannot be read.
void StartDemo(int topic);
// Ends the demonstration (restore: what the user had is given back).
void EndDemo(bool restore);
// Main-frame command 3889: the note box with the script's note.
void OnDemoNote();
// Main-frame command 3890: the end after EndDemo.
void OnDemoFinished();
// A demonstration plays.
bool DemoRunning();
// Where the script is read from (tests: a folder of their own); empty: the
// program folder.
void SetDemoScriptFolder(const std::string& folder);
// Started with "/DEMO": the general topic plays and the program ends after it.
void SetDemoStartMode(bool on);
// Tests: the watch on the user's input cannot be set up, as when the
// system refuses it.
void SetDemoInputWatchRefused(bool refused);

}  // namespace orvx
