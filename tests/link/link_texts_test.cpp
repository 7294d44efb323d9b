// The words of the transfers' messages: every kind worded in each language, the Chinese as the
// operator has always read it, and the port an OpenFailed names put in its place.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "link/messages.h"

namespace tarvex {
namespace {

struct KindWords {
    const char* chinese;  // for port 5
    const char* english;
    bool namesPort;
};

// The words a kind shows. A switch without a default: a kind added without its row here fails
// this test's build, as it fails the texts' own.
std::optional<KindWords> Expected(LinkMessage kind) {
    switch (kind) {
        case LinkMessage::DownloadComplete:
            return KindWords{"数据下载完成！", "Data download complete!", false};
        case LinkMessage::SendFailed:
            return KindWords{"数据发送失败！", "Data sending failed!", false};
        case LinkMessage::OpenPortFirst:
            return KindWords{"请先打开串口！", "Please open the serial port first!", false};
        case LinkMessage::OpenFailed:
            return KindWords{"打开Com5 失败，请换一个串口打开!",
                             "Opening Com5 failed, please open another serial port!", true};
    }
    return std::nullopt;
}

TEST(LinkTexts, EveryKindIsWordedInEachLanguage) {
    // The kinds count up from 0; the first value that names none ends the walk.
    int kinds = 0;
    for (int k = 0; const std::optional<KindWords> expected = Expected(LinkMessage(k)); ++k) {
        const auto kind = LinkMessage(k);
        SCOPED_TRACE("kind " + std::to_string(k));
        ++kinds;
        const std::string chinese = LinkMessageText(kind, Language::Chinese, 5);
        const std::string english = LinkMessageText(kind, Language::English, 5);
        EXPECT_EQ(chinese, expected->chinese);
        EXPECT_EQ(english, expected->english);
        EXPECT_FALSE(english.empty());
        EXPECT_NE(english, chinese);
        // The port number is the OpenFailed's value only; every other kind reads the same
        // whatever the host's port.
        for (const Language language : {Language::Chinese, Language::English}) {
            EXPECT_EQ(LinkMessageText(kind, language, 5) != LinkMessageText(kind, language, 12),
                      expected->namesPort);
        }
    }
    EXPECT_GT(kinds, 0);
}

TEST(LinkTexts, OpenFailedNamesAnyPortWhole) {
    const struct {
        int port;
        const char* chinese;
        const char* english;
    } cases[] = {
        {0, "打开Com0 失败，请换一个串口打开!",
         "Opening Com0 failed, please open another serial port!"},
        {255, "打开Com255 失败，请换一个串口打开!",
         "Opening Com255 failed, please open another serial port!"},
        {INT_MAX, "打开Com2147483647 失败，请换一个串口打开!",
         "Opening Com2147483647 failed, please open another serial port!"},
        {INT_MIN, "打开Com-2147483648 失败，请换一个串口打开!",
         "Opening Com-2147483648 failed, please open another serial port!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkMessageText(LinkMessage::OpenFailed, Language::Chinese, c.port), c.chinese);
        EXPECT_EQ(LinkMessageText(LinkMessage::OpenFailed, Language::English, c.port), c.english);
    }
}

TEST(LinkTexts, BackStepNamesProgramAndBlock) {
    const struct {
        unsigned program;
        unsigned block;
        const char* chinese;
        const char* english;
    } cases[] = {
        {2, 1, "重新从第2套程序 第1块", "Again: program 2 block 1"},
        {4, 10, "重新从第4套程序 第10块", "Again: program 4 block 10"},
        {1, 1, "重新从第1套程序 第1块", "Again: program 1 block 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackStepText(c.program, c.block, Language::Chinese), c.chinese);
        EXPECT_EQ(BackStepText(c.program, c.block, Language::English), c.english);
    }
}

}  // namespace
}  // namespace tarvex
