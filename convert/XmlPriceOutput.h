#pragma once
// The XML price document of the dm01 and dd01 kinds: built in memory while
// the report is walked, saved once at the end.
//
//   <emsfile>
//     <Group groupname="Corrowvale Weekly Pricing" supplier="815">
//       <Item itemcode=".." recordtype="C"><Costs><Cost ordercode=".."
//         receivingunitsize=".." amount=".." startdate="MM/DD/YYYY" /></Costs></Item>

#include "AtomicFileWriter.h"
#include "ConversionPlatform.h"
#include "FileSystem.h"
#include "PriceRow.h"
#include "PriceRowWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarvex {

// Makes the writer, the document and its Group element, then asks for the
// effective date and holds the answer to the date rule. Null when the run may
// go on; otherwise the message that stops it (no date given, or a day the
// rule refuses), and everything made is released.
const MessageText* BeginXmlPriceDocument(IConversionPlatform& platform, FileSystem& fileSystem = RealFileSystem());

// Adds one Item for the row, then empties the four row values it consumed
// (item code, order code, receiving-unit flag, amount). Nothing without a
// document begun.
void WriteXmlPriceRow(PriceRow& row);

// The walk's writer for the XML kinds, between Begin and End.
class XmlPriceRowWriter final : public PriceRowWriter {
public:
    void WriteRow(PriceRow& row) override { WriteXmlPriceRow(row); }
};

// Saves the document to outputPath and releases the writer. Returns the
// writer's save code (0 when the file is in place); strError says why not,
// and pFileResult, when given, how writing the file ended. Without a document
// begun nothing is written.
std::int32_t EndXmlPriceDocument(const std::filesystem::path& outputPath, std::string& strError,
                                 FileWriteResult* pFileResult = nullptr);

// Releases the writer without saving (a run that stops after the set-up).
void DiscardXmlPriceDocument();

}  // namespace tarvex
