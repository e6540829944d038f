// The recorded corpus (records/corpus/sequences.qz, written by scripts/record-model-corpus.sh
// from the main window) made again, sequence by sequence, on a fresh settings model and on a fresh
// main window: every action of a sequence as the user made it, the files changed on the disk
// between them as recorded. Each must give the recorded state after every action and at every
// message box, write the recorded bytes at every save, and leave the folder's files as recorded.
//
// QB_MODEL_CORPUS names another corpus file; QB_CORPUS_SEQUENCES replays only the first so many
// sequences.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>
#include <map>
#include <optional>
#include <set>

#include "records/ActionCorpus.h"
#include "records/UserActions.h"

using namespace qbtest;

namespace {

using Recorded = QHash<QString, QString>;

void Change(Recorded& recorded, const StateChange& change) {
    for (const auto& [field, value] : change) {
        if (value)
            recorded.insert(field, *value);
        else
            recorded.remove(field);
    }
}

// The first field in which the replayed state differs from the recorded one.
std::optional<Difference> AgainstRecord(const Recorded& recorded, const State& replayed) {
    const QString none = QStringLiteral("(none)");
    for (const auto& [field, value] : replayed) {
        const auto it = recorded.constFind(field);
        if (it == recorded.cend()) return Difference{field, none, value};
        if (*it != value) return Difference{field, *it, value};
    }
    if (static_cast<std::size_t>(recorded.size()) == replayed.size()) return std::nullopt;
    std::set<QString> fields;
    for (const auto& entry : replayed) fields.insert(entry.first);
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
        if (!fields.count(it.key())) return Difference{it.key(), it.value(), none};
    return std::nullopt;
}

QString FileText(const std::optional<std::string>& bytes) { return bytes ? Text(*bytes) : QStringLiteral("(none)"); }

// Where a replayed sequence first left the record: after which step (0: before the first) and how.
struct Failure {
    std::size_t step = 0;
    Difference difference;
};

// Makes the sequence's actions on the side (a WindowSide or ModelSide on the folder) and compares
// all it makes with the record.
template <typename Side>
std::optional<Failure> Replay(const CorpusSequence& sequence, const StateChange& start, Side& side,
                              const QString& folder) {
    using K = Action::Kind;
    Recorded recorded;
    Change(recorded, start);
    if (auto d = AgainstRecord(recorded, side.Capture())) return Failure{0, *d};
    std::map<QString, std::string> files = sequence.files;  // as the folder should hold them
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
        const CorpusStep& step = sequence.steps[i];
        const Action& a = step.action;
        const auto fail = [&](Difference d) { return Failure{i + 1, std::move(d)}; };
        if (a.kind == K::Disk) {
            ChangeOnDisk(folder, a);
            if (a.bytes)
                files[a.name] = *a.bytes;
            else
                files.erase(a.name);
            continue;
        }
        const bool writes = a.kind == K::Save || a.kind == K::SaveAs;
        Disk before;
        if (writes) before = ReadDisk(folder);
        side.Apply(a);
        if (writes) {
            const Written written = WrittenBetween(before, ReadDisk(folder));
            std::set<QString> names;
            for (const auto& entry : written) names.insert(entry.first);
            for (const auto& entry : step.written) names.insert(entry.first);
            for (const QString& name : names) {
                const auto r = step.written.find(name);
                const auto w = written.find(name);
                const QString was = r == step.written.end() ? QStringLiteral("(unchanged)") : FileText(r->second);
                const QString is = w == written.end() ? QStringLiteral("(unchanged)") : FileText(w->second);
                if (was != is) return fail({QStringLiteral("file %1 written").arg(name), was, is});
            }
            for (const auto& [name, bytes] : step.written) {
                if (bytes)
                    files[name] = *bytes;
                else
                    files.erase(name);
            }
        }
        for (std::size_t k = 0; k < std::min(step.shown.size(), side.shown.size()); ++k) {
            Change(recorded, step.shown[k]);
            if (auto d = AgainstRecord(recorded, side.shown[k])) {
                d->field = QStringLiteral("%1 while message box %2 of the action was shown").arg(d->field).arg(k + 1);
                return fail(*d);
            }
        }
        if (step.shown.size() != side.shown.size())
            return fail({QStringLiteral("message boxes shown by the action"), QString::number(step.shown.size()),
                         QString::number(side.shown.size())});
        if (!step.after) return fail({QStringLiteral("state after the action"), QStringLiteral("(none)"), {}});
        Change(recorded, *step.after);
        if (auto d = AgainstRecord(recorded, side.Capture())) return fail(*d);
    }
    // Nothing else was written, removed or left behind.
    std::map<QString, std::string> left;
    for (const auto& [name, file] : ReadDisk(folder).files) left[name] = file.bytes;
    std::set<QString> names;
    for (const auto& entry : left) names.insert(entry.first);
    for (const auto& entry : files) names.insert(entry.first);
    for (const QString& name : names) {
        const auto r = files.find(name);
        const auto l = left.find(name);
        const QString was = r == files.end() ? QStringLiteral("(none)") : Text(r->second);
        const QString is = l == left.end() ? QStringLiteral("(none)") : Text(l->second);
        if (was != is) return Failure{sequence.steps.size(), {QStringLiteral("file %1 at the end").arg(name), was, is}};
    }
    return std::nullopt;
}

QString Report(const CorpusSequence& s, const Failure& f) {
    QString text = QStringLiteral("seed %1 (corpus line %2), step %3: %4 differs: recorded %5, replayed %6\n")
                       .arg(s.seed)
                       .arg(s.line)
                       .arg(f.step)
                       .arg(f.difference.field, f.difference.reference, f.difference.tested);
    text += QStringLiteral("  actions:\n");
    for (std::size_t i = 0; i < f.step && i < s.steps.size(); ++i)
        text += QStringLiteral("    %1. %2\n").arg(i + 1).arg(Describe(s.steps[i].action));
    for (const auto& [name, bytes] : s.files) text += QStringLiteral("  %1: %2\n").arg(name, Text(bytes));
    return text;
}

}  // namespace

class TestSettingsCorpus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modelMakesTheRecordedStates();
    void windowMakesTheRecordedStates();

private:
    // Replays the corpus's sequences, each on a side made fresh by make(files, folder), and
    // fails with the sequences that left the record, by the field they left it in first.
    template <typename Make>
    void ReplayAll(const char* what, Make make);

    Corpus corpus_;
    std::optional<TempFoldersInMemory> inMemory_;
};

void TestSettingsCorpus::initTestCase() {
    inMemory_.emplace();
    const QString path = qEnvironmentVariableIsSet("QB_MODEL_CORPUS") ? qEnvironmentVariable("QB_MODEL_CORPUS")
                                                                      : QStringLiteral(QB_MODEL_CORPUS);
#if defined(Q_OS_WIN)
    constexpr int kDefaultSequences = 100;  // under Wine every window costs far more
#elif defined(__SANITIZE_ADDRESS__)
    constexpr int kDefaultSequences = 400;  // the sanitizers' build runs some three times slower
#else
    constexpr int kDefaultSequences = -1;  // all
#endif
    const int keep = EnvNumber("QB_CORPUS_SEQUENCES", kDefaultSequences);
    QElapsedTimer clock;
    clock.start();
    auto [corpus, error] = ReadCorpus(path, keep >= 0 ? static_cast<std::size_t>(keep) : SIZE_MAX);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    corpus_ = std::move(corpus);

    // A corpus that lost kinds of actions, the message boxes or the saves would pass on little.
    std::map<Action::Kind, long> tally;
    long shown = 0, written = 0, actions = 0;
    for (const CorpusSequence& s : corpus_.sequences)
        for (const CorpusStep& step : s.steps) {
            ++tally[step.action.kind];
            shown += static_cast<long>(step.shown.size());
            written += static_cast<long>(step.written.size());
            ++actions;
        }
    qInfo("%d sequences, %ld actions, %ld message boxes, %ld files written; read in %lld ms",
          static_cast<int>(corpus_.sequences.size()), actions, shown, written, static_cast<long long>(clock.elapsed()));
    QVERIFY(!corpus_.sequences.empty());
    if (corpus_.sequences.size() >= 200) {
        for (int k = 0; k < kKindCount; ++k) QVERIFY2(tally[static_cast<Action::Kind>(k)] > 0, kKindNames[k]);
        QVERIFY(shown > 0 && written > 0);
    }
}

void TestSettingsCorpus::cleanupTestCase() {
    inMemory_.reset();
}

template <typename Make>
void TestSettingsCorpus::ReplayAll(const char* what, Make make) {
    QElapsedTimer clock;
    clock.start();
    FailuresByField failures;
    int failing = 0;
    for (const CorpusSequence& s : corpus_.sequences) {
        const std::optional<Failure> failure = make(s);
        if (!failure) continue;
        ++failing;
        auto& field = failures.Add(failure->difference.field, s.seed);
        if (field.seeds.size() == 1) field.report = Report(s, *failure);
    }
    qInfo("%s: %d sequences in %lld ms", what, static_cast<int>(corpus_.sequences.size()),
          static_cast<long long>(clock.elapsed()));
    if (failing > 0) {
        QString text = QStringLiteral("%1: %2 of %3 sequences differ from the record\n")
                           .arg(QLatin1String(what))
                           .arg(failing)
                           .arg(corpus_.sequences.size());
        text += failures.Text();
        QFAIL(qPrintable(text));
    }
}

void TestSettingsCorpus::modelMakesTheRecordedStates() {
    ReplayAll("the settings model", [this](const CorpusSequence& s) {
        const TempFolder dir;
        const QString folder = dir.Path(QStringLiteral("File"));
        QDir().mkpath(folder);
        for (const auto& [name, bytes] : s.files) dir.Write(QStringLiteral("File/") + name, bytes);
        ModelSide side(folder);
        return Replay(s, corpus_.start, side, folder);
    });
}

void TestSettingsCorpus::windowMakesTheRecordedStates() {
    ReplayAll("the main window", [this](const CorpusSequence& s) {
        WindowSide side(s.files);
        return Replay(s, corpus_.start, side, side.folder);
    });
}

QTEST_MAIN(TestSettingsCorpus)
#include "test_settings_corpus.moc"
