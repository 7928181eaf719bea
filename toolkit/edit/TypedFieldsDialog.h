#pragma once
// The base of the small editors whose typed fields each store their value
// as they are left (the project's product line and member editors):
// - "OK" and F8 let the field being typed store its value, then close; a
//   text a field refuses keeps the window open with what was typed, told
//   again (EditorTyping.h).
// - The close box stores as "OK" does; once a refused text was told, it
//   leaves without telling it again or storing it.
// - Escape leaves without storing the field being typed (the fields left
//   before are stored); at a quit that field is stored as "OK" stores it.
// - Enter goes on to the next field (EditorTyping.h).
#include "platform/forms/Forms.h"

#include <QList>

class QLineEdit;

class TTypedFieldsDialog : public TDialogForm {
    Q_OBJECT
public:
    explicit TTypedFieldsDialog(QWidget* parent = nullptr);

    void OKClick();

protected:
    // The fields typed into, each storing its text when editing finishes.
    virtual QList<QLineEdit*> TypedFields() const = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The field being typed and the fields that hold a refused text hand
    // their texts over as they do when they are left; false when one is
    // refused.
    bool HandOverTyped();
};
