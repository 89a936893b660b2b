/*
 * Gives the shared conversion state its storage and starting values: no kind, no error rows.
 */
#include "run/ConversionState.h"

#include "forms/XmlDocWriter.h"

namespace tarvex {

PriceFileKind g_nKind = PriceFileKind::KIND_NONE;
std::unique_ptr<CXmlDocWriter> g_pWriter;
pugi::xml_node g_pGroupElement;
std::string g_strEffectiveDate;
std::int16_t g_nErrorCount = 0;

}  // namespace tarvex
