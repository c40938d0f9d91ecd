/*
 * Reserves the matrix elements of every line and declares which nodes are linked. The element
 * table here and the stamp sequence in TransmissionLineLoad form a pair: a change to the order,
 * number or DC mark of an entry has to be made in both, and both must see the same dcForm.
 */
#include "core/errors/result_codes.h"
#include "devices/tline/tline.h"
#include "engine/devices/load_context.h"
#include "engine/devices/source_records.h"
#include "engine/gen/expansion.h"

namespace orvx {
namespace {

// The unknowns of one line: four pins, two inner nodes and the two branch currents.
struct LineNodes {
  int pos1, neg1, pos2, neg2, int1, int2, br1, br2;
};

LineNodes NodesOf(const CIdealLineRecord& l) {
  return {l.pins[0], l.pins[1], l.pins[2], l.pins[3], l.leftInner, l.rightInner, l.branch, l.branch2};
}

}  // namespace

// Links each port's pins to its own inner node; no link joins the two ports.
void TransmissionLineDeclareNodeLinks(CDeviceHeader& header, int pass) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const LineNodes n = NodesOf(*static_cast<CIdealLineRecord*>(d));
    AddNodeLink(*header.owner, pass, n.pos1, n.int1);
    AddNodeLink(*header.owner, pass, n.neg1, n.int1);
    AddNodeLink(*header.owner, pass, n.pos2, n.int2);
    AddNodeLink(*header.owner, pass, n.neg2, n.int2);
  }
}

int TransmissionLineSetup(CDeviceHeader& header) {
  LoadContext& t = *header.load;
  const bool dc = t.dcForm != 0;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    const LineNodes n = NodesOf(*static_cast<CIdealLineRecord*>(d));
    // {row, column, only in the DC form}, in the order the load stamps.
    const struct {
      int row, column;
      bool dcOnly;
    } elements[30] = {
        {n.pos1, n.pos1, true},  {n.neg1, n.neg1, true}, {n.pos1, n.neg1, true},  {n.neg1, n.pos1, true},
        {n.pos2, n.pos2, true},  {n.neg2, n.neg2, true}, {n.pos2, n.neg2, true},  {n.neg2, n.pos2, true},
        {n.br1, n.br2, true},    {n.br1, n.int1, false}, {n.br1, n.neg1, false},  {n.br1, n.neg2, true},
        {n.br1, n.pos2, true},   {n.br2, n.br1, true},   {n.br2, n.int2, false},  {n.br2, n.neg1, true},
        {n.br2, n.neg2, false},  {n.br2, n.pos1, true},  {n.int1, n.br1, false},  {n.int1, n.int1, false},
        {n.int1, n.pos1, false}, {n.int2, n.br2, false}, {n.int2, n.int2, false}, {n.int2, n.pos2, false},
        {n.neg1, n.br1, false},  {n.neg2, n.br2, false}, {n.pos1, n.int1, false}, {n.pos1, n.pos1, false},
        {n.pos2, n.int2, false}, {n.pos2, n.pos2, false}};
    // The DC form reserves all 30 entries, the other form 16. Positions that occur twice, such as
    // pos1/pos1 as entries 1 and 28, stay separate entries because the load makes one stamp for
    // each.
    for (const auto& e : elements)
      if (dc || !e.dcOnly)
        if (const int code = t.AllocMatrixElement(e.row, e.column)) return code;
  }
  return 0;
}

}  // namespace orvx
