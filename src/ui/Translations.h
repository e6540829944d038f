#pragma once
// The program speaks German whatever the system's language: its own texts are German, and Qt's
// standard dialogs (file dialogs, message-box buttons) get Qt's German translations.

// Loads Qt's German translations (qtbase_de from Qt's translations folder) into the running
// application; call it right after the application object is created, before the first window.
// Without the translations file the program goes on with Qt's English words; the result says
// whether they were loaded.
bool InstallGermanTranslations();
