// Qt's own texts in the desktop's language: the file choosers ("另存为", "文件名"), the overwrite
// question, the print dialog and the standard buttons of every box ("确定"). The window's own
// texts are Chinese already; Qt's source texts are English, so a Chinese desktop needs Qt's
// catalogue (Debian's qt6-translations-l10n) to match them.
#pragma once

class QCoreApplication;
class QLocale;

// Called once by the application object, before any window opens. Installs Qt's catalogue for
// the first of `locale`'s interface languages that has one; false when none has (an English
// desktop, or the catalogues are not installed), and Qt's texts then stay English.
bool InstallQtTranslations(QCoreApplication& app, const QLocale& locale);
