#pragma once
// The ICU library of the embedded engine.
//
// Firebird 3 looks for the ICU library of its character conversions by
// trying library names of versions one after the other (libicuuc.so.5,
// .5_2, .52, then 4.19 down to 4.0, 5.19 ... up to the installed one), each
// a load through the dynamic loader's whole search path: on Debian 12 (ICU
// 72) some 160 names loaded twice, 1 900 failed file opens and, per failed
// load, the loader's cache mapped and unmapped, at the first attach of every
// process: 0.3 to 0.6 s on a virtual machine, with the loader's lock held
// against the windows' own loading. That search is compiled into the engine:
// neither firebird.conf, nor fbintl.conf (its icu_versions choose the ICU of
// the collations only), nor the environment steers it. The process already
// runs with the system's ICU (Qt links it), so the program answers the
// search itself: a load of the engine's two ICU libraries (libicuuc,
// libicui18n) of another version fails at once, without looking for a file;
// the engine goes on to the installed version, which the loader finds among
// the libraries it holds. Every other load passes on unchanged.
#include <QString>
#include <QtGlobal>

namespace IBClient {

struct TIcuLookups {
    // Loads of another version's ICU library answered without a search.
    quint64 Refused = 0;
    // Loads of an ICU library that went to the loader and failed (each a
    // search of every folder of the loader's path).
    quint64 Failed = 0;
    // Loads of an ICU library made by the loader.
    quint64 Made = 0;
};
TIcuLookups IcuLookups();

// The version suffix of the ICU library the process runs with ("72" of
// libicuuc.so.72); empty when none is loaded (then no load is answered).
QString ProcessIcuVersion();

} // namespace IBClient
