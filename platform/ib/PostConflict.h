#pragma once
// The question after another workplace changed a value that a post would
// overwrite (see IBCustomDataSet::OnPostConflict in IBQuery.h), for a value
// the caller names and shows itself: a window's caption of the box and a
// readable text of a coded value. True to write this workplace's value.
class QString;

bool AskPostConflict(const QString& iCaption, const QString& iTheirs, const QString& iMine);
