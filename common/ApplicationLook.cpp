#include "ApplicationLook.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace ApplicationLook {

namespace {

// Wine's faces (Debian's fonts-wine) lie outside the folders the desktop lists fonts from.
QString wineFont(const char *file)
{
    return QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file);
}

} // namespace

const std::vector<Face> &Faces()
{
    // The Liberation families (fonts-liberation2) are listed by the desktop; naming them as the stand-ins
    // keeps "Arial" from becoming whatever else the machine has (Nimbus Sans, where Ghostscript's faces
    // are installed), which draws captions at other widths.
    static const std::vector<Face> faces{
        {QStringLiteral("Tahoma"), QString(), {wineFont("tahoma.ttf"), wineFont("tahomabd.ttf")}},
        {QStringLiteral("MS Sans Serif"), QString(), {wineFont("ms_sans_serif.ttf")}},
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), {}},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), {}},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), {}},
    };
    return faces;
}

QString DefaultFormFamily()
{
    return QStringLiteral("MS Sans Serif");
}

bool InstallQtTranslation()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QStringList InstallFaces()
{
    QStringList missing;
    for (const Face &face : Faces()) {
        bool given = false;
        for (const QString &file : face.files)
            given = QFontDatabase::addApplicationFont(file) >= 0 || given;
        if (!face.standIn.isEmpty()) {
            // Asked only where the named family itself is missing: an installed Arial stays Arial.
            QFont::insertSubstitution(face.family, face.standIn);
            given = given || QFontDatabase::families().contains(face.standIn);
        }
        if (!given)
            missing << face.family;
    }
    QApplication::setFont(QFont(DefaultFormFamily(), kDefaultFormPointSize));
    return missing;
}

void Init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!InstallQtTranslation())
        qWarning("Qt's Russian translation (qt6-translations-l10n) is not installed: standard dialogs stay English");
    const QStringList missing = InstallFaces();
    if (!missing.isEmpty()) {
        qWarning("Faces not installed (fonts-wine, fonts-liberation2): %s; forms and pictures use others",
                 qPrintable(missing.join(QStringLiteral(", "))));
    }
}

} // namespace ApplicationLook
