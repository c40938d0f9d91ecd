// The definitions the attribute dialog's context reads on top of its
// section's generation.
#pragma once

namespace orvx {

class CThread;

// A generation while the attribute dialog is open leaves out the .DEFINE
// lines of the top level's grid texts (the dialog edits a stimulus' own
// definition itself). The dialog still resolves values, model names and its
// test circuit's symbols against the circuit's definitions: this reads
// those lines of the section into the context's current table, as a run
// reads them. 0, or the first failure's code (reported).
int ReadGridTextDefinitions(CThread& context, int section);

}  // namespace orvx
