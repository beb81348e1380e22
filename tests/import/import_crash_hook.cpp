// Preloaded into the crash test's child: kills the process (SIGKILL) right before or right
// after the n-th call of one of the calls that move an import on: a rename (a log set
// aside), an unlink (a log deleted, or the engine's journal removed as a commit ends) or
// the end of a transaction. Chosen through the environment:
//   FRAGORA_CRASH_CALL=renameat2|unlink|SQLEndTran  FRAGORA_CRASH_NTH=n
//   FRAGORA_CRASH_WHEN=before|after
// Every call of the chosen kind is counted on stderr ("crash-hook <call> <n>"), so that the
// test learns how many there were in a run that was not killed.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sql.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> g_calls{0};

bool Chosen(const char* call)
{
    const char* chosen = std::getenv("FRAGORA_CRASH_CALL");
    return chosen && std::strcmp(chosen, call) == 0;
}

// True when this call is the one to die at; counts it.
bool IsTheCall(const char* call)
{
    if (!Chosen(call)) return false;
    const int n = ++g_calls;
    std::fprintf(stderr, "crash-hook %s %d\n", call, n);
    const char* nth = std::getenv("FRAGORA_CRASH_NTH");
    return nth && std::atoi(nth) == n;
}

bool DieBefore()
{
    const char* when = std::getenv("FRAGORA_CRASH_WHEN");
    return !when || std::strcmp(when, "after") != 0;
}

void Die()
{
    raise(SIGKILL);
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

template <typename Result, typename Call>
Result Around(const char* name, Call&& call)
{
    const bool kill = IsTheCall(name);
    if (kill && DieBefore()) Die();
    const Result result = call();
    if (kill) Die();
    return result;
}

}  // namespace

extern "C" {

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
              unsigned int flags)
{
    static const auto next =
        Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return Around<int>("renameat2",
                       [&] { return next(olddirfd, oldpath, newdirfd, newpath, flags); });
}

int unlink(const char* path)
{
    static const auto next = Next<int (*)(const char*)>("unlink");
    return Around<int>("unlink", [&] { return next(path); });
}

SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType)
{
    static const auto next = Next<SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT)>("SQLEndTran");
    return Around<SQLRETURN>("SQLEndTran",
                             [&] { return next(handleType, handle, completionType); });
}
}
