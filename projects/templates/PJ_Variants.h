#pragma once
// The templates of a project's work breakdown, without a window: finding a
// template by its name (any case), the next free number, saving a project
// as a template (P_PJ00011A) and adding a template to a project with its
// dates moved (P_PJ00011B), and the shift that lands the template's latest
// operation due date on a chosen project date.
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class IBTransaction;

namespace kc::projects {

// The date that stands for "the template has no operation due date".
QDate VariantNullDate();

struct TVariantName {
    int PRJVAR = -1;
    QString PRVTXT; // as stored
};
// The tenant's template of that name, compared without regard to case.
std::optional<TVariantName> FindVariant(IBTransaction* iTr, int iMANDAT, const QString& iName);
// The next free template number (P_PJ00010N).
int NextVariantNumber(IBTransaction* iTr, int iMANDAT);
// The name as saved: trimmed and cut to 50 characters.
QString VariantNameOf(const QString& iTyped);
// Saves the project as template iPRJVAR named iName and commits.
void SaveVariant(IBTransaction* iTr, int iMANDAT, int iPRJNUM, int iPRJVAR, const QString& iName);
// The project's tables a loaded template is written into: who may not
// insert into them may not load one.
QStringList VariantLoadTables();
// Adds the template to the project with every date moved by iOffset days
// and commits.
void LoadVariant(IBTransaction* iTr, int iMANDAT, int iPRJNUM, int iPRJVAR, int iOffset);

// The template's latest operation due date; VariantNullDate() without one.
QDate ReadVariantDueDate(IBTransaction* iTr, int iMANDAT, int iPRJVAR);
// The whole days from the template's date to the project date (negative
// when the project date is earlier); 0 when the template has no due date or
// the project date is not a valid date.
int VariantOffset(const QDate& iVARDAT, const QDate& iProjectDate);

} // namespace kc::projects
