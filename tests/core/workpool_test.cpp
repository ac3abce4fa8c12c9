#include "core/workpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/processors.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace decompiler {
namespace {

// Runs a ParallelFor and gives how many times each index ran.
std::vector<int> runCounts(int count, int maxWorkers) {
  std::vector<std::atomic<int>> hits(static_cast<size_t>(std::max(count, 0)));
  ParallelFor(count, maxWorkers, [&](int i) { hits[static_cast<size_t>(i)].fetch_add(1); });
  std::vector<int> out;
  for (auto& h : hits) out.push_back(h.load());
  return out;
}

TEST(WorkerPool, EveryIndexRunsOnce) {
  const struct {
    int count, workers;
  } cases[] = {{0, 8}, {1, 8}, {7, 1}, {2, 2}, {100, 4}, {1000, 64}};
  for (const auto& c : cases) {
    const auto hits = runCounts(c.count, c.workers);
    ASSERT_EQ(hits.size(), static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(hits[static_cast<size_t>(i)], 1) << c.count << "/" << c.workers << " index " << i;
  }
}

TEST(WorkerPool, OneWorkerRunsOnTheCaller) {
  const auto self = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  ParallelFor(50, 1, [&](int) {
    if (std::this_thread::get_id() != self) elsewhere.fetch_add(1);
  });
  EXPECT_EQ(elsewhere.load(), 0);
}

TEST(WorkerPool, ThrowingBodiesCountAsDone) {
  std::atomic<int> ran{0};
  ParallelFor(64, 4, [&](int i) {
    ran.fetch_add(1);
    if (i % 3 == 0) throw std::runtime_error("body failed");
    if (i % 5 == 0) throw 5;
  });
  EXPECT_EQ(ran.load(), 64);
}

// Many callers at once, each with nested calls inside its bodies: nobody waits for work that no
// thread runs, so all of them finish, and the pool never grows past its size.
TEST(WorkerPool, ConcurrentAndNestedCallersFinish) {
  std::atomic<int64_t> total{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 12; ++t)
    callers.emplace_back([&] {
      for (int round = 0; round < 20; ++round)
        ParallelFor(16, 8,
                    [&](int i) { ParallelFor(8, 8, [&](int j) { total.fetch_add(i * 8 + j); }); });
    });
  for (auto& c : callers) c.join();
  // Each round sums 0 .. 127.
  EXPECT_EQ(total.load(), int64_t{12} * 20 * (127 * 128 / 2));
  EXPECT_LE(WorkerPoolThreads(), std::max(AvailableProcessors() - 1, 0));
}

#if !defined(_WIN32)
// A child forked while the pool is busy has none of its threads: it gets a pool of its own and
// its parallel calls finish (before, they queued work for threads that are not there, and could
// meet the queue's lock held forever by one of them).
TEST(WorkerPool, ForkedChildGetsItsOwnPool) {
  if (AvailableProcessors() < 2) GTEST_SKIP() << "no pool threads on one processor";
  std::atomic<bool> stop{false};
  std::thread busy([&] {
    while (!stop.load()) ParallelFor(32, 8, [](int) {});
  });
  ParallelFor(64, 8, [](int) {});
  ASSERT_GT(WorkerPoolThreads(), 0);

  const pid_t child = fork();
  if (child == 0) {
    alarm(30);  // a hang shows as a failure, not as a stuck test
    int status = WorkerPoolThreads() == 0 ? 0 : 2;
    for (int round = 0; round < 50 && status == 0; ++round) {
      std::vector<std::atomic<int>> hits(100);
      ParallelFor(100, 8, [&](int i) { hits[static_cast<size_t>(i)].fetch_add(1); });
      for (auto& h : hits)
        if (h.load() != 1) status = 3;
    }
    if (status == 0 && WorkerPoolThreads() == 0) status = 4;
    _exit(status);
  }
  stop = true;
  busy.join();
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent's pool is untouched.
  EXPECT_EQ(runCounts(200, 8), std::vector<int>(200, 1));
}
#endif

}  // namespace
}  // namespace decompiler
