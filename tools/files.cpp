/*
 * Buffered input and output over file descriptors, where "-" stands for the standard streams and
 * errors are thrown as Failure. Input passes through one buffer, with begin_ and end_ marking the
 * unread part and consumed_ counting what callers have taken. Output to a regular file goes to a
 * hidden temporary beside the target, and only Commit renames it into place. Without Commit the
 * destructor deletes the temporary, so an existing target stays as it was. A small table of
 * temporary paths lets the signal handler do the same clean-up.
 */
#include "files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "failure.h"

namespace pimconv::tool {

namespace {

constexpr size_t kBufferBytes = 1 << 20;

std::string ErrorText(int error) { return std::strerror(error); }

// Temporary files to remove when SIGINT or SIGTERM stops the run. The handler may only make
// async-signal-safe calls, so the paths live in fixed storage and are changed with the two
// signals blocked.
constexpr int kCleanupSlots = 4;
char cleanupPaths[kCleanupSlots][PATH_MAX];
// Set last when a slot is filled, so the handler reads a path only once it is complete.
volatile sig_atomic_t cleanupArmed[kCleanupSlots];

extern "C" void RemoveTemporariesAndStop(int signal) {
  for (int i = 0; i < kCleanupSlots; ++i) {
    if (cleanupArmed[i]) unlink(cleanupPaths[i]);
  }
  ::signal(signal, SIG_DFL);
  raise(signal);  // delivered when the handler returns: the run ends as the signal says
}

void InstallSignalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed pipe on standard output is reported as a write error, not a silent death.
    signal(SIGPIPE, SIG_IGN);
  });
}

// Blocks SIGINT and SIGTERM while the cleanup list changes.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  // The mask found on entry is put back, rather than the two signals being unblocked, so a caller
  // that had them blocked keeps them so.
  sigset_t old_;
};

// Makes the temporary file from `pattern` (ending in XXXXXX) and arms its removal, both with the
// signals blocked so that no signal finds the file made but not listed.
int CreateTemporary(std::string& pattern, int& slot) {
  SignalsBlocked blocked;
  slot = -1;
  for (int i = 0; i < kCleanupSlots && slot < 0; ++i) {
    if (!cleanupArmed[i]) slot = i;
  }
  if (slot < 0 || pattern.size() >= PATH_MAX) {
    // Both refusals happen before any system call, so errno is set here for the caller's message.
    // A fifth temporary at the same time gets EMFILE.
    errno = slot < 0 ? EMFILE : ENAMETOOLONG;
    return -1;
  }
  std::memcpy(cleanupPaths[slot], pattern.c_str(), pattern.size() + 1);
  // mkstemp fills in the XXXXXX in place, so the slot already holds the real name when it is
  // armed.
  const int fd = mkstemp(cleanupPaths[slot]);
  if (fd >= 0) {
    pattern = cleanupPaths[slot];
    cleanupArmed[slot] = 1;
  }
  return fd;
}

void Disarm(int slot) {
  // Outputs without a temporary have no slot.
  if (slot < 0) return;
  SignalsBlocked blocked;
  cleanupArmed[slot] = 0;
}

// The directory part for messages and for the temporary: "a.y4m" gives ".", "/a.y4m" gives "/",
// and "out/a.y4m" gives "out".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path), buffer_(kBufferBytes) {
  if (path == "-") {
    name_ = "standard input";
    fd_ = STDIN_FILENO;
  } else {
    name_ = path;
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail(name_ + ": " + ErrorText(errno));
    ownsFd_ = true;
  }
  struct stat st {};
  if (fstat(fd_, &st) == 0) {
    if (S_ISDIR(st.st_mode)) Fail(name_ + ": is a directory");
    if (S_ISREG(st.st_mode)) {
      // Standard input may be a file already read in part, so the size counts from the current
      // position: 1000 bytes at offset 100 leave 900. This matches consumed_, which starts at 0.
      const off_t at = lseek(fd_, 0, SEEK_CUR);
      fileSize_ = static_cast<uint64_t>(st.st_size - std::max<off_t>(at, 0));
    }
  }
}

InputFile::~InputFile() {
  if (ownsFd_) close(fd_);
}

// Appends one read's worth after end_ and returns false at the end of input. There must be free
// space after end_: a read of zero bytes returns 0 and would look like the end. Callers therefore
// drain the buffer first or, as StartsWith does, move the unread bytes to the front.
bool InputFile::Fill() {
  if (begin_ == end_) begin_ = end_ = 0;
  while (true) {
    const ssize_t got = read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<size_t>(got);
      return true;
    }
    if (got == 0) return false;
    if (errno != EINTR) Fail(name_ + ": " + ErrorText(errno));
  }
}

// Returns fewer than n bytes only at the end of input. Buffered bytes go first to keep the order;
// the direct read below is reached only with an empty buffer.
size_t InputFile::Read(uint8_t* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (begin_ < end_) {
      const size_t take = std::min(n - done, end_ - begin_);
      std::memcpy(data + done, buffer_.data() + begin_, take);
      begin_ += take;
      done += take;
      continue;
    }
    if (n - done >= buffer_.size()) {  // large reads go straight to the caller's buffer
      const ssize_t got = read(fd_, data + done, n - done);
      if (got > 0) {
        done += static_cast<size_t>(got);
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        Fail(name_ + ": " + ErrorText(errno));
      }
      continue;
    }
    if (!Fill()) break;
  }
  consumed_ += done;
  return done;
}

uint64_t InputFile::Skip(uint64_t n) {
  uint64_t done = 0;
  while (done < n) {
    if (begin_ == end_ && fileSize_) {  // a regular file: seek over what is not buffered
      // The descriptor stands at consumed_ when the buffer is empty, so seeking from the current
      // position is right. The step is capped because lseek would go past the end without an
      // error: with 100 bytes left, skipping 300 returns 100.
      const uint64_t step = std::min(n - done, *fileSize_ - std::min(consumed_, *fileSize_));
      if (step == 0 || lseek(fd_, static_cast<off_t>(step), SEEK_CUR) < 0) break;
      done += step;
      consumed_ += step;
      continue;
    }
    if (begin_ == end_ && !Fill()) break;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n - done, end_ - begin_));
    begin_ += take;
    done += take;
    consumed_ += take;
  }
  return done;
}

// Gives the line without its newline, joining pieces when it crosses a buffer boundary. Input that
// ends before the first byte of a line returns false, while an ending inside a line is a failure.
bool InputFile::ReadLine(std::string& line, size_t maxLength, const char* what) {
  line.clear();
  while (true) {
    if (begin_ == end_ && !Fill()) {
      if (line.empty()) return false;
      Fail(name_ + ": malformed stream: the input ends inside a " + what);
    }
    const uint8_t* start = buffer_.data() + begin_;
    const void* newline = std::memchr(start, '\n', end_ - begin_);
    const size_t take =
        newline ? static_cast<size_t>(static_cast<const uint8_t*>(newline) - start) : end_ - begin_;
    // Tested before appending, so input without newlines cannot grow the string past maxLength; a
    // line of exactly maxLength bytes passes.
    if (line.size() + take > maxLength) {
      Fail(name_ + ": malformed stream: a " + what + " longer than " + std::to_string(maxLength) +
           " bytes");
    }
    line.append(reinterpret_cast<const char*>(start), take);
    begin_ += take;
    consumed_ += take;
    if (newline) {
      ++begin_;
      ++consumed_;
      return true;
    }
  }
}

// Peeks only: the bytes stay unread and consumed_ does not change. The prefix must fit in the
// buffer, and input shorter than it gives false.
bool InputFile::StartsWith(const char* prefix, size_t length) {
  if (begin_ > 0 && end_ - begin_ < length) {  // room at the end of the buffer for the prefix
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  while (end_ - begin_ < length) {
    if (!Fill()) return false;
  }
  return std::memcmp(buffer_.data() + begin_, prefix, length) == 0;
}

std::optional<uint64_t> InputFile::Remaining() const {
  if (!fileSize_) return std::nullopt;
  // The min keeps the subtraction from wrapping if the file grew and more was read than its first
  // size.
  return *fileSize_ - std::min(consumed_, *fileSize_);
}

OutputFile::OutputFile(const std::string& path) : path_(path), buffer_(kBufferBytes) {
  InstallSignalHandlers();
  if (path == "-") {
    name_ = "standard output";
    fd_ = STDOUT_FILENO;
    return;
  }
  name_ = path;
  struct stat st {};
  mode_t mode = 0;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) Fail(name_ + ": is a directory");
    if (!S_ISREG(st.st_mode)) {  // a device or a pipe is written as it is: nothing to replace
      fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd_ < 0) Fail(name_ + ": " + ErrorText(errno));
      ownsFd_ = true;
      return;
    }
    mode = st.st_mode & 07777;  // a file replaced keeps its permissions
    // Through a symbolic link, the file it names is replaced and the link stays.
    if (char* real = realpath(path.c_str(), nullptr)) {
      path_ = real;
      std::free(real);
    }
  } else {
    // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  const std::string directory = DirectoryOf(path_);
  const size_t slash = path_.rfind('/');
  const std::string base = path_.substr(slash == std::string::npos ? 0 : slash + 1);
  // The temporary sits in the target's directory because rename cannot cross file systems.
  // "out/a.y4m" becomes "out/.a.y4m.pimconv-" and six characters; for the root, the directory is
  // dropped to avoid a double slash.
  temporary_ = (directory == "/" ? "" : directory) + "/." + base + ".pimconv-XXXXXX";
  fd_ = CreateTemporary(temporary_, cleanupSlot_);
  if (fd_ < 0) Fail(name_ + ": cannot create a file in " + directory + ": " + ErrorText(errno));
  // mkstemp creates the file with mode 0600, so the wanted permissions are set explicitly.
  fchmod(fd_, mode);
}

// Bytes still in the buffer are dropped here, not written; Commit is what flushes them.
OutputFile::~OutputFile() {
  if (ownsFd_) close(fd_);
  if (temporary_.empty()) return;
  if (fd_ >= 0) close(fd_);
  // Removed before disarming, so a signal in between still finds the path listed; a second unlink
  // merely fails.
  unlink(temporary_.c_str());
  Disarm(cleanupSlot_);
}

void OutputFile::Flush() {
  const uint8_t* p = buffer_.data();
  size_t left = used_;
  used_ = 0;
  while (left > 0) {
    const ssize_t put = write(fd_, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(name_ + ": " + ErrorText(errno));
    }
    // write may take only part of the data, so the loop goes on with the rest.
    p += put;
    left -= static_cast<size_t>(put);
  }
}

void OutputFile::Write(const uint8_t* data, size_t n) {
  while (n > 0) {
    // Flushes only when more data meets a full buffer, so the last bytes, even a full buffer of
    // them, wait for Commit.
    if (used_ == buffer_.size()) Flush();
    const size_t take = std::min(n, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, data, take);
    used_ += take;
    data += take;
    n -= take;
  }
}

void OutputFile::Commit() {
  Flush();
  if (temporary_.empty()) return;
  // The data is synced before the rename, so the target's name does not pass to a file whose
  // contents failed to reach storage.
  bool written = fsync(fd_) == 0;
  int error = errno;
  // close stands first in the condition so that it runs even after a failed fsync, whose error is
  // the one kept.
  if (close(fd_) != 0 && written) {
    written = false;
    error = errno;
  }
  // Keeps the destructor from closing the descriptor again. If the Fail below throws, temporary_
  // is still set and the destructor removes the file.
  fd_ = -1;
  if (!written) Fail(name_ + ": " + ErrorText(error));
  const bool renamed = rename(temporary_.c_str(), path_.c_str()) == 0;
  error = errno;
  if (!renamed) unlink(temporary_.c_str());
  Disarm(cleanupSlot_);
  // An empty name tells the destructor, and a second Commit, that there is nothing left to remove
  // or rename.
  temporary_.clear();
  if (!renamed) Fail(name_ + ": " + ErrorText(error));
}

bool SameFile(const std::string& input, const std::string& output) {
  if (input == "-" || output == "-") return false;
  struct stat a {
  }, b{};
  if (stat(input.c_str(), &a) != 0 || stat(output.c_str(), &b) != 0) return false;
  // Device and inode together identify a file, so hard links and symbolic links to it match too.
  // An output that does not exist yet gives false above.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool HasExtension(const std::string& path, const char* extension) {
  const size_t n = std::strlen(extension);
  if (path.size() < n) return false;
  // Compares only the tail, so the extension must bring its own dot: "A.PNG" matches ".png".
  return std::equal(extension, extension + n, path.end() - static_cast<std::ptrdiff_t>(n),
                    [](char a, char b) {
                      // tolower is undefined for negative values other than EOF, which a plain
                      // char can hold, hence the casts.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace pimconv::tool
