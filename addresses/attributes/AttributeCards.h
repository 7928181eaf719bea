#pragma once
// The statements of the card list and the card designer, without windows:
// a new card with its defaults, the card row the designer reads and writes,
// a new library picture, the fields an object of a kind may be bound to, and
// the default size of a newly placed object.
#include <QList>
#include <QSize>
#include <QString>

class IBTable;
class IBTransaction;
class TDataSet;
enum class ObjectType;

namespace Attributes {

// The card row as the designer keeps it.
struct TCardState {
    QString FORTXT;
    int FORHIG = 300;
    int FORWID = 500;
    int FORCOL = 0;
    bool ISACTI = true;
    bool GRACTI = true;
    bool operator==(const TCardState&) const = default;
};

// A new card of the kind in the card table (its row current afterwards):
// 500 wide, 300 high, the button face colour, grid alignment on, active; its
// number from the procedure P_AT00003N. Posted and committed; returns FORNUM.
int AddAttributeCard(IBTable* iForms, int iMANDAT, const QString& iREFTYP, const QString& iFORTXT);

// The current card row; defaults for null columns.
TCardState ReadCardState(const TDataSet* iForms);
// Writes the state into the current card row, posted and committed.
void WriteCardState(IBTable* iForms, const TCardState& iState);

// A new picture of the tenant in the picture table: the next number, the
// description "Bild <number>" (translated format), no picture; posted,
// committed, the table re-read and on the new row. Returns PICNUM.
int AddLibraryPicture(IBTable* iPict, int iMANDAT);

// A picture of the library: number and description.
struct TPictureChoice {
    int PICNUM = -1;
    QString PICTXT;
};
// The pictures of the tenant, by description.
QList<TPictureChoice> LibraryPictures(IBTransaction* iTransaction, int iMANDAT);

// A field an input can be bound to.
struct TFieldChoice {
    QString FLDNAM;
    QString FLDTXT;
    QString FLDGRP;
};
// The condition on FLDTYP for the fields an object of the kind may show
// ("and A.FLDTYP in ('Text','Decimal')"); empty for labels, lines, pictures.
QString FieldCondition(ObjectType iType);
// The fields of the tenant and kind that the object may be bound to, by
// description; none for labels, lines and pictures.
QList<TFieldChoice> FieldsForObject(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP,
                                    ObjectType iType);

// Width and height of a newly placed object of the kind.
QSize DefaultObjectSize(ObjectType iType);

} // namespace Attributes
