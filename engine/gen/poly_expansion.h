// Polynomial controlled sources: the G, F, E and H parts whose VALUE is a
// POLY text (or a single gain), the sources the op-amp expansion makes, and
// the binding of F and H sources to their controlling voltage sources once
// every part is generated.
#pragma once

#include <optional>
#include <string>

namespace orvx {

class CThread;
class CDevice;
class CDeviceHeader;
class CSpicePolyRecord;
struct ComponentItem;
struct DrawingItem;

inline constexpr int kMsgPolyNodeUnknown = 10791;
inline constexpr int kMsgPolyDegree = 10792;
inline constexpr int kMsgPolyNodeMissing = 10793;
inline constexpr int kMsgPolySourceMissing = 10794;
inline constexpr int kMsgPolyTooManyCoefficients = 10795;
inline constexpr int kMsgPolyCoefficient = 10798;
inline constexpr int kMsgPolyController = 10799;
inline constexpr int kMsgPolyValueForm = 10800;
inline constexpr int kMsgTextLeft = 11903;
inline constexpr int kMaxPolyDegree = 99;
inline constexpr int kMaxPolyCoefficients = 100;
// Longest controlling source or node name read; a longer one is refused.
inline constexpr std::size_t kMaxPolyName = 255;

// A new source appended to the family, or null.
CSpicePolyRecord* NewDependentSource(CDeviceHeader& family);

// A source of the op-amp expansion: kind 50-53, room for six inputs and
// seven coefficients (constant term 0), its scope the context's macro level.
// Null with 15002 in *error when memory runs out.
CSpicePolyRecord* AddOpampSource(CThread& context, CDevice* controlling, int out1, int out2, int kind,
                                 int dimension, int coefficients, double factor, int* error, CDevice* opamp,
                                 const char* name);

// The degree after "POLY": blanks, commas and brackets skipped, then digits
// ending at the end, a blank, ")" or ","; -1 when there is none.
int ReadPolyDegree(const char** cursor);
// The next coefficient: a plain number or an expression in braces, then
// evaluated. Nothing on success, else the evaluation's error text; a field
// of another form is reported here (10798) and gives an empty text.
std::optional<std::string> ReadPolyCoefficient(CThread& context, DrawingItem* part, const char** cursor,
                                               double* value);

// Whether G and E sources look their controlling nodes up (the document
// can suppress node checks); on by default.
void SetPolyNodeChecks(bool on);

// Generation callback of the types "GIofV", "FIofI", "EVofV" and "HVofI".
int GenerateDependentSource(CThread& context, ComponentItem& part);

// F and H sources: the controlling source of every input named by text must
// be a voltage source of the source's scope (10799 otherwise; a current
// source has no branch to read).
int ResolveControllingSources(CThread& context);
void FreeControllingNames(CThread& context);

// Registers the callbacks of this file and of the op-amp expansion, and the
// generation passes of controller binding and the shunt options.
void InstallOpampAndPolyHandlers();

}  // namespace orvx
