/*
 * Registers substitutes for one font family with Qt, once per process however often it is called.
 */
#include "ui/Fonts.h"

#include <QFont>
#include <QStringList>

void UseProgramFonts() {
    static const bool done = [] {
        // Qt tries them in list order.
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   QStringList{QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                               QStringLiteral("Liberation Sans")});
        return true;
    }();
    (void)done;
}
