#pragma once
// The HTML editor (list and record toolkit): opened modally by the user
// editor for the HTML signature and by the mail composer for HTML mails.
#include <QString>
#include <memory>

class HTMLEditorService {
public:
    virtual ~HTMLEditorService() = default;
    // Edits the HTML text, the editor's font and size lists preset with
    // iFont and iSize when they are items of them. True, and the confirmed
    // text in oEntered, after "OK"; LastDialogResult tells the same.
    virtual bool EditHTML(const QString& iHTML, bool iDoEdit, const QString& iFont, const QString& iSize,
                          QString& oEntered) = 0;
};

namespace Services {
HTMLEditorService& HTMLEditor();
std::unique_ptr<HTMLEditorService> Install(std::unique_ptr<HTMLEditorService> service);
}
