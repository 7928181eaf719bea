#pragma once
// The rules of a project's product lines, without a window: the search of
// the product picker over the active products of the catalogue, adding the
// chosen products to the project (none twice) and the message that tells
// how many were present already.
#include <QList>
#include <QString>

class IBTransaction;
class IBTable;

namespace kc::projects {

// Sets the catalogue table's condition: the tenant's active products whose
// text or number contains iText (any case); all active products for an
// empty text. The text reaches SQL as a parameter.
void SetProductSearch(IBTable* iCatalogue, const QString& iMANDATFilter, const QString& iText);

struct TProductAddCount {
    int Added = 0;
    int Processed = 0;
};
// Adds a line of each product the project does not have yet, in the order
// given, each committed at once.
TProductAddCount AddProjectProducts(IBTransaction* iTr, int iMANDAT, int iPRJNUM, const QList<int>& iARTNUMs);
// Empty when every product was added; else the two lines "<n> Produkt(e)
// eingefügt." and "<m> Produkt(e) bereits vorhanden." (translated).
QString ProductAddMessage(const TProductAddCount& iCount);

// "Projekt: <project>" with a project text, else "Artikel".
QString ProductListCaption(const QString& iProject);

} // namespace kc::projects
