#include "platform/state/GlobalsReset.h"

#include <cstring>

namespace kc::platform {

namespace {
struct TEntry {
    const char* Library;
    TGlobalsReset Reset;
    TResetKind Kind;
};

// Made on first use: units add themselves during static initialisation, in
// an order across units that C++ leaves open.
std::vector<TEntry>& Entries()
{
    static std::vector<TEntry> entries;
    return entries;
}

// The libraries in the order their first reset came.
std::vector<const char*> Libraries()
{
    std::vector<const char*> libraries;
    for (const TEntry& e : Entries()) {
        bool seen = false;
        for (const char* l : libraries)
            seen = seen || std::strcmp(l, e.Library) == 0;
        if (!seen)
            libraries.push_back(e.Library);
    }
    return libraries;
}

void Run(const char* iLibrary, TResetKind iKind)
{
    for (const TEntry& e : Entries())
        if (e.Kind == iKind && std::strcmp(e.Library, iLibrary) == 0)
            e.Reset();
}
} // namespace

bool AddGlobalsReset(const char* iLibrary, TGlobalsReset iReset, TResetKind iKind)
{
    Entries().push_back({iLibrary, iReset, iKind});
    return true;
}

void ResetGlobalsOf(const char* iLibrary)
{
    Run(iLibrary, TResetKind::Objects);
    Run(iLibrary, TResetKind::Values);
}

void ResetAllGlobals()
{
    const std::vector<const char*> libraries = Libraries();
    for (TResetKind kind : {TResetKind::Objects, TResetKind::Values})
        for (const char* l : libraries)
            Run(l, kind);
}

void ResetPlatformGlobals() { ResetGlobalsOf("platform"); }

} // namespace kc::platform
