#pragma once
// How a record editor is left, so that a refusal never makes a trap of it:
// until a value was refused, "OK" (F8) and the close box store what the
// editor shows, and a refusal keeps it open with what was typed; once a
// refusal was told (a change the database did not take, a record held at
// another workplace, a typed text the editor refused, a check of the editor
// on closing) and what was refused is still there, Escape leaves without
// storing anything more, the record as it is stored, and the close box
// stores what the database takes and leaves, without telling the refusal
// again; "OK" tells it again and stays.
#include <QObject>
#include <QPointer>

class TDataSet;
class QWidget;

enum class TEditorLeaving {
    Store,            // what the editor shows; a refusal keeps it open
    StoreWhatIsTaken, // what the database takes; a value still refused is dropped
    StoreNothing      // nothing more (Escape after a refusal)
};

class TRefusalWatch : public QObject {
public:
    // Watches the editor (its parent).
    explicit TRefusalWatch(QWidget* iEditor);

    // A post of the dataset that leaves its record being edited was refused
    // (its message told why); one that goes through, or a cancel, ends it.
    void WatchPosts(TDataSet* iDataSet);
    // A refusal the editor told itself: its check on closing, or a save it
    // writes itself.
    void Note() { m_noted = true; }
    // A save the editor writes itself that the database did not take (a
    // record held at another workplace): what was typed is still there.
    void NoteRefusedSave() { m_noted = m_saveRefused = true; }
    // What the editor refused itself was stored after all.
    void Forget() { m_noted = m_saveRefused = false; }

    // Whether a refusal was told and what was refused is still there.
    bool Shown() const;
    // How many posts of the watched dataset started so far, and whether
    // the last one was refused (its record is still being edited).
    quint64 PostsStarted() const { return m_postsStarted; }
    bool PostRefused() const { return m_postRefused; }
    // How the close box leaves ("OK" pressed or not).
    TEditorLeaving CloseBoxLeaving(bool iConfirmed) const
    {
        return !iConfirmed && Shown() ? TEditorLeaving::StoreWhatIsTaken : TEditorLeaving::Store;
    }
    // Whether Escape leaves (without storing anything more) where the
    // editor offers no "Abbrechen".
    bool EscapeLeaves() const { return Shown(); }
    // Whether the user lets Escape go without what the database refused to
    // take (a record held at another workplace: what was typed is still in
    // the editor): asked first; other refusals leave at once.
    bool EscapeConfirmed() const;

private:
    QPointer<QWidget> m_editor;
    bool m_postRefused = false;
    quint64 m_postsStarted = 0;
    bool m_noted = false;
    bool m_saveRefused = false;
};
