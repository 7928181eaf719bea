#pragma once
// The statements of the contact windows without a window: the number of a
// new contact, the references a contact may have, the topics and results a
// reference offers (the tenant's code tables, or a campaign's result
// template), the address a contact's mail goes to, the select of the contact
// list and the procedures of the result templates. Values go in as
// parameters; the list's select is built from numbers and the filter items'
// own fragments only.
#include <QList>
#include <QString>
#include <QVariant>

class IBTransaction;

// The kinds of record a contact belongs to.
namespace ContactKind {
inline const QString General = QStringLiteral("ALL");
inline const QString Campaign = QStringLiteral("KAM");
inline const QString Project = QStringLiteral("PRJ");
} // namespace ContactKind

// "KAM-0000000012": the kind, "-" and the number with leading zeros to ten
// digits; the key by which the reference box stores its choice.
QString ContactReferenceKey(const QString& iREFTYP, int iREFNUM);

// One row of a contact's reference list.
struct TContactReference {
    QString REFTYP;
    int REFNUM = 0;
    QString REFTXT;
    QString REFKEY() const { return ContactReferenceKey(REFTYP, REFNUM); }
};

// The references a new contact may get: "Allgemeiner Kontakt", then every
// active campaign ("Kampagne: " and its text) and every active project
// ("Projekt: " and its text) of the tenant, sorted by REFKEY.
QList<TContactReference> NewContactReferences(IBTransaction* iTransaction, int iMANDAT);
// The one reference of an existing contact (its campaign or project read
// whether active or not, with an empty name when it is gone); none for a
// kind other than the three.
QList<TContactReference> ExistingContactReferences(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP,
                                                   int iREFNUM);

// One entry of a code box: the value (null for "Keine Antwort"), its text
// and the picture of its assessment (-1 none).
struct TContactCode {
    QVariant Value;
    QString Text;
    int Picture = -1;
};

// The topics a reference offers, by text: a campaign's template topics, the
// tenant's topic table for a general or project contact, none for others.
QList<TContactCode> ContactTopics(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iREFNUM);
// The results a reference offers under a topic, by text, with their
// assessment as picture: a campaign's template results under the topic
// (none without a topic), every result of the tenant for the other kinds.
QList<TContactCode> ContactResults(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iREFNUM,
                                   const QVariant& iERGTHE);

// The ways of the tenant by text, with their symbol as picture.
QList<TContactCode> ContactWays(IBTransaction* iTransaction, int iMANDAT);

// A free contact number of the tenant (P_KT00001N).
int NextContactNumber(IBTransaction* iTransaction, int iMANDAT);
// Removes a contact and commits retaining.
void DeleteContactRow(IBTransaction* iTransaction, int iMANDAT, int iKONNUM);
// Whether appointments or to-dos refer to the contact.
bool ContactHasDatesOrToDos(IBTransaction* iTransaction, int iMANDAT, int iKONNUM);

// "Termine" with " (3)" behind when the count is above 0 (translated).
QString ContactButtonCaption(const QString& iCaption, int iCount);
// "3x" for a count of 1 or more, else empty.
QString ContactCountText(const QVariant& iCount);
// The word of a contact's kind: "Allgemein", "Marketing", "Projekt";
// empty for others.
QString ContactReferenceWord(const QString& iREFTYP);

// The address a contact's mail goes to, as the user may see it: not Found
// when the address is not there or is another user's private one.
struct TContactMailAddress {
    bool Found = false;
    QString EMAADR, VORNAM, NACNAM;
};
TContactMailAddress ContactMailAddress(IBTransaction* iTransaction, int iMANDAT, int iADRNUM,
                                       const QString& iPrivateFilter);

// The contact list: the select of the tenant's contacts joined with their
// addresses, the filter fragments (for table alias A) in between.
QString ContactListSelect(int iMANDAT, const QString& iFilterFragments);

// The filter of a template's nodes in T_KT00010.
QString ResultTemplateFilter(const QString& iMANDATFilter, const QString& iREFTYP, int iREFNUM);
// Inserts a node of a template (P_KT00010A): a topic with result and parent
// -1, a result under its topic node; the new node's number, committed
// retaining, or -1 when the template holds the node already.
int InsertResultTemplateNode(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iREFNUM,
                             int iERGTHE, int iERGEBN, int iERGPAR);
// The active campaigns of the tenant :M other than the campaign :K
// (KAMNUM, KAMTXT), whose templates can be copied into that one's.
QString OtherActiveCampaignsSelect();
// Copies the template of record iSRCNUM into that of iDESNUM (P_KT00010B)
// and commits retaining.
void CopyResultTemplate(IBTransaction* iTransaction, int iMANDAT, const QString& iREFTYP, int iSRCNUM, int iDESNUM);
