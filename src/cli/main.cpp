// The kestrune command: decompiles Luau bytecode files through the library's C interface.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/files.h"
#include "kestrune.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrune [--opcode-encoding standard|roblox] [--script-name NAME]\n"
    "                [--smart-types SYSTEM] [--exact] [-o OUT] FILE\n"
    "       kestrune [options] --out-dir DIR FILE...\n"
    "       kestrune --version | --help\n"
    "\n"
    "Decompiles a compiled Luau chunk into Luau source.\n"
    "\n"
    "  FILE                      a bytecode file; \"-\" reads standard input\n"
    "  --opcode-encoding ENC     \"standard\" (default) or \"roblox\"\n"
    "  --script-name NAME        name of the script (names the table the chunk returns)\n"
    "  --smart-types SYSTEM      type-annotation system: roblox (default) or none\n"
    "  --exact                   place each statement on its source line\n"
    "  -o OUT                    write the source to OUT instead of standard output\n"
    "  --out-dir DIR             write DIR/<name>.luau for every FILE\n"
    "  --version                 print the version\n"
    "  --help                    print this help\n"
    "\n"
    "Exit status: 0 success, 1 bad usage or unreadable file, 2 decompile error,\n"
    "3 internal error.\n";

// Settings gathered from the arguments. The has flags record that an option was given, which an
// empty string alone could not tell from its absence.
struct Options {
  bool roblox = false;
  std::string scriptName;
  std::string smartTypes;
  bool exact = false;
  std::string out;
  bool hasOut = false;
  std::string outDir;
  bool hasOutDir = false;
  std::vector<std::string> files;
};

// Writes the pieces to a standard stream. Plain stdio: the iostream objects would cost every run
// their set-up.
void put(std::FILE* stream, std::initializer_list<std::string_view> pieces) {
  for (std::string_view p : pieces) std::fwrite(p.data(), 1, p.size(), stream);
}

int usageError(const std::string& message) {
  put(stderr, {"kestrune: ", message, "\n", kUsage});
  return 1;
}

bool readAll(const std::string& path, std::string& data, std::string& error) {
  // Standard input is read here because its length is unknown and it has no path; real paths go to
  // ReadFile.
  if (path == "-") {
    data.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) data.append(buf, n);
    if (std::ferror(stdin)) {
      error = "cannot read standard input";
      return false;
    }
    return true;
  }
  return decompiler::cli::ReadFile(path, data, error);
}

bool endsWith(const std::string& s, const std::string& suffix) {
  // The size test comes first, since the subtraction would wrap around for a string shorter than
  // the suffix.
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The output name of an input file: its base name without bytecode extensions, made safe so that
// it always names a plain file inside the output directory.
std::string outputName(const std::string& path) {
  if (path == "-") return "stdin";
  std::string base = decompiler::cli::BaseName(path);
  static const char* kExtensions[] = {".luauc", ".luac", ".bytecode", ".bin", ".luau", ".lua"};
  bool stripped = true;
  // Repeats until no extension matches, so "a.luau.luac" becomes "a.luau" and then "a".
  while (stripped) {
    stripped = false;
    for (const char* ext : kExtensions) {
      std::string e(ext);
      // The strict size test keeps a name that is nothing but an extension: ".lua" stays here and
      // loses its dot below, giving "lua".
      if (base.size() > e.size() && endsWith(base, e)) {
        base.resize(base.size() - e.size());
        stripped = true;
        break;
      }
    }
  }
  for (char& c : base) {
    unsigned char u = static_cast<unsigned char>(c);
    // Both slashes are replaced on all systems, since on POSIX a backslash can be part of a file
    // name.
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') c = '_';
  }
  while (!base.empty() && base.front() == '.') base.erase(base.begin());
  // Reached for names made of dots alone, such as "..", which would otherwise leave nothing to
  // write to.
  if (base.empty()) base = "chunk";
  base = decompiler::cli::SafeFileName(base);
  return base;
}

// Decompiles one input; gives the exit status and prints the message of a failure.
int decompileFile(const Options& o, const std::string& file, std::string& source) {
  std::string data, error;
  const std::string label = file == "-" ? "<stdin>" : file;
  if (!readAll(file, data, error)) {
    put(stderr, {label, ": ", error, "\n"});
    return 1;
  }
  char* out = nullptr;
  char* err = nullptr;
  int64_t len = 0;
  int32_t rc =
      kestrune_luac(reinterpret_cast<const uint8_t*>(data.data()),
                    static_cast<int64_t>(data.size()), o.roblox ? 1 : 0, o.scriptName.c_str(),
                    o.smartTypes.c_str(), o.exact ? 1 : 0, &out, &len, &err);
  // The length is used rather than a terminator, so zero bytes in the source survive.
  if (rc == 0 && out) source.assign(out, static_cast<size_t>(len));
  if (rc != 0) put(stderr, {label, ": ", err ? err : "decompilation failed", "\n"});
  // Both pointers start as null and are freed on success and failure alike; free accepts null. The
  // source was copied out above.
  kestrune_free(out);
  kestrune_free(err);
  // Success without a result is reported as an internal error. The pointer is only compared with
  // null here, not read.
  if (rc == 0 && !out) return 3;
  // Statuses outside 0 to 3 also become 3, so the process exits with a documented code.
  return rc < 0 || rc > 3 ? 3 : rc;
}

// Ends the run once everything is written: standard output is flushed and files are closed by
// now, so the library's caches, tables and worker threads need not be torn down one by one.
[[noreturn]] void finish(int rc) {
  // A failed flush turns success into 1 but does not hide an earlier failure status.
  if (std::fflush(stdout) != 0 && rc == 0) rc = 1;
  // _Exit runs no destructors or exit handlers and need not flush stdio, so the flush above must
  // come first.
  std::_Exit(rc);
}

}  // namespace

int main(int argc, char** argv) {
  decompiler::cli::UseBinaryStdio();
  const std::vector<std::string> args = decompiler::cli::Arguments(argc, argv);
  Options o;
  bool endOfOptions = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Fetches an option's value from "--flag=value" or from the next argument. The second form
    // advances i, so the loop does not see the value again; it is taken even when it begins with a
    // dash.
    auto value = [&](const std::string& flag, std::string& dst) -> bool {
      if (arg.size() > flag.size() && arg.compare(0, flag.size() + 1, flag + "=") == 0) {
        dst = arg.substr(flag.size() + 1);
        return true;
      }
      // Fails when the option is the last argument, which the callers report as a usage error.
      if (i + 1 >= args.size()) return false;
      dst = args[++i];
      return true;
    };
    auto is = [&](const std::string& flag) {
      // The "=" is part of the comparison, so "--out-dirs" does not pass for "--out-dir".
      return arg == flag || arg.compare(0, flag.size() + 1, flag + "=") == 0;
    };
    // A lone "-" is standard input and must be caught before the option tests. After "--", names
    // beginning with a dash are files too.
    if (endOfOptions || arg == "-" || arg.empty() || arg[0] != '-') {
      o.files.push_back(arg);
    } else if (arg == "--") {
      endOfOptions = true;
    } else if (arg == "--help" || arg == "-h") {
      put(stdout, {kUsage});
      return 0;
    } else if (arg == "--version") {
      put(stdout, {"kestrune ", kestrune_version(), "\n"});
      return 0;
    } else if (is("--opcode-encoding")) {
      std::string enc;
      if (!value("--opcode-encoding", enc)) return usageError("--opcode-encoding needs a value");
      if (enc == "standard") {
        o.roblox = false;
      } else if (enc == "roblox") {
        o.roblox = true;
      } else {
        return usageError("unknown opcode encoding \"" + enc + "\" (use standard or roblox)");
      }
    } else if (is("--script-name")) {
      if (!value("--script-name", o.scriptName)) return usageError("--script-name needs a value");
    } else if (is("--smart-types")) {
      if (!value("--smart-types", o.smartTypes)) return usageError("--smart-types needs a value");
    } else if (arg == "--exact") {
      o.exact = true;
    } else if (arg == "-o" || is("--output")) {
      if (!value(arg == "-o" ? "-o" : "--output", o.out)) return usageError("-o needs a value");
      o.hasOut = true;
    } else if (is("--out-dir")) {
      if (!value("--out-dir", o.outDir)) return usageError("--out-dir needs a value");
      o.hasOutDir = true;
    } else {
      return usageError("unknown option " + arg);
    }
  }

  if (o.files.empty()) return usageError("no input file");
  if (o.hasOut && o.hasOutDir) return usageError("-o and --out-dir cannot be combined");
  if (o.files.size() > 1 && !o.hasOutDir) return usageError("several files need --out-dir");
  // Catches "--output=", which supplies a value, but an empty one.
  if (o.hasOut && o.out.empty()) return usageError("-o needs a value");

  if (!o.hasOutDir) {
    std::string source;
    int rc = decompileFile(o, o.files[0], source);
    if (rc != 0) finish(rc);
    if (o.hasOut) {
      std::string error;
      if (!decompiler::cli::WriteFileAtomically(o.out, source, error)) {
        put(stderr, {o.out, ": ", error, "\n"});
        finish(1);
      }
      finish(0);
    }
    std::fwrite(source.data(), 1, source.size(), stdout);
    finish(0);
  }

  if (o.outDir.empty() || !decompiler::cli::IsDirectory(o.outDir))
    return usageError("output directory \"" + o.outDir + "\" does not exist");
  std::set<std::string> names;
  for (const std::string& f : o.files) {
    if (!names.insert(outputName(f)).second)
      return usageError("two inputs would both be written to " + outputName(f) + ".luau");
  }
  // A failing input does not stop the rest. The exit status is the highest one seen, so results 0,
  // 2 and 1 exit with 2.
  int worst = 0;
  for (const std::string& f : o.files) {
    std::string source;
    int rc = decompileFile(o, f, source);
    if (rc == 0) {
      std::string path = o.outDir + "/" + outputName(f) + ".luau";
      std::string error;
      if (!decompiler::cli::WriteFileAtomically(path, source, error)) {
        put(stderr, {path, ": ", error, "\n"});
        rc = 1;
      }
    }
    worst = std::max(worst, rc);
  }
  finish(worst);
}
