// The shared fixture corpus for the benchmarks: every compiled chunk below the fixtures folder, in
// path order, read once per process.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace decompiler {

struct CorpusChunk {
  std::string name;  // file name
  std::string data;
  bool roblox = false;  // compiled with the Roblox opcode encoding
};

inline std::string readBenchFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const std::vector<CorpusChunk>& fixtureCorpus() {
  static const std::vector<CorpusChunk> chunks = [] {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(KESTRUNE_FIXTURES_DIR, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".luauc") paths.push_back(it->path());
    std::sort(paths.begin(), paths.end());
    std::vector<CorpusChunk> out;
    for (const auto& p : paths) {
      std::string name = p.filename().string();
      const bool roblox = name.find(".roblox.") != std::string::npos;
      out.push_back({std::move(name), readBenchFile(p), roblox});
    }
    return out;
  }();
  return chunks;
}

}  // namespace decompiler
