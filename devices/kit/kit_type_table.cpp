// The 66 kit type names with their kit models, ids, levels, polarities, kind
// keys, noise groups and the kit model name texts.
#include <cstring>

#include "devices/kit/kit_registry.h"

namespace orvx::kit {

namespace {

// Branch codes: one per controlling branch of the kit model, in the kit's
// branch order (core branches first, then the internal-node ties), closed by
// a 0 (a branch past the end gets code 0).
const std::int32_t kJunctionCodes[] = {1, 0};
// The MEXTRAM, MEXTRAM3 and MODELLA rows share these twelve codes: branch 0 reads 1, branch 1
// reads 2, and the ten branches after them all read 3. Index 12 lands on the closing 0, so adding
// a branch means adding its code before that 0.
const std::int32_t kBipolarCodes[] = {1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0};
// Three branches, each with a code of its own, for all MOS and PSP rows; index 3 already reads the
// closing 0.
const std::int32_t kMosCodes[] = {1, 2, 3, 0};

// A list holding just its end mark. Rows without noise groups point here instead of carrying a
// null list, so a loop that reads up to the null entry finds zero names without a special case.
const char* const kNoGroups[] = {nullptr};
const char* const kJuncap2Groups[] = {"Iak", nullptr};
const char* const kJuncap2Sources[] = {"Ids", "", nullptr};
// Five names, matching the count 5 in the MEXTRAM and MEXTRAM3 macros. Their order matters,
// because the source lists below are laid out in the same order.
const char* const kMextramGroups[] = {"Rc", "Rb", "Re", "Ic", "Ib", nullptr};
// The contributions follow the group order: Rcc belongs to Rc, Rbc and Rbv to Rb, Re to Re, Ic
// with the three Iavl entries to Ic, and everything from Ib to XIsub to Ib. Moving a name to
// another place changes the group it is listed under.
const char* const kMextramSources[] = {"Rcc",    "",       "Rbc",    "Rbv",    "",     "Re",    "",
                                       "Ic",     "IavlCC", "IavlBB", "IavlBC", "",     "Ib",    "Ibfl",
                                       "Ib3",    "Ib3fl",  "S1b1",   "S1b1fl", "Iex",  "Iexfl", "XIex",
                                       "XIexfl", "Isub",   "XIsub",  "",       nullptr};
// Same layout as the list above, but the last group ends at XIexfl: the TN and TP types have no
// Isub and XIsub contributions.
const char* const kMextram3Sources[] = {
    "Rcc", "",     "Rbc", "Rbv",   "",     "Re",     "",    "Ic",    "IavlCC", "IavlBB", "IavlBC", "",
    "Ib",  "Ibfl", "Ib3", "Ib3fl", "S1b1", "S1b1fl", "Iex", "Iexfl", "XIex",   "XIexfl", "",       nullptr};
const char* const kModellaGroups[] = {"Reex", "Rein",  "Rcin",  "Rcex", "Rbe",  "Rbc",
                                      "Rsb",  "Iclat", "Icver", "Ib",   nullptr};
// The first nine groups have one contribution each, under the group's own name; the tenth, Ib, has
// two, Ib and Ibfl.
const char* const kModellaSources[] = {"Reex",  "", "Rein", "",     "Rcin", "",     "Rcex",  "",
                                       "Rbe",   "", "Rbc",  "",     "Rsb",  "",     "Iclat", "",
                                       "Icver", "", "Ib",   "Ibfl", "",     nullptr};
const char* const kMosGroups[] = {"Sfl", "Sth", "Sig", "Sigth", nullptr};
const char* const kMos11Sources[] = {"Sfl",  "", "Sth1",   "Sth2",   "", "Sig1",
                                     "Sig2", "", "Sigth1", "Sigth2", "", nullptr};
// Differs from the MOS11 list only in the third group: Sig is made up of Sig01, Sig02, Sig1 and
// Sig2 here, against Sig1 and Sig2 there. Both lists therefore share kMosGroups and the count 4.
const char* const kMos12Sources[] = {"Sfl",  "",     "Sth1", "Sth2",   "",       "Sig01", "Sig02",
                                     "Sig1", "Sig2", "",     "Sigth1", "Sigth2", "",      nullptr};
const char* const kIdsGroups[] = {"Ids", nullptr};
const char* const kIdsSources[] = {"Ids", "Idsfl", "", nullptr};

// Polarity values for the table's rows. Where a type comes as a pair, both rows name the same kit
// model and only the polarity tells that model which one is meant, as with MN_1100 and MP_1100 on
// mg_1100.
constexpr std::int32_t N = 0, P = 1;

// Each of these macros supplies four neighbouring initializers of a row: branch codes, number of
// noise groups, group names, source names. They must stay bare comma lists in the order of
// KitTypeEntry's members. The number is written by hand and has to equal the names before the null
// in the group list, here 0.
#define JUNCAP1 kJunctionCodes, 0, kNoGroups, kNoGroups
#define JUNCAP2 kJunctionCodes, 1, kJuncap2Groups, kJuncap2Sources
#define MEXTRAM kBipolarCodes, 5, kMextramGroups, kMextramSources
#define MEXTRAM3 kBipolarCodes, 5, kMextramGroups, kMextram3Sources
// Uses the bipolar branch codes, but has ten noise groups where the MEXTRAM rows have five.
#define MODELLA kBipolarCodes, 10, kModellaGroups, kModellaSources
#define MOS11 kMosCodes, 4, kMosGroups, kMos11Sources
// Also serves the PSP rows, whose noise groups and contributions have the same names as those of
// the 1102x models.
#define MOS12 kMosCodes, 4, kMosGroups, kMos12Sources
#define MOSIDS kMosCodes, 1, kIdsGroups, kIdsSources

// The fourth text is not unique: MN stands in nine rows, and only together with the level does it
// pick one, as MN with 11020 or MN with 40. The level cannot be read off the type name either,
// since MN_4000 has level 40. In an N and P pair the P id is the N id plus 100, for example 1094
// and 1194. The explicit array size rejects a surplus row, but a removed row leaves a blank entry
// at the end unless kKitTypeCount is lowered too.
KitTypeEntry g_types[kKitTypeCount] = {
    {"JC_1", "jc_1", nullptr, "JUNCAP", 201, 1, P, JUNCAP1, "juncap"},
    {"JC_2", "jc_2", nullptr, "JUNCAP", 202, 200, N, JUNCAP2, "juncap200"},
    {"TNS_504", "t_504", nullptr, "TNS", 754, 504, N, MEXTRAM, "bjt504"},
    {"TPS_504", "t_504", nullptr, "TPS", 854, 504, P, MEXTRAM, "bjt504"},
    {"TNST_504", "t_504t", nullptr, "TNST", 4255, 504, N, MEXTRAM, "bjt504t"},
    {"TPST_504", "t_504t", nullptr, "TPST", 4355, 504, P, MEXTRAM, "bjt504t"},
    {"TN_504", "t_504s", nullptr, "TN", 554, 504, N, MEXTRAM3, "bjtd504"},
    {"TP_504", "t_504s", nullptr, "TP", 654, 504, P, MEXTRAM3, "bjtd504"},
    {"TNT_504", "t_504st", nullptr, "TNT", 4055, 504, N, MEXTRAM3, "bjtd504t"},
    {"TPT_504", "t_504st", nullptr, "TPT", 4155, 504, P, MEXTRAM3, "bjtd504t"},
    {"TPL_500", "tpl_500", nullptr, "TPL", 950, 500, P, MODELLA, "bjt500"},
    {"TPLT_500", "tpl_500t", nullptr, "TPLT", 4850, 500, P, MODELLA, "bjt500t"},
    {"MN_1100", "mg_1100", nullptr, "MN", 1094, 1100, N, MOS11, "mos1100"},
    {"MP_1100", "mg_1100", nullptr, "MP", 1194, 1100, P, MOS11, "mos1100"},
    {"MNE_1100", "me_1100", nullptr, "MNE", 1294, 1100, N, MOS11, "mos1100e"},
    {"MPE_1100", "me_1100", nullptr, "MPE", 1394, 1100, P, MOS11, "mos1100e"},
    {"MN_11010", "mg_11010", nullptr, "MN", 1095, 11010, N, MOS11, "mos11010"},
    {"MP_11010", "mg_11010", nullptr, "MP", 1195, 11010, P, MOS11, "mos11010"},
    {"MN_11011", "mg_11011", nullptr, "MN", 1096, 11011, N, MOS11, "mos11011"},
    {"MP_11011", "mg_11011", nullptr, "MP", 1196, 11011, P, MOS11, "mos11011"},
    {"MNE_1101", "me_1101", nullptr, "MNE", 1295, 1101, N, MOS11, "mos1101e"},
    {"MPE_1101", "me_1101", nullptr, "MPE", 1395, 1101, P, MOS11, "mos1101e"},
    {"MNT_11010", "mg_11010t", nullptr, "MNT", 4495, 11010, N, MOS11, "mos11010t"},
    {"MPT_11010", "mg_11010t", nullptr, "MPT", 4595, 11010, P, MOS11, "mos11010t"},
    {"MNT_11011", "mg_11011t", nullptr, "MNT", 4496, 11011, N, MOS11, "mos11011t"},
    {"MPT_11011", "mg_11011t", nullptr, "MPT", 4596, 11011, P, MOS11, "mos11011t"},
    {"MNET_1101", "me_1101t", nullptr, "MNET", 4695, 1101, N, MOS11, "mos1101et"},
    {"MPET_1101", "me_1101t", nullptr, "MPET", 4795, 1101, P, MOS11, "mos1101et"},
    {"MN_11020", "mg_11020", nullptr, "MN", 1098, 11020, N, MOS12, "mos11020"},
    {"MP_11020", "mg_11020", nullptr, "MP", 1198, 11020, P, MOS12, "mos11020"},
    {"MN_11021", "mg_11021", nullptr, "MN", 1099, 11021, N, MOS12, "mos11021"},
    {"MP_11021", "mg_11021", nullptr, "MP", 1199, 11021, P, MOS12, "mos11021"},
    {"MNE_1102", "me_1102", nullptr, "MNE", 1297, 1102, N, MOS12, "mos1102e"},
    {"MPE_1102", "me_1102", nullptr, "MPE", 1397, 1102, P, MOS12, "mos1102e"},
    {"MNT_11020", "mg_11020t", nullptr, "MNT", 4497, 11020, N, MOS12, "mos11020t"},
    {"MPT_11020", "mg_11020t", nullptr, "MPT", 4597, 11020, P, MOS12, "mos11020t"},
    {"MNT_11021", "mg_11021t", nullptr, "MNT", 4498, 11021, N, MOS12, "mos11021t"},
    {"MPT_11021", "mg_11021t", nullptr, "MPT", 4598, 11021, P, MOS12, "mos11021t"},
    {"MNET_1102", "me_1102t", nullptr, "MNET", 4696, 1102, N, MOS12, "mos1102et"},
    {"MPET_1102", "me_1102t", nullptr, "MPET", 4796, 1102, P, MOS12, "mos1102et"},
    {"MN_3100", "m_3100", nullptr, "MN", 1231, 3100, N, MOSIDS, "mos3100"},
    {"MP_3100", "m_3100", nullptr, "MP", 1331, 3100, P, MOSIDS, "mos3100"},
    {"MNT_3100", "m_3100t", nullptr, "MNT", 4431, 3100, N, MOSIDS, "mos3100t"},
    {"MPT_3100", "m_3100t", nullptr, "MPT", 4531, 3100, P, MOSIDS, "mos3100t"},
    {"MN_4000", "m_4000", nullptr, "MN", 1240, 40, N, MOSIDS, "mos40"},
    {"MP_4000", "m_4000", nullptr, "MP", 1340, 40, P, MOSIDS, "mos40"},
    {"MNT_4000", "m_4000t", nullptr, "MNT", 4440, 40, N, MOSIDS, "mos40t"},
    {"MPT_4000", "m_4000t", nullptr, "MPT", 4540, 40, P, MOSIDS, "mos40t"},
    {"MN_2001", "mg_2001", nullptr, "MN", 1097, 2001, N, MOS11, "mos2001"},
    {"MP_2001", "mg_2001", nullptr, "MP", 1197, 2001, P, MOS11, "mos2001"},
    {"MNE_2001", "me_2001", nullptr, "MNE", 1296, 2001, N, MOS11, "mos2001e"},
    {"MPE_2001", "me_2001", nullptr, "MPE", 1396, 2001, P, MOS11, "mos2001e"},
    {"MNT_2001", "mg_2001t", nullptr, "MNT", 4499, 2001, N, MOS11, "mos2001t"},
    {"MPT_2001", "mg_2001t", nullptr, "MPT", 4599, 2001, P, MOS11, "mos2001t"},
    {"MNET_2001", "me_2001t", nullptr, "MNET", 4697, 2001, N, MOS11, "mos2001et"},
    {"MPET_2001", "me_2001t", nullptr, "MPET", 4797, 2001, P, MOS11, "mos2001et"},
    {"MN_2002", "mg_2002", nullptr, "MN", 1022, 2002, N, MOS11, "mos2002"},
    {"MP_2002", "mg_2002", nullptr, "MP", 1122, 2002, P, MOS11, "mos2002"},
    {"MNE_2002", "me_2002", nullptr, "MNE", 1222, 2002, N, MOS11, "mos2002e"},
    {"MPE_2002", "me_2002", nullptr, "MPE", 1322, 2002, P, MOS11, "mos2002e"},
    {"PSP_1020", "psp_1020", nullptr, "PSP", 2513, 1020, N, MOS12, "psp1020"},
    {"PSP_1021", "psp_1021", nullptr, "PSP", 2514, 1021, N, MOS12, "psp1021"},
    {"PSPE_102", "psp_102e", nullptr, "PSPE", 2612, 102, N, MOS12, "psp102e"},
    {"PSPNQS_1020", "pspnqs_1020", nullptr, "PSPNQS", 2713, 1020, N, MOS12, "pspnqs1020"},
    {"PSPNQS_1021", "pspnqs_1021", nullptr, "PSPNQS", 2714, 1021, N, MOS12, "pspnqs1021"},
    {"PSPNQSE_102", "pspnqs_102e", nullptr, "PSPNQSE", 2812, 102, N, MOS12, "pspnqs102e"},
};

}  // namespace

// Gives the first of kKitTypeCount entries; no end mark follows the last, so a caller has to stop
// by the count. The entries are shared and writable, and a change made through this pointer is
// seen by every later lookup.
KitTypeEntry* KitTypeTable() { return g_types; }

// Linear search by the full type name, with case significant: MN_4000 is found, while mn_4000, the
// bare MN and the kit model m_4000 are not. The result points into the shared table and must not
// be freed.
KitTypeEntry* get_p_model_dependency(const char* name) {
  if (!name) return nullptr;
  for (KitTypeEntry& e : g_types)
    if (std::strcmp(e.typeName, name) == 0) return &e;
  // An unknown name gives null just as a null name does, so callers need only one test.
  return nullptr;
}

}  // namespace orvx::kit
