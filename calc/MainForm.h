#pragma once

#include "Calculator.h"

#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// Row colours of both lists: the even rows (the first, third, ...) and the odd ones.
QColor EvenRowColour();
QColor OddRowColour();

// The calculator's one window: the inputs, the disk space and network page, the processor and memory
// page. Every change of an input recalculates at once.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QVector<TCpuEntry> cpuTable, QWidget *parent = nullptr);

    // Seven scene rows with four "0" cells each.
    void FillLV();
    // Reads the inputs, recalculates and shows every figure.
    void UpdateValues();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void numberEdited(QLineEdit *edit);
    void actHelpExecute();
    void actAboutExecute();
    void actExitExecute();
    void actGoSiteExecute();

    QVector<TCpuEntry> m_cpuTable;
    QLabel *m_banner = nullptr;
    QLineEdit *m_edtCamsNum = nullptr;
    QLineEdit *m_edtFPS = nullptr;
    QComboBox *m_cmbxCodec = nullptr;
    QComboBox *m_cbbResolution = nullptr;
    QComboBox *m_cbbQuality = nullptr;
    QComboBox *m_cbbNetwork = nullptr;
    QLineEdit *m_edtFrameSize = nullptr;
    QTreeWidget *m_lvHDDSpaces = nullptr;
    QLineEdit *m_edtReqBandwidth = nullptr;
    QLineEdit *m_edtEffectiveFPS = nullptr;
    QLineEdit *m_edtNetworkUtilization = nullptr;
    QTreeWidget *m_lvCPU = nullptr;
    QLineEdit *m_edtRAM = nullptr;
    QPlainTextEdit *m_mmoHint = nullptr;
};
