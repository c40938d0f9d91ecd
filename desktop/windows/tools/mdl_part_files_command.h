// The model program window's library commands (Create Part, Create All
// Parts, the SPICE export of every part): their enabling and their run
// with the program's file dialog.
#pragma once

#include <string>

class QWidget;

namespace orvx {

class CMDLDoc;

bool IsMdlPartFileCommand(int id);
// No fit runs, the document has a current part, no tool dialog is current,
// no analysis is shown or running.
bool MdlPartFileCommandReady(const CMDLDoc& doc);
// The file dialog over parent (the proposed library, the box that adds the
// parts to the component library), then the run.
void RunMdlPartFileCommand(QWidget* parent, CMDLDoc& doc, const std::string& documentPath, int id);

}  // namespace orvx
