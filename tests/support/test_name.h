// A GoogleTest name from the words a case is described with: every character that may not stand
// in a test's name becomes '_'.
#pragma once

#include <cctype>
#include <string>

inline std::string TestName(std::string words) {
    for (char& c : words) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return words;
}
