/*
 * Words the transfer messages, falling back to Chinese for any language but English.
 */
#include "link/messages.h"

namespace tarvex {

// The port number makes this text a built string; the fixed texts below are pointers to literals,
// which stay valid throughout and must not be freed.
std::string OpenFailedText(int portNumber, Language language) {
    if (language == Language::English) {
        return "Opening Com" + std::to_string(portNumber) +
               " failed, please open another serial port!";
    }
    return "打开Com" + std::to_string(portNumber) + " 失败，请换一个串口打开!";
}

const char* DownloadCompleteText(Language language) {
    return language == Language::English ? "Data download complete!" : TEXT_DOWNLOAD_COMPLETE;
}

const char* SendFailedText(Language language) {
    return language == Language::English ? "Data sending failed!" : TEXT_SEND_FAILED;
}

const char* OpenPortFirstText(Language language) {
    return language == Language::English ? "Please open the serial port first!"
                                         : TEXT_OPEN_PORT_FIRST;
}

}  // namespace tarvex
