#include "platform/ib/IBIcuLibrary.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>

namespace {

// noexcept as the C library's: a call that may throw could not end in a jump.
using TDlopen = void* (*)(const char*, int) noexcept;

// The C library's dlopen, the next definition after this one.
std::atomic<TDlopen> g_loaderOpen{nullptr};

TDlopen LoaderOpen()
{
    TDlopen open = g_loaderOpen.load(std::memory_order_acquire);
    if (!open) {
        open = reinterpret_cast<TDlopen>(dlsym(RTLD_NEXT, "dlopen"));
        g_loaderOpen.store(open, std::memory_order_release);
    }
    return open;
}

std::atomic<quint64> g_refused{0}, g_failed{0}, g_made{0};

// The names the engine loads its ICU libraries by, a version behind each.
constexpr const char* kEngineIcuNames[] = {"libicuuc.so.", "libicui18n.so."};

// The version suffix of the libicuuc the process holds, once found.
std::mutex g_versionMutex;
std::atomic<bool> g_versionKnown{false};
char g_version[32] = {};

int FindUc(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    const char* slash = std::strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    const size_t prefix = std::strlen(kEngineIcuNames[0]);
    if (std::strncmp(base, kEngineIcuNames[0], prefix) != 0)
        return 0;
    const char* version = base + prefix;
    if (!*version || std::strlen(version) >= sizeof g_version)
        return 0;
    std::strcpy(g_version, version);
    return 1;
}

// Null while the process holds no ICU library (looked for again next time).
const char* LoadedVersion()
{
    if (g_versionKnown.load(std::memory_order_acquire))
        return g_version;
    const std::lock_guard lock(g_versionMutex);
    if (!g_versionKnown.load(std::memory_order_relaxed) && dl_iterate_phdr(FindUc, nullptr))
        g_versionKnown.store(true, std::memory_order_release);
    return g_versionKnown.load(std::memory_order_relaxed) ? g_version : nullptr;
}

// The version a load by one of the engine's ICU names asks for ("72" of
// "libicuuc.so.72"), else null.
const char* EngineIcuVersion(const char* file)
{
    for (const char* name : kEngineIcuNames) {
        const size_t n = std::strlen(name);
        if (std::strncmp(file, name, n) == 0 && file[n])
            return file + n;
    }
    return nullptr;
}

[[gnu::noinline]] void* OpenIcu(const char* file, const char* version, int mode)
{
    const char* own = LoadedVersion();
    if (own && std::strcmp(version, own) != 0) {
        ++g_refused;
        // A mode without a binding is refused by the loader before it looks
        // for anything; the caller finds the reason in dlerror() as after
        // any failed load.
        return LoaderOpen()(file, 0);
    }
    void* handle = LoaderOpen()(file, mode);
    ++(handle ? g_made : g_failed);
    return handle;
}

} // namespace

// Every library load of the process passes here (the program's definition
// comes before the C library's). All but the engine's ICU names go on
// unchanged as a jump (this unit is compiled optimised in every build), so
// that the loader still sees the caller's own library and its search path.
extern "C" __attribute__((visibility("default"))) void* dlopen(const char* file, int mode) noexcept
{
    if (file && file[0] == 'l')
        if (const char* version = EngineIcuVersion(file))
            return OpenIcu(file, version, mode);
    return LoaderOpen()(file, mode);
}

namespace IBClient {

TIcuLookups IcuLookups()
{
    return {g_refused.load(), g_failed.load(), g_made.load()};
}

QString ProcessIcuVersion()
{
    const char* version = LoadedVersion();
    return version ? QString::fromLatin1(version) : QString();
}

} // namespace IBClient
