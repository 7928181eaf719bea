#pragma once
// Spell check of the composer's plain text with Hunspell: the installed
// dictionaries (German by default), the user's own word list (a UTF-8 file
// in the settings folder, one word a line) and the walk over the lines that
// asks, for each unknown word, what to do with it. No widgets here: the
// question is a function, so the walk runs without a window in tests.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Hunspell;

namespace MailSpelling {

// The dictionaries installed (names like "de_DE"), the German ones first.
QStringList AvailableDictionaries();
// The folders searched for dictionaries (tests may put their own first).
QStringList DictionaryFolders();
void SetDictionaryFolders(const QStringList& iFolders); // empty: the system's
// The dictionary used when the user chose none: "de_DE" when installed,
// else the first German one, else the first one.
QString DefaultDictionary();

// The user's word list: the file and its words.
QString UserWordFileName();
QStringList ReadUserWords();
// Adds the word to the file (created when missing); false when it cannot
// be written.
bool AddUserWord(const QString& iWord);

class TSpeller {
public:
    // Loads the dictionary by name; IsValid tells whether it was found.
    explicit TSpeller(const QString& iDictionary);
    ~TSpeller();
    TSpeller(const TSpeller&) = delete;
    TSpeller& operator=(const TSpeller&) = delete;

    bool IsValid() const { return m_hunspell != nullptr; }
    QString Dictionary() const { return m_dictionary; }
    bool Check(const QString& iWord);
    QStringList Suggest(const QString& iWord);
    // Accepts the word from now on (this speller only).
    void Accept(const QString& iWord);

private:
    std::unique_ptr<Hunspell> m_hunspell;
    QString m_dictionary;
    QHash<QString, bool> m_known; // words checked before
};

// A word of a line: its position and length in the line.
struct TSpellWord {
    int Start = 0;
    int Length = 0;
};
// The words of a line worth checking: runs of letters (with inner hyphens
// and apostrophes); tokens holding "@", "://" or "www." and words with
// digits are left out.
QList<TSpellWord> SpellWords(const QString& iLine);

// Whether a line is checked at all: not empty, and not beginning with the
// ignore character (none when null).
bool IsLineChecked(const QString& iLine, QChar iIgnoreChar);

enum class TSpellAction { Replace, ReplaceAll, Ignore, IgnoreAll, AddWord, Dictionary, Cancel };
struct TSpellQuestion {
    int Line = 0;     // index in the lines
    TSpellWord Word;  // position in that line
    QString Text;     // the word
    QString LineText; // the line as it stands now
    QStringList Suggestions;
    QString Dictionary;
};
struct TSpellAnswer {
    TSpellAction Action = TSpellAction::Cancel;
    QString Text; // the replacement, or the dictionary's name
};
using TSpellAsk = std::function<TSpellAnswer(const TSpellQuestion&)>;

// Checks the lines in place and asks for every unknown word; a replacement
// loses its line breaks. Returns false when the user cancelled (the
// corrections made so far stay). The speller may be exchanged through the
// answer "Dictionary". A word that cannot be added to the user's list
// stays accepted for this check; oErrors gets the message.
bool CheckSpellingLines(std::unique_ptr<TSpeller>& ioSpeller, QStringList& ioLines, QChar iIgnoreChar,
                        const TSpellAsk& iAsk, QStringList* oErrors = nullptr);

} // namespace MailSpelling
