#include "app/translator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The translators this file installs carry these names, so that a later call finds and replaces
// them without touching anyone else's.
constexpr const char* QT_CATALOGUE = "tarvexQtCatalogue";
constexpr const char* OWN_CATALOGUE = "tarvexOwnCatalogue";
constexpr const char* ENGLISH_CATALOGUE = ":/i18n/tarvex_en.qm";

tarvex::Language g_language = tarvex::Language::Chinese;

void RemoveOurTranslators(QCoreApplication& app) {
    for (QTranslator* translator :
         app.findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = translator->objectName();
        if (name == QLatin1String(QT_CATALOGUE) || name == QLatin1String(OWN_CATALOGUE)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

}  // namespace

bool InstallQtTranslations(QCoreApplication& app, const QLocale& locale) {
    // The application owns the translator, so it stays installed as long as there are windows.
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    translator->setObjectName(QLatin1String(QT_CATALOGUE));
    return QCoreApplication::installTranslator(translator);
}

void InstallTranslations(QCoreApplication& app, tarvex::Language language) {
    RemoveOurTranslators(app);
    g_language = language;
    if (language == tarvex::Language::English) {
        auto* own = new QTranslator(&app);
        if (own->load(QLatin1String(ENGLISH_CATALOGUE))) {
            own->setObjectName(QLatin1String(OWN_CATALOGUE));
            QCoreApplication::installTranslator(own);
        } else {
            delete own;
        }
        return;  // Qt's source texts are English already
    }
    const QLocale desktop = QLocale::system();
    if (desktop.language() == QLocale::Chinese) {
        InstallQtTranslations(app, desktop);  // zh_TW keeps its own script
    } else if (desktop.language() != QLocale::C) {
        InstallQtTranslations(app, QLocale(QLocale::Chinese, QLocale::China));
    }
}

tarvex::Language WindowLanguage() {
    return g_language;
}
