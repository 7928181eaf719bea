#pragma once
// The office service module: the spell check of plain text, line by line
// (Hunspell with the installed dictionaries, German by default, and the
// user's own word list). Made once at start-up into UN_Office_Form.
#include <QObject>
#include <QStringList>

class TUN_Office_Form : public QObject {
    Q_OBJECT
public:
    explicit TUN_Office_Form(QObject* parent = nullptr);
    ~TUN_Office_Form() override;

    // Checks every line of iList in place and asks for each unknown word;
    // empty lines and lines that begin with iIgnoreChar (none when null) are
    // left out. Corrections made before "Abbrechen" stay. False when no
    // dictionary is installed (the user is told) or the check was cancelled.
    bool CheckWordSpelling(QStringList& iList, QChar iIgnoreChar);

    // The dictionary chosen last in this session (empty: the default).
    QString Dictionary;
};

extern TUN_Office_Form* UN_Office_Form;
