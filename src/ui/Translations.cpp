#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#ifdef QB_EMBEDDED_TRANSLATIONS
// The translations' resources live in a static library: the linker keeps them only when
// something refers to their initialiser, which must be used outside any namespace.
static void InitTranslationResources() { Q_INIT_RESOURCE(translations); }
#endif

bool InstallGermanTranslations() {
#ifdef QB_EMBEDDED_TRANSLATIONS
    static const bool registered = (InitTranslationResources(), true);
    (void)registered;
#endif
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Qt's translations folder, or, in a program that carries them inside (the Windows .exe),
    // its resources.
    const bool loaded =
        translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(QStringLiteral("qtbase_de"), QStringLiteral(":/translations"));
    if (!loaded || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
