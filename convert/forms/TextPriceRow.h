#pragma once
// One price row as one line of the comma text file or the quoted CSV file.

#include "forms/TextPriceStream.h"
#include "rows/PriceFileKind.h"
#include "rows/PriceRow.h"

#include <string>

namespace tarvex {

// The line for a row, without its line end. Values are inserted as they stand:
// no quoting of their own, no escaping, no trimming, and no length limit.
std::string FormatTextPriceLine(PriceFileKind kind, const PriceRow& row);
// The same line, appended to strLine.
void AppendTextPriceLine(PriceFileKind kind, const PriceRow& row, std::string& strLine);

// Writes the row's line and its line end; the row is only read.
void WriteTextPriceRow(TextPriceStream& output, PriceFileKind kind, const PriceRow& row);
// The same, with the line made in strLine, whose storage a writer of many
// rows reuses.
void WriteTextPriceRow(TextPriceStream& output, PriceFileKind kind, const PriceRow& row, std::string& strLine);

}  // namespace tarvex
