// One worker pool for the whole process, shared by every request on every thread.
#pragma once

#include <functional>

namespace decompiler {

// Runs body(0) .. body(count - 1), each exactly once, on the calling thread and on at most
// `maxWorkers - 1` of the process's pool threads, and returns when every call has finished.
//
// The pool is started on the first call that can use it (count >= 2 and maxWorkers >= 2) and
// holds one thread less than the processors available to the process; a call that cannot use
// it starts no thread. The caller takes indices itself and waits only for calls already
// running on pool threads, so requests on many threads share the pool without deadlock, and a
// body may itself call ParallelFor. A body must not throw; if one does, the exception is
// dropped and that call counts as finished. Once the process has begun to exit, every call
// runs on the caller.
void ParallelFor(int count, int maxWorkers, const std::function<void(int)>& body);

// The number of threads the shared pool has started so far (0 before the first parallel call).
int WorkerPoolThreads();

}  // namespace decompiler
