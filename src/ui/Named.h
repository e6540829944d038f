#pragma once
// Every control carries its name as objectName, so that tests and tools can find it.
#include <QString>

template <typename W>
W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

template <typename W>
W* Named(W* widget, const char* name) {
    return Named(widget, QString::fromLatin1(name));
}
