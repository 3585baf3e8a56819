#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The look every program shares, set once at start-up, right after the application object is made and
// before the first window: Qt's own texts in Russian and the faces that the forms and the pictures name.
namespace ApplicationLook {

// A face the suite names and what gives it on this machine. The forms were laid out, and the pictures'
// captions sized, for Windows faces that Debian does not have; faces with the same character widths
// take their place, so that a caption keeps the room it was given.
struct Face
{
    // As the forms, the pictures and the configuration files name it.
    QString family;
    // The family that answers for it where the named one is not installed; empty where the files below
    // carry the named family themselves.
    QString standIn;
    // Font files the program adds for itself: faces that a package ships outside the system's font
    // folders, so that the desktop does not list them.
    QStringList files;
};

const std::vector<Face> &Faces();

// The font of a form that names none: the class library's default, 8 points.
QString DefaultFormFamily();
inline constexpr int kDefaultFormPointSize = 8;

// Loads Qt's own Russian texts (standard dialogs, message-box buttons, the edit fields' context menu):
// the suite's own texts are Russian whatever the locale, and so are these. False when the translation is
// not installed; Qt's texts then stay English.
bool InstallQtTranslation();

// Adds the faces' files, makes each stand-in answer for its face and gives forms that name no font the
// class library's default. Returns the families that none of their files or stand-ins could give; Qt then
// finds the nearest face the machine has, as it would for any unknown family. Needs the application
// object (QGuiApplication or above).
QStringList InstallFaces();

// Both of the above, once per process; later calls do nothing.
void Init();

} // namespace ApplicationLook
