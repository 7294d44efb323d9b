// The operator's texts of the transfers, shared by the window and the command line. The rules say
// which message by its kind; link_texts.cpp words each kind, one table per language.
#pragma once

#include <string>

#include "link/transfer.h"
#include "schedule/language.h"

namespace tarvex {

constexpr const char* TEXT_DOWNLOAD_COMPLETE = "数据下载完成！";
constexpr const char* TEXT_SEND_FAILED = "数据发送失败！";
constexpr const char* TEXT_OPEN_PORT_FIRST = "请先打开串口！";

// The words of `message` in `language`. `portNumber` is the COM number an OpenFailed names
// ("打开Com%d 失败，请换一个串口打开!"); the other kinds name no value.
std::string LinkMessageText(LinkMessage message, Language language, int portNumber = 0);

// The kinds' words one by one, as LinkMessageText() gives them.
std::string OpenFailedText(int portNumber, Language language = Language::Chinese);
const char* DownloadCompleteText(Language language);
const char* SendFailedText(Language language);
const char* OpenPortFirstText(Language language);

// "重新从第2套程序 第1块" / "Again: program 2 block 1": a download went back to block `block` of
// program `program`, one it had already passed. The window's progress line and the command
// line's say it in the same words.
std::string BackStepText(unsigned program, unsigned block, Language language);

}  // namespace tarvex
