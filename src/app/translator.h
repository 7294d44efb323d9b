// The window's language and Qt's own texts in it. The window's texts are written in Chinese and
// translated into English (translations/tarvex_en.ts, compiled into the program); Qt's source
// texts are English, so a Chinese window needs Qt's catalogue (Debian's qt6-translations-l10n)
// for the file choosers ("另存为", "文件名"), the overwrite question, the print dialog and the
// standard buttons of every box ("确定").
#pragma once

#include "schedule/language.h"

class QCoreApplication;
class QLocale;

// Called once by the application object, before any window opens. Installs Qt's catalogue for
// the first of `locale`'s interface languages that has one; false when none has (an English
// desktop, or the catalogues are not installed), and Qt's texts then stay English.
bool InstallQtTranslations(QCoreApplication& app, const QLocale& locale);

// Makes `language` the window's: English installs the program's English catalogue, Chinese
// leaves the texts as they are written; Qt's own texts follow (Chinese ones for the desktop's
// Chinese locale, or for zh_CN when Chinese is asked of another desktop; none under the C
// locale, where they have always been English). Replaces what an earlier call installed, and
// must be called before the window opens: what stands on the screen is not retranslated.
void InstallTranslations(QCoreApplication& app, tarvex::Language language);

// The language last installed (Chinese before any call), for the texts the Qt-free layers word
// in each language: the schedule's names, the findings, the transfers' messages.
tarvex::Language WindowLanguage();
