// The interface carries the signals and the maker of the program's control.
#include "platform/browser/HTMLBrowser.h"

namespace {
THTMLBrowserMaker g_maker = nullptr;
}

void SetHTMLBrowserMaker(THTMLBrowserMaker maker) { g_maker = maker; }

THTMLBrowser* CreateHTMLBrowser(QWidget* parent) { return g_maker ? g_maker(parent) : nullptr; }
