#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "platform/forms/DateTyping.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeView>

#include <type_traits>

namespace {

// A picture in a label marked "FitPicture" never grows its window: the
// label takes the room its layout gives it and shows the picture scaled down into it, keeping
// its proportions, again whenever the label's size changes.
class PictureFitter : public QObject {
public:
    explicit PictureFitter(QLabel* label) : QObject(label), m_label(label)
    {
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        label->installEventFilter(this);
    }
    void Show(const QPixmap& picture)
    {
        m_picture = picture;
        Fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Resize && !m_picture.isNull())
            Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void Fit()
    {
        if (m_picture.isNull()) {
            m_label->clear();
            return;
        }
        const QSize room = m_label->contentsRect().size();
        const bool fits = m_picture.width() <= room.width() && m_picture.height() <= room.height();
        m_label->setPixmap(fits || room.isEmpty() ? m_picture
                                                  : m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QLabel* m_label;
    QPixmap m_picture;
};

PictureFitter* FitterOf(QLabel* label)
{
    for (QObject* child : label->children())
        if (auto* fitter = dynamic_cast<PictureFitter*>(child))
            return fitter;
    return new PictureFitter(label);
}

// The caption the window shows for an editor: the label whose buddy it
// is, its label in a form layout, the window's label named after it
// ("LabelERLPZT" beside "EditERLPZT"), or a check box's own text; without
// the accelerator mark and a closing colon. Empty when it has none.
QString EditorCaption(const QWidget* editor)
{
    const auto clean = [](QString text) {
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text.trimmed();
    };
    const QWidget* window = editor->window();
    for (const QLabel* label : window->findChildren<const QLabel*>())
        if (label->buddy() == editor && !label->text().trimmed().isEmpty())
            return clean(label->text());
    for (const QFormLayout* form : window->findChildren<const QFormLayout*>())
        if (const auto* label = qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(editor))))
            if (!label->text().trimmed().isEmpty())
                return clean(label->text());
    QString name = editor->objectName();
    for (const char* prefix : {"Edit", "Check"})
        if (name.startsWith(QLatin1String(prefix))) {
            name = name.mid(int(qstrlen(prefix)));
            break;
        }
    if (!name.isEmpty())
        if (const auto* label = window->findChild<const QLabel*>(QStringLiteral("Label") + name))
            if (!label->text().trimmed().isEmpty())
                return clean(label->text());
    if (const auto* check = qobject_cast<const QCheckBox*>(editor))
        return clean(check->text());
    return {};
}

const QString kLinkName = QStringLiteral("kc_binding_link");

// The connections of a binding to its editor and datasets live on this child
// object: replacing it drops them all at once (the dataset of a data source
// may change). It also watches the editor for the end of editing.
class TBindingLink : public QObject {
public:
    explicit TBindingLink(QObject* parent) : QObject(parent) { setObjectName(kLinkName); }
    // Writes what a text editor holds and has not written yet.
    std::function<void()> HandOver;
    // Shows the field again when the focus comes or goes (a number is
    // edited in its edit format and shown in its display format).
    std::function<void()> Reshow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && HandOver)
            RunGuarded(HandOver); // a value the field refuses is said, and the editor shows the field again
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && Reshow)
            RunGuarded(Reshow);
        return QObject::eventFilter(watched, event);
    }
};

// Text edits are written when they lose the focus after a change.
template <class TextEdit>
void WriteOnFocusLoss(TextEdit* editor, TBindingLink* link, const std::function<void(const QVariant&)>& write)
{
    link->HandOver = [editor, write] {
        if (editor->document()->isModified()) {
            editor->document()->setModified(false);
            if constexpr (std::is_same_v<TextEdit, TDBRichEdit>)
                write(editor->Rtf());
            else
                write(editor->toPlainText());
        }
    };
    editor->installEventFilter(link);
}

template <class TextEdit>
void ShowText(TextEdit* editor, const QString& text)
{
    editor->setPlainText(text);
    editor->document()->setModified(false);
}

// Resets a flag when the scope ends, also on an error.
class FlagOn {
public:
    explicit FlagOn(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagOn() { m_flag = false; }
    FlagOn(const FlagOn&) = delete;
    FlagOn& operator=(const FlagOn&) = delete;

private:
    bool& m_flag;
};

} // namespace

TDBBinding::TDBBinding(QWidget* editor, TDataSource* source, const QString& dataField)
    : QObject(editor), m_source(source), m_field(dataField)
{
}

TDBBinding* TDBBinding::Bind(QWidget* editor, TDataSource* source, const QString& dataField)
{
    delete Of(editor);
    auto* binding = new TDBBinding(editor, source, dataField);
    if (source) {
        connect(source, &TDataSource::dataSetChanged, binding, [binding] {
            binding->Connect();
            binding->UpdateEditor();
        });
    }
    binding->Connect();
    binding->UpdateEditor();
    return binding;
}

TDBBinding* TDBBinding::Of(const QObject* editor)
{
    return editor ? editor->findChild<TDBBinding*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TDataSet* TDBBinding::DataSetOf(const QObject* sender)
{
    if (const TDBBinding* b = Of(sender))
        return b->DataSource() ? b->DataSource()->DataSet() : nullptr;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(sender)) {
        const QAbstractItemModel* model = view->model();
        while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
            model = proxy->sourceModel();
        if (const auto* dm = qobject_cast<const TDataSetModel*>(model))
            return dm->DataSet();
    }
    return nullptr;
}

int TDBBinding::MessageFor(const QObject* editor)
{
    if (qobject_cast<const QTreeView*>(editor))
        return Msg::TreeListChanged;
    if (qobject_cast<const QAbstractItemView*>(editor))
        return Msg::GridChanged;
    if (qobject_cast<const QDateTimeEdit*>(editor))
        return Msg::DateEditChanged;
    if (qobject_cast<const QLineEdit*>(editor) || qobject_cast<const QPlainTextEdit*>(editor)
        || qobject_cast<const QTextEdit*>(editor))
        return Msg::TextEditChanged;
    if (qobject_cast<const QAbstractSpinBox*>(editor))
        return Msg::SpinEditChanged;
    if (qobject_cast<const QCheckBox*>(editor))
        return Msg::CheckBoxChanged;
    if (qobject_cast<const QLabel*>(editor))
        return Msg::ImageChanged;
    if (qobject_cast<const QComboBox*>(editor)) {
        const TDBBinding* b = Of(editor);
        return b && b->m_listSource ? Msg::LookupComboChanged : Msg::ImageComboChanged;
    }
    return 0;
}

QWidget* TDBBinding::Editor() const { return qobject_cast<QWidget*>(parent()); }

TField* TDBBinding::Field() const
{
    TDataSet* ds = m_source ? m_source->DataSet() : nullptr;
    return ds ? ds->FindField(m_field) : nullptr;
}

void TDBBinding::SetLookup(TDataSource* listSource, const QString& keyField, const QString& listField)
{
    m_listSource = listSource;
    m_keyField = keyField;
    m_listField = listField;
    Connect();
    UpdateEditor();
}

void TDBBinding::SetImage(const QByteArray& data) { EditorChanged(data.isEmpty() ? QVariant() : QVariant(data)); }

void TDBBinding::Connect()
{
    delete findChild<QObject*>(kLinkName, Qt::FindDirectChildrenOnly);
    auto* link = new TBindingLink(this);
    QWidget* editor = Editor();

    // The user's changes.
    if (auto* le = qobject_cast<QLineEdit*>(editor)) {
        link->HandOver = [this, le] {
            if (le->isModified()) {
                le->setModified(false);
                EditorChanged(le->text());
            }
        };
        connect(le, &QLineEdit::editingFinished, link, Guarded(link->HandOver));
        link->Reshow = [this, le] {
            if (!le->isModified())
                UpdateEditor();
        };
        le->installEventFilter(link);
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(editor)) {
        WriteOnFocusLoss(pe, link, [this](const QVariant& v) { EditorChanged(v); });
    } else if (auto* re = qobject_cast<TDBRichEdit*>(editor)) {
        WriteOnFocusLoss(re, link, [this](const QVariant& v) { EditorChanged(v); });
    } else if (auto* te = qobject_cast<QTextEdit*>(editor)) {
        WriteOnFocusLoss(te, link, [this](const QVariant& v) { EditorChanged(v); });
    } else if (auto* de = qobject_cast<QDateTimeEdit*>(editor)) {
        // The lowest date stands for an empty one; dates show the German way
        // with four-digit years.
        if (de->specialValueText().isEmpty())
            de->setSpecialValueText(QStringLiteral(" "));
        if (de->displayedSections() & QDateTimeEdit::DateSections_Mask) {
            const bool withTime = de->displayedSections() & QDateTimeEdit::TimeSections_Mask;
            if (!de->displayFormat().startsWith(QStringLiteral("dd.MM.yyyy")))
                de->setDisplayFormat(withTime ? QStringLiteral("dd.MM.yyyy HH:mm") : QStringLiteral("dd.MM.yyyy"));
        }
        if (!TDateTyping::Watches(de))
            new TDateTyping(de, TDateTyping::TFault::Warn, de);
        connect(de, &QDateTimeEdit::dateTimeChanged, link, Guarded([this, de](const QDateTime& dt) {
            if (dt == de->minimumDateTime())
                EditorChanged(QVariant());
            else if (qobject_cast<QDateEdit*>(de))
                EditorChanged(dt.date());
            else
                EditorChanged(dt);
        }));
    } else if (auto* sb = qobject_cast<QSpinBox*>(editor)) {
        connect(sb, &QSpinBox::valueChanged, link, Guarded([this](int v) { EditorChanged(v); }));
    } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(editor)) {
        connect(ds, &QDoubleSpinBox::valueChanged, link, Guarded([this](double v) { EditorChanged(v); }));
    } else if (auto* cb = qobject_cast<QCheckBox*>(editor)) {
        connect(cb, &QCheckBox::toggled, link, Guarded([this](bool on) {
            const TField* f = Field();
            if (f && f->DataType == TFieldType::ftBoolean)
                EditorChanged(on);
            else if (f && IsNumericFieldType(f->DataType))
                EditorChanged(on ? 1 : 0);
            else
                EditorChanged(on ? ValueChecked : ValueUnchecked);
        }));
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The item data is the value (the key of a lookup list).
        connect(combo, &QComboBox::activated, link, Guarded([this, combo](int i) { EditorChanged(combo->itemData(i)); }));
    }

    // The record shown.
    if (TDataSet* ds = m_source ? m_source->DataSet() : nullptr) {
        connect(ds, &TDataSet::dataReset, link, [this] { UpdateEditor(); });
        connect(ds, &TDataSet::currentChanged, link, [this] { UpdateEditor(); });
        connect(ds, &TDataSet::rowChanged, link, [this, ds, link](int row) {
            if (row != ds->CurrentRow())
                return;
            // The program changed the record: typed text stays and goes in.
            if (link->HandOver && ds->Editing() && !m_updating)
                link->HandOver();
            UpdateEditor();
        });
        connect(ds, &TDataSet::updateRecord, link, [this, link] {
            if (link->HandOver && !m_updating)
                link->HandOver();
        });
    }

    // The list of a lookup combo box: key as item data, list field as text.
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo && m_listSource) {
        auto fill = [this, combo] {
            if (m_updating)
                return;
            {
                FlagOn busy(m_updating);
                combo->clear();
                TDataSet* list = m_listSource ? m_listSource->DataSet() : nullptr;
                if (!list || !list->Active())
                    return;
                list->FetchAll();
                const TField* key = list->FindField(m_keyField);
                const TField* text = list->FindField(m_listField);
                if (!key || !text)
                    return;
                for (int r = 0; r < list->RecordCount(); ++r)
                    combo->addItem(text->DisplayTextOf(list->RowValue(r, text->Index())),
                                   list->RowValue(r, key->Index()));
            }
            UpdateEditor();
        };
        connect(m_listSource, &TDataSource::dataSetChanged, link, [this] {
            Connect();
            UpdateEditor();
        });
        if (TDataSet* list = m_listSource->DataSet()) {
            connect(list, &TDataSet::dataReset, link, fill);
            connect(list, &TDataSet::rowsFetched, link, fill);
            connect(list, &TDataSet::rowChanged, link, fill);
            connect(list, &TDataSet::rowInserted, link, fill);
            connect(list, &TDataSet::rowRemoved, link, fill);
        }
        fill();
    }
}

void TDBBinding::UpdateEditor()
{
    QWidget* editor = Editor();
    if (m_updating || !editor)
        return;
    FlagOn busy(m_updating);
    const TField* f = Field();
    const QVariant v = f ? f->Value() : QVariant();
    const bool isNull = !v.isValid() || v.isNull();
    if (auto* le = qobject_cast<QLineEdit*>(editor)) {
        // A text cannot be typed longer than its column takes.
        if (f && f->FieldKind == TFieldKind::fkData && f->Size > 0
            && (f->DataType == TFieldType::ftString || f->DataType == TFieldType::ftFixedChar))
            le->setMaxLength(f->Size);
        // A number with an edit format ("0.##") is edited in that format,
        // not in its display format with thousands separators; without the
        // focus it is shown in its display format.
        const QString editFormat = f ? f->property("EditFormat").toString() : QString();
        if (f && !editFormat.isEmpty() && IsNumericFieldType(f->DataType) && le->hasFocus())
            le->setText(FieldValueText(f->DataType, v, editFormat));
        else
            le->setText(f ? f->DisplayText() : QString());
        le->setModified(false);
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(editor)) {
        ShowText(pe, v.toString());
    } else if (auto* re = qobject_cast<TDBRichEdit*>(editor)) {
        re->SetRtf(v.toString());
    } else if (auto* te = qobject_cast<QTextEdit*>(editor)) {
        ShowText(te, v.toString());
    } else if (auto* de = qobject_cast<QDateTimeEdit*>(editor)) {
        if (isNull)
            de->setDateTime(de->minimumDateTime());
        else if (v.metaType().id() == QMetaType::QDate)
            de->setDate(v.toDate());
        else
            de->setDateTime(v.toDateTime());
    } else if (auto* sb = qobject_cast<QSpinBox*>(editor)) {
        sb->setValue(v.toInt());
    } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(editor)) {
        ds->setValue(v.toDouble());
    } else if (auto* cb = qobject_cast<QCheckBox*>(editor)) {
        bool on = false;
        if (!isNull && f && (f->DataType == TFieldType::ftBoolean || IsNumericFieldType(f->DataType)))
            on = v.toDouble() != 0 || v.toBool();
        else if (!isNull)
            on = v.toString().compare(ValueChecked, Qt::CaseInsensitive) == 0;
        cb->setChecked(on);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(isNull ? -1 : combo->findData(v));
    } else if (auto* label = qobject_cast<QLabel*>(editor)) {
        QPixmap picture;
        if (isNull || !picture.loadFromData(v.toByteArray()))
            picture = QPixmap();
        // A label marked "FitPicture" shows the picture fitted into its room;
        // any other label as it is.
        if (!label->property("FitPicture").toBool()) {
            if (picture.isNull())
                label->clear();
            else
                label->setPixmap(picture);
        } else {
            FitterOf(label)->Show(picture);
        }
    }
}

void TDBBinding::HandOver()
{
    auto* link = static_cast<TBindingLink*>(findChild<QObject*>(kLinkName, Qt::FindDirectChildrenOnly));
    if (link && link->HandOver)
        link->HandOver();
}

void TDBBinding::EditorChanged(const QVariant& value)
{
    if (m_updating || ReadOnly)
        return;
    TField* f = Field();
    TDataSet* ds = f ? f->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    // As the classic data-aware controls: a value that cannot be stored is
    // not taken; the editor shows the field again.
    if (!ds->CanModify() || f->ReadOnly || f->FieldKind != TFieldKind::fkData) {
        UpdateEditor();
        return;
    }
    // A field without a caption of its own is named as the window names its
    // editor, in a refusal of the value as in any later question about it.
    if (f->DisplayLabel.isEmpty())
        f->DisplayLabel = EditorCaption(Editor());
    try {
        FlagOn busy(m_updating);
        if (ds->State() == TDataSetState::dsBrowse)
            ds->Edit();
        f->SetValue(value);
    } catch (...) {
        // A value the field refuses (no number in a number field) is not
        // taken either: the editor shows the field's value again, so that
        // it never shows what the record does not hold.
        UpdateEditor();
        throw;
    }
    UpdateEditor();
    QWidget* editor = Editor();
    if (PostChangeMessage)
        PostMessage(editor->window(), MessageFor(editor), editor);
    emit EditValueChanged(editor);
}
