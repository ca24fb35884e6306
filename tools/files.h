// Input and output files of the tool. "-" is standard input or output. A named output is written
// to a temporary file beside it and renamed into place only when complete: a failed run, or one
// stopped by SIGINT or SIGTERM, leaves no partial file and leaves a file that stood there before
// as it was. An output that is a device or a pipe is written directly.
#ifndef PIMCONV_TOOLS_FILES_H
#define PIMCONV_TOOLS_FILES_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pimconv::tool {

class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws Failure when it cannot be opened
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The path, or "standard input"; messages start with it.
  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }

  // Reads up to `n` bytes; fewer only at the end of the input. Throws Failure on a read error.
  size_t Read(uint8_t* data, size_t n);
  // Skips up to `n` bytes; returns how many there were.
  uint64_t Skip(uint64_t n);
  // Reads a line without its newline. False at the end of the input before any byte; throws
  // Failure when the line has more than `maxLength` bytes or the input ends inside it.
  bool ReadLine(std::string& line, size_t maxLength, const char* what);
  // Whether the next bytes are `prefix` (nothing is consumed).
  bool StartsWith(const char* prefix, size_t length);
  // The bytes left in a regular file; nothing for pipes and terminals.
  std::optional<uint64_t> Remaining() const;

 private:
  bool Fill();  // more bytes into the buffer; false at the end

  std::string path_, name_;
  int fd_ = -1;
  bool ownsFd_ = false;
  std::optional<uint64_t> fileSize_;
  uint64_t consumed_ = 0;
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0, end_ = 0;
};

class OutputFile {
 public:
  explicit OutputFile(const std::string& path);  // throws Failure when it cannot be made
  ~OutputFile();                                 // removes the temporary file unless Commit ran
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Name() const { return name_; }
  void Write(const uint8_t* data, size_t n);  // throws Failure (no space, a closed pipe, ...)
  void Write(const std::string& text) {
    Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // Flushes, syncs and renames the temporary file into place.
  void Commit();

 private:
  void Flush();

  std::string path_, name_, temporary_;
  int fd_ = -1;
  bool ownsFd_ = false;  // a device or pipe opened by name
  int cleanupSlot_ = -1;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

// True when `input` and `output` name one existing file (by device and inode, so links and
// other spellings of the path are caught). "-" is never compared.
bool SameFile(const std::string& input, const std::string& output);

// ".y4m" -> true for "a/b.Y4M"; compares without case.
bool HasExtension(const std::string& path, const char* extension);

}  // namespace pimconv::tool

#endif
