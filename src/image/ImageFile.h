#pragma once
// The image file as a list of lines. A line is a byte string: every byte value from 0x01 to
// 0xFF survives reading and writing unchanged.
#include <QString>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

using Lines = std::vector<std::string>;

// Splits a file's bytes into lines at CR LF, a lone CR and a lone LF. A line break at the very
// end adds no empty line; a byte 0 ends the text.
Lines SplitImageText(std::string_view bytes);

// The file's bytes: every line followed by CR LF, the last one included.
std::string JoinImageLines(const Lines& lines);

// True when the path names an existing regular file (a folder is no image file).
bool ImageFileExists(const QString& path);

// True when the name leads to anything at all (a file, a folder, a device).
bool PathExists(const QString& path);

// The file that a name means, found as the system finds it when it opens the name: a relative
// name is joined to the folder as text, never cleaned first, so that "link/../x.eep" goes through
// the link before "..", as every other program does; then, where the file (or, for a file yet to
// be written, its folder) exists, links, "." and ".." are resolved to its canonical path. With
// the system's separators.
QString ResolvedPath(const QString& name, const QString& folder);

// True when the two names mean one file: the same path, a link to it, or a hard link.
bool SameFile(const QString& a, const QString& b);

// Why WriteImageLines cannot write the file, as far as can be told before writing: its folder
// (as the system resolves the name) is missing or may not be written to, the name is a folder,
// the file may not be replaced, or the new file could not keep the owner or group of the file
// it replaces. The system's words ("its group G cannot be kept ..." for the last); empty when
// nothing stands in the way.
QString WriteProblem(const QString& path);

// The largest file taken as an image: an image is a few hundred bytes, and anything beyond this
// is refused unread instead of filling the memory.
inline constexpr long long kMaxImageFileSize = 64LL * 1024 * 1024;

// Which file a name led to when it was read: its device and inode (both 0 where the system does
// not tell them), so that a later look can tell the same file from one put in its place.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool Known() const { return device != 0 || inode != 0; }
    bool operator==(const FileIdentity&) const = default;
};

// Why a file's bytes could not be read.
enum class ReadRefusal { None, CannotOpen, NotRegularFile, TooLarge, ReadError };

// A whole file's bytes, read only from a regular file of at most kMaxImageFileSize bytes: a
// device, a pipe or an endless file is refused before a byte is read, so a read always ends.
struct FileBytes {
    std::string bytes;
    ReadRefusal refusal = ReadRefusal::None;
    QString reason;  // the system's words for CannotOpen and ReadError, otherwise empty
    FileIdentity identity;  // of the file read (a regular file's; unknown for a pipe)
    bool ok() const { return refusal == ReadRefusal::None; }
};
FileBytes ReadFileBytes(const QString& path);
// The same, where a pipe or a FIFO is read too, to its end (a wanted state that a shell pipes in);
// a device is still refused.
FileBytes ReadFileBytes(const QString& path, bool pipesToo);

// Reads the file's lines (through ReadFileBytes). Throws "Datei <name> kann nicht geöffnet
// werden" when it cannot.
Lines ReadImageLines(const QString& path);

// Replaces the file's whole content with the lines, atomically: the bytes go to a temporary
// file beside it, which replaces the file only when every byte was written. A file that is
// replaced keeps its permission bits, owner, group, access control list (ACL), extended
// attributes and the file flags of chattr's A, d and S (a hard link to it is broken: the name
// gets a new file). Where the process cannot give the new file one of them (an owner or group it
// may not give away, an attribute it may not set), nothing is written (OwnershipNotKeptError,
// AttributeNotKeptError): the new file would give other users more or less access than the old
// one, which only an administrator could mend. Throws "Datei <name> kann nicht erstellt werden"
// and leaves the existing file untouched on failure.
void WriteImageLines(const QString& path, const Lines& lines);

// What a file held when it was read, and which file it was: a replacement staged with it is made
// only where the name still leads to that file with those bytes right before the rename, so that
// another program's change (a save in place, a file renamed over it, a deletion) made since the
// read is never overwritten (FileChangedError, the file left as it is).
struct FileAsRead {
    FileIdentity identity;
    std::string bytes;
};

// Files replaced as WriteImageLines replaces one (it is a batch of one), with one wait for the
// disk for all of them. Stage writes a file's new bytes to an unnamed temporary file beside it,
// which takes over the old file's owner, group and mode and stays open; Commit makes every staged
// file's bytes durable at once, then puts each in its file's place (link and rename) and syncs
// each folder once. Every file's new bytes are durable before its rename, so after a crash or a
// kill each file holds its old or its new bytes. A file that fails is left whole and told alone;
// no temporary file stays behind (one killed in the step between link and rename keeps a name
// that RemoveLeftTemporaries recognizes). On Windows each file is written by its own QSaveFile at
// Commit.
class DurableBatch {
public:
    DurableBatch();
    ~DurableBatch();  // drops what is staged and not committed; the files stay as they are
    DurableBatch(const DurableBatch&) = delete;
    DurableBatch& operator=(const DurableBatch&) = delete;

    // Throws as WriteImageLines does (the file is left untouched, nothing is staged for it); on
    // Windows the bytes wait in memory, and what stands in the way is told by Commit.
    void Stage(const QString& path, const std::string& bytes, const FileAsRead* read = nullptr);
    std::size_t size() const;
    std::size_t StagedBytes() const;

    // One outcome per staged file, in the order staged: none when the file now holds its new
    // bytes, else the error WriteImageLines would have thrown (the file holds its old bytes).
    // The batch is empty afterwards.
    std::vector<std::exception_ptr> Commit();

private:
    struct Staged;
    static std::exception_ptr Replace(Staged& file, std::vector<QByteArray>& folders);
    std::vector<Staged> staged_;
    std::size_t bytes_ = 0;
};

// For tests of runs at the same time: called in a commit for each file that is about to take its
// place, after the check that it is still the file read and right before the rename; none unless
// set.
void SetBeforeReplaceHookForTests(void (*hook)());

// The name under which a replacement of the file waits for its rename, beside the file:
// "NAME.~PID.XXXXXXXXXX", never ending in ".eep" (the open dialogs do not list it as an image),
// within the file system's 255 bytes a name (a long NAME is shortened), and with a check in its
// last four letters, so that only a name made here is ever taken for one.
#ifndef _WIN32
QString TemporaryNameBeside(const QString& path);
#endif

// Removes what a replacement of one of the files (a symbolic link's target) killed between its
// link and its rename left beside it, and only that: a regular file (never a link) under a name
// TemporaryNameBeside makes for that file, which no process holds. Every replacement holds a lock
// (flock) on its temporary file from its creation until its rename, and the system lets the lock
// go when the process ends however it ends; the lock is seen by every process on the machine,
// whatever its PID namespace. A temporary file that another run is still writing is therefore
// never removed, and neither is any file of a user's. Only on local file systems: over a network
// or FUSE one a lock may stay on the machine that took it, and nothing is removed there.
// Nothing on Windows.
void RemoveLeftTemporaries(const std::vector<QString>& files);

}  // namespace qb
