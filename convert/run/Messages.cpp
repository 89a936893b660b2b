/*
 * Turns rows of the message table into messages that own their text.
 */
#include "run/Messages.h"

namespace tarvex {

Message MakeMessage(const MessageText& row) {
    Message message = MakeMessage(row, row.pszText);
    if (row.pszCommandLineText) message.strCommandLineText = row.pszCommandLineText;
    return message;
}

// Leaves strCommandLineText empty, so a caller with separate command-line wording sets it
// afterwards.
Message MakeMessage(const MessageText& row, std::string strText) {
    Message message;
    message.meaning = row.meaning;
    message.icon = row.icon;
    message.strText = std::move(strText);
    return message;
}

}  // namespace tarvex
