/*
 * Registers a font from the program's resources on the first call and returns its family name.
 */
#include "ControlPictures.h"

#include <QFontDatabase>
#include <QStringList>

namespace runtime::qt {

QString installControlPictures()
{
    // Made by fonts/make-control-pictures.py.
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/ControlPictures.ttf"));
        // A failed load gives -1; the empty name then stays for later calls, without a retry.
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

} // namespace runtime::qt
