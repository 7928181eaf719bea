/*
 * Holds one hook for the whole process; setting it to null lets texts pass unchanged again.
 */
#include "platform/state/Translate.h"

namespace {
TranslateHook g_hook = nullptr;
}

void SetPlatformTranslateHook(TranslateHook hook) { g_hook = hook; }

QString PlatformTr(const QString& text) { return g_hook ? g_hook(text) : text; }
