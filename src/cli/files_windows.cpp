// The command's file access on Windows: UTF-8 names converted to the wide-character API, binary
// standard streams, and an atomic replace through MoveFileEx.
#if defined(_WIN32)

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/files.h"

namespace decompiler::cli {

namespace {

// Gives the command its arguments and whole-file access on Windows, while callers deal in UTF-8
// alone. Paths pass through widen on the way in; arguments and system messages pass through narrow
// on the way out. Reading uses the C runtime and reports errno, whereas writing uses Win32 handles
// and reports GetLastError through systemMessage. A write fills a temporary beside the target and
// then moves it into place, deleting the temporary if a later step fails.
std::wstring widen(const std::string& s) {
  if (s.empty()) return std::wstring();
  // The first call measures and the second converts. The length is passed explicitly, so no
  // terminator is counted; a failed measurement gives an empty string.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string narrow(const wchar_t* w, size_t len) {
  if (len == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(std::max(n, 0)), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), s.data(), n, nullptr, nullptr);
  return s;
}

// The system's text for an error code, without the final period and line break.
std::string systemMessage(DWORD code) {
  wchar_t* buf = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in buf, hence the
  // cast; LocalFree must release it.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  // A code without a system text, say 12345, becomes "error 12345".
  std::string text = n && buf ? narrow(buf, n) : "error " + std::to_string(code);
  if (buf) LocalFree(buf);
  while (!text.empty() &&
         (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '.'))
    text.pop_back();
  return text;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  int n = 0;
  // The arguments in argv are in the ANSI code page and may have lost characters, so the wide
  // command line is split again; argv is the fallback.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < n; ++i) args.push_back(narrow(wide[i], std::wcslen(wide[i])));
  LocalFree(wide);
  return args;
}

void UseBinaryStdio() {
  // Text mode would translate line endings in both directions and end input at a Ctrl-Z byte,
  // which bytecode may contain.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesW(widen(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would also match a
  // missing path.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ReadFile(const std::string& path, std::string& data, std::string& error) {
  const std::wstring name = widen(path);
  struct _stat64 st;
  if (_wstat64(name.c_str(), &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // Tested before opening, because opening a directory here fails with a misleading permission
  // error.
  if ((st.st_mode & _S_IFMT) == _S_IFDIR) {
    error = "is a directory";
    return false;
  }
  FILE* f = _wfopen(name.c_str(), L"rb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  data.clear();
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  // fread returns 0 at the end and on an error alike, so the stream is asked which it was, before
  // it is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "read error";
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  const std::wstring target = widen(path);
  // The temporary is the target's name with a unique suffix, so it lies in the same directory.
  static std::atomic<unsigned> counter{0};
  std::wstring tmp;
  HANDLE h = INVALID_HANDLE_VALUE;
  // A name already taken leads to another attempt, up to 100; a different error, such as a missing
  // directory, ends the call at once.
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    // The process id separates concurrent processes and the counter separates calls within one,
    // giving for example "a.luau.tmp4120_0_98765".
    tmp = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"_" +
          std::to_wstring(counter.fetch_add(1)) + L"_" + std::to_wstring(GetTickCount());
    // CREATE_NEW refuses an existing file, so the temporary never overwrites one.
    h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
        error = systemMessage(code);
        return false;
      }
    }
  }
  if (h == INVALID_HANDLE_VALUE) {
    error = "cannot create a temporary file";
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    // WriteFile takes a 32-bit length, so 2.5 GiB goes out as pieces of at most 1 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
    DWORD written = 0;
    // Success with zero bytes written counts as failure too; otherwise the loop could spin
    // forever.
    if (!::WriteFile(h, text.data() + done, chunk, &written, nullptr) || written == 0) {
      error = systemMessage(GetLastError());
      CloseHandle(h);
      DeleteFileW(tmp.c_str());
      return false;
    }
    done += written;
  }
  // The handle was opened without sharing, so it must be closed before the file can be moved.
  if (!CloseHandle(h)) {
    error = systemMessage(GetLastError());
    DeleteFileW(tmp.c_str());
    return false;
  }
  if (!MoveFileExW(tmp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = systemMessage(GetLastError());
    DeleteFileW(tmp.c_str());
    return false;
  }
  return true;
}

std::string BaseName(const std::string& path) {
  std::string base = path;
  while (!base.empty() && isSeparator(base.back())) base.pop_back();
  // Both separators count, so "a/b\c.luac" gives "c.luac".
  size_t sep = base.find_last_of("/\\");
  if (sep != std::string::npos) {
    base = base.substr(sep + 1);
  } else if (base.size() >= 2 && base[1] == ':' &&
             std::isalpha(static_cast<unsigned char>(base[0]))) {
    base = base.substr(2);  // "C:name", relative to the drive's current directory
  }
  return base;
}

std::string SafeFileName(std::string name) {
  for (char& c : name) {
    // strchr also matches the terminating zero of its list, so a zero byte in the name becomes "_"
    // as well.
    if (std::strchr("<>:\"|?*/\\", c) || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  // Device names stay devices whatever extension follows them ("nul.luau" is the null device).
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  bool device = std::any_of(std::begin(kDevices), std::end(kDevices),
                            [&](const char* d) { return stem == d; });
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
      stem[3] >= '0' && stem[3] <= '9')
    device = true;
  // The prefix changes the stem, so "nul.luau" becomes "_nul.luau", an ordinary file.
  if (device) name.insert(name.begin(), '_');
  return name;
}

}  // namespace decompiler::cli

#endif
