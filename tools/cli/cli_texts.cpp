/*
 * Each text function picks its English or Chinese wording from the language passed in, and a value
 * other than English gives Chinese; the shared g_language is only stored and handed back, so
 * callers pass CliLanguage() themselves.
 */
#include "cli_texts.h"

namespace tarvex {
namespace {

Language g_language = Language::Chinese;

bool English(Language language) {
    return language == Language::English;
}

}  // namespace

void SetCliLanguage(Language language) {
    g_language = language;
}

Language CliLanguage() {
    return g_language;
}

const char* OpenFileFailedText(Language language) {
    return English(language) ? "Opening the file failed" : "打开文件失败";
}

const char* SaveFileFailedText(Language language) {
    return English(language) ? "Saving the file failed" : "保存文件失败";
}

std::string WrongLengthText(const std::string& fullPath, Language language) {
    return English(language) ? "File " + fullPath + ", wrong length!"
                             : "文件" + fullPath + ", 长度不对！";
}

}  // namespace tarvex
