/*
 * Picks Chinese or English from a locale name, the environment or a typed word; the first two fall
 * back to Chinese when no language is named.
 */
#include "schedule/language.h"

#include <cstdlib>

namespace tarvex {

// "en_US.UTF-8" is cut to "en" and "zh_CN" to "zh"; a name without a separator is compared whole.
Language LanguageOfLocale(std::string_view localeName) {
    // "C.UTF-8" and "POSIX" carry no language of their own.
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    if (language.empty() || language == "C" || language == "POSIX" || language == "zh") {
        return Language::Chinese;
    }
    return Language::English;
}

Language LanguageOfEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return LanguageOfLocale(value);
        }
    }
    return Language::Chinese;
}

std::optional<Language> ParseLanguage(std::string_view word) {
    if (word == "zh") {
        return Language::Chinese;
    }
    if (word == "en") {
        return Language::English;
    }
    return std::nullopt;
}

}  // namespace tarvex
