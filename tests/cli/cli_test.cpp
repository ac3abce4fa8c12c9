#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// The status stays -1 if the shell cannot be started, which matches none of the codes the tests
// expect.
struct CliRun {
  int status = -1;
  std::string out;
};

// Runs the command line through the shell; stderr is merged into the captured text.
CliRun run(const std::string& args) {
  // The arguments are pasted in unquoted so that a test can add redirections; paths must bring
  // their own quotes. Since 2>&1 comes last, a redirected standard output takes the error text
  // with it.
  std::string cmd = std::string("'") + KESTRUNE_CLI_PATH + "' " + args + " 2>&1";
  CliRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // The pipe has been read to its end, so the child cannot be stuck on a full pipe while pclose
  // waits for it.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Returns the path and not the content, because the program opens the file itself.
std::string fixture(const std::string& name) {
  return std::string(KESTRUNE_FIXTURES_DIR) + "/" + name;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's files.
    dir_ = fs::temp_directory_path() /
           ("kestrune_cli_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run with the same process id may have left files here, which would upset the
    // checks for an empty directory.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Cli, VersionAndHelp) {
  CliRun v = run("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "kestrune " KESTRUNE_PROJECT_VERSION "\n");
  CliRun h = run("--help");
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("--opcode-encoding"), std::string::npos);
}

TEST_F(Cli, UsageErrors) {
  // In order: no input, an unknown option, an unknown encoding, two inputs without an output
  // directory, both output options together, and an output directory that does not exist.
  for (const char* args : {"", "--bogus x", "--opcode-encoding weird x", "a b",
                           "-o x --out-dir y z", "--out-dir /nonexistent/dir x"}) {
    EXPECT_EQ(run(args).status, 1) << args;
  }
  CliRun missing = run("/nonexistent/file.luauc");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out.rfind("/nonexistent/file.luauc: ", 0), 0u) << missing.out;
}

TEST_F(Cli, DecompilesToStdoutFileAndStdin) {
  const std::string chunk = fixture("arithmetic_ops.O1g1.luauc");
  CliRun a = run("'" + chunk + "'");
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.out.rfind("-- Recovered by kestrune v" KESTRUNE_PROJECT_VERSION ";", 0), 0u);
  CliRun b = run("- < '" + chunk + "'");
  EXPECT_EQ(b.status, 0);
  // Equal text for a path and for standard input means that the input's name does not appear in
  // the output.
  EXPECT_EQ(b.out, a.out);
  fs::path out = dir_ / "x.luau";
  CliRun c = run("--smart-types none -o '" + out.string() + "' '" + chunk + "'");
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(slurp(out), a.out);
  CliRun r = run("--opcode-encoding roblox '" + fixture("arithmetic_ops.O1g1.roblox.luauc") + "'");
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(Cli, UnwritableStandardOutputFails) {
  // The source is written only when the run ends; a failed write must still give status 1.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string chunk = fixture("arithmetic_ops.O1g1.luauc");
  // Opening /dev/full works but each write fails for lack of space. The error text goes there too,
  // so only the status can be checked.
  EXPECT_EQ(run("'" + chunk + "' > /dev/full").status, 1);
}

TEST_F(Cli, DecompileErrorLeavesNoFile) {
  const std::string chunk = fixture("arithmetic_ops.O1g1.luauc");
  fs::path out = dir_ / "bad.luau";
  CliRun r = run("--opcode-encoding roblox -o '" + out.string() + "' '" + chunk + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, chunk +
                       ": Opcode encoding mismatch; this bytecode decodes as standard. Use "
                       "--opcode-encoding standard\n");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(fs::is_empty(dir_));  // no temporary left either
  // An unknown types system gives 2, unlike an unknown encoding, which is a usage error with
  // status 1.
  CliRun t = run("--smart-types xyz '" + chunk + "'");
  EXPECT_EQ(t.status, 2);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature. The second test is nested
// so that a compiler without __has_feature never has to parse it.
#define KESTRUNE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_TEST_ASAN 1
#endif
#endif

TEST_F(Cli, RunawayOutputFailsUnderAMemoryCap) {
#ifdef KESTRUNE_TEST_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the cap allows";
#else
  // Nested closures that level 2 inlined into one another double the text per
  // level; with 1.5 GB of address space the request must end in a decompile
  // error, not in an allocation failure (exit 3) or a kill.
  const fs::path data = fs::path(KESTRUNE_SOURCE_DIR) / "tests" / "structure" / "data";
  for (const char* name : {"nested_closures_22.O2g1.luauc", "nested_closures_30.O2g1.luauc"}) {
    const std::string chunk = (data / name).string();
    // ulimit counts in units of 1024 bytes and applies to the inner shell alone; exec then puts
    // the program in its place under the same cap. Here 2>&1 comes before >/dev/null, so the pipe
    // receives the errors and the source text is dropped.
    const std::string cmd = "sh -c \"ulimit -v 1500000; exec '" + std::string(KESTRUNE_CLI_PATH) +
                            "' '" + chunk + "'\" 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st)) << name;
    EXPECT_EQ(WEXITSTATUS(st), 2) << name << ": " << out;
    EXPECT_NE(out.find("Decompiled text exceeds the limit"), std::string::npos) << out;
  }
#endif
}

TEST_F(Cli, OutDirWritesOneFilePerInput) {
  // A copy whose name tries to escape the directory stays inside it.
  fs::path in = dir_ / "in";
  fs::create_directories(in);
  // Removing ".luauc" from this name leaves just ".", a stem that could be mistaken for the
  // directory itself.
  fs::copy_file(fixture("arithmetic_ops.O1g1.luauc"), in / "..luauc");
  fs::path outDir = dir_ / "out";
  fs::create_directories(outDir);
  CliRun r =
      run("--out-dir '" + outDir.string() + "' '" + fixture("arithmetic_ops.O1g1.luauc") + "' '" +
          fixture("arithmetic_ops.O2g2.luauc") + "' '" + (in / "..luauc").string() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(outDir / "arithmetic_ops.O1g1.luau"));
  EXPECT_TRUE(fs::exists(outDir / "arithmetic_ops.O2g2.luau"));
  int files = 0;
  for (const auto& e : fs::directory_iterator(outDir)) {
    (void)e;
    ++files;
  }
  // Two names are known from above, so the third file must be the output for "..luauc", kept
  // inside the directory.
  EXPECT_EQ(files, 3);

  // One bad input: the others are still written, the status is the worst one.
  fs::path junk = in / "junk.luauc";
  std::ofstream(junk) << "not bytecode";
  fs::path out2 = dir_ / "out2";
  fs::create_directories(out2);
  // The bad input comes first, so the run has to go on after a failure to write the second file.
  CliRun m = run("--out-dir '" + out2.string() + "' '" + junk.string() + "' '" +
                 fixture("arithmetic_ops.O1g1.luauc") + "'");
  EXPECT_EQ(m.status, 2);
  EXPECT_TRUE(fs::exists(out2 / "arithmetic_ops.O1g1.luau"));
  EXPECT_FALSE(fs::exists(out2 / "junk.luau"));
}

}  // namespace
