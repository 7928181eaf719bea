#include "toolkit/edit/Global_Find.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "platform/registry/Registry.h"
#include "core/language/Translation.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/SqlText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>

TGlobal_Find_Form* Global_Find_Form = nullptr;

const QString TGlobal_Find_Form::AllFields = QStringLiteral("<<all>>");

void ShowFindDialog(TDataSet* iDataSet, const QStringList& iFields, const QString& iDefault, QWidget* iParent)
{
    RunDialog(Global_Find_Form, iParent, [&](TGlobal_Find_Form& f) { f.LoadFields(iDataSet, iFields, iDefault); });
}

namespace {

const QString LastText = QStringLiteral("LastText");
const QString LastField = QStringLiteral("LastField");
const QString LastWordsOnly = QStringLiteral("LastWordsOnly");

QString Blanked(const QString& text) { return QLatin1Char(' ') + text + QLatin1Char(' '); }

// The text of the current record that a search looks at: the field's value,
// or every field's value with a blank on either side; lower case.
QString RecordText(const TDataSet* ds, const QString& field)
{
    if (field != TGlobal_Find_Form::AllFields)
        return ds->FieldByName(field)->AsString().toLower();
    QString text;
    for (const TField* f : ds->Fields())
        text += Blanked(f->AsString().toLower());
    return text;
}

bool RecordMatches(const TDataSet* ds, const QString& field, const QString& searched, bool wordsOnly)
{
    if (searched.isEmpty())
        return false;
    const QString text = RecordText(ds, field);
    return wordsOnly ? Blanked(text).contains(Blanked(searched)) : text.contains(searched);
}

const QString FindParam = QStringLiteral("KC_FIND");

// A text sought in a condition: its own type, not the compared column's (a
// text longer than the column would not fit).
QString FindValue(const QString& param) { return QStringLiteral("cast(:") + param + QStringLiteral(" as varchar(8191))"); }

// A calculated text (a name layout, an address on one line) is made of
// data fields and separators: every word of a text found in it stands in
// one of the data fields. More words than this are left to the walk over
// the rows.
constexpr int MaxCandidateWords = 16;

// The conditions under which one of the data fields can show the text
// (lower case): a text column contains it; a number shown as it is holds
// it among its digits; a date, a time, an amount or a formatted number can
// only show digits and separators; a yes/no or picture field shows its two
// texts. None for a field that cannot show it.
QStringList MayShow(const QList<const TField*>& fields, const QString& text, const QString& param)
{
    static const QRegularExpression numeric(QStringLiteral("^[0-9.,:+\\- ]*$"));
    static const QRegularExpression integer(QStringLiteral("^[0-9\\-]*$"));
    const bool numericText = numeric.match(text).hasMatch();
    const bool integerText = integer.match(text).hasMatch();
    QStringList parts;
    for (const TField* f : fields) {
        const QString column = IBIdentifier(f->FieldName);
        switch (f->DataType) {
        case TFieldType::ftString:
        case TFieldType::ftFixedChar:
        case TFieldType::ftMemo:
            parts << column + QStringLiteral(" containing ") + FindValue(param);
            break;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
            if (f->DisplayFormat.isEmpty() && integerText)
                parts << QStringLiteral("cast(") + column + QStringLiteral(" as varchar(24)) containing ")
                             + FindValue(param);
            else if (!f->DisplayFormat.isEmpty() && numericText)
                parts << column + QStringLiteral(" is not null");
            break;
        case TFieldType::ftBoolean:
        case TFieldType::ftBlob:
        case TFieldType::ftUnknown:
            if (f->DisplayTextOf(true).toLower().contains(text) || f->DisplayTextOf(false).toLower().contains(text))
                parts << column + QStringLiteral(" is not null");
            break;
        default:
            if (numericText)
                parts << column + QStringLiteral(" is not null");
            break;
        }
    }
    return parts;
}

} // namespace

QString FindCandidateCondition(const TDataSet* ds, const QString& field, const QString& searched, QVariantMap* params,
                               bool* narrowed)
{
    *narrowed = false;
    if (searched.size() > 8191)
        return {};
    QList<const TField*> fields;
    bool calculated = false;
    if (field == TGlobal_Find_Form::AllFields) {
        for (const TField* f : ds->Fields()) {
            if (f->FieldKind == TFieldKind::fkData)
                fields << f;
            else
                calculated = true;
        }
    } else {
        const TField* f = ds->FindField(field);
        if (!f || f->FieldKind != TFieldKind::fkData)
            return {};
        fields << f;
    }
    QStringList parts;
    try {
        if (!calculated) {
            params->insert(FindParam, searched);
            parts = MayShow(fields, searched, FindParam);
        } else {
            // Every word of the text stands in some data field. A row where
            // a data field shows the whole text has each of its words there
            // too: the words alone name the rows (one statement over the
            // columns, as the text in one of them would).
            static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
            const QStringList words = searched.split(separators, Qt::SkipEmptyParts);
            if (words.isEmpty() || words.size() > MaxCandidateWords)
                return {};
            QStringList all;
            for (int i = 0; i < words.size(); ++i) {
                const QString name = FindParam + QLatin1Char('_') + QString::number(i);
                const QStringList any = MayShow(fields, words[i], name);
                if (any.isEmpty()) {
                    // A word no data field can show: no row holds the text.
                    *narrowed = true;
                    return {};
                }
                params->insert(name, words[i]);
                all << QLatin1Char('(') + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
            }
            parts << all.join(QStringLiteral(" and "));
        }
    } catch (const EIBError&) {
        return {};
    }
    *narrowed = true;
    return parts.join(QStringLiteral(" or "));
}

TGlobal_Find_Form::TGlobal_Find_Form(QWidget* parent) : TDialogBase(parent)
{
    setObjectName(QStringLiteral("Global_Find_Form"));
    setWindowTitle(QStringLiteral("Suchen"));
    EditFind = new QLineEdit(this);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    ComboFindIn = new QComboBox(this);
    ComboFindIn->setObjectName(QStringLiteral("ComboFindIn"));
    ComboFindIn->setEditable(false);
    CheckWordsOnly = new QCheckBox(QStringLiteral("Ganze Wörter"), this);
    CheckWordsOnly->setObjectName(QStringLiteral("CheckWordsOnly"));
    ButtonFind = new QPushButton(QStringLiteral("Suchen"), this);
    ButtonFind->setObjectName(QStringLiteral("ButtonFind"));
    ButtonFindNext = new QPushButton(QStringLiteral("Weitersuchen"), this);
    ButtonFindNext->setObjectName(QStringLiteral("ButtonFindNext"));
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    for (QPushButton* b : {ButtonFind, ButtonFindNext, ButtonCancel})
        b->setAutoDefault(false);
    connect(ButtonFind, &QPushButton::clicked, this, Guarded([this] { Search(true); }));
    connect(ButtonFindNext, &QPushButton::clicked, this, Guarded([this] { Search(false); }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    dxMemData = new TMemTable(this);
    dxMemData->setObjectName(QStringLiteral("dxMemData"));
    dxMemData->AddField(QStringLiteral("Field"), TFieldType::ftString, 100);
    dxMemData->AddField(QStringLiteral("Caption"), TFieldType::ftString, 100);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Suchen nach"), this), 0, 0);
    grid->addWidget(EditFind, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Suchen in"), this), 1, 0);
    grid->addWidget(ComboFindIn, 1, 1);
    grid->addWidget(CheckWordsOnly, 2, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(ButtonFind);
    buttons->addWidget(ButtonFindNext);
    buttons->addWidget(ButtonCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    resize(420, 150);

    TGlobal_Layout_Form::ReadFormSize(this, false);
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

TGlobal_Find_Form::~TGlobal_Find_Form()
{
    if (Global_Find_Form == this)
        Global_Find_Form = nullptr;
}

QString TGlobal_Find_Form::SettingsSection(const TDataSet* iDataSet)
{
    const QString name = iDataSet->objectName().isEmpty() ? iDataSet->Name : iDataSet->objectName();
    return QStringLiteral("Find\\") + name;
}

void TGlobal_Find_Form::LoadFields(TDataSet* iDataSet, const QStringList& iFields, const QString& iDefault)
{
    iActiveDataSet = iDataSet;
    QString text, field;
    bool wordsOnly = false;
    {
        auto reg = OpenRegistry();
        const QString section = SettingsSection(iDataSet);
        text = ReadRegString(*reg, section, LastText);
        field = ReadRegString(*reg, section, LastField);
        wordsOnly = ReadRegBool(*reg, section, LastWordsOnly, false);
    }
    dxMemData->Close();
    dxMemData->Open();
    ComboFindIn->clear();
    EditFind->clear();
    for (const QString& name : iFields) {
        const TField* f = name == AllFields ? nullptr : iDataSet->FindField(name);
        if (name != AllFields && !f)
            continue;
        const QString caption = TranslateText(name == AllFields ? QStringLiteral("Alle Felder") : f->DisplayName());
        dxMemData->Append();
        dxMemData->FieldByName(QStringLiteral("Field"))->SetAsString(name);
        dxMemData->FieldByName(QStringLiteral("Caption"))->SetAsString(caption);
        dxMemData->Post();
        ComboFindIn->addItem(caption, name);
        if (name == field) {
            ComboFindIn->setCurrentIndex(ComboFindIn->count() - 1);
            EditFind->setText(text);
            CheckWordsOnly->setChecked(wordsOnly);
        }
    }
    if (field.isEmpty() || ComboFindIn->findData(field) < 0)
        ComboFindIn->setCurrentIndex(ComboFindIn->findData(iDefault));
}

QString TGlobal_Find_Form::ChosenField() const
{
    const QString caption = ComboFindIn->currentText();
    if (caption.isEmpty() || !dxMemData->Active())
        return {};
    const TField* captionField = dxMemData->FieldByName(QStringLiteral("Caption"));
    const TField* nameField = dxMemData->FieldByName(QStringLiteral("Field"));
    for (int r = 0; r < dxMemData->RecordCount(); ++r)
        if (dxMemData->RowValue(r, captionField->Index()).toString() == caption)
            return dxMemData->RowValue(r, nameField->Index()).toString();
    return {};
}

void TGlobal_Find_Form::Search(bool fromStart)
{
    const QString field = ChosenField();
    TDataSet* ds = iActiveDataSet;
    if (field.isNull() || !ds || !ds->Active())
        return;
    // Where the dataset goes back to without a match: its place in the
    // source (in grid mode the search may move the window of rows held).
    const int remembered = ds->RecNo() - 1;
    bool found = false;
    bool stopped = false;
    {
        // The views hear of the search once, at its end.
        struct ControlsOff {
            TDataSet* ds;
            explicit ControlsOff(TDataSet* d) : ds(d) { ds->DisableControls(); }
            ~ControlsOff() { ds->EnableControls(); }
        } off(ds);
        try {
            // Longer than a moment, the search shows the progress window,
            // whose "Abbrechen" stops it.
            IBLongWork work(ds, IBLongWork::ShownWhenLong);
            found = FindMatch(field, fromStart);
        } catch (const EIBError& e) {
            if (!IBIsCancelled(e))
                throw;
            stopped = true;
        }
        if (!found && remembered >= 0 && ds->Active() && ds->RecNo() - 1 != remembered) {
            try {
                IBLongWork back(ds, IBLongWork::ShownWhenLong);
                ds->GoToSourceRow(remembered);
            } catch (const EIBError& e) {
                // Stopped again: the dataset stays where the search left it.
                if (!IBIsCancelled(e))
                    throw;
            }
        }
    }
    if (stopped) {
        ShowMessage(TranslateText(QStringLiteral("Die Suche wurde abgebrochen.")));
        return;
    }
    ShowResult(found);
}

bool TGlobal_Find_Form::FindMatch(const QString& field, bool fromStart)
{
    TDataSet* ds = iActiveDataSet;
    const QString searched = EditFind->text().toLower();
    const bool wordsOnly = CheckWordsOnly->isChecked();
    // In grid mode the database names the rows that may match.
    bool narrowed = false;
    QVariantMap params;
    const QString candidates = ds->WindowSize() > 0 && !searched.isEmpty()
                                   ? FindCandidateCondition(ds, field, searched, &params, &narrowed)
                                   : QString();
    if (narrowed) {
        int from = fromStart ? 0 : ds->RecNo();
        while (!candidates.isEmpty()) {
            const int position = ds->SourceRowOf(candidates, params, from);
            if (position == -2)
                break; // a source that cannot tell: the rows are walked
            if (position < 0 || !ds->GoToSourceRow(position))
                return false;
            if (RecordMatches(ds, field, searched, wordsOnly))
                return true;
            from = position + 1;
        }
        if (candidates.isEmpty())
            return false;
    }
    // Row by row.
    bool more;
    if (fromStart) {
        ds->First();
        more = !ds->IsEmpty();
    } else {
        ds->Next();
        more = !ds->Eof();
    }
    while (more) {
        if (RecordMatches(ds, field, searched, wordsOnly))
            return true;
        ds->Next();
        more = !ds->Eof();
    }
    return false;
}

void TGlobal_Find_Form::ShowResult(bool found)
{
    if (found) {
        // The views of the dataset heard of the search as a new reading of
        // its rows; they are told of the row found as of any move, so that
        // they focus it and scroll it into sight.
        if (TDataSet* ds = iActiveDataSet; ds && ds->Active() && ds->CurrentRow() >= 0)
            emit ds->currentChanged(ds->CurrentRow());
        if (ButtonFindNext->isVisible())
            ButtonFindNext->setFocus();
        return;
    }
    ShowMessage(TranslateFormat(QStringLiteral("Suchbegriff \"%s\" nicht gefunden."), {EditFind->text()}));
}

void TGlobal_Find_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == EditFind || focusWidget() == ComboFindIn) {
            ButtonFind->click();
            return;
        }
        break;
    case Qt::Key_Escape:
    case Qt::Key_F8:
        ButtonCancel->click();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void TGlobal_Find_Form::done(int result)
{
    TGlobal_Layout_Form::WriteFormSize(this, false);
    const QString field = ChosenField();
    if (!field.isNull() && iActiveDataSet) {
        auto reg = OpenRegistry();
        const QString section = SettingsSection(iActiveDataSet);
        WriteRegString(*reg, section, LastText, EditFind->text());
        WriteRegString(*reg, section, LastField, field);
        WriteRegBool(*reg, section, LastWordsOnly, CheckWordsOnly->isChecked());
        CloseRegistry(*reg);
    }
    dxMemData->Close();
    QDialog::done(result);
}
