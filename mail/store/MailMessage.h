#pragma once
// One MIME message (RFC 5322 with MIME parts) as the mail subsystem reads it:
// parsed from a message file or from the bytes a server sent, its headers
// and its parts. The parts are numbered from 0 in the order in which they
// stand in the message (the leaves of the MIME tree; an attached message is
// one part); the attachment routines address parts by that number.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class TMailMessage {
public:
    TMailMessage();
    ~TMailMessage();
    TMailMessage(TMailMessage&&) noexcept;
    TMailMessage& operator=(TMailMessage&&) noexcept;
    TMailMessage(const TMailMessage&) = delete;
    TMailMessage& operator=(const TMailMessage&) = delete;

    // Parses the file; with iHeadersOnly the body is not read. Throws a
    // std::runtime_error with a German message when the file cannot be read.
    void LoadFromFile(const QString& iFileName, bool iHeadersOnly = false);
    void LoadFromBytes(const QByteArray& iBytes);
    bool IsEmpty() const;
    // The message as the library writes it (CR LF line ends).
    QByteArray ToBytes() const;
    // Writes ToBytes to the file; throws a std::runtime_error on failure.
    void SaveToFile(const QString& iFileName) const;

    // --- headers (raw: encoded words left as they are, folding removed)
    QString RawHeader(const QString& iName) const;   // first field of that name
    void SetRawHeader(const QString& iName, const QString& iValue);
    void RemoveHeader(const QString& iName);         // every field of that name
    // Subject, undecoded.
    QString Subject() const;
    // The recipients of a list as the message holds them ("Name <a@b>"),
    // undecoded: iName "From", "To", "Cc", "Bcc", "Sender", "Reply-To".
    QStringList AddressList(const QString& iName) const;
    // The same entries joined by ", ".
    QString AddressListText(const QString& iName) const;
    // The message's date (local time); invalid when it has none.
    QDateTime Date() const;
    // 0 highest .. 4 lowest; 2 when the message names none.
    int Priority() const;
    // The Disposition-Notification-To address text, undecoded.
    QString ReceiptRecipient() const;
    // The message's content type with its parameters ("text/plain; charset=...").
    QString ContentType() const;
    // The charset parameter the message's content type had when it was read.
    QString CharSet() const;
    // Sets the content type of the top-level part from a text; a charset
    // parameter in it sets CharSet.
    void SetContentType(const QString& iContentType);

    // --- parts
    int PartCount() const;
    bool IsAttachment(int iIndex) const;
    bool IsTextPart(int iIndex) const;
    // Lower-case "type/subtype" of the part.
    QString PartMimeType(int iIndex) const;
    // The part's "Content-Type" header value (with parameters).
    QString PartContentTypeHeader(int iIndex) const;
    // The file name the part names (decoded), as the sender wrote it.
    QString PartFileName(int iIndex) const;
    // The part's Content-ID without its angle brackets (empty when none).
    QString PartContentId(int iIndex) const;
    // The part's content, transfer encoding removed; an attached message as
    // its bytes.
    QByteArray PartData(int iIndex) const;
    // A text part's content as text (its charset applied).
    QString PartText(int iIndex) const;
    // Replaces a text part's content (UTF-8 from now on; quoted-printable
    // unless the part was base64); false when the part is no leaf.
    bool SetPartText(int iIndex, const QString& iText);

    // --- composing (the MIME library folds and encodes every header)
    // Starts the message anew: no headers, the body iText as the first part
    // (iMimeType "text/plain" or "text/html", UTF-8, quoted-printable) and
    // behind it the attachment parts this message held (text parts are
    // dropped); without attachments the text is the message's own body.
    void ComposeBody(const QString& iMimeType, const QString& iText);
    // Sets an address list from the comma-separated text ("Name <a@b>" or
    // bare addresses); iName "From", "To", "Cc", "Bcc", "Reply-To". A list
    // without addresses removes the header.
    void SetAddressList(const QString& iName, const QString& iText);
    // The sender as name and address.
    void SetFrom(const QString& iName, const QString& iAddress);
    void SetSubject(const QString& iSubject);
    void SetDate(const QDateTime& iDate);
    // A new, unique Message-ID of the sender's domain ("localhost" without one).
    void NewMessageId(const QString& iSenderAddress);
    QString MessageId() const;
    // 0 highest .. 4 lowest.
    void SetPriority(int iPriority);
    // Adds the file as an attachment part; its index, or -1 when the file
    // cannot be read.
    int AddAttachmentFile(const QString& iFileName);
    // Removes part iIndex; false when there is none.
    bool RemovePart(int iIndex);
    // Removes every attachment part (the text parts stay).
    void RemoveAttachments();
    // The MIME objects that walks over messages' trees have looked at so
    // far (in this process): the measure of their work.
    static qint64 PartsWalked();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
