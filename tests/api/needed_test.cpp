// The shared objects libkestrune.so itself asks the loader for (its DT_NEEDED entries): every one
// is loaded and bound by each process that uses the library, so none may be there without a use
// at run time.
#if defined(__linux__)

#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

#include "kestrune.h"

namespace {

struct Found {
  bool seen = false;
  std::vector<std::string> needed;
};

int collect(struct dl_phdr_info* info, size_t, void* data) {
  auto* found = static_cast<Found*>(data);
  const std::string name = info->dlpi_name ? info->dlpi_name : "";
  if (name.find("libkestrune.so") == std::string::npos) return 0;
  found->seen = true;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
    const auto* dyn =
        reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    const char* strtab = nullptr;
    for (const ElfW(Dyn)* d = dyn; d->d_tag != DT_NULL; ++d)
      if (d->d_tag == DT_STRTAB) strtab = reinterpret_cast<const char*>(d->d_un.d_ptr);
    if (!strtab) continue;
    for (const ElfW(Dyn)* d = dyn; d->d_tag != DT_NULL; ++d)
      if (d->d_tag == DT_NEEDED) found->needed.emplace_back(strtab + d->d_un.d_val);
  }
  return 1;
}

TEST(Needed, OnlyLibrariesTheLibraryUses) {
  ASSERT_NE(kestrune_version(), nullptr);  // the library is loaded and bound
  Found found;
  dl_iterate_phdr(collect, &found);
  ASSERT_TRUE(found.seen);
  ASSERT_FALSE(found.needed.empty());
  bool re2 = false;
  for (const std::string& lib : found.needed) {
    SCOPED_TRACE(lib);
    // The API data file is read from tables compiled at build time: no decompressor.
    EXPECT_NE(lib.rfind("libz.", 0), 0u);
    re2 = re2 || lib.rfind("libre2.", 0) == 0;
  }
  EXPECT_TRUE(re2);  // the entries were read
}

}  // namespace

#endif
