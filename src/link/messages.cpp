#include "link/messages.h"

namespace tarvex {

std::string OpenFailedText(int portNumber) {
    return "打开Com" + std::to_string(portNumber) + " 失败，请换一个串口打开!";
}

}  // namespace tarvex
