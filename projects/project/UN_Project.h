#pragma once
// The project service module: whether the logged-in user may work on a
// project, and the shift of what depends on an operation. Created once at
// start-up into UN_Project_Form; the project windows share it.
#include <QObject>
#include <QString>

class TUN_Project_Form : public QObject {
    Q_OBJECT
public:
    explicit TUN_Project_Form(QObject* parent = nullptr);
    ~TUN_Project_Form() override;

    // True when the logged-in user may open the project: SYSDBA, a holder of
    // the right to see confidential records, its creator, the responsible
    // user or a member. Otherwise tells the user and answers false.
    bool CheckProjectReadOnly(int iPRJNUM);
    // The same question without the message.
    bool MayOpenProject(int iPRJNUM);
    // Shifts the dates that depend on the operation by iOffset days
    // (negative: earlier) and commits; the operation's own due date is the
    // caller's.
    void MoveVORGAN(int iPRJNUM, int iPITNUM, int iOffset);
};

extern TUN_Project_Form* UN_Project_Form;

// The condition (beginning with " and", or empty) that leaves of the
// projects with the alias iAlias those the logged-in user may see: all for
// SYSDBA and holders of the right to see confidential records; else the
// projects he created, is responsible for or is a member of, and of those
// the confidential ones only when he created them.
QString ProjectAccessCondition(const QString& iAlias);
