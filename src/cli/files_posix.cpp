// The command's file access on POSIX systems.
#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/files.h"

namespace decompiler::cli {

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStdio() {}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadFile(const std::string& path, std::string& data, std::string& error) {
  // Plain reads: a file stream would set up a locale first. A regular file is read in one read of
  // its size, straight into the result.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0) {
    const int openError = errno;
    // A directory that cannot be opened is still reported as a directory.
    error = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? "is a directory"
                                                                  : std::strerror(openError);
    return false;
  }
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = "is a directory";
    return false;
  }
  data.clear();
  size_t have = 0;
  const bool sized = S_ISREG(st.st_mode) && st.st_size > 0;
  if (sized) data.resize(static_cast<size_t>(st.st_size));
  for (;;) {
    // A file of known size is read up to that size (a file still growing is read as it was);
    // anything else in blocks until its end.
    if (!sized && data.size() - have < 65536) data.resize(have + 65536);
    if (have == data.size()) break;
    const ssize_t n = ::read(fd, data.data() + have, data.size() - have);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      data.clear();
      error = "read error";
      return false;
    }
    have += static_cast<size_t>(n);
  }
  data.resize(have);
  ::close(fd);
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  std::string dir = ".";
  size_t slash = path.rfind('/');
  std::string base = path;
  if (slash != std::string::npos) {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
  std::string tmpl = dir + "/." + base + ".tmpXXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = ::mkstemp(buf.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::string tmp(buf.data());
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  ::fchmod(fd, 0644);
  if (::close(fd) != 0) {
    error = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

std::string BaseName(const std::string& path) {
  std::string base = path;
  while (!base.empty() && base.back() == '/') base.pop_back();
  size_t slash = base.rfind('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  return base;
}

std::string SafeFileName(std::string name) { return name; }

}  // namespace decompiler::cli

#endif
