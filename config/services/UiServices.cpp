/*
 * Sends each request for a dialog, document or address to one replaceable object. current() gives
 * the object set last, or a built-in desktop one when none is set; the desktop one passes the work
 * to the message box, Qt's dialogs, the font dialog and the Opener. Code that needs a dialog goes
 * through current(), as the font dialog's colour choice and the free SelectFolder do here, so that
 * a replacement sees those requests too.
 */
#include "services/UiServices.h"

#include "FileDialog.h"
#include "FontDialog.h"
#include "Opener.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QStringList>

namespace {

// Not owned: whoever sets an object must set nullptr again before destroying it, or current()
// would return a dangling reference.
UiServices *g_current = nullptr;

} // namespace

UiServices &UiServices::current()
{
    static DesktopUiServices desktop;
    return g_current ? *g_current : desktop;
}

void UiServices::setCurrent(UiServices *services)
{
    g_current = services;
}

MessageBox::Answer DesktopUiServices::Message(QWidget *owner, const QString &text, const QString &title,
                                              MessageBox::Icon icon, MessageBox::Buttons buttons)
{
    return MessageBox::Show(owner, text, title, icon, buttons);
}

QString DesktopUiServices::QtFilter(const QString &filter)
{
    // The leading :: is needed, since inside this class plain FileDialog means the nested struct
    // of UiServices.
    return ::FileDialog::NameFilters(filter).join(QStringLiteral(";;"));
}

QString DesktopUiServices::OpenFileName(QWidget *owner, const FileDialog &dialog)
{
    // Qt takes one start path: a folder alone opens there, and a folder with a file name also
    // preselects that name.
    const QString start = dialog.fileName.isEmpty() ? dialog.folder : dialog.folder + QLatin1Char('/') + dialog.fileName;
    return QFileDialog::getOpenFileName(owner, dialog.title, start, QtFilter(dialog.filter));
}

QString DesktopUiServices::SaveFileName(QWidget *owner, const FileDialog &dialog)
{
    const QString start = dialog.fileName.isEmpty() ? dialog.folder : dialog.folder + QLatin1Char('/') + dialog.fileName;
    return QFileDialog::getSaveFileName(owner, dialog.title, start, QtFilter(dialog.filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString DesktopUiServices::SelectFolder(QWidget *owner, const QString &title)
{
    return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
}

std::optional<TextFont> DesktopUiServices::ChooseFont(QWidget *owner, const TextFont &initial)
{
    FontDialog dialog(owner);
    // "Другой" colour goes through the services like every colour the configurator asks for.
    dialog.SetColourPicker([](QWidget *dialogOwner, const QColor &color) {
        return UiServices::current().ChooseColor(dialogOwner, color);
    });
    dialog.SetTextFont(initial);
    if (!dialog.Execute())
        return std::nullopt;
    return dialog.Font();
}

std::optional<QColor> DesktopUiServices::ChooseColor(QWidget *owner, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, owner);
    // QColorDialog reports a cancel as an invalid colour, which becomes "no value" here.
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

void DesktopUiServices::OpenDocument(const QString &path)
{
    Opener::current().OpenDocument(path);
}

void DesktopUiServices::OpenAddress(const QString &address)
{
    Opener::current().OpenAddress(address);
}

QString SelectFolder(QWidget *owner, const QString &title)
{
    return UiServices::current().SelectFolder(owner, title);
}
