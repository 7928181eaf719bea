// The module the program loads when it makes its first browser control
// (platform/browser/HTMLBrowser.h): the control on Qt WebEngine.
#include "platform/webengine/WebBrowser.h"

extern "C" Q_DECL_EXPORT THTMLBrowser* kc_MakeWebBrowser(QWidget* parent)
{
    return new TWebBrowser(parent);
}
