#pragma once
// The question of an editor whose new record would be thrown away with
// what the user typed in it: "… speichern?" (title "Frage", Ja / Nein /
// Abbrechen). Every editor that keeps a new record in the database while it
// is open asks it before the record goes.
class QString;
class QWidget;

// Keep the record, throw it away, or stay in the editor.
enum class TSaveAnswer { Save, Discard, Stay };

// iQuestion comes translated ("Adresse speichern?").
TSaveAnswer AskSaveRecord(QWidget* iEditor, const QString& iQuestion);
