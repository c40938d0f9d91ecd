// The performance-plot document of a stored analysis, made when a circuit
// file that holds one is read.
#pragma once

namespace orvx {

class CANDoc;
class CG2DDoc;

// A new performance-plot document (kind 12, from its template, without a
// window) linked to the analysis plot document: that document as its
// parent, its analysis kind and its circuit, the circuit's lowest free plot
// number, and for the distortion kinds a fresh distortion block. Null when
// the template made no analysis document.
CANDoc* CreatePerformanceDocument(CG2DDoc* plot);

}  // namespace orvx
