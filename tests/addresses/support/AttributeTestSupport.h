#pragma once
// Shared by the attribute tests: the address database with the attribute
// data module and runtime as the program makes them, and short ways to
// define fields and items.
#include "addresses/support/AddressTestSupport.h"

#include "addresses/attributes/AttributeFields.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "addresses/attributes/Global_Attribute.h"

namespace KcTest {

struct AttributeDb : AddressDb {
    AttributeDb()
    {
        DB_InterbaseAttribute_Form = new TDB_InterbaseAttribute_Form();
        Global_Attribute_Form = new TGlobal_Attribute_Form();
    }
    ~AttributeDb()
    {
        delete Global_Attribute_Form;
        delete DB_InterbaseAttribute_Form;
    }
    // A field of the kind; its IDENTI.
    int Field(const QString& iREFTYP, const QString& iFLDTYP, const QString& iFLDTXT, QString* oColumn = nullptr)
    {
        int identi = 0;
        const QString column =
            Attributes::AddAttributeField(Transaction(), CurrentMANDAT, iREFTYP, iFLDTYP, iFLDTXT, QString(), &identi);
        if (oColumn)
            *oColumn = column;
        return column.isEmpty() ? -1 : identi;
    }
    // Items of the field iParent (column iColumn); their IDENTIs.
    QList<int> Items(const QString& iREFTYP, const QString& iColumn, int iParent, const QStringList& iTexts)
    {
        QList<int> numbers;
        for (const QString& text : iTexts)
            numbers << Attributes::AddAttributeItem(Transaction(), CurrentMANDAT, iREFTYP, iColumn, iParent, text);
        return numbers;
    }
};

} // namespace KcTest
