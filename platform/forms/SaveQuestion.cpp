#include "platform/forms/SaveQuestion.h"
#include "platform/state/Translate.h"

#include <QMessageBox>

TSaveAnswer AskSaveRecord(QWidget* iEditor, const QString& iQuestion)
{
    QMessageBox box(QMessageBox::Question, PlatformTr(QStringLiteral("Frage")), iQuestion,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, iEditor);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TSaveAnswer::Save;
    case QMessageBox::No:
        return TSaveAnswer::Discard;
    default:
        return TSaveAnswer::Stay;
    }
}
