#pragma once
// Data-aware editors: a binding ties a plain Qt editor to a field of a data
// source. It shows the current record's value, follows the cursor, and when
// the user changes the value it puts the dataset into edit state, writes the
// field and posts the save-on-change message of the editor's kind to the
// editor's window (see Messages.h); the application's message hook then
// posts the record and commits.
//
// Supported editors and their messages:
//   QDateEdit, QDateTimeEdit          11026 (written when the date changes)
//   QLineEdit, QPlainTextEdit, QTextEdit 11027 (written when editing ends;
//                                      a line edit takes no more characters
//                                      than its text column and shows a
//                                      number in the field's edit format,
//                                      its property "EditFormat", when set)
//   TDBRichEdit                        11027 (RTF, written when editing ends)
//   QSpinBox, QDoubleSpinBox           11028
//   QCheckBox                          11029 (ValueChecked / ValueUnchecked)
//   QLabel (picture)                   11031 (SetImage from code)
//   QComboBox with item data           11032 (image combo: the item data is the value)
//   QComboBox with a lookup list       11033 (SetLookup)
//
// A field without a caption (DisplayLabel) of its own takes its editor's,
// as the window shows it (the label beside the editor), when the user first
// changes the value: a refused value names the field by it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QWidget;
class TDataSource;
class TDataSet;
class TField;

class TDBBinding : public QObject {
    Q_OBJECT
public:
    // Binds editor to dataField of source; the binding is a child of the editor.
    static TDBBinding* Bind(QWidget* editor, TDataSource* source, const QString& dataField);
    // The binding of an editor, or null.
    static TDBBinding* Of(const QObject* editor);
    // The dataset behind a save-on-change sender: a bound editor, or a grid or
    // tree view (QAbstractItemView) whose model is a TDataSetModel, also behind
    // proxy models. Null when there is none.
    static TDataSet* DataSetOf(const QObject* sender);
    // The message number of an editor's kind (0 when not an editor).
    static int MessageFor(const QObject* editor);

    QWidget* Editor() const;
    TDataSource* DataSource() const { return m_source; }
    QString DataField() const { return m_field; }
    TField* Field() const;

    bool ReadOnly = false;
    // Whether a change posts the save-on-change message (on by default).
    bool PostChangeMessage = true;
    QString ValueChecked = QStringLiteral("T");
    QString ValueUnchecked = QStringLiteral("F");

    // Lookup combo box: the list's key column is stored, the list column shown.
    void SetLookup(TDataSource* listSource, const QString& keyField, const QString& listField);
    // Picture editor: stores the bytes and shows them.
    void SetImage(const QByteArray& data);

    // Shows the field's current value again.
    void UpdateEditor();

    // Writes a value still being typed into the field now; a value the field
    // refuses throws (the editor shows the field again), so that a caller
    // such as OK can stop.
    void HandOver();

signals:
    // The user changed the value (after it was written to the field).
    void EditValueChanged(QWidget* editor);

private:
    TDBBinding(QWidget* editor, TDataSource* source, const QString& dataField);
    void Connect();
    void EditorChanged(const QVariant& value);
    QPointer<TDataSource> m_source;
    QString m_field;
    QPointer<TDataSource> m_listSource;
    QString m_keyField, m_listField;
    bool m_updating = false;
};
