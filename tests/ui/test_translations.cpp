// Qt's standard dialogs speak German once the program's translations are installed, whatever the
// system's language: the message box's "Cancel" is "Abbrechen" ("OK" stays), and the file
// dialogs' buttons and labels are German.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "ui/Translations.h"

// Checks the texts of Qt dialogs that are built but never shown. Qt Test calls initTestCase once
// before the other slots, so the translations are in place before any dialog is constructed and
// looks up its texts. The file dialog test then runs once for each data row, with a new dialog
// each time.
class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A failure here keeps Qt Test from running the other test functions.
        QVERIFY2(InstallGermanTranslations(), "qtbase_de was not found in Qt's translations folder");
    }

    void messageBoxButtons() {
        QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("Wollen Sie wirklich das Programm beenden ?"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
        // "OK" reads the same untranslated, so this comparison is the one that shows a missing
        // translation.
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    }

    void fileDialogs_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << int(QFileDialog::AcceptOpen) << QStringLiteral("Öffnen");
        QTest::newRow("save") << int(QFileDialog::AcceptSave) << QStringLiteral("Speichern");
    }
    void fileDialogs() {
        QFETCH(int, mode);
        QFETCH(QString, accept);
        QFileDialog dialog;
        // The child lookups below need Qt's own widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);  // Qt's own, as without a desktop
        dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QStringList texts;
        // Mnemonic markers are dropped, so "&Speichern" would match "Speichern".
        for (QAbstractButton* b : buttons->buttons()) texts << b->text().remove('&');
        QVERIFY2(texts.contains(accept) && texts.contains(QStringLiteral("Abbrechen")), qPrintable(texts.join(", ")));
        QStringList labels;
        for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text().remove('&');
        QVERIFY2(labels.contains(QStringLiteral("Dateiname:")), qPrintable(labels.join(", ")));
        // One German label satisfies the check above; this one rejects an English label left
        // beside it.
        QVERIFY2(!labels.contains(QStringLiteral("File name:")), qPrintable(labels.join(", ")));
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
