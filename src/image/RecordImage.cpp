#include "image/RecordImage.h"

#include <algorithm>

#include "image/AppError.h"
#include "image/HexText.h"

namespace qb {

void RecordImage::FillFromFile(Lines lines) {
    listBox2_ = std::move(lines);
    RememberLinesBehindFourth();
}

void RecordImage::RememberLinesBehindFourth() {
    if (listBox2_.size() > 4)
        behindFourth_.assign(listBox2_.begin() + 4, listBox2_.end());
    else
        behindFourth_.clear();
}

void RecordImage::SetStoreFromList() {
    for (int k = 0; k < 4; ++k) store_[static_cast<std::size_t>(k)] = listBox2_.at(static_cast<std::size_t>(k));
}

Lines RecordImage::LinesForSaveAs(const std::array<std::string, 4>& recordLines) const {
    Lines lines(recordLines.begin(), recordLines.end());
    lines.insert(lines.end(), behindFourth_.begin(), behindFourth_.end());
    return lines;
}

void RecordImage::ListBox2aktu() {
    for (std::size_t k = 0; k < 4; ++k) {
        // Into the list's own strings: a rebuild runs this at every change.
        if (k < listBox2_.size()) {
            const std::string_view line = std::string_view(store_[k]).substr(0, kRecordLineLength);
            if (listBox2_[k] != line) listBox2_[k].assign(line);
        }
        else if (k == listBox2_.size())
            listBox2_.push_back(store_[k].substr(0, kRecordLineLength));
        else
            throw ListIndexError(static_cast<long long>(k));
    }
}

namespace {

class Disk : public IImageFileReader {
public:
    bool Exists(const QString& path) const override { return ImageFileExists(path); }
    Lines Read(const QString& path) const override { return ReadImageLines(path); }
};

}  // namespace

const IImageFileReader& DiskReader() {
    static const Disk disk;
    return disk;
}

void RecordImage::Rebuild(int record, const std::string& digits, int tailStart, const QString& currentFileName,
                          IRecordLabels& labels, const IImageFileReader& reader) {
    const auto k = static_cast<std::size_t>(record);
    // The line whose head and kept tail the new data digits go between: the file's own line as
    // the disk holds it now; when the file has gone from the disk, the record store's line, so
    // that the change is still kept (the next Save As writes it).
    static const std::string kNoLine;
    const std::string* baseLine = &kNoLine;
    if (reader.Exists(currentFileName)) {
        // Read before anything is replaced: a file that cannot be read changes nothing.
        reader.ReadInto(currentFileName, listBox2_);
        RememberLinesBehindFourth();
        if (k >= listBox2_.size()) throw ListIndexError(record);
        baseLine = &listBox2_[k];
    } else if (!store_[k].empty()) {
        listBox2_.assign(store_.begin(), store_.end());
        listBox2_.insert(listBox2_.end(), behindFourth_.begin(), behindFourth_.end());
        baseLine = &store_[k];
    } else {
        // Nothing was ever opened: the bare data digits fail the length test below.
        listBox2_.clear();
    }
    const std::string_view base = *baseLine;
    const std::string_view head = base.substr(0, std::min(base.size(), std::size_t(kDataPosition - 1)));
    const auto tailIndex = static_cast<std::size_t>(tailStart - 1);
    const std::string_view tail = tailIndex < base.size() ? base.substr(tailIndex) : std::string_view();
    // Built in strings kept from one rebuild to the next: every change of a control runs one.
    std::string& candidate = candidate_;
    candidate.assign(head).append(digits).append(tail);
    // The label shows the candidate line until the rebuilt line replaces it; nothing reads it in
    // between, so it is set to the candidate only where the rebuild stops there.
    if (candidate.size() != kRecordLineLength) {
        labels.SetRecordLabel(record, candidate);
        return;
    }
    try {
        RecordWithChecksumInto(candidate, rebuilt_);
    } catch (...) {
        labels.SetRecordLabel(record, candidate);
        throw;
    }
    labels.SetRecordLabel(record, rebuilt_);
    store_[k] = rebuilt_;
    ListBox2aktu();
}

}  // namespace qb
