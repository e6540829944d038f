#pragma once
// The record store, the line list that Save writes (ListBox2) and the record rebuild that every
// encoder shares.
#include <QString>
#include <array>
#include <string>

#include "image/HexText.h"
#include "image/ImageFile.h"

namespace qb {

// Where a rebuild shows a record's current line: the HEX-code labels of the main window.
class IRecordLabels {
public:
    virtual ~IRecordLabels() = default;
    virtual std::string RecordLabel(int record) const = 0;
    virtual void SetRecordLabel(int record, const std::string& line) = 0;
};

// Where the open and every record rebuild read the image file. The editor reads the disk each
// time, so that a rebuild meets the file as it is now; the tool reads each image once and holds
// its bytes, and checks before it replaces the file that the file still holds them.
class IImageFileReader {
public:
    virtual ~IImageFileReader() = default;
    // Whether an image file of the name is there (ImageFileExists).
    virtual bool Exists(const QString& path) const = 0;
    // Its lines; throws the file error when it cannot be read (ReadImageLines).
    virtual Lines Read(const QString& path) const = 0;
    // The same into the list, which keeps its old content when the file cannot be read; a reader
    // that holds the lines copies them into the list's own strings.
    virtual void ReadInto(const QString& path, Lines& lines) const { lines = Read(path); }
};
// The disk, read anew at every call.
const IImageFileReader& DiskReader();

// Where a rebuilt record's data digits end and the kept tail of the file's line begins
// (1-based position): record 0 keeps its data byte 15 (the version marker) from the file.
inline constexpr int kTailStartRecord0 = 40;
inline constexpr int kTailStartRecords123 = kChecksumPosition;

class RecordImage {
public:
    // Record store line k, one per record; empty at program start.
    const std::string& StoreLine(int record) const { return store_.at(static_cast<std::size_t>(record)); }
    // The file's lines as the next Save writes them.
    const Lines& ListBox2() const { return listBox2_; }
    // The lines behind the fourth as the image file held them when it was last read.
    const Lines& LinesBehindFourth() const { return behindFourth_; }

    // Open: the file's lines go to ListBox2 (replacing its content).
    void FillFromFile(Lines lines);
    // Open: the record store := lines 0..3 of ListBox2 (the caller ensures they exist).
    void SetStoreFromList();
    // After a save: ListBox2 is emptied.
    void ClearList() { listBox2_.clear(); }
    // Save As: the given record lines followed by the lines behind the fourth.
    Lines LinesForSaveAs(const std::array<std::string, 4>& recordLines) const;

    // Lines 0..3 of ListBox2 := the first 43 characters of each record store line; a line is
    // replaced where it exists and appended where ListBox2 has exactly k lines.
    void ListBox2aktu();

    // The record rebuild of record k: re-reads the file named currentFileName, joins its
    // line head, the data digits and its kept tail (from tailStart), and stores the line with a
    // fresh checksum when it is 43 characters long. When the file has gone from the disk, the
    // record store's own line gives head and tail, so the change is kept all the same. A file
    // that cannot be read changes nothing. Throws the file, list-index or conversion errors.
    void Rebuild(int record, const std::string& digits, int tailStart, const QString& currentFileName,
                 IRecordLabels& labels, const IImageFileReader& reader = DiskReader());

    // The same record store, the same ListBox2 and the same lines behind the fourth.
    bool operator==(const RecordImage& other) const {
        return store_ == other.store_ && listBox2_ == other.listBox2_ && behindFourth_ == other.behindFourth_;
    }

    // Test and fault-injection hook: replaces a record store line directly.
    void SetStoreLineForTest(int record, std::string line) { store_.at(static_cast<std::size_t>(record)) = std::move(line); }

private:
    void RememberLinesBehindFourth();

    std::array<std::string, 4> store_;
    Lines listBox2_;
    Lines behindFourth_;
    // Room for a rebuild's candidate and rebuilt line (no part of the image's state).
    std::string candidate_;
    std::string rebuilt_;
};

}  // namespace qb
