#pragma once
// Process-wide conversion state, shared by the run, the report walk and the
// XML price output. One run uses it at a time, on one thread.

#include "run/PriceFileKind.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace tarvex {

class CXmlDocWriter;

extern PriceFileKind g_nKind;                     // kind of the current or last run
extern std::unique_ptr<CXmlDocWriter> g_pWriter;  // writer of the current XML run
extern pugi::xml_node g_pGroupElement;            // its Group element; empty when none
extern std::string g_strEffectiveDate;            // last confirmed date, "MM/DD/YYYY"
extern std::int16_t g_nErrorCount;                // error rows of the last run, at most 32767

}  // namespace tarvex
