// The operator's texts of the transfers, shared by the window and the command line.
#pragma once

#include <string>

#include "schedule/language.h"

namespace tarvex {

constexpr const char* TEXT_DOWNLOAD_COMPLETE = "数据下载完成！";
constexpr const char* TEXT_SEND_FAILED = "数据发送失败！";
constexpr const char* TEXT_OPEN_PORT_FIRST = "请先打开串口！";

// "打开Com%d 失败，请换一个串口打开!" for `portNumber`.
std::string OpenFailedText(int portNumber, Language language = Language::Chinese);

// The three texts above in `language`.
const char* DownloadCompleteText(Language language);
const char* SendFailedText(Language language);
const char* OpenPortFirstText(Language language);

}  // namespace tarvex
