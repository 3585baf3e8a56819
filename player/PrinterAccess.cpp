#include "PrinterAccess.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

class SystemPrinters final : public PrinterAccess
{
public:
    // A PDF file is a printer every user has, print server or not: the print dialog offers it beside
    // the server's printers.
    bool HasPrinter() override { return true; }
    bool PrintDialog(QPrinter &printer, QWidget *owner) override
    {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    }
    bool PageSetupDialog(QPrinter &printer, QWidget *owner) override
    {
        QPageSetupDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    }
};

PrinterAccess *&installed()
{
    static PrinterAccess *access = nullptr;
    return access;
}

} // namespace

PrinterAccess &PrinterAccess::current()
{
    static SystemPrinters system;
    return installed() ? *installed() : system;
}

void PrinterAccess::setCurrent(PrinterAccess *access)
{
    installed() = access;
}
