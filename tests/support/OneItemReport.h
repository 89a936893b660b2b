#pragma once
// One report of one item and the price file each kind makes of it: the
// fixture of the tests that run a whole program (the converter, Tarvex.exe).

#include "TestSupport.h"

#include <string>
#include <vector>

namespace tarvex::test {

// A report of nItems items, each with its own order and item code: large
// enough at tens of thousands for a run to be caught while it writes.
inline std::string ReportOfItems(int nItems) {
    std::string strObjects;
    for (int i = 0; i < nItems; ++i)
        strObjects += ReportObject("prdnum1", std::to_string(883000 + i)) + ReportObject("num11", "23.75") +
                      ReportObject("cusprdnum1", std::to_string(10000 + i));
    return ReportWithObjects(strObjects);
}

inline std::string OneItemReport() {
    return ReportWithObjects(ReportObject("prdnum1", "883104") + ReportObject("Text3", "") +
                             ReportObject("num11", "23.75") + ReportObject("cusprdnum1", "10452"));
}

// The XML price document of that item, effective from strDate (MM/DD/YYYY).
inline std::string OneItemXml(const std::string& strDate) {
    return "<?xml version=\"1.0\" ?>\r\n"
           "<emsfile>\r\n"
           "    <Group groupname=\"Corrowvale Weekly Pricing\" supplier=\"815\">\r\n"
           "        <Item itemcode=\"10452\" recordtype=\"C\">\r\n"
           "            <Costs>\r\n"
           "                <Cost ordercode=\"883104\" receivingunitsize=\"1\" amount=\"23.75\" startdate=\"" +
           strDate +
           "\" />\r\n"
           "            </Costs>\r\n"
           "        </Item>\r\n"
           "    </Group>\r\n"
           "</emsfile>\r\n";
}

struct OneItemKind {
    const char* pszReport;     // a name with the kind's code
    const char* pszPriceFile;  // the price file it makes
    std::string strBytes;      // that file's bytes
    bool bAsksForDate;
};

// Every kind, codes in either case; the XML ones effective from strDate.
inline std::vector<OneItemKind> OneItemKinds(const std::string& strDate) {
    const std::string strCsv = "\"883104\",\"\",\"\",\"23.75\",\"\",=\"10452\",\"\"\r\n";
    return {
        {"A006-week.xml", "a006price.txt", "10452,23.75\r\n", false},
        {"a005-week.xml", "a005price.csv", strCsv, false},
        {"a021-week.xml", "a021price.csv", strCsv, false},
        {"dm01-week.xml", "dm01price.xml", OneItemXml(strDate), true},
        {"DD01-week.xml", "dd01price.xml", OneItemXml(strDate), true},
    };
}

}  // namespace tarvex::test
