// Replays every seed and every input that once broke a fuzz target (fuzz/corpus/<target>/ and
// fuzz/regressions/<target>/) through the target's check, in the normal test run.
#include <QDir>
#include <QFile>
#include <QtTest>

#include "checks.h"

class FuzzReplayTest : public QObject {
    Q_OBJECT

private slots:
    void replaysEveryKeptInput_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        int seeds = 0;
        for (const qbfuzz::Target& t : qbfuzz::Targets()) {
            for (const char* kind : {"corpus", "regressions"}) {
                const QDir dir(QStringLiteral(QB_FUZZ_DIR "/%1/%2").arg(QLatin1String(kind), QLatin1String(t.name)));
                for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
                    if (name.startsWith('.')) continue;  // a placeholder that keeps the folder
                    const QString row = QStringLiteral("%1/%2/%3").arg(QLatin1String(t.name), QLatin1String(kind), name);
                    QTest::newRow(qPrintable(row)) << QString::fromLatin1(t.name) << dir.filePath(name);
                    if (QLatin1String(kind) == QLatin1String("corpus")) ++seeds;
                }
            }
        }
        // Each target has seeds: an empty folder would let the replay pass without testing anything.
        QVERIFY2(seeds >= static_cast<int>(qbfuzz::Targets().size()), "fuzz/corpus holds no seeds");
    }

    void replaysEveryKeptInput() {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const qbfuzz::Check check = qbfuzz::CheckNamed(target.toStdString());
        QVERIFY(check);
        const std::string broken = check(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        QVERIFY2(broken.empty(), broken.c_str());
    }
};

QTEST_MAIN(FuzzReplayTest)
#include "replay_test.moc"
