#pragma once
// The web browser control as the windows see it: one HTML document that is
// shown (received mail, stored pages) or edited in design mode (signatures,
// mail texts). The control itself (Qt WebEngine) lives in a library of its
// own, platform/webengine, so that only the windows that make a browser load
// it; the routines that load and read HTML text work on this interface.
//
// The engine answers asynchronously; these calls wait for its answer on a
// local event loop that takes no user input, at most TimeoutMs, and throw a
// std::runtime_error with a German message when it does not answer.
//
// Shown content runs no scripts and loads nothing from outside: only the
// program's own calls touch the document (in a world of their own), and a
// request for anything but the document itself and data: addresses is
// refused, unless the user inserted that address in the editor.
#include <QUrl>
#include <QVariant>
#include <QWidget>

class QPrinter;

class THTMLBrowser : public QWidget {
    Q_OBJECT
public:
    explicit THTMLBrowser(QWidget* parent = nullptr) : QWidget(parent) {}

    // How long a call waits for the engine.
    int TimeoutMs = 15000;

    // Stops loading.
    virtual void Stop() = 0;
    // Waits while the browser is loading.
    virtual void WaitWhileBusy() = 0;
    virtual bool Busy() const = 0;
    // Opens "about:blank" and waits for it: an empty document, not in design
    // mode.
    virtual void NavigateBlank() = 0;
    // Whether a document is there (after the first navigation).
    virtual bool HasDocument() const = 0;
    // The document's design mode ("on": editable like a text).
    virtual bool DesignMode() = 0;
    virtual void SetDesignMode(bool iOn) = 0;
    // Clears the document, writes the text into it and closes it.
    virtual void WriteDocument(const QString& iHTML) = 0;
    // The HTML inside the body, and inside the root element (the content
    // between the outer html tags); empty without a document.
    virtual QString BodyInnerHTML() = 0;
    virtual QString RootInnerHTML() = 0;
    // Runs an editing command of the document; false when the document
    // refuses it. "Cut", "Copy" and "Paste" do what the keys do (the
    // document takes the focus).
    virtual bool ExecCommand(const QString& iCommand, bool iShowUI, const QString& iValue) = 0;
    // The same with a number as value (the editor's commands pass 0).
    virtual bool ExecCommand(const QString& iCommand, bool iShowUI, int iValue) = 0;
    // Runs the program's own script on the document and returns its value.
    virtual QVariant RunScript(const QString& iScript) = 0;
    // Prints the document on the printer and waits until it is done.
    virtual bool PrintOn(QPrinter* iPrinter) = 0;
    // Lets the document load this address (an image or link the user
    // inserted in the editor).
    virtual void AllowAddress(const QUrl& iUrl) = 0;

signals:
    // A link was clicked in a shown document; the browser does not follow it.
    void LinkClicked(const QUrl& url);
};

// The OpenGL context that the web engine draws in, shared with the
// windows'. Qt makes it with the application object when asked beforehand
// (Qt::AA_ShareOpenGLContexts), which loads the OpenGL drivers at every
// start: a fifth of the time to the first window and as much memory again
// as the rest of the start. PrepareHTMLBrowserContext, called before the
// application object exists, asks for the shared context and puts one in
// place that is not made yet (Qt then makes none); MakeHTMLBrowserContext,
// which the browser control calls first, makes it when the first control is
// made. Without the preparation the engine makes a context itself, as far
// as it still can (a test that links it).
void PrepareHTMLBrowserContext();
void MakeHTMLBrowserContext();

// The browser control of the windows. The engine is big (its library alone
// doubles the memory of the program and the time it takes to start), so no
// window links it: the first control made loads the module that holds it
// (kc_webview, beside the program, in its lib/ folder or in the build
// folder) and every later one comes from there. A maker installed instead
// (a test's) makes them without the module. Null when the module cannot be
// loaded.
using THTMLBrowserMaker = THTMLBrowser* (*)(QWidget* parent);
void SetHTMLBrowserMaker(THTMLBrowserMaker maker);
THTMLBrowser* CreateHTMLBrowser(QWidget* parent);
// The same for a window that cannot do without it: a module that cannot be
// loaded throws std::runtime_error with a German message.
THTMLBrowser* RequireHTMLBrowser(QWidget* parent);
// The name of the function the module exports: THTMLBrowserMaker.
#define KC_WEBVIEW_MAKER "kc_MakeWebBrowser"
