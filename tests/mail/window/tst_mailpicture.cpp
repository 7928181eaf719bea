// The attachment picture viewer: stepping through the attachment list, the
// info text for other files and broken pictures, the stretch choice, no
// copies left in the temporary folder, and the store opening it for
// pictures.
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "mail/MailRegistration.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/window/EM_MailPicture.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The pixels go through Qt's own encoder into memory, so no file is needed. The tests compare
// sizes, not colours, which is why a lossy format such as JPG works as well as PNG or BMP.
QByteArray PictureBytes(const char* format, QSize size)
{
    // A new QImage of a given size has undefined pixels, so it is filled before it is encoded.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A message with a text part and the attachments given (name, bytes).
QByteArray MessageWith(const QList<QPair<QString, QByteArray>>& attachments)
{
    // The blank line ends the message headers, and the text part that follows is not an
    // attachment. Part indexes and list rows can therefore differ.
    QByteArray m = "From: a@x.de\r\nTo: b@x.de\r\nSubject: Bilder\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n--XX\r\n"
                   "Content-Type: text/plain; charset=utf-8\r\n\r\nAnbei\r\n";
    // Each attachment is declared as application/octet-stream, so the content type never tells a
    // picture from another file. The name goes into the headers unescaped and must not contain
    // quotes or line breaks.
    for (const auto& a : attachments) {
        m += "--XX\r\nContent-Type: application/octet-stream; name=\"" + a.first.toUtf8()
             + "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\""
             + a.first.toUtf8() + "\"\r\n\r\n" + a.second.toBase64() + "\r\n";
    }
    // The two hyphens after the boundary close the multipart body. With an empty list the text
    // part is left alone.
    return m + "--XX--\r\n";
}

} // namespace

class TestMailPicture : public KcTest::TestBase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temp;
    TMailMessage m_message;
    // List, source and view are declared in order of dependence. Members are destroyed in reverse,
    // so the view goes before the source and the source before the list.
    std::unique_ptr<TMemTable> m_list;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TGridTableView> m_view;

    // The message and its attachment list (ATTIND, ATTNAM), as the mail
    // window lists them; the first row focused.
    void Attach(const QList<QPair<QString, QByteArray>>& attachments)
    {
        m_message.LoadFromBytes(MessageWith(attachments));
        m_list = std::make_unique<TMemTable>();
        m_list->AddField("ATTIND", TFieldType::ftInteger);
        m_list->AddField("ATTNAM", TFieldType::ftString, 300);
        m_list->Open();
        for (int i = 0; i < m_message.PartCount(); ++i)
            if (m_message.IsAttachment(i)) {
                // ATTIND keeps the index of the part within the message, not the row number,
                // because parts that are not attachments are skipped.
                m_list->Append();
                m_list->FieldByName("ATTIND")->SetValue(i);
                m_list->FieldByName("ATTNAM")->SetValue(m_message.PartFileName(i));
                m_list->Post();
            }
        // Confirms that each attachment was recognised, since the tests address them by row.
        QCOMPARE(m_list->RecordCount(), int(attachments.size()));
        m_source = std::make_unique<TDataSource>(m_list.get());
        m_view = std::make_unique<TGridTableView>();
        m_view->setObjectName("GridAttachmentView");
        m_view->SetDataSource(m_source.get());
        m_view->CreateAllColumns();
        m_view->setCurrentIndex(m_view->model()->index(0, 0));
    }
    // The viewer's state in one line: caption, tab, buttons.
    static QString State(TEM_MailPicture_Form* f)
    {
        // A dash stands for a disabled button. The second of three files, if it is no picture,
        // gives "2: b.pdf | "b.pdf" ist kein Bild. | <>".
        return f->windowTitle() + (f->PictureShown() ? " | Bild" : " | " + f->LabelInfo->text())
               + (f->BitBtnPrev->isEnabled() ? " | <" : " | -") + (f->BitBtnNext->isEnabled() ? ">" : "-");
    }

private slots:
    void init()
    {
        // This init hides the one in TestBase, so the base version has to be called explicitly.
        TestBase::init();
        m_temp = std::make_unique<QTemporaryDir>();
        // TempFolder is global. A fresh directory per test means that the checks for an empty
        // folder see just what this test left there.
        TempFolder = m_temp->path();
    }
    void cleanup()
    {
        // Released from the dependent object down: the source holds a pointer to the list, and the
        // view one to the source.
        m_view.reset();
        m_source.reset();
        m_list.reset();
        m_temp.reset();
    }

    void stepsThroughTheList()
    {
        // A file that is no picture sits between two pictures, and the last extension has mixed
        // case, which must still count as a picture.
        Attach({{"a.png", PictureBytes("PNG", {40, 30})},
                {"b.pdf", "%PDF-1.4"},
                {"c.JpG", PictureBytes("JPG", {20, 10})}});
        KcTest::SelfClosing<TEM_MailPicture_Form> viewer;
        viewer->LoadMessage(m_message, m_view.get());
        QCOMPARE(State(viewer.get()), QString("1: a.png | Bild | ->"));
        QCOMPARE(viewer->Picture().size(), QSize(40, 30));
        QCOMPARE(viewer->EditPict->size(), QSize(40, 30)); // without stretch: the picture's size
        // Called directly because the button is disabled here and a click on it would do nothing.
        viewer->StepPicture(-1); // nothing before the first
        QCOMPARE(State(viewer.get()), QString("1: a.png | Bild | ->"));

        QTest::mouseClick(viewer->BitBtnNext, Qt::LeftButton);
        QCOMPARE(State(viewer.get()), QString("2: b.pdf | \"b.pdf\" ist kein Bild. | <>"));
        QVERIFY(viewer->Picture().isNull());
        // Rows count from 0 and the caption from 1, so row 1 belongs to "2: b.pdf".
        QCOMPARE(m_list->CurrentRow(), 1); // the list's focus moved with it

        QTest::mouseClick(viewer->BitBtnNext, Qt::LeftButton);
        QCOMPARE(State(viewer.get()), QString("3: c.JpG | Bild | <-"));
        QCOMPARE(viewer->Picture().size(), QSize(20, 10));
        viewer->StepPicture(1); // nothing after the last
        QCOMPARE(State(viewer.get()), QString("3: c.JpG | Bild | <-"));

        QTest::mouseClick(viewer->BitBtnPrev, Qt::LeftButton);
        QTest::mouseClick(viewer->BitBtnPrev, Qt::LeftButton);
        QCOMPARE(State(viewer.get()), QString("1: a.png | Bild | ->"));
        // The pictures came from the message: nothing was left in the
        // temporary folder.
        QCOMPARE(QDir(TempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void brokenPictureShowsItsInfo()
    {
        // The bytes start with the genuine PNG signature and then turn to garbage, so the failure
        // comes from decoding. The message differs from the one for a file that is no picture.
        Attach({{"kaputt.png", "\x89PNG\r\n\x1a\nnot really"}});
        KcTest::SelfClosing<TEM_MailPicture_Form> viewer;
        viewer->LoadMessage(m_message, m_view.get());
        QCOMPARE(State(viewer.get()), QString("1: kaputt.png | Fehler beim Laden von \"kaputt.png\". | --"));
        // With one row there is no neighbour on either side, so both steps must leave the state
        // unchanged.
        viewer->StepPicture(1);
        viewer->StepPicture(-1);
        QCOMPARE(State(viewer.get()), QString("1: kaputt.png | Fehler beim Laden von \"kaputt.png\". | --"));
        // Print, save and copy have nothing to work on.
        QApplication::clipboard()->clear();
        viewer->MenuCopy->trigger();
        QVERIFY(QApplication::clipboard()->image().isNull());
        QCOMPARE(QDir(TempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void stretchSurvivesReopening()
    {
        Attach({{"a.bmp", PictureBytes("BMP", {30, 20})}});
        {
            // The block ends the first viewer before the second is created, so the choice has to
            // outlive the form.
            KcTest::SelfClosing<TEM_MailPicture_Form> viewer;
            // Needs stretch to be off at the start, as does stepsThroughTheList, which expects the
            // label at picture size.
            QVERIFY(!viewer->Stretch());
            viewer->LoadMessage(m_message, m_view.get());
            viewer->show();
            viewer->MenuStretch->trigger();
            QVERIFY(viewer->Stretch());
            QVERIFY(viewer->EditPict->hasScaledContents());
        }
        KcTest::SelfClosing<TEM_MailPicture_Form> viewer;
        // Checked before a message is loaded: the choice is already there in a new viewer.
        QVERIFY(viewer->Stretch());
        viewer->LoadMessage(m_message, m_view.get());
        QVERIFY(viewer->EditPict->hasScaledContents());
        viewer->MenuCopy->trigger();
        // Copying yields the picture's own 30 x 20 pixels even with stretch on.
        QCOMPARE(QApplication::clipboard()->image().size(), QSize(30, 20));
    }

    void theStoreOpensPicturesInTheViewer()
    {
        RegisterMailSubsystem();
        TUN_MailLocal_Form store;
        Attach({{"doc.pdf", "%PDF-1.4"}, {"foto.jpeg", PictureBytes("JPG", {16, 16})}});
        m_view->setCurrentIndex(m_view->model()->index(1, 0));
        QString shown;
        // Set up before OpenAttachment, because a modal window blocks the caller until it closes.
        // The state is copied to a string while the viewer exists. If the window has another type,
        // QVERIFY leaves just the lambda, and the empty string fails the comparison below.
        KcTest::OnNextModal([&](QWidget* w) {
            auto* viewer = qobject_cast<TEM_MailPicture_Form*>(w);
            QVERIFY(viewer);
            shown = State(viewer);
        });
        store.OpenAttachment(m_message, m_view.get(), m_list->FieldByName("ATTIND")->AsInteger(), "foto.jpeg");
        QCOMPARE(shown, QString("2: foto.jpeg | Bild | <-"));
        // Objects released with deleteLater wait for an event loop. Sending the deferred deletions
        // here lets the check below see the global form pointer cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!EM_MailPicture_Form);
    }
};

KC_TEST_MAIN(TestMailPicture)
#include "tst_mailpicture.moc"
