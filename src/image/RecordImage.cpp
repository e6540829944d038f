#include "image/RecordImage.h"

#include "image/AppError.h"
#include "image/HexText.h"

namespace qb {

void RecordImage::FillFromFile(Lines lines) {
    listBox2_ = std::move(lines);
    RememberLinesBehindFourth();
}

void RecordImage::RememberLinesBehindFourth() {
    behindFourth_.clear();
    if (listBox2_.size() > 4) behindFourth_.assign(listBox2_.begin() + 4, listBox2_.end());
}

void RecordImage::SetStoreFromList() {
    for (int k = 0; k < 4; ++k) store_[static_cast<std::size_t>(k)] = listBox2_.at(static_cast<std::size_t>(k));
}

void RecordImage::SetListForSaveAs(const std::array<std::string, 4>& recordLines) {
    Lines lines(recordLines.begin(), recordLines.end());
    lines.insert(lines.end(), behindFourth_.begin(), behindFourth_.end());
    listBox2_ = std::move(lines);
}

void RecordImage::ListBox2aktu() {
    for (std::size_t k = 0; k < 4; ++k) {
        std::string line = store_[k].substr(0, kRecordLineLength);
        if (k < listBox2_.size())
            listBox2_[k] = std::move(line);
        else if (k == listBox2_.size())
            listBox2_.push_back(std::move(line));
        else
            throw ListIndexError(static_cast<long long>(k));
    }
}

void RecordImage::Rebuild(int record, const std::string& digits, int tailStart, const QString& currentFileName,
                          IRecordLabels& labels) {
    const auto k = static_cast<std::size_t>(record);
    listBox2_.clear();
    std::string head;
    std::string tail;
    if (ImageFileExists(currentFileName)) {
        listBox2_ = ReadImageLines(currentFileName);
        RememberLinesBehindFourth();
        if (k >= listBox2_.size()) throw ListIndexError(record);
        const std::string& fileLine = listBox2_[k];
        head = fileLine.substr(0, kDataPosition - 1);
        const auto tailIndex = static_cast<std::size_t>(tailStart - 1);
        if (tailIndex < fileLine.size()) tail = fileLine.substr(tailIndex);
    }
    const std::string candidate = head + digits + tail;
    labels.SetRecordLabel(record, candidate);
    if (candidate.size() != kRecordLineLength) return;
    std::string rebuilt = RecordWithChecksum(candidate);
    store_[k] = rebuilt;
    labels.SetRecordLabel(record, rebuilt);
    ListBox2aktu();
}

}  // namespace qb
