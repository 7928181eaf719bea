/*
 * Finds the installed Hunspell dictionaries, keeps the user's word file and walks through lines of
 * text to correct unknown words. CheckSpellingLines cuts a line into words with SpellWords, tests
 * each through TSpeller::Check and hands an unknown one to the callback, whose answer it applies
 * to the lines in place. An added word goes to the file and to the current speller; a speller
 * created later reads it from the file. The folder list is shared by the whole process, and
 * spellers already loaded do not follow a change to it.
 */
#include "mail/composer/EM_Spelling.h"

#include "core/language/Global_Language.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

namespace MailSpelling {

namespace {

QStringList& FolderOverride()
{
    // The reference to this one list lets SetDictionaryFolders assign through the function. An
    // empty list means that no override is set.
    static QStringList folders;
    return folders;
}

// Both files must lie in the same folder, and the first folder that has the pair wins. An empty
// result leaves the speller invalid.
QString AffixFile(const QString& iDictionary)
{
    for (const QString& folder : DictionaryFolders()) {
        const QString aff = QDir(folder).filePath(iDictionary + QStringLiteral(".aff"));
        if (QFileInfo::exists(aff) && QFileInfo::exists(QDir(folder).filePath(iDictionary + QStringLiteral(".dic"))))
            return aff;
    }
    return QString();
}

// U+2019 is the typographic apostrophe. SpellWords takes these marks into a word only when a
// letter follows.
bool IsInnerMark(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('\'') || c == QChar(0x2019); }

} // namespace

QStringList DictionaryFolders()
{
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

void SetDictionaryFolders(const QStringList& iFolders) { FolderOverride() = iFolders; }

QStringList AvailableDictionaries()
{
    QStringList german;
    QStringList others;
    for (const QString& folder : DictionaryFolders())
        for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name)) {
            // A name found in an earlier folder is skipped here, which matches AffixFile: it also
            // takes the first folder. With en_US, de_AT and de_DE installed in one folder the
            // result is de_AT, de_DE, en_US.
            const QString name = info.completeBaseName();
            // Hyphenation patterns and thesauri share the folders.
            if (name.startsWith(QLatin1String("hyph_")) || name.startsWith(QLatin1String("th_"))
                || !QFileInfo::exists(info.dir().filePath(name + QStringLiteral(".aff"))) || german.contains(name)
                || others.contains(name))
                continue;
            (name.startsWith(QLatin1String("de")) ? german : others) << name;
        }
    return german + others;
}

QString DefaultDictionary()
{
    const QStringList all = AvailableDictionaries();
    if (all.contains(QStringLiteral("de_DE")))
        return QStringLiteral("de_DE");
    // The German names come first in the list, so entry 0 is a German one if there is any. With no
    // dictionaries value(0) gives an empty string.
    return all.value(0);
}

QString UserWordFileName()
{
    return QFileInfo(RegistryFileName()).dir().filePath(QStringLiteral("UserWords.txt"));
}

QStringList ReadUserWords()
{
    QFile file(UserWordFileName());
    QStringList words;
    if (!file.open(QIODevice::ReadOnly))
        return words;
    // Trimming also removes the carriage return of a file with Windows line ends; blank lines give
    // no word.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

bool AddUserWord(const QString& iWord)
{
    const QString word = iWord.trimmed();
    // The file holds one word a line, so a line break inside the word would turn it into two
    // entries.
    if (word.isEmpty() || word.contains(QLatin1Char('\n')))
        return false;
    QStringList words = ReadUserWords();
    // A word already listed counts as success and the file is not touched. The comparison respects
    // letter case.
    if (words.contains(word))
        return true;
    words << word;
    QDir().mkpath(QFileInfo(UserWordFileName()).path());
    // The whole list is written anew. QSaveFile replaces the old file only in commit, so a failed
    // write leaves the previous list in place and returns false.
    QSaveFile file(UserWordFileName());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

// --- the speller ---------------------------------------------------------------

TSpeller::TSpeller(const QString& iDictionary) : m_dictionary(iDictionary)
{
    const QString aff = AffixFile(iDictionary);
    if (aff.isEmpty())
        return;
    // Cuts the four characters of ".aff", so de_DE.aff leads to de_DE.dic in the same folder;
    // AffixFile has checked that it exists.
    const QString dic = aff.chopped(4) + QStringLiteral(".dic");
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    // Has to follow the creation of m_hunspell, because Accept does nothing without it.
    for (const QString& word : ReadUserWords())
        Accept(word);
}

// Defined here because the header only declares Hunspell, and unique_ptr needs the complete class
// to delete it.
TSpeller::~TSpeller() = default;

namespace {
// The dictionary's own encoding for a word, and back.
std::string ToDictionary(Hunspell& iHunspell, const QString& iText)
{
    const std::string& encoding = iHunspell.get_dict_encoding();
    if (encoding == "UTF-8" || encoding.empty())
        return iText.toStdString();
    if (encoding == "ISO8859-1" || encoding == "ISO-8859-1")
        return iText.toLatin1().toStdString();
    // Other encodings are looked up by name in Qt. If Qt does not know the name, the word is
    // passed as UTF-8.
    QStringEncoder encoder(encoding.c_str());
    if (!encoder.isValid())
        return iText.toStdString();
    const QByteArray bytes = encoder(iText);
    return bytes.toStdString();
}
// Takes the same branches as ToDictionary in the other direction; a change to one needs the same
// change in the other, or suggestions come back garbled.
QString FromDictionary(Hunspell& iHunspell, const std::string& iText)
{
    const std::string& encoding = iHunspell.get_dict_encoding();
    if (encoding == "UTF-8" || encoding.empty())
        return QString::fromStdString(iText);
    if (encoding == "ISO8859-1" || encoding == "ISO-8859-1")
        return QString::fromLatin1(iText.c_str());
    QStringDecoder decoder(encoding.c_str());
    if (!decoder.isValid())
        return QString::fromStdString(iText);
    return decoder(QByteArray::fromStdString(iText));
}
} // namespace

bool TSpeller::Check(const QString& iWord)
{
    // Without a dictionary each word counts as right, so the walk asks nothing.
    if (!m_hunspell)
        return true;
    const auto known = m_known.constFind(iWord);
    if (known != m_known.constEnd())
        return *known;
    const bool right = m_hunspell->spell(ToDictionary(*m_hunspell, iWord));
    m_known.insert(iWord, right);
    return right;
}

QStringList TSpeller::Suggest(const QString& iWord)
{
    QStringList result;
    if (!m_hunspell)
        return result;
    for (const std::string& s : m_hunspell->suggest(ToDictionary(*m_hunspell, iWord)))
        result << FromDictionary(*m_hunspell, s);
    return result;
}

void TSpeller::Accept(const QString& iWord)
{
    if (!m_hunspell)
        return;
    m_hunspell->add(ToDictionary(*m_hunspell, iWord));
    // Overwrites an earlier "wrong" for this word. Otherwise Check would go on answering from
    // m_known and never see the word just added to Hunspell.
    m_known.insert(iWord, true);
}

// --- words and lines -------------------------------------------------------------

QList<TSpellWord> SpellWords(const QString& iLine)
{
    QList<TSpellWord> words;
    const int n = int(iLine.size());
    int i = 0;
    while (i < n) {
        while (i < n && iLine.at(i).isSpace())
            ++i;
        const int tokenStart = i;
        while (i < n && !iLine.at(i).isSpace())
            ++i;
        const QString token = iLine.mid(tokenStart, i - tokenStart);
        // The whole token is dropped, so no part of a mail or web address is checked as a word.
        if (token.isEmpty() || token.contains(QLatin1Char('@')) || token.contains(QLatin1String("://"))
            || token.contains(QLatin1String("www."), Qt::CaseInsensitive))
            continue;
        int j = 0;
        const int m = int(token.size());
        while (j < m) {
            if (!token.at(j).isLetter()) {
                ++j;
                continue;
            }
            const int start = j;
            // A mark belongs to the word only between letters: in "geht's-" the word is "geht's",
            // and the last hyphen stays outside.
            while (j < m && (token.at(j).isLetter() || token.at(j).isMark()
                             || (IsInnerMark(token.at(j)) && j + 1 < m && token.at(j + 1).isLetter())))
                ++j;
            // Only a digit directly at the word's edge excludes it. In "A4-Blatt" the "A" is
            // dropped because of the 4, while "Blatt" follows a hyphen and is kept with start 3
            // and length 5.
            const bool digits = (start > 0 && token.at(start - 1).isDigit()) || (j < m && token.at(j).isDigit());
            if (!digits)
                words << TSpellWord{tokenStart + start, j - start};
        }
    }
    return words;
}

bool IsLineChecked(const QString& iLine, QChar iIgnoreChar)
{
    if (iLine.isEmpty())
        return false;
    return iIgnoreChar.isNull() || iLine.at(0) != iIgnoreChar;
}

bool CheckSpellingLines(std::unique_ptr<TSpeller>& ioSpeller, QStringList& ioLines, QChar iIgnoreChar,
                        const TSpellAsk& iAsk, QStringList* oErrors)
{
    // Both collections last for this call only, but across its lines and a change of dictionary.
    QSet<QString> ignored;
    QHash<QString, QString> replaceAll;
    for (int i = 0; i < ioLines.size(); ++i) {
        if (!IsLineChecked(ioLines.at(i), iIgnoreChar))
            continue;
        int from = 0;
        // The words are cut anew in each round, since a replacement moves the positions behind it.
        // The variable from marks where the unchecked rest of the line begins.
        for (;;) {
            QString& line = ioLines[i];
            TSpellWord word;
            bool found = false;
            for (const TSpellWord& w : SpellWords(line))
                if (w.Start >= from) {
                    word = w;
                    found = true;
                    break;
                }
            if (!found)
                break;
            const QString text = line.mid(word.Start, word.Length);
            // Continues behind the inserted text, so a replacement is not checked itself. In "Das
            // Hus ist" the word starts at 4; with "Haus" in its place from becomes 8. Line breaks
            // are taken out because each entry must remain one line.
            const auto replace = [&](QString by) {
                by.remove(QLatin1Char('\r'));
                by.replace(QLatin1Char('\n'), QLatin1Char(' '));
                line.replace(word.Start, word.Length, by);
                from = word.Start + int(by.size());
            };
            // A missing speller lets each word pass, so the pointer is set in the code below. A
            // word the current dictionary knows is left alone even if replaceAll holds it.
            if (ignored.contains(text) || !ioSpeller || ioSpeller->Check(text)) {
                from = word.Start + word.Length;
                continue;
            }
            if (replaceAll.contains(text)) {
                replace(replaceAll.value(text));
                continue;
            }
            TSpellQuestion q;
            q.Line = i;
            q.Word = word;
            q.Text = text;
            q.LineText = line;
            q.Suggestions = ioSpeller->Suggest(text);
            q.Dictionary = ioSpeller->Dictionary();
            const TSpellAnswer a = iAsk(q);
            switch (a.Action) {
            case TSpellAction::Replace:
                replace(a.Text);
                break;
            case TSpellAction::ReplaceAll:
                replaceAll.insert(text, a.Text);
                replace(a.Text);
                break;
            case TSpellAction::Ignore:
                from = word.Start + word.Length;
                break;
            case TSpellAction::IgnoreAll:
                ignored.insert(text);
                from = word.Start + word.Length;
                break;
            case TSpellAction::AddWord:
                if (!AddUserWord(text) && oErrors)
                    oErrors->append(TranslateFormatValue(
                        QStringLiteral("Das Wort \"%s\" kann nicht in die eigene Wortliste geschrieben werden."), text));
                // Also needed when the file was written: the running speller read the list only at
                // its creation.
                ioSpeller->Accept(text);
                from = word.Start + word.Length;
                break;
            case TSpellAction::Dictionary: {
                // The current speller stays if the chosen dictionary cannot be loaded. The
                // position from is not moved, so the word is tested again either way.
                auto other = std::make_unique<TSpeller>(a.Text);
                if (other->IsValid())
                    ioSpeller = std::move(other);
                break; // the same word again, with the other dictionary
            }
            case TSpellAction::Cancel:
                return false;
            }
        }
    }
    return true;
}

} // namespace MailSpelling
