#include "CliPlatform.h"

#include <ostream>

namespace tarvex::cli {

CliPlatform::CliPlatform(std::ostream& out, std::ostream& err, DesktopLookup desktopLookup,
                         std::optional<CalendarDate> effectiveDate)
    : m_out(out), m_err(err), m_desktopLookup(std::move(desktopLookup)), m_effectiveDate(effectiveDate) {}

void CliPlatform::ShowMessage(const std::string& strText, MessageIcon icon) {
    std::ostream& stream = icon == MessageIcon::Error ? m_err : m_out;
    stream << strText << '\n';
    stream.flush();
}

}  // namespace tarvex::cli
