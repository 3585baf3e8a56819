#pragma once

#include "pages/FilePage.h"

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// What "Применить" of the access-client page refuses, and which field then gets the focus.
struct TClientRefusal
{
    enum class Field { ServerIP, UserName, ControlPoint };
    QString text;
    Field field;
};

// The checks of the access-client page on the fields as typed, in the order the page makes them: the
// server address must be a dotted IPv4 address (blanks around it removed), the user name and the control
// point must not be blank. Nothing when all pass.
std::optional<TClientRefusal> CheckClientFields(const QString &serverIP, const QString &userName,
                                                const QString &controlPoint);

// The access-client page: the access-control server, the login and the control point of one access
// client. It reads the client file when shown and writes it on "Применить".
class TfrmDorvantClient final : public TFilePage
{
    Q_OBJECT

public:
    explicit TfrmDorvantClient(QWidget *parent = nullptr);
    ~TfrmDorvantClient() override;

    // "Применить": true when the file was written. A refusal or a failed write is reported.
    bool btbtnApplyClick();

protected:
    void Load() override;

private:

    QPushButton *m_btbtnApply;
    QTabWidget *m_pgctrlDorvantClientProp;
    QLineEdit *m_edtServerIP;
    QSpinBox *m_spnedtServerPort;
    QLineEdit *m_edtUserName;
    QLineEdit *m_edtPassword;
    QCheckBox *m_chkbxMD5;
    QLineEdit *m_edtControlPoint;
};
