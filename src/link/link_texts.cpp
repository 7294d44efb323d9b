// The words of the transfers' messages and of their progress, in the window's Chinese and in its
// English (which the command line shows as well). Each table is a switch without a default, so
// that a new kind fails the build until both languages word it.
#include <cstdio>
#include <string>

#include "link/messages.h"

namespace tarvex {
namespace {

// %d the port number of an OpenFailed.
const char* Chinese(LinkMessage message) {
    switch (message) {
        case LinkMessage::DownloadComplete:
            return TEXT_DOWNLOAD_COMPLETE;
        case LinkMessage::SendFailed:
            return TEXT_SEND_FAILED;
        case LinkMessage::OpenPortFirst:
            return TEXT_OPEN_PORT_FIRST;
        case LinkMessage::OpenFailed:
            return "打开Com%d 失败，请换一个串口打开!";
    }
    return "";
}

const char* English(LinkMessage message) {
    switch (message) {
        case LinkMessage::DownloadComplete:
            return "Data download complete!";
        case LinkMessage::SendFailed:
            return "Data sending failed!";
        case LinkMessage::OpenPortFirst:
            return "Please open the serial port first!";
        case LinkMessage::OpenFailed:
            return "Opening Com%d failed, please open another serial port!";
    }
    return "";
}

// `format` is one of the tables' own texts, never an operator's or a file's.
template <typename... Values>
std::string Worded(const char* format, Values... values) {
    char text[256];  // room to spare for the longest text with the widest values
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

const char* Words(LinkMessage message, Language language) {
    return language == Language::English ? English(message) : Chinese(message);
}

}  // namespace

std::string LinkMessageText(LinkMessage message, Language language, int portNumber) {
    const char* format = Words(message, language);
    // Only OpenFailed's words have a value; the others are printed as they stand, so that no
    // '%' they might once hold is read as a conversion.
    switch (message) {
        case LinkMessage::OpenFailed:
            return Worded(format, portNumber);
        case LinkMessage::DownloadComplete:
        case LinkMessage::SendFailed:
        case LinkMessage::OpenPortFirst:
            break;
    }
    return format;
}

std::string OpenFailedText(int portNumber, Language language) {
    return LinkMessageText(LinkMessage::OpenFailed, language, portNumber);
}

const char* DownloadCompleteText(Language language) {
    return Words(LinkMessage::DownloadComplete, language);
}

const char* SendFailedText(Language language) {
    return Words(LinkMessage::SendFailed, language);
}

const char* OpenPortFirstText(Language language) {
    return Words(LinkMessage::OpenPortFirst, language);
}

std::string BackStepText(unsigned program, unsigned block, Language language) {
    return Worded(
        language == Language::English ? "Again: program %u block %u" : "重新从第%u套程序 第%u块",
        program, block);
}

}  // namespace tarvex
