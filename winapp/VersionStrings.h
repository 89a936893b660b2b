// The names the version blocks of the Windows programs give: what Task
// Manager, "Open with" and a file's properties show besides the file name.
#pragma once

#define TARVEX_COMPANY_NAME "Tarvex maintainers"
#define TARVEX_PRODUCT_NAME "Tarvex"
#define TARVEX_LEGAL_COPYRIGHT "Copyright (C) 2026 Tarvex maintainers"
#define TARVEX_APP_DESCRIPTION "Tarvex price file converter"
#define TARVEX_CONVERT_DESCRIPTION "Tarvex price file converter (command line)"
