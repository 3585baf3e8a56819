#pragma once

#include "VersionInfo.h"

#include <QDialog>
#include <QPixmap>

// What the about box tells about the machine.
struct AboutSystemFacts
{
    QString osName;
    QString totalMemory;
    QString freeMemory;
    QString owner;
    QString organisation;

    // The running system: WindowsVersionName, the memory texts, the registered owner and organisation.
    static AboutSystemFacts current();
};

// The modal about box: product name, version and legal notice from the program's version block, the
// system, its memory, the registered owner and organisation, links to the product's and the maker's web
// pages and the licence, and a button for the system information tool. Links go through the Opener.
class TfrmAboutBox : public QDialog
{
    Q_OBJECT
public:
    // `picture` null: the program's own left picture, the resource ":/shell/about.png".
    TfrmAboutBox(const TVersionInfo &version, const AboutSystemFacts &system, QWidget *parent = nullptr,
                 const QPixmap &picture = QPixmap());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runSystemInformation();
};

// Shows the about box of the running program modally.
void ShowAboutBox();
