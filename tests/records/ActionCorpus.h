#pragma once
// Recorded sequences of the user's actions with what the main window did in them, to be made again
// on the settings model or the window and compared: the corpus. It is text, one entry a line, its
// fields split by tabs, kept compressed (qCompress) in the file:
//
//   quillbrook-action-corpus 1
//   start                          the state of a fresh window follows
//   =<TAB>field<TAB>value          a field of the state and its value (new or changed)
//   -<TAB>field                    a field the state no longer has
//   sequence<TAB>seed              a sequence: a fresh window on the files that follow
//   file<TAB>name<TAB>bytes        a file in the folder File/ when the sequence starts
//   do<TAB>Kind<TAB>key=value...   an action (Action's members: name, number, way, text, answer,
//                                  bytes, unreadable; the defaults left out). A Disk action is the
//                                  change of another program and nothing follows it.
//   shown                          a message box was shown: the state at that moment follows
//   wrote<TAB>name<TAB>bytes       a file the action wrote, with its bytes
//   removed<TAB>name               a file the action removed
//   after                          the state after the action follows
//
// A state follows as the fields that differ from the state before it (the last "shown" or
// "after", and for a sequence's first the "start"). Values and bytes are escaped: a backslash,
// tab, line feed, carriage return, other control characters and lone surrogates as \\ \t \n \r
// and \uXXXX; bytes are written as the characters U+0000 to U+00FF. The text is UTF-8.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/UserActions.h"

namespace qbtest {

inline constexpr const char* kCorpusHeader = "quillbrook-action-corpus 1";

// The fields of a state that changed: new values, and nothing for a field that is gone.
using StateChange = std::vector<std::pair<QString, std::optional<QString>>>;

struct CorpusStep {
    Action action{Action::Kind::Panel38};
    std::vector<StateChange> shown;  // at each message box, from the state before it
    Written written;
    std::optional<StateChange> after;  // none for a change on the disk
};

struct CorpusSequence {
    quint32 seed = 0;
    std::map<QString, std::string> files;
    std::vector<CorpusStep> steps;
    int line = 0;  // where it starts in the corpus text
};

struct Corpus {
    StateChange start;
    std::vector<CorpusSequence> sequences;
};

// --- escaping

inline QString EscapeField(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.unicode() < 32 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c.isSurrogate())
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

inline QString EscapeBytes(const std::string& bytes) {
    return EscapeField(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The text of an escaped field; nothing when the escapes are broken.
inline std::optional<QString> UnescapeField(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i].unicode()) {
            case '\\':
                out += QLatin1Char('\\');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 'u': {
                bool ok = false;
                const uint code = i + 4 < text.size() ? text.mid(i + 1, 4).toUInt(&ok, 16) : 0;
                if (!ok) return std::nullopt;
                out += QChar(static_cast<char16_t>(code));
                i += 4;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

inline std::optional<std::string> UnescapeBytes(QStringView text) {
    const std::optional<QString> chars = UnescapeField(text);
    if (!chars) return std::nullopt;
    for (const QChar c : *chars)
        if (c.unicode() > 0xFF) return std::nullopt;
    const QByteArray bytes = chars->toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// --- writing

class CorpusWriter {
public:
    explicit CorpusWriter(const State& start) {
        Line(QLatin1String(kCorpusHeader));
        Line(QStringLiteral("start"));
        last_.clear();
        Changes(start);
        start_ = last_;
    }

    void BeginSequence(quint32 seed, const std::map<QString, std::string>& files) {
        last_ = start_;
        Line(QStringLiteral("sequence\t%1").arg(seed));
        for (const auto& [name, bytes] : files)
            Line(QStringLiteral("file\t%1\t%2").arg(EscapeField(name), EscapeBytes(bytes)));
        ++sequences_;
    }

    // An action; for a user's action also the states at its message boxes, the files it wrote
    // and the state after it.
    void Step(const Action& a, const std::vector<State>& shown = {}, const Written& written = {},
              const std::optional<State>& after = std::nullopt) {
        QString line = QStringLiteral("do\t") + QLatin1String(kKindNames[static_cast<int>(a.kind)]);
        auto field = [&line](const char* key, const QString& value) {
            line += QLatin1Char('\t') + QLatin1String(key) + QLatin1Char('=') + EscapeField(value);
        };
        if (!a.name.isEmpty()) field("name", a.name);
        if (a.number != 0) field("number", QString::number(a.number));
        if (a.way != 0) field("way", QString::number(a.way));
        if (!a.text.isEmpty()) field("text", a.text);
        if (!a.answer) field("answer", QStringLiteral("0"));
        if (a.bytes) field("bytes", QString::fromLatin1(a.bytes->data(), static_cast<qsizetype>(a.bytes->size())));
        if (a.unreadable) field("unreadable", QStringLiteral("1"));
        Line(line);
        ++actions_;
        for (const State& s : shown) {
            Line(QStringLiteral("shown"));
            Changes(s);
        }
        for (const auto& [name, bytes] : written)
            Line(bytes ? QStringLiteral("wrote\t%1\t%2").arg(EscapeField(name), EscapeBytes(*bytes))
                       : QStringLiteral("removed\t%1").arg(EscapeField(name)));
        if (after) {
            Line(QStringLiteral("after"));
            Changes(*after);
        }
    }

    const QByteArray& Text() const { return text_; }
    int Sequences() const { return sequences_; }
    long Actions() const { return actions_; }

    // Writes the corpus compressed to the file; false when it cannot.
    bool Save(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        const QByteArray packed = qCompress(text_, 9);
        return file.write(packed) == packed.size() && file.flush();
    }

private:
    void Line(const QString& line) {
        text_ += line.toUtf8();
        text_ += '\n';
    }
    // The fields of the state that differ from the last state written, then it is the last.
    void Changes(const State& state) {
        QSet<QString> present;
        for (const auto& [field, value] : state) {
            present.insert(field);
            const auto it = last_.constFind(field);
            if (it != last_.cend() && *it == value) continue;
            Line(QStringLiteral("=\t%1\t%2").arg(EscapeField(field), EscapeField(value)));
            last_.insert(field, value);
        }
        // Sorted, so that the same runs give the same corpus (a hash's order differs from run to run).
        QStringList gone;
        for (auto it = last_.cbegin(); it != last_.cend(); ++it)
            if (!present.contains(it.key())) gone << it.key();
        gone.sort();
        for (const QString& field : gone) {
            Line(QStringLiteral("-\t%1").arg(EscapeField(field)));
            last_.remove(field);
        }
    }

    QByteArray text_;
    QHash<QString, QString> last_;
    QHash<QString, QString> start_;
    int sequences_ = 0;
    long actions_ = 0;
};

// --- reading

// The corpus in the compressed file (its first sequences, at most so many), or the reason it
// cannot be read.
inline std::pair<Corpus, QString> ReadCorpus(const QString& path, std::size_t most = SIZE_MAX) {
    Corpus corpus;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {corpus, QStringLiteral("cannot open %1").arg(path)};
    const QByteArray text = qUncompress(file.readAll());
    if (text.isEmpty()) return {corpus, QStringLiteral("%1 is not a compressed corpus").arg(path)};

    int number = 0;
    QString error;
    auto fail = [&](const QString& why) {
        if (error.isEmpty()) error = QStringLiteral("%1 line %2: %3").arg(path).arg(number).arg(why);
    };
    StateChange* state = nullptr;  // the state the "=" and "-" lines go to
    CorpusSequence* sequence = nullptr;
    for (qsizetype at = 0, end = 0; at < text.size(); at = end + 1) {
        end = text.indexOf('\n', at);
        if (end < 0) end = text.size();
        ++number;
        if (end == at) continue;
        const QString line = QString::fromUtf8(text.constData() + at, end - at);
        const QList<QStringView> parts = QStringView(line).split(QLatin1Char('\t'));
        const QStringView tag = parts[0];
        CorpusStep* step = sequence && !sequence->steps.empty() ? &sequence->steps.back() : nullptr;
        if (number == 1) {
            if (line != QLatin1String(kCorpusHeader)) fail(QStringLiteral("no corpus header"));
        } else if (tag == u"=" && parts.size() == 3 && state) {
            const auto field = UnescapeField(parts[1]);
            const auto value = UnescapeField(parts[2]);
            if (!field || !value) fail(QStringLiteral("broken escape"));
            state->emplace_back(field.value_or(QString()), value.value_or(QString()));
        } else if (tag == u"-" && parts.size() == 2 && state) {
            state->emplace_back(UnescapeField(parts[1]).value_or(QString()), std::nullopt);
        } else if (tag == u"start" && parts.size() == 1) {
            state = &corpus.start;
        } else if (tag == u"sequence" && parts.size() == 2) {
            if (corpus.sequences.size() == most) break;
            corpus.sequences.emplace_back();
            sequence = &corpus.sequences.back();
            sequence->seed = parts[1].toUInt();
            sequence->line = number;
            state = nullptr;
        } else if (tag == u"file" && parts.size() == 3 && sequence && sequence->steps.empty()) {
            const auto bytes = UnescapeBytes(parts[2]);
            if (!bytes) fail(QStringLiteral("broken bytes"));
            sequence->files[UnescapeField(parts[1]).value_or(QString())] = bytes.value_or(std::string());
        } else if (tag == u"do" && parts.size() >= 2 && sequence) {
            const auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                           [&](const char* k) { return parts[1] == QLatin1String(k); });
            if (kind == std::end(kKindNames)) fail(QStringLiteral("unknown action"));
            Action a(static_cast<Action::Kind>(kind - std::begin(kKindNames)));
            for (qsizetype i = 2; i < parts.size(); ++i) {
                const qsizetype eq = parts[i].indexOf(QLatin1Char('='));
                const QStringView key = parts[i].left(eq);
                const auto value = UnescapeField(parts[i].mid(eq + 1));
                if (eq < 0 || !value) {
                    fail(QStringLiteral("broken action field"));
                    continue;
                }
                if (key == u"name")
                    a.name = *value;
                else if (key == u"number")
                    a.number = value->toInt();
                else if (key == u"way")
                    a.way = value->toInt();
                else if (key == u"text")
                    a.text = *value;
                else if (key == u"answer")
                    a.answer = *value != u"0";
                else if (key == u"bytes")
                    a.bytes = UnescapeBytes(parts[i].mid(eq + 1));
                else if (key == u"unreadable")
                    a.unreadable = *value == u"1";
                else
                    fail(QStringLiteral("unknown action field"));
            }
            sequence->steps.push_back(CorpusStep{std::move(a), {}, {}, std::nullopt});
            state = nullptr;
        } else if (tag == u"shown" && parts.size() == 1 && step && !step->after) {
            step->shown.emplace_back();
            state = &step->shown.back();
        } else if (tag == u"wrote" && parts.size() == 3 && step && !step->after) {
            step->written[UnescapeField(parts[1]).value_or(QString())] =
                UnescapeBytes(parts[2]).value_or(std::string());
        } else if (tag == u"removed" && parts.size() == 2 && step && !step->after) {
            step->written[UnescapeField(parts[1]).value_or(QString())] = std::nullopt;
        } else if (tag == u"after" && parts.size() == 1 && step && !step->after) {
            step->after.emplace();
            state = &*step->after;
        } else {
            fail(QStringLiteral("unexpected line"));
        }
    }
    return {std::move(corpus), error};
}

}  // namespace qbtest
