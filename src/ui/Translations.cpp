#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallGermanTranslations() {
    // A desktop's own file dialog (GTK, KDE) takes its words from gettext when it opens, which
    // looks at LANGUAGE first as long as the locale is not the plain C one.
    qputenv("LANGUAGE", "de");
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
