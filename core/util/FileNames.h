#pragma once
// The endings of file names.
#include <QString>
#include <QStringList>

// The ending of a file name that names a kind of file: "ods" of "Plan.ods",
// "tar.gz" of "Mails.tar.gz"; one of iKnown (any case) or one the desktop's
// file types know. Empty when the name's last dot begins no such ending
// ("Angebot v1.2", "Stand 03.2024"): such a dot belongs to the name.
QString FileTypeSuffix(const QString& iName, const QStringList& iKnown = {});
