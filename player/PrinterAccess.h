#pragma once

class QPrinter;
class QWidget;

// The printers the player prints on: whether one is installed, the print dialog and the printer set-up
// dialog. Tests put one of their own in place (a PDF file as the printer, dialogs answered at once).
class PrinterAccess
{
public:
    virtual ~PrinterAccess() = default;

    // Whether anything can be printed on: the system always can, into a PDF file.
    virtual bool HasPrinter() = 0;
    // True when confirmed; the dialog sets the printer (copies, pages, the printer itself).
    virtual bool PrintDialog(QPrinter &printer, QWidget *owner) = 0;
    virtual bool PageSetupDialog(QPrinter &printer, QWidget *owner) = 0;

    // The one in use: the system's (CUPS printers and PDF files) unless a test set another.
    static PrinterAccess &current();
    // nullptr returns to the system's; the caller keeps ownership.
    static void setCurrent(PrinterAccess *access);
};
