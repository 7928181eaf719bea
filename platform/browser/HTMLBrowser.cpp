// The interface has no code of its own; this unit carries its signals.
#include "platform/browser/HTMLBrowser.h"
