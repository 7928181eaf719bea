#pragma once
// The program's globals each have one owner: the unit that defines them also
// defines one reset function that puts them back to their start values, as
// the program has them when it starts, before it reads its settings.
//
// A unit keeps the start values with TStartValues, taken right after its own
// definitions, so the value stands in one place (the definition), and adds
// its reset here with AddGlobalsReset, both at the end of the unit. A
// library's Reset<Library>Globals runs the resets of its units; the tests run
// every reset added before each test function.
//
// The units add themselves when they are loaded: with shared libraries every
// unit of a loaded library, with static ones exactly the units linked into the
// program, which are the units whose globals the program has.
#include <functional>
#include <vector>

namespace kc::platform {

using TGlobalsReset = void (*)();

// What a reset puts back: objects that the unit owns (service modules, filter
// items) are freed before any value goes back, so that nothing they do on the
// way out meets a global already reset.
enum class TResetKind { Objects, Values };

// Adds the reset of one unit of the library iLibrary ("platform", "core",
// "data", "toolkit", "addresses", ...). Returns true, so that a unit can keep
// the result in a constant at static initialisation.
bool AddGlobalsReset(const char* iLibrary, TGlobalsReset iReset, TResetKind iKind = TResetKind::Values);

// Runs the resets that the units of iLibrary added: those that free objects
// first, then the others, each in the order they came.
void ResetGlobalsOf(const char* iLibrary);

// Runs every reset added: first those that free objects, then the others,
// library by library in the order the libraries came (a lower library is
// loaded, and adds its resets, before a higher one).
void ResetAllGlobals();

// The globals of this library, and of its units.
void ResetPlatformGlobals();
void ResetFormsGlobals(); // LastDialogResult
void ResetLibraryTextsGlobals(); // the texts shown for the library texts
void ResetSecretStoreGlobals(); // SecretStore::NoticeAfterMs

// The start values of a unit's globals, copied when the object is made.
// Define the object after the globals in the same unit: C++ initialises the
// definitions of one unit in order, so it sees them as defined.
class TStartValues {
public:
    template <class... T> explicit TStartValues(T&... iGlobals) { (Keep(iGlobals), ...); }
    TStartValues(const TStartValues&) = delete;
    TStartValues& operator=(const TStartValues&) = delete;

    // Puts every global back to its start value.
    void Restore() const
    {
        for (const auto& restore : m_restore)
            restore();
    }

private:
    template <class T> void Keep(T& iGlobal)
    {
        m_restore.emplace_back([&iGlobal, start = T(iGlobal)] { iGlobal = start; });
    }
    std::vector<std::function<void()>> m_restore;
};

} // namespace kc::platform
