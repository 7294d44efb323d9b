// The language the program speaks to its operator. Chinese is the language its texts are written
// in; English is their one translation. The window and the command line choose it by one rule, so
// that both say the same words on the same desktop.
#pragma once

#include <optional>
#include <string_view>

namespace tarvex {

enum class Language { Chinese, English };

// The language for a locale name as the environment carries it ("zh_CN.UTF-8", "en_US", "C"):
// Chinese for a Chinese locale and for the C/POSIX locale or none (an empty name), where the
// texts stand as they were always shown; English for every other language.
Language LanguageOfLocale(std::string_view localeName);

// The language of the operator's messages as the environment sets it: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, by LanguageOfLocale. Only read, never changed.
Language LanguageOfEnvironment();

// "zh" or "en", as `--lang` takes them; nothing for any other word.
std::optional<Language> ParseLanguage(std::string_view word);

}  // namespace tarvex
