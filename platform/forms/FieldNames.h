#pragma once
// A screen reader names an input field by the label a user reads beside it.
// Most fields of the windows stand in a layout beside their label without
// being tied to it; this ties them, over the whole window:
// - a label and the field to its right in a grid row, the field of a form
//   row, the field after a label in a box (to its right, or below it);
// - a field in a row of several (a table of fields: labels on the left,
//   captions above the columns) by its row's label and its column's
//   caption, "Porto pro Adresse";
// - a field alone on a tab page by the page's caption ("Notiz");
// - a line without a label by the text it shows inside while empty;
// - a field in a box beside its label (a line with a button) by that label;
// - where two fields would share a name: rows that start with different
//   labels put theirs before it ("Start Uhr", "Ende Uhr"), titled group
//   boxes that tell them apart their title behind it ("Gesamtkosten Plan").
// A button that shows a picture only is named by its hint ("Heute").
// A label that names one field beside it alone becomes its buddy, so that
// the reader reads the label's text as it is now (translated) and knows
// the label as the field's label; any other name is set as the field's
// accessible name from the labels' texts. Names the program gives a field
// itself stay. Fields: line edits, spin and date boxes, combo boxes, text
// editors, sliders, lists and tables the keyboard reaches, and check boxes
// and radio buttons without a text of their own.
class QWidget;

// Names the fields below iRoot by their labels (again: a label changed
// since names it anew).
void NameFieldsByTheirLabels(QWidget* iRoot);

// Names every window's fields each time it is shown: a dialog or top-level
// window, or a working window in its host. Installed once, after the
// application object exists.
void InstallFieldNaming();
