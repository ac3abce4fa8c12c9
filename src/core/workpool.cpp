// The shared worker pool: a queue of jobs, each a range of indices that the caller and any
// number of helpers draw from.
#include "core/workpool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/processors.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace decompiler {
namespace {

#if defined(_WIN32)
// The pool's threads run the library's code until the process ends: nothing can stop them while
// the library is being unloaded (that runs under the loader lock, where joining deadlocks). So
// once they exist the library stays loaded: a host's FreeLibrary must not unmap the code they
// are parked in. False when that cannot be arranged; then no thread is started.
bool keepLibraryLoaded() {
  HMODULE self = nullptr;
  return GetModuleHandleExW(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
             reinterpret_cast<LPCWSTR>(reinterpret_cast<const void*>(&keepLibraryLoaded)),
             &self) != 0;
}
#else
bool keepLibraryLoaded() { return true; }
#endif

struct Job {
  const std::function<void(int)>* body = nullptr;
  int count = 0;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  int helpersWanted = 0;  // guarded by the pool's mutex
  std::mutex m;
  std::condition_variable finished;

  // Takes and runs indices until none is left; true when this thread ran the last one.
  void drain() {
    for (;;) {
      const int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        (*body)(i);
      } catch (...) {
      }
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        std::lock_guard<std::mutex> lock(m);
        finished.notify_all();
      }
    }
  }
  bool exhausted() const { return next.load(std::memory_order_relaxed) >= count; }
};

class Pool {
 public:
  void run(int count, int maxWorkers, const std::function<void(int)>& body) {
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->count = count;
    const int helpers = std::min(count, maxWorkers) - 1;
    if (helpers > 0 && ensureStarted()) {
      std::lock_guard<std::mutex> lock(m_);
      if (!stopping_) {
        job->helpersWanted = helpers;
        queue_.push_back(job);
        if (helpers >= static_cast<int>(threads_.size()))
          wake_.notify_all();
        else
          for (int k = 0; k < helpers; ++k) wake_.notify_one();
      }
    }
    job->drain();
    if (job->done.load(std::memory_order_acquire) != count) {
      std::unique_lock<std::mutex> lock(job->m);
      job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == count; });
    }
    // Helpers that still hold the job find no index left; the queue entry goes with the
    // next helper that looks at it.
  }

  // Fork support: the parent holds the queue's lock across fork(), so the child never inherits it
  // held by a thread that does not exist there.
  void lockForFork() { m_.lock(); }
  void unlockAfterFork() { m_.unlock(); }

  // The pool a child process left behind; kept reachable, never destroyed (its threads exist only
  // in the parent, so their handles can be neither joined nor released).
  Pool* abandoned = nullptr;

  int started() {
    std::lock_guard<std::mutex> lock(m_);
    return static_cast<int>(threads_.size());
  }

  // Stops and joins the threads; later calls run on their callers.
  void shutdown() {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = true;
      threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& t : threads) t.join();
  }

 private:
  bool ensureStarted() {
    std::lock_guard<std::mutex> lock(m_);
    if (stopping_) return false;
    if (!startAttempted_) {
      startAttempted_ = true;
      const int want = keepLibraryLoaded() ? AvailableProcessors() - 1 : 0;
      for (int k = 0; k < want; ++k) {
        try {
          threads_.emplace_back([this] { loop(); });
        } catch (...) {
          break;  // fewer threads than wished: callers do the rest
        }
      }
    }
    return !threads_.empty();
  }

  void loop() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      std::shared_ptr<Job> job = queue_.front();
      if (--job->helpersWanted <= 0 || job->exhausted()) queue_.pop_front();
      lock.unlock();
      job->drain();
      job.reset();
      lock.lock();
    }
  }

  std::mutex m_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::thread> threads_;
  bool startAttempted_ = false;
  bool stopping_ = false;
};

// The pool itself is never freed, so a request still running while the process exits (or the
// library is unloaded) never touches freed memory. Where the library's static destructors run
// (exit, or unloading the library) the threads are stopped and joined first, so none is left
// running in unloaded code. Windows runs those destructors under the loader lock, where joining
// a thread deadlocks; there the threads are left to the end of the process, and the library is
// kept loaded from the moment they start (keepLibraryLoaded).
//
// A child made by fork() has none of the parent's pool threads: it gets a fresh pool, started on
// its own first parallel call. Without that, the child would queue work for threads that do not
// exist (the queue would only grow) and could find the lock held forever.
Pool*& poolSlot();

#if !defined(_WIN32)
void beforeFork() { poolSlot()->lockForFork(); }
void afterForkInParent() { poolSlot()->unlockAfterFork(); }
void afterForkInChild() {
  Pool* old = poolSlot();
  Pool* fresh = new Pool();
  fresh->abandoned = old;
  poolSlot() = fresh;
}
#endif

// Set once the shared pool exists: the exit path stops a pool only when there is one, and never
// makes one just to stop it.
std::atomic<bool> poolMade{false};

Pool* newSharedPool() {
  poolMade.store(true, std::memory_order_release);
#if !defined(_WIN32)
  pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);
#endif
  return new Pool();
}

Pool*& poolSlot() {
  static Pool* pool = newSharedPool();
  return pool;
}

Pool& sharedPool() { return *poolSlot(); }

#if !defined(_WIN32)
struct PoolStopper {
  ~PoolStopper() {
    if (poolMade.load(std::memory_order_acquire)) sharedPool().shutdown();
  }
};
PoolStopper stopper;
#endif

}  // namespace

void ParallelFor(int count, int maxWorkers, const std::function<void(int)>& body) {
  if (count <= 0) return;
  if (count == 1 || maxWorkers < 2) {
    for (int i = 0; i < count; ++i) {
      try {
        body(i);
      } catch (...) {
      }
    }
    return;
  }
  sharedPool().run(count, maxWorkers, body);
}

int WorkerPoolThreads() { return sharedPool().started(); }

}  // namespace decompiler
