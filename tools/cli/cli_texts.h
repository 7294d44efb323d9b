// The window's texts that the command line prints as well, in the language the window would
// speak on the same desktop (or the one `--lang` names). The tool's own English stays English.
#pragma once

#include <string>

#include "schedule/language.h"

namespace tarvex {

// The language of this run, set once by main() after the command line is read; Chinese until then
// (so that the commands, driven directly, print the window's texts as they stand).
void SetCliLanguage(Language language);
Language CliLanguage();

// "打开文件失败" / "Opening the file failed".
const char* OpenFileFailedText(Language language);
// "保存文件失败" / "Saving the file failed".
const char* SaveFileFailedText(Language language);
// "文件%s, 长度不对！" / "File %s, wrong length!" for the file's full path.
std::string WrongLengthText(const std::string& fullPath, Language language);

}  // namespace tarvex
